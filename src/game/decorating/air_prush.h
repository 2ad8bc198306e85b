// The spray gun of the spray step. The step moves it under the finger and switches it on and
// off; while it sprays it plays its paint particles and sound, casts a ray from its nozzle
// each frame, paints the cover molds ("mold") where the ray meets them and counts the time
// spent on them, and once that reaches paintTime it shows the Next button.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/math/vec.h"
#include "platform/paint/paint_brush.h"
#include "platform/paint/paint_canvas.h"
#include "platform/physics/collider.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {

class AirPrush : public Component {
  EGG_COMPONENT(AirPrush)
  Ref<ParticleSystem> paintParticles;  // design-time: the paint spray, played while spraying
  Ref<GameObject> castPoint;           // design-time: the nozzle, origin and direction of the paint ray
  Ref<AudioSource> paintSound;         // design-time: the spraying sound
  float paintTime = 4;                 // design-time: seconds of paint on the covers before Next shows
  PaintBrush brush;                    // design-time: what the ray paints with; colour set by ChangebrushColor
  float currentPainttime = 0;          // seconds of paint on the covers so far this level; only grows
  bool startPainting = false;          // the gun is spraying
  RaycastHit hit;                      // result of the last paint ray
  Ref<PaintCanvas> paintCanvas;        // the canvas of the object the ray last painted

  // While spraying: the paint ray, the time count and the paint on the covers.
  void Update() override;

  void StartSpray();
  void StopSpray();
  // The colour the ray paints with.
  void ChangebrushColor(Color value);
  // The start colour of the paint particles.
  void ChangeSprayColor(Color value);

 private:
  double paintSeconds_ = 0;          // currentPainttime summed in double, so whole seconds are reached on time
  bool warnedNoCastPoint_ = false;  // the missing nozzle is logged once
  bool warnedNoHud_ = false;        // the missing HUD is logged once
};

// Layer 2 holds the objects rays ignore; the paint rays see every other layer.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

}  // namespace egg
