// UI loop effects: each sequence in the order of its steps.
#include "game/effects/ui_loop_effects.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg {

namespace {

// The spin-in's turning rate: degrees per second per second of run left.
constexpr float kSpinRate = 500;

}  // namespace

// ---------------------------------------------------------------------------
// UIShaker

void UIShaker::OnEnable() {
  // Built before the run starts, because the run awaits this member. A change of `delay` counts
  // only from the next enabling.
  delayWait = WaitRealtime(delay);
  if (startAutomaticly) effectCorotine = StartCoroutine(StartRotate());
}

// Going through PauseEffect leaves an element that is switched off in mid-rock straight, not at
// the angle of its last frame.
void UIShaker::OnDisable() { PauseEffect(); }

void UIShaker::PauseEffect() {
  StopCoroutine(effectCorotine);
  transform().SetRotation(Quat::Identity());
}

void UIShaker::StartEffect() { effectCorotine = StartCoroutine(StartRotate()); }

Sequence UIShaker::StartRotate() {
  for (;;) {
    // Each row is length, start angle, end angle. With duration 2, fromAngle -10 and toAngle 10
    // the element takes 0.5 s to reach -10, 1 s to reach 10 and 0.5 s to return to 0, an even
    // speed throughout. The table is rebuilt every cycle, so changed settings apply from the next
    // one.
    const float phases[3][3] = {
        {0.25f * duration, 0, fromAngle}, {0.5f * duration, fromAngle, toAngle}, {0.25f * duration, toAngle, 0}};
    for (const auto& phase : phases) {
      const float length = phase[0];
      for (float t = 0; t < length;) {
        t += Time::unscaledDeltaTime();
        transform().SetRotation(Quat::Euler(0, 0, Lerp(phase[1], phase[2], t / length)));
        co_await NextFrame();
      }
    }
    co_await delayWait;
  }
}

// ---------------------------------------------------------------------------
// UIPulsingEffect

void UIPulsingEffect::OnEnable() {
  delayWait = Wait(delay);
  if (startAutomaticly) effectCorotine = StartCoroutine(StartRotate());
}

void UIPulsingEffect::OnDisable() { PauseEffect(); }

void UIPulsingEffect::PauseEffect() {
  StopCoroutine(effectCorotine);
  transform().SetLocalScale(Vec3::One());
}

void UIPulsingEffect::StartEffect() { effectCorotine = StartCoroutine(StartRotate()); }

void UIPulsingEffect::ChangeDuration(float newDuration, float newDelay) {
  duration = newDuration;
  delay = newDelay;
}

Sequence UIPulsingEffect::StartRotate() {
  for (;;) {
    // Swell, then shrink; each phase reads `duration` as it starts (ChangeDuration).
    for (int shrinking = 0; shrinking < 2; ++shrinking) {
      // Kept in a local so that a ChangeDuration during the phase cannot change the divisor and
      // make the scale jump. With duration 1 and a multiplier of 1.15, each phase lasts 0.5 s and
      // the scale passes 1.075 halfway.
      const float length = 0.5f * duration;
      const float from = shrinking != 0 ? scaleMultiplier : 1.0f;
      const float to = shrinking != 0 ? 1.0f : scaleMultiplier;
      for (float t = 0; t < length;) {
        t += Time::deltaTime();
        const float s = Lerp(from, to, t / length);
        transform().SetLocalScale({s, s, s});
        co_await NextFrame();
      }
    }
    co_await delayWait;
  }
}

// ---------------------------------------------------------------------------
// UIRotateScale

void UIRotateScale::OnEnable() { StartEffect(); }

// Nothing is reset here: the next run starts its scale from 0 again but turns on from the angle
// left behind.
void UIRotateScale::OnDisable() { StopCoroutine(effectCorotine); }

void UIRotateScale::PauseEffect() { StopCoroutine(effectCorotine); }

