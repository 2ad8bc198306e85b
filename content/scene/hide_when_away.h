// Hides an object's renderers while it is parked off the play area: the pots, once the
// colouring step has slid them away along x, would otherwise stand over the lawn where the
// finale's camera pans past on its way to the customer. Only the drawing goes; the objects,
// their colliders and components stay as they are.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {
class Renderer;
}

namespace egg::content {

class HideWhenAway final : public Component {
  EGG_COMPONENT(HideWhenAway)
  float awayX = -12;  // world x at or beyond which (away from 0) the object is parked

  void LateUpdate() override;

 private:
  bool hidden_ = false;
  std::vector<Ref<Renderer>> renderers_;  // the ones this component switched off
};

}  // namespace egg::content
