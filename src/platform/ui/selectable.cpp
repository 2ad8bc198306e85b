// Buttons and sliders: the state the pointer routing reads (interactable through the canvas
// groups), and the slider's value rules and the fill and handle it moves.
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"

namespace egg {
namespace {

bool Horizontal(SliderDirection d) { return d == SliderDirection::leftToRight || d == SliderDirection::rightToLeft; }
// Canvas y points up, so it is topToBottom, not bottomToTop, that runs against its axis.
bool Reversed(SliderDirection d) { return d == SliderDirection::rightToLeft || d == SliderDirection::topToBottom; }

// Works on a copy and replaces one component, so the anchors across the slider's axis keep their
// values.
Vec2 WithAxis(Vec2 v, bool horizontal, float value) {
  (horizontal ? v.x : v.y) = value;
  return v;
}
float Axis(Vec2 v, bool horizontal) { return horizontal ? v.x : v.y; }

RectTransform* ParentRect(const RectTransform& rect) {
  const Transform* parent = rect.transform().parent();
  return parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

Selectable::Selectable() { SetReceivesCallbacks(false); }

// A copy is not held down by anyone; its target graphic follows the copy of the tree.
Selectable::Selectable(const Selectable& other)
    : Component(other), interactable(other.interactable), targetGraphic(other.targetGraphic), colors(other.colors) {}

Graphic* Selectable::GetTargetGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

// Disabled wins over pressed: a control that stops being interactable while held shows the
// disabled tint.
Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return colors.disabledColor;
  return pressed_ ? colors.pressedColor : colors.normalColor;
}

// ---------------------------------------------------------------------------
// Slider

float Slider::Constrain(float v) const {
  // The limits may be given in reverse: minValue 10 and maxValue 0 still clamp to 0..10.
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  // Rounding comes before the clamp, so the range has the last word: in 0..2.5, 2.5 rounds to 3
  // and is clamped back to 2.5.
  if (wholeNumbers) v = std::round(v);
  return Clamp(v, low, high);
}

void Slider::Set(float newValue, bool notify) {
  if (std::isnan(newValue)) {
    Debug::LogWarning("Slider '" + name() + "': value NaN ignored; it stays " + std::to_string(value()));
    return;
  }
  // Read through value(), not value_: if value_ is 8 and maxValue has since dropped to 5, setting
  // 5 is no change and notifies nobody.
  const float before = value();
  value_ = Constrain(newValue);
  UpdateVisuals();
  // Listeners run last, so they find the value stored and the fill and handle already moved.
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float newValue) { Set(newValue, true); }
void Slider::SetValueWithoutNotify(float newValue) { Set(newValue, false); }

float Slider::normalizedValue() const {
  if (Approximately(minValue, maxValue)) return 0;
  // The signed range keeps reversed limits working: from 10 to 0, value 7 gives -3 / -10 = 0.3.
  return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) {
    Debug::LogWarning("Slider '" + name() + "': normalized value NaN ignored");
    return;
  }
  SetValue(minValue + (maxValue - minValue) * Clamp01(fraction));
}

void Slider::UpdateVisuals() {
  const bool horizontal = Horizontal(direction);
  const float n = normalizedValue();
  // At n = 0.3 a rightToLeft slider puts the handle at 0.7 and the fill from 0.7 to 1.
  const float at = Reversed(direction) ? 1 - n : n;
  if (RectTransform* fill = fillRect.get()) {
    fill->SetAnchorMin(WithAxis(fill->anchorMin(), horizontal, Reversed(direction) ? at : 0));
    fill->SetAnchorMax(WithAxis(fill->anchorMax(), horizontal, Reversed(direction) ? 1 : at));
  }
  if (RectTransform* handle = handleRect.get()) {
    // Equal anchors span nothing, so the handle's length along the axis is its sizeDelta alone.
    handle->SetAnchorMin(WithAxis(handle->anchorMin(), horizontal, at));
    handle->SetAnchorMax(WithAxis(handle->anchorMax(), horizontal, at));
  }
}

void Slider::SetValueFromScreenPoint(Vec2 screenPixels) {
  // The track is the area the handle (or the fill) moves in.
  RectTransform* area = nullptr;
  // Measured against the parent because the handle itself moves with the value.
  if (RectTransform* handle = handleRect.get()) area = ParentRect(*handle);
  if (area == nullptr) {
    if (RectTransform* fill = fillRect.get()) area = ParentRect(*fill);
  }
  if (area == nullptr) area = GetComponent<RectTransform>();
  if (area == nullptr) return;
  Vec2 local;
  if (!area->ScreenPointToLocalPoint(screenPixels, local)) return;
  const bool horizontal = Horizontal(direction);
  const UiRect r = area->rect();
  const float length = Axis(r.size(), horizontal);
  // Written as a negation so that a NaN length is turned away too.
  if (!(length > 0)) return;
  // Subtracting r.min cancels the pivot: with width 200, pivot 0.5 and local x 50, (50 + 100) /
  // 200 = 0.75.
  float n = (Axis(local, horizontal) - Axis(r.min, horizontal)) / length;
  if (Reversed(direction)) n = 1 - n;
  SetNormalizedValue(n);
}

// Writing the range or direction fields moves nothing by itself; enabling the slider catches up
// with them.
void Slider::OnEnable() { UpdateVisuals(); }

}  // namespace egg
