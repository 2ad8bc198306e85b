// Rigidbody registration: a body is stepped only while it is active and enabled.
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace egg {

// Ties a body to the physics system while it is enabled, and filters what the step reads from it:
// pending forces stay finite and the mass in use stays above 0.
void Rigidbody::OnEnable() { Engine::Current().System<PhysicsSystem>().Register(*this); }

void Rigidbody::OnDisable() {
  // FindSystem may yield null, and then there is no list to leave.
  if (auto* system = Engine::Current().FindSystem<PhysicsSystem>()) system->Unregister(*this);
}

void Rigidbody::AddForce(Vec3 force) {
  if (isKinematic) return;
  if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
    if (!warned_) {
      warned_ = true;
      Debug::LogWarning("Rigidbody on '" + gameObject().name + "': AddForce with a force that is not finite; ignored");
    }
    return;
  }
  force_ += force;
}

// The comparison with 0 turns away NaN and the finite test infinity, so both give 1. warned_ is
// shared with AddForce: whichever warning comes first silences the other.
float Rigidbody::massInUse() const {
  if (mass > 0 && std::isfinite(mass)) return mass;
  if (!warned_) {
    warned_ = true;
    Debug::LogWarning("Rigidbody on '" + gameObject().name + "': mass " + std::to_string(mass) +
                      " is not above 0; the step uses 1");
  }
  return 1;
}

}  // namespace egg
