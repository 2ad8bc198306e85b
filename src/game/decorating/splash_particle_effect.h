// The coloured splash of a dip, handed out by object pool slot 0.
#pragma once

#include <vector>

#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {

class SplashParticleEffect : public Component {
  EGG_COMPONENT(SplashParticleEffect)
  std::vector<Ref<ParticleSystem>> particles;  // the splash's emitters; the first is the one played

  // Every emitter takes `value` as its start colour; the first one plays.
  void ChangeColorAndPlay(Color value);
};

}  // namespace egg
