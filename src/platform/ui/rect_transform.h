// Placement of a UI element inside its parent rectangle, in canvas units.
// Plain data for now: layout, the canvas and hit tests build on these fields.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

class RectTransform final : public Component {
  EGG_COMPONENT(RectTransform)
  RectTransform();

  Vec2 anchoredPosition;        // pivot's offset from the anchor point, canvas units
  Vec2 sizeDelta;               // size minus the anchors' span, canvas units
  Vec2 anchorMin{0.5f, 0.5f};   // lower-left anchor as a fraction of the parent's size
  Vec2 anchorMax{0.5f, 0.5f};   // upper-right anchor as a fraction of the parent's size
  Vec2 pivot{0.5f, 0.5f};       // point the element is placed and scaled about, fraction of its size
};

}  // namespace egg
