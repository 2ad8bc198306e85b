// RefrenceImage: the picture, its introduction and the tap toggle. isAnimating is set when a
// sequence starts, not when the scale first moves, so the introduction's opening pause
// already blocks taps.
#include "game/hud/refrence_image.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

// Runs the picture's size changes as coroutines that share one step, ScaleStep, with isAnimating
// as the lock between them. The public entries test the flag before starting a sequence; the
// sequence sets it and clears it after its last step. isBig flips at the press, before the scale
// moves, so it names the size the picture is heading for.
constexpr float kIntroPauseSeconds = 0.5f;
constexpr float kIntroHoldSeconds = 1.0f;
constexpr float kStepSeconds = 0.25f;

}  // namespace

void RefrenceImage::Start() { rectTransform = GetComponent<RectTransform>(); }

void RefrenceImage::SetImageValue(std::shared_ptr<Sprite> value) {
  Image* image = refImage.get();
  if (image == nullptr) {
    Debug::Log("RefrenceImage: refImage is not set, so the level's picture is not shown");
    return;
  }
  image->sprite = std::move(value);
}

void RefrenceImage::SetStartScale() {
  if (isAnimating) return;
  StartCoroutine(StartStartScaleAnim(LargeScale(), Vec3::One()));
}

void RefrenceImage::OnImagePressed() {
  if (isAnimating) return;
  if (isBig) {
    isBig = false;
    StartCoroutine(ScaleAnim(LargeScale(), Vec3::One()));
  } else {
    isBig = true;
    StartCoroutine(ScaleAnim(Vec3::One(), LargeScale()));
  }
}

Sequence RefrenceImage::StartStartScaleAnim(Vec3 large, Vec3 small) {
  isAnimating = true;
  co_await Wait(kIntroPauseSeconds);
  // ScaleStep takes from and to, so the pair is passed small first here and large first on the way
  // back.
  co_await ScaleStep(small, large);
  co_await Wait(kIntroHoldSeconds);
  co_await ScaleStep(large, small);
  isAnimating = false;
}

Sequence RefrenceImage::ScaleAnim(Vec3 from, Vec3 to) {
  isAnimating = true;
  co_await ScaleStep(from, to);
  isAnimating = false;
}

Sequence RefrenceImage::ScaleStep(Vec3 from, Vec3 to) {
  if (!rectTransform) {
    // Only the log depends on the rectangle: the loop still runs, so isAnimating stays set for the
    // usual time.
    Debug::Log("RefrenceImage on '" + name() + "': there is no RectTransform, so the picture is not rescaled");
  }
  for (float t = 0; t < kStepSeconds;) {
    t += Time::deltaTime();
    SetScale(Lerp(from, to, t / kStepSeconds));
    co_await NextFrame();
  }
  // The loop rarely lands on 0.25 s exactly. With 0.1 s frames, growing from 1 to 3 writes 1.8,
  // then 2.6, then a pass at t = 0.3; this line settles on the exact end.
  SetScale(to);
}

void RefrenceImage::SetScale(Vec3 value) {
  if (RectTransform* rect = rectTransform.get()) rect->transform().SetLocalScale(value);
}

}  // namespace egg
