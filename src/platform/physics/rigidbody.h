// A body the physics step moves: gravity, forces and velocity, no collision response. It also
// makes its object's colliders (and those of its children) able to start trigger events.
//
// Each physics step (after every FixedUpdate of that step) works out, for a body that is not
// kinematic: velocity += (gravity if useGravity + forces added since the last step / mass) ×
// step; then position += velocity × step; then the forces are cleared. So a force added in
// FixedUpdate acts in that step only (call it every step for a lasting push), and one added
// in Update acts in the next step.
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
  float mass = 1;            // kilograms, above 0 (0 or less counts as 1, with one warning per body)

  Rigidbody() { SetReceivesCallbacks(false); }

  // Pushes the body with `force` (newtons: kilograms × world units per second squared, world
  // axes) for the next physics step; forces add up until that step. Ignored on a kinematic
  // body and when not finite (with one warning per body).
  void AddForce(Vec3 force);
  // The forces waiting for the next step, newtons.
  Vec3 pendingForce() const { return force_; }
  // The mass the step divides by: `mass`, or 1 when that is not above 0.
  float massInUse() const;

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
  Vec3 force_;
  mutable bool warned_ = false;
};

}  // namespace egg
