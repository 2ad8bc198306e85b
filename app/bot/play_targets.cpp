// Finding the game's tap targets in the live scene, through the registered managers.
#include "app/bot/play_targets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/headless/object_point.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/selectable.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace egg::headless {

// Looks up tap targets in the live scene through the managers' instances and keeps nothing between
// calls, so a result describes the scene at the moment of the call. The lookups give null or false
// when a manager or a link on the way to the object is absent. The colour helpers work as a pair:
// PictureHalves reads two colours off a reference picture, and PotNearest turns such a colour into
// a pot, whose object PointOnObject can then aim at.
bool Shown(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }

bool NextShown() {
  UIManager* ui = UIManager::instance.get();
  return ui != nullptr && Shown(ui->nextButton);
}

ColorContainer* PotOf(const std::string& material) {
  GameManager* gm = GameManager::instance.get();
  if (gm == nullptr) return nullptr;
  for (const auto& pot : gm->colorContainers) {
    // A pot without a material is passed over; of two pots with the same material name, the
    // earlier in the list wins.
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

// Tries the projected centre first, then eight rings 20 pixels apart with twelve points each, so
// at most 97 rays. The centre can miss when the object is hollow or something stands in front of
// it. `point` is left untouched on failure.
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

HandView Hand() {
  HandView view;
  SwipeHintImage* hand = SwipeHintImage::instance.get();
  if (hand == nullptr || !hand->targetImgRect || !hand->targetImgRect->gameObject().activeInHierarchy()) return view;
  // A flash fades the hand in and out; it counts as shown from half its full opacity.
  if (hand->targetImgRect->EffectiveColor().a < 0.35f) return view;
  std::string why;
  view.shown = ScreenPointOfObject(hand->gameObject(), view.at, why);
  return view;
}

namespace {

// Red, green and blue as shares of their sum: the hue without the shading.
Vec3 Chroma(Color c) {
  // The floor keeps black from dividing by zero. (0.8, 0.4, 0.4) and its darker shade (0.4, 0.2,
  // 0.2) both give (0.5, 0.25, 0.25).
  const float sum = std::max(c.r + c.g + c.b, 1e-3f);
  return {c.r / sum, c.g / sum, c.b / sum};
}

// Needs a non-empty vector and reorders it. With an even count it takes the upper of the two
// middle values: index 2 of 4.
float Median(std::vector<float>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

bool PictureHalves(const Sprite& picture, Color& upper, Color& lower) {
  if (!picture.texture) return false;
  const Texture2D& t = *picture.texture;
  int bottom = t.height(), top = -1;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      if (t.GetPixel(x, y).a < 0.99f) continue;
      bottom = std::min(bottom, y);
      top = std::max(top, y);
    }
  }
  // The bounds start inverted, so a texture without an opaque pixel still has top at -1 here.
  if (top < bottom) return false;
  // A decoration may stand on the egg's top, so the egg's middle lies between a third and a
  // half of the opaque rows: the upper half is read just above half of them, the lower half
  // just above their bottom.
  const int span = top - bottom;
  auto read = [&](int from, int to, Color& out) {
    std::vector<float> r, g, b;
    for (int y = from; y < to; ++y) {
      int left = t.width(), right = -1;
      for (int x = 0; x < t.width(); ++x) {
        if (t.GetPixel(x, y).a < 0.99f) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
      // Reads the middle half of the row, away from the outline: opaque from 10 to 50 gives 20 to
      // 40. A row without opaque pixels keeps its inverted bounds, and the loop below doesn't run.
      const int quarter = (right - left) / 4;
      for (int x = left + quarter; x <= right - quarter; ++x) {
        const Color c = t.GetPixel(x, y);
        if (c.a < 0.99f) continue;
        r.push_back(c.r);
        g.push_back(c.g);
        b.push_back(c.b);
      }
    }
    if (r.empty()) return false;
    out = {Median(r), Median(g), Median(b), 1};
    return true;
  };
  // With opaque rows 100 to 500 the span is 400: upper reads rows 308 to 347, lower 120 to 199. A
  // span too small to yield a row returns false. `upper` may already be set when the lower read
  // fails.
  return read(bottom + span * 52 / 100, bottom + span * 62 / 100, upper) &&
         read(bottom + span / 20, bottom + span / 4, lower);
}

ColorContainer* PotNearest(Color colour) {
  GameManager* gm = GameManager::instance.get();
  if (gm == nullptr) return nullptr;
  ColorContainer* best = nullptr;
  float bestDistance = 1e9f;
  const Vec3 want = Chroma(colour);
  for (const auto& pot : gm->colorContainers) {
    if (!pot || !pot->GetMaterial()) continue;
    const Vec3 have = Chroma(pot->GetMaterial()->color);
    // Hue decides; brightness adds at most 0.2 for colours within 0 to 1, which separates white
    // from grey, whose chroma is equal. Channel sums of 0.9 and 1.5 add 0.2 * 0.6 / 3 = 0.04.
    const float d = (have - want).Length() + 0.2f * std::fabs((pot->GetMaterial()->color.r + pot->GetMaterial()->color.g +
                                                              pot->GetMaterial()->color.b) -
                                                             (colour.r + colour.g + colour.b)) / 3;
    if (d < bestDistance) {
      bestDistance = d;
      best = pot.get();
    }
  }
  return best;
}

}  // namespace egg::headless
