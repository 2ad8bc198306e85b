// Screen boxes of the game's objects and of the HUD, through the registered managers.
#include "app/bot/screen_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/scene/spray_stand.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/ui_manager.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "game/decorating/color_container.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/camera/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg::headless {

// Turns scene objects and HUD elements into pixel rectangles that can be tested against each
// other. Projected corners are fed to ScreenBox::Add, which grows a box from inverted starting
// bounds, so a box that received no point stays empty. HudBoxes gathers what lies over the view
// and StepObjects what the current stage is about; Overlaps compares a box of one with a box of
// the other. Nothing is cached, so boxes go stale as soon as the camera, an object or the screen
// size changes.
void ScreenBox::Add(Vec2 p) {
  x0 = std::min(x0, p.x);
  y0 = std::min(y0, p.y);
  x1 = std::max(x1, p.x);
  y1 = std::max(y1, p.y);
}

void ScreenBox::Add(const ScreenBox& b) {
  // An empty box still holds its inverted bounds of 1e9 and -1e9; adding those as points would
  // stretch this box over the whole range.
  if (b.empty()) return;
  Add(Vec2{b.x0, b.y0});
  Add(Vec2{b.x1, b.y1});
}

bool ScreenBox::Overlaps(const ScreenBox& b) const {
  // The comparisons are strict, so boxes that share just an edge, such as 0..100 and 100..200,
  // don't overlap.
  return !empty() && !b.empty() && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
}

std::string ScreenBox::Describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "[%.0f..%.0f] x [%.0f..%.0f]", static_cast<double>(x0), static_cast<double>(x1),
                static_cast<double>(y0), static_cast<double>(y1));
  return text;
}

// `shift` measures the object as if it stood elsewhere, without moving it. The result isn't
// clipped to the screen, so coordinates may be negative or exceed its size.
ScreenBox ScreenBoxOfObject(const GameObject& object, Vec3 shift) {
  ScreenBox box;
  const Camera* camera = Camera::main();
  if (camera == nullptr || !object.activeInHierarchy()) return box;
  for (const MeshRenderer* r : object.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled() || r->gameObject().name == "ContactShadow") continue;
    const Bounds b = r->bounds();
    for (int i = 0; i < 8; ++i) {
      // The three bits of i choose min or max per axis: i = 5 takes max x, min y, max z.
      // Projecting the corners of the bounds gives a box that may be larger than the visible
      // outline.
      const Vec3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
      const Vec3 s = camera->WorldToScreenPoint(corner + shift);
      // A corner behind the camera has no meaningful screen position and would distort the box.
      if (s.z > 0) box.Add(Vec2{s.x, s.y});
    }
  }
  return box;
}

ScreenBox ScreenBoxOfRect(const RectTransform& rect) {
  ScreenBox box;
  for (const Vec2& c : rect.GetScreenCorners()) box.Add(c);
  return box;
}

ScreenBox BannerStrip() {
  const Engine& engine = Engine::Current();
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  // The smaller ratio keeps the whole layout in view: a 540 × 1920 screen gives 0.5, a 1080 × 2400
  // screen gives 1.
  const float scale = std::min(w / 1080, h / 1920);
  ScreenBox strip;
  strip.Add(Vec2{0, 0});
  strip.Add(Vec2{w, LocalTestAdScreens::kBannerHeight * scale});
  return strip;
}

std::vector<NamedBox> HudBoxes() {
  // The strip is listed whether or not a banner is showing at the moment.
  std::vector<NamedBox> boxes{{"the banner's strip", BannerStrip()}};
  std::vector<const Transform*> todo;
  UIManager* ui = UIManager::instance.get();
  if (ui != nullptr && ui->inGameHolder) todo.push_back(&ui->inGameHolder->transform());
  for (GameObject* object : Engine::Current().AllObjects()) {
    // Found by name among the engine's objects, so it is covered even when it isn't under the
    // in-game holder.
    if (object->name == "SettingsButton") todo.push_back(&object->transform());
  }
  while (!todo.empty()) {
    const Transform* t = todo.back();
    todo.pop_back();
    const GameObject& g = t->gameObject();
    // Skipping here also drops the whole subtree, since the children are pushed further down.
    if (!g.activeInHierarchy() || g.name == "SwipeHintHand" || g.name == "SecondHand") continue;
    const Graphic* graphic = g.GetComponent<Graphic>();
    const RectTransform* rect = g.GetComponent<RectTransform>();
    if (graphic != nullptr && graphic->enabled() && rect != nullptr && graphic->EffectiveColor().a > 0.02f) {
      boxes.push_back({g.name, ScreenBoxOfRect(*rect)});
    }
    // Children are walked even when this object has no visible graphic itself, because a plain
    // container can hold visible elements.
    for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
  }
  return boxes;
}

