// A body the physics step moves: gravity and velocity, no collision response. It also makes
// its object's colliders (and those of its children) able to start trigger events.
#pragma once

#include <cstddef>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

class Rigidbody final : public Component {
  EGG_COMPONENT(Rigidbody)
  bool isKinematic = false;  // moved by game code only: the step neither accelerates nor moves it
  bool useGravity = true;    // accelerated by Physics::gravity() each step
  Vec3 velocity;             // world units per second
  float mass = 1;            // kilograms; kept for game code, nothing in the step reads it yet

  Rigidbody() { SetReceivesCallbacks(false); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  struct Slot {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t index = kNone;  // place in the system's body list; a copy starts unregistered
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
  };
  Slot slot_;
};

}  // namespace egg
