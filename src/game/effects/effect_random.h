// The random numbers of the visual effects (shake steps, bobbing rates, random looks). They
// come from a stream of their own, kept by the engine, so that placing an effect in a scene
// never moves on the game's shared sequence, on which the rest of the game's draws (and so
// the autoplay bot's runs) depend.
#pragma once

#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace egg {

class EffectRandom final : public EngineSystem {
 public:
  static constexpr uint32_t kSeed = 0xEFFEC7u;
  RandomStream stream{kSeed};

  // The current engine's stream.
  static RandomStream& Stream() { return Engine::Current().System<EffectRandom>().stream; }
};

}  // namespace egg
