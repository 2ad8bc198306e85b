// EmojiParticles_Manager: registration and the random and positioned bursts.
#include "game/effects/emoji_particles_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// Plays a single particle burst per call, taken from a good or a bad list of emitters. The public
// methods pick the list and pass its name along for the log; PlayRandom and PlayAt do the work.
// Both check the emitter before moving it, so a call that fails leaves the emitters where they
// were.
Ref<EmojiParticles_Manager> EmojiParticles_Manager::instance;

void EmojiParticles_Manager::Awake() {
  // A later manager removes its whole game object, not just this component, and the first one
  // stays registered.
  if (instance) {
    Engine::Current().Destroy(gameObject());
    return;
  }
  instance = this;
}

void EmojiParticles_Manager::PlayRandomGoodParticles() {
  PlayRandom(goodEmojiParticles, "goodEmojiParticles");
}

void EmojiParticles_Manager::PlayRandomBadParticles() {
  PlayRandom(badEmojiParticles, "badEmojiParticles");
}

void EmojiParticles_Manager::PlayGoodParticles(int id, Vec3 pos) {
  PlayAt(goodEmojiParticles, "goodEmojiParticles", id, pos);
}

void EmojiParticles_Manager::PlayBadParticles(int id, Vec3 pos) {
  PlayAt(badEmojiParticles, "badEmojiParticles", id, pos);
}

void EmojiParticles_Manager::PlayRandom(const std::vector<Ref<ParticleSystem>>& list, const char* listName) {
  if (list.empty()) {
    Debug::Log(std::string("EmojiParticles_Manager: ") + listName + " is empty, so no burst plays");
    return;
  }
  // The draws come in a fixed order (index, x, y) so that a seeded run repeats its bursts.
  int i = Random::Range(0, static_cast<int>(list.size()));
  // Range leaves out its upper bound, so a list of three gives index 0, 1 or 2 and the access
  // stays inside the list.
  ParticleSystem* emitter = list[static_cast<size_t>(i)].get();
  RectTransform* rect = emitter != nullptr ? emitter->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) {
    Debug::Log(std::string("EmojiParticles_Manager: ") + listName + "[" + std::to_string(i) +
               (emitter == nullptr ? "] is missing" : "] has no RectTransform") + ", so no burst plays");
    // Leaving here skips the x and y draws, so a failed burst takes one draw from the shared
    // sequence instead of three.
    return;
  }
  // Integer draws give whole canvas units: x from -350 to 349, y from -400 to 499.
  int x = Random::Range(-350, 350);
  int y = Random::Range(-400, 500);
  rect->SetAnchoredPosition(Vec2{static_cast<float>(x), static_cast<float>(y)});
  emitter->Play();
}

void EmojiParticles_Manager::PlayAt(const std::vector<Ref<ParticleSystem>>& list, const char* listName,
                                    int id, Vec3 pos) {
  // The sign is tested before the cast to an unsigned type. A list of four accepts ids 0 to 3.
  if (id < 0 || static_cast<size_t>(id) >= list.size()) {
    Debug::Log(std::string("EmojiParticles_Manager: no emitter ") + std::to_string(id) + " in " + listName +
               " (it holds " + std::to_string(list.size()) + ")");
    return;
  }
  ParticleSystem* emitter = list[static_cast<size_t>(id)].get();
  if (emitter == nullptr) {
    Debug::Log(std::string("EmojiParticles_Manager: ") + listName + "[" + std::to_string(id) +
               "] is missing, so no burst plays");
    return;
  }
  // Sets the world position through the plain transform, so this path needs no RectTransform.
  emitter->transform().SetPosition(pos);
  emitter->Play();
}

}  // namespace egg
