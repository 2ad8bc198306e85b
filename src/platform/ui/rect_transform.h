// Placement of a UI element inside its parent rectangle, in canvas units, and the layout
// maths that the renderer and the hit tests share: an element's rectangle, its matrix to
// screen pixels through the canvas, its corners in pixels and in world units.
#pragma once

#include <array>
#include <cstdint>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

class Canvas;

// An axis-aligned rectangle, in the units of the space it is given in.
struct UiRect {
  Vec2 min;
  Vec2 max;
  constexpr bool operator==(const UiRect&) const = default;

  constexpr Vec2 size() const { return max - min; }
  constexpr float width() const { return max.x - min.x; }
  constexpr float height() const { return max.y - min.y; }
  constexpr Vec2 center() const { return (min + max) * 0.5f; }
  // Edges included; a rectangle of negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where an element sits: its rectangle in its own local canvas units (origin at its pivot,
// so rect.min = -pivot × size) and the matrix from those units to screen pixels (origin at
// the bottom-left of the screen, y up). The matrix includes the canvas scale and the local
// rotation and scale of the element and of every UI ancestor.
struct UiPlacement {
  Mat4 localToScreen;
  UiRect rect;

  // A screen point (pixels) in the local units; false, with `local` untouched, when the
  // element is squashed to no area.
  bool ScreenToLocal(Vec2 screenPixels, Vec2& local) const;
  // The screen point lies inside the rectangle, edges included.
  bool ContainsScreenPoint(Vec2 screenPixels) const;
};

// The layout rule, for an element E with parent rectangle P (P's own local units):
//   anchor box  = from P.min + anchorMin × P.size to P.min + anchorMax × P.size
//   E.size      = anchor box size + sizeDelta
//   E's pivot   = anchor box min + pivot × anchor box size + anchoredPosition   (in P's units)
// then E's local rotation and scale (from its Transform) apply around that pivot.
// The parent is the nearest ancestor with a RectTransform, or the root Canvas above it;
// an element under no canvas is placed as if on an overlay canvas of scale 1.
//
// The RectTransform is authoritative. The element's Transform mirrors it for code that
// reads world positions (in an overlay canvas the world position of an element is its pivot
// in screen pixels): the UI system writes the Transform's local x, y at the start of each
// frame, after the sequences (animation phase) and before rendering. Code that moves the Transform
// instead (SetPosition, a move tween) is taken in at the next of those points: the
// anchoredPosition changes so that the pivot lands where the Transform was put.
class RectTransform final : public Component {
  EGG_COMPONENT(RectTransform)
  RectTransform();

  // --- The layout fields. Each is written through its setter, which moves layoutVersion()
  // on when the value changes, so the UI can pass over a canvas none of whose elements moved.
  // The pivot's offset from the anchor point, canvas units.
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 value) { Write(anchoredPosition_, value); }
  // Size minus the anchors' span, canvas units.
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 value) { Write(sizeDelta_, value); }
  // Lower-left and upper-right anchors as fractions of the parent's size.
  Vec2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 value) { Write(anchorMin_, value); }
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 value) { Write(anchorMax_, value); }
  // The point the element is placed and scaled about, as a fraction of its size.
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 value) { Write(pivot_, value); }
  // Grows whenever a layout field of any element takes another value (bit for bit): equal
  // stamps mean that no element's fields changed in between.
  static uint64_t layoutVersion() { return layoutCounter_; }

  // --- Layout, computed from these fields and the ancestors each time it is asked ---
  // The element's rectangle in its local canvas units, origin at the pivot.
  UiRect rect() const;
  Vec2 size() const { return rect().size(); }
  UiPlacement placement() const;
  // The placement of `child` when its parent's placement is `parent`.
  static UiPlacement PlaceIn(const UiPlacement& parent, const RectTransform& child);

  // Edges relative to the anchor box, canvas units: offsetMin is the lower-left corner's
  // offset from the lower-left anchor, offsetMax the upper-right corner's from the upper-right
  // anchor. Setting one keeps the other edge where it is.
  Vec2 offsetMin() const { return anchoredPosition_ - Vec2{sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y}; }
  Vec2 offsetMax() const {
    return anchoredPosition_ + Vec2{sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y)};
  }
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  // Stretches the element over its whole parent (anchors 0..1, zero offsets).
  void StretchToParent();

  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetLocalCorners() const;   // local canvas units, z = 0
  std::array<Vec2, 4> GetScreenCorners() const;  // screen pixels, origin bottom-left
  // World units: for an overlay canvas the same as screen pixels (z = 0); for a camera-space
  // canvas the points on its plane in front of the camera.
  std::array<Vec3, 4> GetWorldCorners() const;
  // The rectangle's centre in screen pixels.
  Vec2 ScreenCenter() const;
  // True when the screen point (pixels) lies inside the rectangle, edges included.
  bool ContainsScreenPoint(Vec2 screenPixels) const;
  // The screen point (pixels) in this element's local canvas units (origin at the pivot).
  // False, with `local` untouched, when the element is squashed to no area.
  bool ScreenPointToLocalPoint(Vec2 screenPixels, Vec2& local) const;

  // The pivot in world units (overlay canvas: screen pixels, z 0).
  Vec3 position() const;
  // Moves the element (through anchoredPosition) so that its pivot is at the world point;
  // its Transform follows at once.
  void SetPosition(Vec3 world);

  // The root canvas this element is drawn on, or nullptr.
  Canvas* canvas() const;

  // Brings the Transform in line with the layout (see the class comment). `parent` is the
  // placement of the layout parent; `directChild` is true when the Transform's parent is the
  // layout parent's object, the usual case, where the Transform's local units are canvas
  // units. Called by the UI system; `worldFromScreen` maps pixels to world units.
  void SyncTransform(const UiPlacement& parent, bool directChild, const Mat4& worldFromScreen);

 private:
  // Pivot position in the parent's local canvas units.
  Vec2 PivotIn(const UiRect& parentRect) const;
  // The anchor reference point (the pivot before anchoredPosition) in the parent's units.
  Vec2 AnchorReferenceIn(const UiRect& parentRect) const;
  // Placement of the layout parent, and whether the Transform's parent is that object.
  UiPlacement ParentPlacement(bool* directChild) const;

  // Sets a layout field; a new value (bit for bit) moves layoutVersion() on and, once the UI
  // watches the element, notes the write on its Transform.
  void Write(Vec2& field, Vec2 value);
  static inline uint64_t layoutCounter_ = 0;
  // Set by the UI once the element is in a canvas plan (its Transform is watched too); a copy
  // starts unwatched.
  struct WatchFlag {
    bool on = false;
    WatchFlag() = default;
    WatchFlag(const WatchFlag&) {}
    WatchFlag& operator=(const WatchFlag&) { return *this; }
  };
  WatchFlag watched_;
  friend class UiSystem;

  Vec2 anchoredPosition_;
  Vec2 sizeDelta_;
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  // The local x, y last written to the Transform; a different value there means someone
  // else moved it.
  Vec2 syncedLocal_;
  bool synced_ = false;
};

}  // namespace egg
