// SecondHintImage: the self-running sweep of the second hand. Each block adds the frame
// time first and writes the value after, while t < its length, one pass per frame.
#include "game/hud/second_hint_image.h"

#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"

namespace egg {
namespace {

// Plays the hand's whole appearance in one coroutine, started at each enabling: place, fade in,
// sweep, fade out, deactivate. The position is set on this object's own RectTransform, while
// colour and scale go to the picture in targetImgRect, so either part can work without the other
// being drawn.
constexpr Vec2 kStart{-175, -500};  // anchored canvas units: left end, near the bottom
constexpr Vec2 kEnd{175, -500};     // right end
constexpr int32_t kPasses = 3;
constexpr float kFadeSeconds = 0.3f;
constexpr float kGlideSeconds = 1.0f;
constexpr Color kTransparentBlack{0, 0, 0, 0};
constexpr Color kOpaqueWhite{1, 1, 1, 1};

}  // namespace

void SecondHintImage::OnEnable() { StartCoroutine(MoveImageLoop()); }

Sequence SecondHintImage::MoveImageLoop() {
  const Ref<RectTransform> rect = GetComponent<RectTransform>();
  if (!rect) {
    Debug::Log("SecondHintImage on '" + name() + "': there is no RectTransform, so the second hand does not move");
    co_return;
  }
  if (!targetImgRect) {
    Debug::Log("SecondHintImage on '" + name() + "': targetImgRect is not set, so the second hand moves unseen");
  }
  rect->SetAnchoredPosition(kStart);

  for (float t = 0; t < kFadeSeconds;) {
    t += Time::deltaTime();
    // The reference is resolved anew on each frame, since the coroutine is suspended in between
    // and a kept pointer could outlive its picture.
    if (Image* picture = targetImgRect.get()) {
      picture->color = Lerp(kTransparentBlack, kOpaqueWhite, t / kFadeSeconds);
      // The hand grows from half to full size while it appears: at t = 0.15 the scale is 0.75. The
      // fade-out leaves the scale alone.
      const float s = Lerp(0.5f, 1.0f, t / kFadeSeconds);
      picture->transform().SetLocalScale({s, s, s});
    }
    co_await NextFrame();
  }

  while (counts < kPasses) {
    for (float t = 0; t < kGlideSeconds;) {
      t += Time::deltaTime();
      if (RectTransform* r = rect.get()) r->SetAnchoredPosition(Lerp(kStart, kEnd, t / kGlideSeconds));
      co_await NextFrame();
    }
    for (float t = 0; t < kGlideSeconds;) {
      t += Time::deltaTime();
      if (RectTransform* r = rect.get()) r->SetAnchoredPosition(Lerp(kEnd, kStart, t / kGlideSeconds));
      co_await NextFrame();
    }
    // A pass counts only after both glides, there and back.
    ++counts;
  }

  for (float t = 0; t < kFadeSeconds;) {
    t += Time::deltaTime();
    // Colour and opacity fall together, so halfway through the tint is (0.5, 0.5, 0.5, 0.5): the
    // picture darkens as it fades.
    if (Image* picture = targetImgRect.get()) picture->color = Lerp(kOpaqueWhite, kTransparentBlack, t / kFadeSeconds);
    co_await NextFrame();
  }
  gameObject().SetActive(false);
}

}  // namespace egg
