// Where the things a player works on appear on screen, and where the HUD lies over the view:
// the framing checks of the render and browser tests read these, for every step of a level.
#pragma once

#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace egg {
class GameObject;
class RectTransform;
}  // namespace egg

namespace egg::headless {

// A screen rectangle, pixels from the bottom-left; empty when nothing was added.
struct ScreenBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool empty() const { return x1 < x0 || y1 < y0; }
  void Add(Vec2 p);
  void Add(const ScreenBox& b);
  bool Overlaps(const ScreenBox& b) const;
  std::string Describe() const;
};

struct NamedBox {
  std::string name;
  ScreenBox box;
};

// Where the main camera draws the mesh renderers of `object`'s tree (active ones), with the
// world bounds moved by `shift`; empty when the object is not drawn. The soft shadow an object
// casts on the ground (its child "ContactShadow") is not part of it: the shadow of an egg held
// up for the spray lies on the table far below, where nobody needs to see it.
ScreenBox ScreenBoxOfObject(const GameObject& object, Vec3 shift = {});
ScreenBox ScreenBoxOfRect(const RectTransform& rect);

// Where the banner is drawn when it shows: the bottom of the screen, as high as the ad
// screens' canvas (laid out for 1080 × 1920, kept in view) makes it.
ScreenBox BannerStrip();

// The HUD's visible elements (the in-play HUD, the settings button) and the banner's strip;
// the tutorial hands are left out, since they point at the objects on purpose.
std::vector<NamedBox> HudBoxes();

// The objects the current moment of the level is about, when it is at rest: the pots and
// the egg (and the mold set once it has arrived) while colouring; the egg with the waiting
// cover group, then the covered egg with its stand's foot where that shows (and the gun while
// it sprays); the egg and both ends of the decoration's sweep; the door and the customer once
// the egg is in the customer's hand. Empty while things are on their way.
std::vector<NamedBox> StepObjects();

}  // namespace egg::headless
