// EggPainterMouse: a ray from the main camera through the held finger, up to 100 world units,
// painting the "Player" surface it hits at the hit point.
#include "game/decorating/egg_painter_mouse.h"

#include "game/decorating/air_prush.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"

namespace egg {

namespace {
constexpr float kFingerRayLength = 100;  // world units
}  // namespace

void EggPainterMouse::Start() { mainCamera = Camera::main(); }

void EggPainterMouse::Update() {
  if (!Input::GetMouseButton(0)) return;
  Camera* camera = mainCamera.get();
  if (camera == nullptr) {
    if (!warnedNoCamera_) Debug::Log("EggPainterMouse '" + name() + "': there is no main camera, so nothing paints");
    warnedNoCamera_ = true;
    return;
  }
  if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hitInfo, kFingerRayLength,
                        kDefaultRaycastLayers)) {
    return;
  }
  GameObject& target = hitInfo.collider->gameObject();
  if (!target.CompareTag("Player")) return;
  paintCanvas = target.GetComponent<PaintCanvas>();
  if (PaintCanvas* canvas = paintCanvas.get()) {
    canvas->PaintAtHit(brush, hitInfo);
  } else if (warnedAbout_.get() != &target) {
    // Once per object, not once per frame of a held finger.
    Debug::Log("EggPainterMouse '" + name() + "': '" + target.name +
               "' is tagged \"Player\" but has no PaintCanvas");
    warnedAbout_ = target;
  }
}

}  // namespace egg
