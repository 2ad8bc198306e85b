// Emoji bursts of praise and disapproval: one of the good emitters when the player does well,
// one of the bad ones when a tap misses, each at a random place of the screen. The emitters
// sit on UI objects, so a random burst moves the emitter's RectTransform.
#pragma once

#include <vector>

#include "platform/math/vec.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {

class EmojiParticles_Manager : public Component {
  EGG_COMPONENT(EmojiParticles_Manager)
  static Ref<EmojiParticles_Manager> instance;  // the registered instance of this scene

  // "Emojis" (design-time): each emitter sits on a UI object with a RectTransform.
  std::vector<Ref<ParticleSystem>> goodEmojiParticles;  // bursts of praise
  std::vector<Ref<ParticleSystem>> badEmojiParticles;   // bursts of disapproval

  void Awake() override;

  // A random emitter of the list, moved to a random anchored position within x in
  // [-350, 350) and y in [-400, 500) canvas units of its anchor, then played.
  void PlayRandomGoodParticles();
  void PlayRandomBadParticles();
  // Emitter `id` of the list moved to world position `pos` (world units), then played.
  // A bad index logs one line and moves and plays nothing.
  void PlayGoodParticles(int id, Vec3 pos);
  void PlayBadParticles(int id, Vec3 pos);

 private:
  static void PlayRandom(const std::vector<Ref<ParticleSystem>>& list, const char* listName);
  static void PlayAt(const std::vector<Ref<ParticleSystem>>& list, const char* listName, int id, Vec3 pos);
};

}  // namespace egg