void UIRotateScale::StartEffect() {
  if (!image) {
    Debug::Log("UIRotateScale on '" + name() + "': no image to spin in");
    return;
  }
  effectCorotine = StartCoroutine(AnimatTxture());
}

Sequence UIRotateScale::AnimatTxture() {
  const float length = duration;
  for (float t = 0; t < length;) {
    Image* target = image.get();
    // The image is looked up again every frame, since it may go away between two frames; the run
    // then just ends.
    if (target == nullptr) co_return;
    const float dt = Time::deltaTime();
    Transform& rect = target->transform();
    // The turn uses `t` before its increment, so the factor stays above 0 and the spin slows
    // towards the end. With length 1.5 and 0.02 s frames the first turn is 15 degrees and the one
    // at t = 0.75 is 7.5; the whole run turns about 560 degrees.
    rect.Rotate({0, 0, dt * (length - t) * kSpinRate});
    const float s = Clamp01(t / length);
    rect.SetLocalScale({s, s, s});
    t += dt;
    co_await NextFrame();
  }
}

// ---------------------------------------------------------------------------
// UITextureAnimate

void UITextureAnimate::OnEnable() { StartEffect(); }

void UITextureAnimate::PauseEffect() {
  // No handle is kept, so all of this component's sequences are stopped, including overlapping
  // flip-book runs.
  StopAllCoroutines();
  if (Image* target = image.get()) target->color = Color{1, 1, 1, 0};
  gameObject().SetActive(false);
}

void UITextureAnimate::StartEffect() {
  if (!image || sprites.empty()) {
    Debug::Log("UITextureAnimate on '" + name() + "': no image or no sprites to flip through");
    return;
  }
  StartCoroutine(AnimatTxture());
}

Sequence UITextureAnimate::AnimatTxture() {
  const float length = duration;
  for (float t = 0; t < length;) {
    Image* target = image.get();
    if (target == nullptr || sprites.empty()) co_return;
    const int count = static_cast<int>(sprites.size());
    // Brings the kept index back into range if the list got shorter since it was stored: 5 with 3
    // sprites becomes 2.
    currentNumber %= count;
    target->sprite = sprites[static_cast<size_t>(currentNumber)];
    currentNumber = (currentNumber + 1) % count;
    // The alpha uses `t` before its increment, so the first frame is fully white and the last is
    // not quite clear; switching the object off hides the rest.
    target->color = Color{1, 1, 1, 1 - Clamp01(t / length)};
    t += Time::deltaTime();
    co_await NextFrame();
  }
  // A duration of 0 or less skips the loop and comes straight here, while the early exit above
  // leaves the object on.
  gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------
// UIExpand

void UIExpand::OnEnable() {
  delayWait = Wait(delay);
  StartCoroutine(StartResize());
}

Sequence UIExpand::StartResize() {
  // Read once per run, so every cycle returns to the same scale and small errors cannot add up.
  const Vec3 rest = transform().localScale();
  for (;;) {
    for (int returning = 0; returning < 2; ++returning) {
      const float length = duration;
      const Vec3 from = returning != 0 ? toSize : rest;
      const Vec3 to = returning != 0 ? rest : toSize;
      for (float t = 0; t < length;) {
        t += Time::deltaTime();
        transform().SetLocalScale(Lerp(from, to, t / length));
        co_await NextFrame();
      }
    }
    co_await delayWait;
  }
}

// ---------------------------------------------------------------------------
// UIRotateConstant

void UIRotateConstant::Update() {
  RectTransform* rect = rectTransform.get();
  if (rect == nullptr) return;
  Transform& t = rect->transform();
  // The turn is multiplied on the right, so it is about the element's own z axis. At speed 10 a
  // 0.02 s frame adds 0.2 degrees.
  t.SetRotation(t.rotation() * Quat::AngleAxis(speed * Time::deltaTime(), Vec3::Forward()));
}

}  // namespace egg
