// SplashParticleEffect: colour the splash and play it.
#include "game/decorating/splash_particle_effect.h"

#include "platform/core/log.h"

namespace egg {

// Tints every emitter that is set, then plays the first; if that one is missing, the others keep
// the new colour but nothing plays.
void SplashParticleEffect::ChangeColorAndPlay(Color value) {
  for (auto& p : particles) {
    if (ParticleSystem* system = p.get()) system->main.startColor = value;
  }
  if (particles.empty() || !particles[0]) {
    Debug::Log("SplashParticleEffect: '" + name() + "' has no emitter to play");
    return;
  }
  particles[0]->Play();
}

}  // namespace egg
