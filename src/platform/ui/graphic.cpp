// Graphics: what the renderer will need from an image or a label (its tint through the
// canvas groups, the part of the rectangle a sprite covers) and what makes one hittable.
#include "platform/ui/graphic.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rich_text.h"

namespace egg {
namespace {
// Canvas units per world unit of a sprite: one texture pixel per canvas unit at the default
// density.
constexpr float kReferencePixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
}  // namespace

Graphic::Graphic() { SetReceivesCallbacks(false); }

RectTransform* Graphic::rectTransform() const {
  RectTransform* rect = GetComponent<RectTransform>();
  if (rect == nullptr && !warnedNoRect_) {
    warnedNoRect_ = true;
    Debug::LogWarning(std::string(TypeName()) + " on '" + name() +
                      "' has no RectTransform: it is neither drawn nor hit until one is added");
  }
  return rect;
}

Color Graphic::EffectiveColor() const {
  Color c = color;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

bool Graphic::IsRaycastable() const {
  return raycastTarget && isActiveAndEnabled() && CanvasGroup::AllowsRaycasts(gameObject()) &&
         rectTransform() != nullptr;
}

// ---------------------------------------------------------------------------

float Image::ClampedFillAmount() const { return fillAmount >= 0 ? (fillAmount <= 1 ? fillAmount : 1) : 0; }

UiRect Image::GetDrawingRect() const {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return {};
  const UiRect r = rt->rect();
  if (!preserveAspect || !sprite || !(sprite->rect.width > 0) || !(sprite->rect.height > 0)) return r;
  const Vec2 size = r.size();
  if (!(size.x > 0) || !(size.y > 0)) return r;
  const float spriteAspect = sprite->rect.width / sprite->rect.height;
  Vec2 fitted = size;
  if (spriteAspect > size.x / size.y) {
    fitted.y = size.x / spriteAspect;
  } else {
    fitted.x = size.y * spriteAspect;
  }
  // The space left over is split in the pivot's proportion, as the element scales about it.
  const Vec2 min{r.min.x + (size.x - fitted.x) * rt->pivot().x, r.min.y + (size.y - fitted.y) * rt->pivot().y};
  return {min, min + fitted};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  if (!sprite) {
    Debug::LogWarning("Image::SetNativeSize on '" + name() + "': no sprite; size unchanged");
    return;
  }
  const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : Sprite::kDefaultPixelsPerUnit;
  const float k = kReferencePixelsPerUnit / ppu;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({sprite->rect.width * k, sprite->rect.height * k});
}

// ---------------------------------------------------------------------------

std::string Text::GetPlainText() const { return supportRichText ? StripRichText(text) : text; }

}  // namespace egg
