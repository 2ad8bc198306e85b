// The reference picture on the HUD: the egg the level asks for. At level start it grows to
// scaleMultiplier times its size for a moment and shrinks back; during play a tap on it
// enlarges it or shrinks it again. One size change at a time: requests made meanwhile are ignored.
#pragma once

#include <memory>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// Sits on the picture's own object, next to its Image and the Button whose onClick calls
// OnImagePressed. Scales are absolute and uniform: normal (1, 1, 1), large scaleMultiplier.
class RefrenceImage : public Component {
  EGG_COMPONENT(RefrenceImage)

  Ref<Image> refImage;               // shows the reference picture; design-time
  float scaleMultiplier = 3;         // the enlarged scale, a multiple of the normal scale 1
  bool isBig = false;                // the picture is enlarged by a tap
  bool isAnimating = false;          // a size change is running; taps and SetStartScale are ignored meanwhile
  Ref<RectTransform> rectTransform;  // this object's rectangle, taken on the first frame; the animations scale it

  void Start() override;

  // Shows `value` in refImage (null clears the picture). Never blocked by an animation.
  void SetImageValue(std::shared_ptr<Sprite> value);
  // The introduction, about 2 s: 0.5 s pause, grow to large, 1 s held, shrink to normal.
  // Ignored while a size change runs. Leaves isBig as it is.
  void SetStartScale();
  // A tap on the picture: toggles between normal and large in 0.25 s. Ignored while a size
  // change runs.
  void OnImagePressed();

  // --- Timed sequences (each sets isAnimating for its whole length) ---
  // Waits 0.5 s, scales `small` -> `large`, holds 1 s, scales `large` -> `small`.
  Sequence StartStartScaleAnim(Vec3 large, Vec3 small);
  // One scale step `from` -> `to`.
  Sequence ScaleAnim(Vec3 from, Vec3 to);

 private:
  // 0.25 s linear blend of the local scale (at least one frame), then exactly `to`; without
  // a rectangle it logs once and only takes its time.
  Sequence ScaleStep(Vec3 from, Vec3 to);
  Vec3 LargeScale() const { return {scaleMultiplier, scaleMultiplier, scaleMultiplier}; }
  void SetScale(Vec3 value);
};

}  // namespace egg
