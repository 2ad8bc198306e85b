// Rigidbody registration: a body is stepped only while it is active and enabled.
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace egg {

void Rigidbody::OnEnable() { Engine::Current().System<PhysicsSystem>().Register(*this); }

void Rigidbody::OnDisable() {
  if (auto* system = Engine::Current().FindSystem<PhysicsSystem>()) system->Unregister(*this);
}

}  // namespace egg
