// TextEffect: registration, the canvas set-up and the two ways of showing a text.
#include "game/effects/text_effect.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/camera/camera.h"

namespace egg {

// Shows a text by switching on the holder, filling the label, moving the holder to a random place
// and starting a timed sequence that switches it off again. Both Play overloads take this path and
// share one holder and label, so a later call replaces the words and place of an earlier one. The
// canvas gets its camera only when Setup is called.
Ref<TextEffect> TextEffect::instance;

void TextEffect::Awake() {
  // A second TextEffect is left alone: it works, it is only not the registered one.
  if (!instance) instance = this;
}

void TextEffect::Setup() {
  if (!canvas) {
    Debug::Log("TextEffect: no canvas to set up");
    return;
  }
  Camera* mainCamera = Camera::main();
  if (mainCamera == nullptr) Debug::Log("TextEffect: no main camera for the canvas");
  // A missing camera is only logged: null still replaces the camera set before, and the distance
  // is written either way.
  canvas->worldCamera = mainCamera;
  canvas->planeDistance = 0.1f;
}

void TextEffect::Play() {
  if (textEffectData == nullptr || textEffectData->phrases.empty()) {
    Debug::Log("TextEffect: no phrases to show");
    return;
  }
  if (wordsBgParticles.empty()) {
    Debug::Log("TextEffect: no background bursts to play");
    return;
  }
  if (!holder || !effectText) {
    Debug::Log("TextEffect: the holder or the label is missing, so nothing is shown");
    return;
  }
  const std::vector<std::string>& phrases = textEffectData->phrases;
  holder->gameObject().SetActive(true);
  effectText->text = phrases[static_cast<size_t>(Random::Range(0, static_cast<int>(phrases.size())))];
  ShowAtRandomPlace();
  // The draws come in the order phrase, x, y, burst, so moving one changes what a given random
  // sequence shows.
  int j = Random::Range(0, static_cast<int>(wordsBgParticles.size()));
  if (ParticleSystem* burst = wordsBgParticles[static_cast<size_t>(j)].get()) {
    burst->Play();
  } else {
    Debug::Log("TextEffect: wordsBgParticles[" + std::to_string(j) + "] is missing, so no burst plays");
  }
  StartCoroutine(DeactivateAfter());
}

void TextEffect::Play(const std::string& data) {
  if (!holder || !effectText) {
    Debug::Log("TextEffect: the holder or the label is missing, so nothing is shown");
    return;
  }
  holder->gameObject().SetActive(true);
  effectText->text = data;
  ShowAtRandomPlace();
  StartCoroutine(DeactivateAfter());
}

void TextEffect::ShowAtRandomPlace() {
  int x = Random::Range(-250, 250);
  int y = Random::Range(-325, 400);
  holder->SetAnchoredPosition(Vec2{static_cast<float>(x), static_cast<float>(y)});
}

Sequence TextEffect::DeactivateAfter() {
  co_await Wait(2);
  // The holder is tested again because it may have gone during the wait.
  if (holder) holder->gameObject().SetActive(false);
}

}  // namespace egg
