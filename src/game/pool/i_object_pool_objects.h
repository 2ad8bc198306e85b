// What a pooled copy offers so that the pool can reset it before handing it out again.
// A component implements it beside egg::Component; the resettable spawns of MyObjectPool
// find it on the copy's root and call it.
#pragma once

#include "platform/math/vec.h"

namespace egg {

class IObjectPoolObjects {
 public:
  virtual ~IObjectPoolObjects() = default;

  // Puts the copy back into its starting state.
  virtual void ResetBeforeRespawn() = 0;
  // The same, aimed at `pos` (world units): the target the caller of the spawn passed.
  virtual void ResetBeforeRespawn(Vec3 pos) = 0;

 protected:
  IObjectPoolObjects() = default;
  IObjectPoolObjects(const IObjectPoolObjects&) = default;
  IObjectPoolObjects& operator=(const IObjectPoolObjects&) = default;
};

}  // namespace egg
