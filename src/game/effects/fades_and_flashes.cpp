// Fades and flashes: each sequence in the order of its steps.
#include "game/effects/fades_and_flashes.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg {

namespace {

// Changes colours and alpha over time with sequences that advance a clock, write a blended value
// and wait for the next frame. The canvas fade, blink, sprite flash and material fade start when
// their object is enabled, while the damage and gold flashes start when called. The canvas fade
// and the blink count unscaled time; the others count Time::deltaTime.
constexpr Color kHalfWhite{1, 1, 1, 0.5f};
constexpr float kFlashHalfSeconds = 0.4f;   // SpriteFlashDisappear: each way of a flash
constexpr float kVanishSeconds = 0.5f;      // SpriteFlashDisappear: the final fade
constexpr float kMaterialFadeSeconds = 0.4f;  // LerpMatColor

}  // namespace

// ---------------------------------------------------------------------------
// CanvasGroubAlphaAnim

void CanvasGroubAlphaAnim::OnEnable() {
  if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
  FadeIn();
}

void CanvasGroubAlphaAnim::FadeIn() { StartCoroutine(Fade(0, 1, false)); }

void CanvasGroubAlphaAnim::FadeOut(bool disappear) { StartCoroutine(Fade(1, 0, disappear)); }

Sequence CanvasGroubAlphaAnim::Fade(float from, float to, bool disappear) {
  if (!canvasGroup) {
    Debug::Log("CanvasGroubAlphaAnim on '" + name() + "': no canvas group to fade");
    co_return;
  }
  // The clock advances before the write, so the first frame already shows progress: with timeAll
  // 0.5 and a 0.1 s frame, a fade from 0 to 1 starts at 0.2. Clamp01 holds the last, overshooting
  // frame at the end value, and a timeAll of 0 takes the ratio 1 instead of dividing by zero.
  for (float t = 0; t <= timeAll;) {
    t += Time::unscaledDeltaTime();
    CanvasGroup* group = canvasGroup.get();
    // A group that disappears during the fade ends the sequence here, so the object is not
    // deactivated even when disappear is set.
    if (group == nullptr) co_return;
    group->alpha = from + (to - from) * (timeAll > 0 ? Clamp01(t / timeAll) : 1.0f);
    co_await NextFrame();
  }
  if (CanvasGroup* group = canvasGroup.get()) group->alpha = to;
  if (disappear) gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------
// AnimateImageAlpha

void AnimateImageAlpha::OnEnable() { StartCoroutine(Blink()); }

// The first pass goes from clear to white, the second back to clear, so a blink lasts about twice
// timeTo. Without an image the passes still run their time and the object is still deactivated at
// the end.
Sequence AnimateImageAlpha::Blink() {
  if (!image) Debug::Log("AnimateImageAlpha on '" + name() + "': no image to blink");
  for (int out = 0; out < 2; ++out) {
    const Color from = out != 0 ? Color::White() : Color::Clear();
    const Color to = out != 0 ? Color::Clear() : Color::White();
    for (float t = 0; t < timeTo;) {
      t += Time::unscaledDeltaTime();
      if (Image* target = image.get()) target->color = Lerp(from, to, t / timeTo);
      co_await NextFrame();
    }
  }
  gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------
// SpriteFlashDisappear

void SpriteFlashDisappear::OnEnable() {
  if (!spriteRenderer) {
    Debug::Log("SpriteFlashDisappear on '" + name() + "': no sprite renderer to flash");
    return;
  }
  StartCoroutine(FlashAndVanish());
}

// Each flash takes two halves of 0.4 s, so a flashesCount of 3 lasts about 2.4 s before the 0.5 s
// fade; zero goes straight to the fade. The object stays active afterwards, with its sprite left
// clear.
Sequence SpriteFlashDisappear::FlashAndVanish() {
  auto paint = [this](Color c) {
    if (SpriteRenderer* sprite = spriteRenderer.get()) sprite->color = c;
  };
  for (int flashes = 0; flashes < flashesCount; ++flashes) {
    for (float t = 0; t < kFlashHalfSeconds;) {
      t += Time::deltaTime();
      paint(Lerp(Color::White(), kHalfWhite, t / kFlashHalfSeconds));
      co_await NextFrame();
    }
    for (float t = 0; t < kFlashHalfSeconds;) {
      t += Time::deltaTime();
      paint(Lerp(kHalfWhite, Color::White(), t / kFlashHalfSeconds));
      co_await NextFrame();
    }
  }
  for (float t = 0; t < kVanishSeconds;) {
    t += Time::deltaTime();
    // The factor 2 is 1 / kVanishSeconds, so t = 0.25 is halfway to clear; changing that constant
    // means changing this factor as well.
    paint(Lerp(Color::White(), Color::Clear(), 2 * t));
    co_await NextFrame();
  }
}

// ---------------------------------------------------------------------------
// DamageImageEffect

void DamageImageEffect::Start() {
  if (!myimage) myimage = GetComponent<Image>();
}

void DamageImageEffect::DamageEffect() {
  // The clock is a member that GoldEffect also uses, so it is reset before the sequence reads it.
  currentTime = 0;
  StartCoroutine(Flash(colorTranspaarent, myColor));
}

void DamageImageEffect::GoldEffect() {
  currentTime = 0;
  StartCoroutine(Flash(colorTranspaarent2, myColor2));
}

Sequence DamageImageEffect::Flash(Color first, Color peak) {
  // Called before the first frame, the image may not be resolved yet.
  if (!myimage) myimage = GetComponent<Image>();
  if (!myimage) {
    Debug::Log("DamageImageEffect on '" + name() + "': no image to flash");
    co_return;
  }
  while (currentTime < duration) {
    // The colour is written before the clock advances, so the first frame shows exactly the
    // starting colour.
    if (Image* target = myimage.get()) target->color = Lerp(first, peak, currentTime / duration);
    currentTime += Time::deltaTime();
    co_await NextFrame();
  }
  // Restarting the clock lets the way back use the same ratio, now from peak to first; the whole
  // flash lasts about twice duration.
  currentTime = 0;
  while (currentTime < duration) {
    if (Image* target = myimage.get()) target->color = Lerp(peak, first, currentTime / duration);
    currentTime += Time::deltaTime();
    co_await NextFrame();
  }
}

// ---------------------------------------------------------------------------
// LerpMatColor

void LerpMatColor::OnEnable() { StartCoroutine(FadeIn()); }

Sequence LerpMatColor::FadeIn() {
  Renderer* renderer = GetComponent<Renderer>();
  if (renderer == nullptr) {
    Debug::Log("LerpMatColor on '" + name() + "': no renderer to fade in");
    co_return;
  }
  // This object's own material instance, made once and kept by the renderer.
  std::shared_ptr<Material> material = renderer->material();
  float t = 0;
  // The test comes after the wait, so at least one blended colour is shown. With 0.15 s frames the
  // ratios are 0.375, 0.75 and 1.125, and the write after the loop then sets plain white.
  do {
    t += Time::deltaTime();
    material->color = Lerp(Color::Clear(), Color::White(), t / kMaterialFadeSeconds);
    co_await NextFrame();
  } while (t < kMaterialFadeSeconds);
  material->color = Color::White();
}

}  // namespace egg