// An empty list means there is nothing settled to measure, not that the framing is good; a caller
// has to wait for a moment that fills it.
std::vector<NamedBox> StepObjects() {
  std::vector<NamedBox> objects;
  LevelManager* level = LevelManager::instance.get();
  GameManager* game = GameManager::instance.get();
  if (level == nullptr || game == nullptr || !level->currentEgg) return objects;
  Egg& egg = *level->currentEgg;
  if (IsTweening(egg.transform())) return objects;
  // A moving camera shifts the box of each object, so nothing is measured until its tween ends.
  if (Camera* camera = Camera::main(); camera == nullptr || IsTweening(camera->transform())) return objects;
  switch (level->currentStage) {
    case GameStages::coloringEgg: {
      ColoringFirstStep* c = level->coloringFirstStep.get();
      if (c == nullptr || !c->isPlaying) return objects;
      for (const auto& pot : game->colorContainers) {
        if (pot) objects.push_back({pot->gameObject().name, ScreenBoxOfObject(pot->gameObject())});
      }
      objects.push_back({"egg", ScreenBoxOfObject(egg.gameObject())});
      // The mold set counts as arrived only once the egg's holder is missing or inactive and the
      // set's own tween is over. Until then the pots and the egg are still listed without it.
      const bool standGone = !c->eggHolder || !c->eggHolder->gameObject().activeSelf();
      if (standGone && c->moldHolder && !IsTweening(c->moldHolder->transform())) {
        objects.push_back({"mold set", ScreenBoxOfObject(*c->moldHolder)});
      }
      return objects;
    }
    case GameStages::spray: {
      SpraySecondStep* s = level->spraySecondStep.get();
      if (s == nullptr || !s->isPlaying || !s->moldCoverHolder) return objects;
      if (!s->moldCovered) {
        // While the cover group is tweening even the egg is withheld, so a caller gets both boxes
        // or neither.
        if (IsTweening(s->moldCoverHolder->transform())) return objects;
        objects.push_back({"egg", ScreenBoxOfObject(egg.gameObject())});
        objects.push_back({"cover group", ScreenBoxOfObject(s->moldCoverHolder->gameObject())});
        return objects;
      }
      objects.push_back({"covered egg", ScreenBoxOfObject(egg.gameObject())});
      // The stand under it, once up: its foot on the table (the bottom tenth of it), where it
      // shows at all (a view close in on the egg has the stand run off the bottom edge).
      if (GameObject* stand = Engine::Current().Find("SprayStand")) {
        const content::SprayStand* lift = stand->GetComponent<content::SprayStand>();
        ScreenBox foot = ScreenBoxOfObject(*stand);
        // The stand counts as up within 0.01 of its raised height; before that its foot isn't
        // listed.
        if (lift != nullptr && !foot.empty() && std::fabs(stand->transform().position().y - lift->raisedY) < 0.01f) {
          // A stand from y = 100 to 600 leaves a foot of 100 to 150. One from -200 to 600 has its
          // foot end at -120, below the screen, and is left out.
          foot.y1 = foot.y0 + 0.1f * (foot.y1 - foot.y0);
          if (foot.y1 > 0) objects.push_back({"spray stand's foot", foot});
        }
      }
      if (s->sprayStarted && s->sprayHolder) {
        objects.push_back({"spray gun", ScreenBoxOfObject(s->sprayHolder->gameObject())});
      }
      return objects;
    }
    case GameStages::decorations4: {
      DecorationStep_Manager* d = level->decorationStep.get();
      if (d != nullptr && d->isPlaying && d->decorationTopHolder) {
        GameObject& top = *d->decorationTopHolder;
        const float x = top.transform().position().x;
        objects.push_back({"egg", ScreenBoxOfObject(egg.gameObject())});
        // Each shift is the end's x minus the current x, so the boxes don't depend on where the
        // sweep is now. At x = 0.5 with a range of -2 to 2 the shifts are -2.5 and 1.5.
        objects.push_back({"sweep's one end", ScreenBoxOfObject(top, {d->decorationMoveRange.x - x, 0, 0})});
        objects.push_back({"sweep's other end", ScreenBoxOfObject(top, {d->decorationMoveRange.y - x, 0, 0})});
        return objects;
      }
      // The finale: once the egg is in the customer's hand.
      const Transform* parent = egg.transform().parent();
      // The egg's parent is the signal, so between the end of the sweep and the hand-over the list
      // stays empty.
      if (parent != nullptr && parent->gameObject().name == "Hand" && level->doorTransform && level->charcterHolder) {
        objects.push_back({"door", ScreenBoxOfObject(level->doorTransform->gameObject())});
        objects.push_back({"customer", ScreenBoxOfObject(level->charcterHolder->gameObject())});
      }
      return objects;
    }
  }
  return objects;
}

}  // namespace egg::headless
