// What a player looks for on the screen of the game scene: the pots, the molds, the Next
// button, the win panel's buttons, and a screen point that really lands on an object. The
// autoplay bot aims its taps with these, and the web build reports them to its browser test.
#pragma once

#include <string>

#include "game/decorating/attachable_mold.h"
#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/object.h"

namespace egg {
class Button;
class ColorContainer;
class GameObject;
}  // namespace egg

namespace egg::headless {

// The object exists and is active in the hierarchy.
bool Shown(const Ref<GameObject>& object);
// The HUD's Next button is on screen.
bool NextShown();
// The pot whose material has the name, or null.
ColorContainer* PotOf(const std::string& material);
// The mold of the given half in the level's mold set, or null.
AttachableMold* MoldOf(MoldPos pos);
// A button of the scene by its object's name, active and interactable, or null.
Button* ShownButton(const std::string& name);
// A screen point (pixels, origin bottom-left) whose ray from the main camera hits a collider
// of `object`'s tree: its centre, or the nearest of rings of points around it (out to 160
// pixels). False when no such point is found.
bool PointOnObject(const GameObject& object, Vec2& point);

// The tutorial hand as a player sees it: shown (visible enough to read) and the screen point
// its finger shows (pixels, origin bottom-left). Whether it sweeps shows over a few frames.
struct HandView {
  bool shown = false;
  Vec2 at;
};
HandView Hand();

// The two colours of a reference picture: the middle of its upper and lower halves (the
// median of the opaque pixels of each, so a sprayed pattern or the outline does not count).
// False when the picture has no opaque pixels to read.
bool PictureHalves(const Sprite& picture, Color& upper, Color& lower);
// The pot whose paint looks nearest to `colour` by hue, or null.
ColorContainer* PotNearest(Color colour);

}  // namespace egg::headless
