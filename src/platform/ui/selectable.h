// The UI controls the pointer works: Button (a click on release over the button that was
// pressed) and Slider (a value in a range, dragged along its area). The UI system routes
// the pointer to them; their common part, Selectable, holds the interactable flag and the
// tint of their target graphic.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace egg {

// Tints of the target graphic by state, multiplied with its colour by the renderer.
struct ColorBlock {
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// A control takes the pointer when the graphic hit is on its object or below it (the first
// control on the way up from the graphic gets it, even when it is not interactable, so a
// disabled button swallows taps like an enabled one).
class Selectable : public Component {
 public:
  bool interactable = true;     // false: presses do nothing and the disabled tint shows
  Ref<Graphic> targetGraphic;   // tinted by state; null: the Graphic on this object
  ColorBlock colors;

  // targetGraphic, or the Graphic on this object when none is set.
  Graphic* GetTargetGraphic() const;

  // interactable, active and enabled, and no canvas group above forbids interaction.
  bool IsInteractable() const;
  // Held down by the pointer now.
  bool isPressed() const { return pressed_; }
  // The tint for the current state.
  Color CurrentTint() const;

 protected:
  Selectable();
  Selectable(const Selectable& other);

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

class Button final : public Selectable {
  EGG_COMPONENT(Button)
  Button() = default;

  UiEvent<> onClick;  // invoked on release over this button, when it was also pressed here
};

enum class SliderDirection { leftToRight, rightToLeft, bottomToTop, topToBottom };

// A value between minValue and maxValue. The value is always clamped to the range (and
// rounded with wholeNumbers); a change notifies onValueChanged and moves the fill and the
// handle: the fill's anchors span from the start of its parent to the value, the handle's
// anchors sit at the value. A press on the slider sets the value under the pointer and
// dragging follows it, along the handle's parent rectangle (or the fill's, or the slider's).
class Slider final : public Selectable {
  EGG_COMPONENT(Slider)
  Slider() = default;

  Ref<RectTransform> fillRect;    // stretched from the start to the value; may be null
  Ref<RectTransform> handleRect;  // placed at the value; may be null
  SliderDirection direction = SliderDirection::leftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;  // round values to integers
  UiEvent<float> onValueChanged;  // the new value, after clamping

  // The value, clamped to the current range (and rounded with wholeNumbers).
  float value() const { return Constrain(value_); }
  // Clamps, rounds and stores; notifies onValueChanged when the result differs from the
  // current value. NaN logs a warning and is ignored.
  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  // The value as a fraction of the range, 0..1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float fraction);

  // Places the fill and the handle for the current value (done on every change and when
  // the slider is enabled).
  void UpdateVisuals();
  // Sets the value from a screen point (pixels), as a press or a drag does.
  void SetValueFromScreenPoint(Vec2 screenPixels);

  void OnEnable() override;

 private:
  float Constrain(float v) const;
  void Set(float newValue, bool notify);

  float value_ = 0;
};

}  // namespace egg
