// Finding the game's tap targets in the live scene, through the registered managers.
#include "app/bot/play_targets.h"

#include <cmath>

#include "app/headless/object_point.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/selectable.h"
#include "game/hud/ui_manager.h"

namespace egg::headless {

bool Shown(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }

bool NextShown() {
  UIManager* ui = UIManager::instance.get();
  return ui != nullptr && Shown(ui->nextButton);
}

ColorContainer* PotOf(const std::string& material) {
  GameManager* gm = GameManager::instance.get();
  if (gm == nullptr) return nullptr;
  for (const auto& pot : gm->colorContainers) {
    if (pot && pot->GetMaterial() && pot->GetMaterial()->name == material) return pot.get();
  }
  return nullptr;
}

AttachableMold* MoldOf(MoldPos pos) {
  LevelManager* lm = LevelManager::instance.get();
  if (lm == nullptr || !lm->coloringFirstStep || !lm->coloringFirstStep->moldHolder) return nullptr;
  for (AttachableMold* m : lm->coloringFirstStep->moldHolder->GetComponentsInChildren<AttachableMold>()) {
    if (m->moldPos == pos) return m;
  }
  return nullptr;
}

Button* ShownButton(const std::string& name) {
  for (Button* b : Engine::Current().FindObjectsOfType<Button>()) {
    if (b->gameObject().name == name && b->IsInteractable()) return b;
  }
  return nullptr;
}

bool PointOnObject(const GameObject& object, Vec2& point) {
  Camera* camera = Camera::main();
  if (camera == nullptr) return false;
  Vec2 centre;
  std::string why;
  if (!ScreenPointOfObject(object, centre, why)) return false;
  for (float radius = 0; radius <= 160; radius += 20) {
    const int steps = radius == 0 ? 1 : 12;
    for (int i = 0; i < steps; ++i) {
      const float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(steps);
      const Vec2 p{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
      RaycastHit hit;
      if (Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0}), hit, 100) && hit.collider != nullptr &&
          hit.collider->transform().IsChildOf(object.transform())) {
        point = p;
        return true;
      }
    }
  }
  return false;
}

}  // namespace egg::headless
