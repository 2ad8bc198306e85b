// The little pond on the lawn in front of the customer's house, seen as the egg is carried to
// the door: rippling water that scrolls slowly and goes clear towards its shallow edge, a toy
// duck bobbing on it, flowers round its stone rim that come up in a different mix each level,
// and a butterfly that keeps the egg basket company all the way to the door.
#pragma once

#include <vector>

#include "platform/camera/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content {

// Where the pond lies, world units: on the lawn, a little left of the customer's doorway as
// the door's camera sees it (world +x is the screen's left), near enough to the middle that
// a 9:21 phone shows it with its flowers clear of the screen's edge.
inline constexpr Vec3 kPondCenter{-23.5f, 0, -6.5f};

// Builds the pond in the current scene. `camera` is the main camera, whose depth texture the
// water's soft edge reads (switched on only once the camera has come near the pond); the
// butterfly follows `basket`.
void AuthorGardenPond(Camera& camera, Transform* basket);

// Switches `wake` on and the components of `enable` on once the main camera is within
// `withinX` world units of this object along x, then itself off: what only the finale sees
// costs nothing while the level is played.
class WakeNearCamera final : public Component {
  EGG_COMPONENT(WakeNearCamera)
  Ref<GameObject> wake;
  std::vector<Ref<Component>> enable;
  float withinX = 10;

  void LateUpdate() override;

 private:
  Ref<Camera> camera_;  // the main camera, found on the first frame
};

}  // namespace egg::content
