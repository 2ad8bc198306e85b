// Paint that lands where it falls: on the particle emitter of the spray gun, it paints every
// surface tagged "Player" (the egg's temporary copy) at the points its particles hit.
#pragma once

#include <vector>

#include "platform/paint/paint_brush.h"
#include "platform/paint/paint_canvas.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {

class ParticlesPaint final : public Component {
  EGG_COMPONENT(ParticlesPaint)
  PaintBrush brush;                                      // design-time: what the particles paint with
  Ref<ParticleSystem> part;                              // the emitter on this object, taken on the first frame
  std::vector<ParticleCollisionEvent> collisionEvents;   // reused buffer of the hits on one object
  Ref<PaintCanvas> paintCanvas;                          // the canvas of the object last painted

  void Start() override;
  // A particle of this emitter hit `other`: paint it at every hit point when it is "Player".
  void OnParticleCollision(GameObject& other) override;
};

}  // namespace egg
