// ParticlesPaint: the emitter's collision points turned into brush stamps on the canvas of
// the "Player" surface they hit. Each call writes "Hit" to the log, points or none.
#include "game/decorating/particles_paint.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {

void ParticlesPaint::Start() { part = GetComponent<ParticleSystem>(); }

void ParticlesPaint::OnParticleCollision(GameObject& other) {
  if (!other.CompareTag("Player")) return;
  // Collisions may reach the emitter in the physics step of its first frame, before Start.
  if (!part) part = GetComponent<ParticleSystem>();
  ParticleSystem* emitter = part.get();
  if (emitter == nullptr) {
    Debug::Log("ParticlesPaint '" + name() + "': no particle emitter on this object, so nothing is painted");
    return;
  }
  const int count = emitter->GetCollisionEvents(other, collisionEvents);
  paintCanvas = other.GetComponent<PaintCanvas>();
  PaintCanvas* canvas = paintCanvas.get();
  if (canvas == nullptr && count > 0) {
    Debug::Log("ParticlesPaint '" + name() + "': '" + other.name +
               "' is tagged \"Player\" but has no PaintCanvas, so it takes no paint");
    return;
  }
  if (canvas != nullptr) {
    for (int i = 0; i < count; ++i) canvas->PaintAtPoint(brush, collisionEvents[static_cast<size_t>(i)].intersection);
  }
  Debug::Log("Hit");
}

}  // namespace egg
