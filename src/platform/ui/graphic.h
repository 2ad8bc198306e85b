// The visible UI elements: Image (a sprite, tinted, optionally filled) and Text (a label
// whose string may hold rich-text tags). Both are Graphics: tinted, and hit by the pointer
// when raycastTarget is on. The renderer draws them later; here they are data and layout.
#pragma once

#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// The base of the visible elements. A Graphic needs a RectTransform on its object; without
// one it is neither drawn nor hit (and says so once in the log).
class Graphic : public Component {
 public:
  Color color = Color::White();  // tint, multiplied with the sprite or the glyphs
  bool raycastTarget = true;     // the pointer can hit this element's rectangle

  RectTransform* rectTransform() const;
  // The tint with the alpha of the canvas groups above multiplied in: what is drawn.
  Color EffectiveColor() const;
  // Active, enabled, a raycast target, under groups that block raycasts, with a
  // RectTransform: the UI system may hit it.
  bool IsRaycastable() const;

 protected:
  Graphic();
  Graphic(const Graphic&) = default;

 private:
  mutable bool warnedNoRect_ = false;
};

enum class ImageType {
  simple,  // the sprite stretched over the rectangle
  filled,  // only the fillAmount part, cut by fillMethod
};

enum class FillMethod { horizontal, vertical, radial90, radial180, radial360 };

// Where a fill starts. Horizontal: left, right. Vertical: bottom, top. Radial90: the corners
// bottom-left, top-left, top-right, bottom-right. Radial180: bottom, left, top, right.
// Radial360: bottom, right, top, left.
namespace FillOrigin {
inline constexpr int left = 0, right = 1;
inline constexpr int bottom = 0, top = 1;
}  // namespace FillOrigin

class Image final : public Graphic {
  EGG_COMPONENT(Image)
  Image() = default;

  std::shared_ptr<Sprite> sprite;  // null draws a plain rectangle of `color`
  ImageType type = ImageType::simple;
  FillMethod fillMethod = FillMethod::radial360;
  int fillOrigin = 0;        // see FillOrigin
  bool fillClockwise = true;  // radial fills
  float fillAmount = 1;      // drawn part for ImageType::filled, read clamped to [0, 1]
  bool preserveAspect = false;  // keep the sprite's shape inside the rectangle

  // fillAmount clamped to [0, 1] (NaN counts as 0).
  float ClampedFillAmount() const;
  // The part of the rectangle (local canvas units) the sprite covers: the whole rectangle,
  // or with preserveAspect the largest box of the sprite's shape inside it, placed by the
  // pivot (a centred pivot centres it). Fills cut this box.
  UiRect GetDrawingRect() const;
  // Sets sizeDelta to the sprite's size in canvas units (one texture pixel per canvas unit
  // at 100 pixels per unit).
  void SetNativeSize();
};

// Alignment of the text inside the label's rectangle.
enum class TextAnchor {
  upperLeft, upperCenter, upperRight,
  middleLeft, middleCenter, middleRight,
  lowerLeft, lowerCenter, lowerRight,
};

class Text final : public Graphic {
  EGG_COMPONENT(Text)
  Text() = default;

  std::string text;             // as given; rich-text tags stay in it for the renderer
  int fontSize = 36;            // canvas units (the em height)
  TextAnchor alignment = TextAnchor::upperLeft;
  bool supportRichText = true;  // false: tags are shown as typed
  float lineSpacing = 1;        // multiple of the font's line height

  // The text as a reader sees it: without its rich-text tags (see rich_text.h) when
  // supportRichText is on, as typed otherwise.
  std::string GetPlainText() const;
};

}  // namespace egg
