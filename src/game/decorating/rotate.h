// The egg's spinner: turns its object about an axis of its own frame while it is enabled.
// The egg switches it on while it is sprayed; putting the rotation back is the egg's job.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

class Rotate : public Component {
  EGG_COMPONENT(Rotate)

  Vec3 axis{0, 1, 0};  // design-time: spin axis in the object's own frame (need not be unit length)
  float speed = 10;    // design-time: spin rate, degrees per second of game time

  void Update() override;

 private:
  bool warnedZeroAxis_ = false;  // the zero-axis line is written once per spinner
};

}  // namespace egg
