// HintAnimateCanvas: the pulse-and-fade of a hint's canvas group. Unlike the hand's own
// animation blocks, each pass writes the value before time advances and the loops run while
// t <= limit, so every half-pulse ends on its end value (or one frame past it).
#include "game/hud/hint_animate_canvas.h"

#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"

namespace egg {
namespace {

constexpr float kDimmedAlpha = 0.6f;
constexpr float kFadeOutSeconds = 0.6f;
constexpr Vec2 kRestingPicturePosition{25, -50};  // canvas units: the finger tip on the pivot

// t / limit, with a limit of 0 or less counting as already reached.
float Fraction(float t, float limit) { return limit > 0 ? t / limit : 1.0f; }

}  // namespace

void HintAnimateCanvas::OnEnable() {
  if (startAutamticly) StartAnimation();
}

void HintAnimateCanvas::StartAnimation() { StartCoroutine(AnimateCanvasUI()); }

Sequence HintAnimateCanvas::AnimateCanvasUI() {
  if (!canvasGroup) {
    Debug::Log("HintAnimateCanvas on '" + name() + "': canvasGroup is not set, so nothing pulses");
    co_return;
  }
  if (flashTime <= 0) {
    Debug::Log("HintAnimateCanvas on '" + name() + "': flashTime is not above 0, so each pulse lasts one frame");
  }
  for (int32_t i = 0; i < flashsCount; ++i) {
    for (float t = 0; t <= flashTime;) {
      if (CanvasGroup* group = canvasGroup.get()) group->alpha = Lerp(1.0f, kDimmedAlpha, Fraction(t, flashTime));
      t += Time::deltaTime();
      co_await NextFrame();
    }
    for (float t = 0; t <= flashTime;) {
      if (CanvasGroup* group = canvasGroup.get()) group->alpha = Lerp(kDimmedAlpha, 1.0f, Fraction(t, flashTime));
      t += Time::deltaTime();
      co_await NextFrame();
    }
  }
  for (float t = 0; t <= kFadeOutSeconds;) {
    if (CanvasGroup* group = canvasGroup.get()) group->alpha = Lerp(1.0f, 0.0f, t / kFadeOutSeconds);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  if (CanvasGroup* group = canvasGroup.get()) group->alpha = 0;

  Transform* picture = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
  if (picture == nullptr) {
    Debug::Log("HintAnimateCanvas on '" + name() + "': there is no child 0, so no picture is put back");
    co_return;
  }
  picture->SetLocalScale(Vec3::One());
  if (RectTransform* rect = picture->gameObject().GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(kRestingPicturePosition);
  } else {
    Debug::Log("HintAnimateCanvas on '" + name() + "': child 0 has no RectTransform, so it is not moved");
  }
}

}  // namespace egg
