// The root of a UI tree (Canvas), the rule that scales canvas units to screen pixels for any
// screen (CanvasScaler), and groups that fade or switch off a whole subtree (CanvasGroup).
#pragma once

#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/rect_transform.h"

namespace egg {

class GameObject;
class CanvasScaler;

enum class CanvasRenderMode {
  screenSpaceOverlay,  // drawn over everything, in screen pixels
  screenSpaceCamera,   // on a plane `planeDistance` in front of `worldCamera`, filling its view
};

// A canvas whose object has no Canvas above it is a root canvas: its rectangle is the whole
// screen, in canvas units (screen pixels / scale factor), with the pivot at the centre.
// A Canvas under another canvas adds nothing: its object is laid out as an ordinary element.
//
// Draw and hit order between root canvases: camera-space canvases under overlay ones; then
// by sortingOrder (higher on top); on a tie the canvas enabled later is on top. Inside a
// canvas, children are drawn over their parent and later siblings over earlier ones.
class Canvas final : public Component {
  EGG_COMPONENT(Canvas)
  Canvas();

  CanvasRenderMode renderMode = CanvasRenderMode::screenSpaceOverlay;
  int sortingOrder = 0;     // higher draws on top and is hit first
  Ref<Camera> worldCamera;  // camera of the camera-space mode; without one the canvas acts as an overlay
  float planeDistance = 100;  // world units in front of worldCamera, camera-space mode
  float scaleFactor = 1;    // canvas units to pixels when the object has no enabled CanvasScaler; above 0

  // Pixels per canvas unit in use (the CanvasScaler's answer for the current screen, or
  // scaleFactor); always above 0.
  float ScaleFactorInUse() const;
  // The canvas's size in canvas units for the current screen.
  Vec2 canvasSize() const;
  // The placement the canvas gives its children (see UiPlacement).
  UiPlacement placement() const;
  // Screen pixels (z = 0) to world units: the identity for an overlay, the camera's plane
  // for a camera-space canvas with a camera.
  Mat4 worldFromScreen() const;
  // True for camera-space with a live camera.
  bool usesCamera() const;
  // No Canvas on any ancestor.
  bool isRootCanvas() const;
  // Order of enabling among canvases, for ties of sortingOrder.
  uint64_t enableSerial() const { return enableSerial_; }

  // The placement of elements under no canvas: an overlay of scale 1 over the screen.
  static UiPlacement DefaultPlacement();
  // The root canvas above (or on) `object`, or nullptr.
  static Canvas* RootCanvasOf(const GameObject& object);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  // placement() by reference, with `stamp` set to a number that changes whenever the
  // placement is worked out again (so an unchanged stamp means an unchanged placement).
  // `scale`: ScaleFactorInUse(), when the caller has just asked for it.
  const UiPlacement& CachedPlacement(uint64_t& stamp, const float* scale = nullptr) const;
  // The object's CanvasScaler, looked up again only after a tree changed shape.
  const CanvasScaler* Scaler() const;

  uint64_t enableSerial_ = 0;
  mutable bool warnedScale_ = false;
  mutable bool warnedPlane_ = false;
  mutable const CanvasScaler* scaler_ = nullptr;
  mutable uint64_t scalerStructure_ = 0;
  mutable bool scalerKnown_ = false;
  // isRootCanvas(), worked out again only after a tree changed shape (a parent, or a Canvas
  // added to or removed from an ancestor).
  mutable uint64_t rootStructure_ = 0;
  mutable bool rootKnown_ = false;
  mutable bool isRoot_ = true;
  // The UI system asks for the placement and the camera plane several times a frame; both
  // are kept with the inputs they came from and worked out again only when one differs.
  struct PlacementCache {
    float scale = 0, width = 0, height = 0;  // pixels per unit, screen pixels
    UiPlacement placement;
    uint64_t stamp = 0;
    bool valid = false;
  };
  struct PlaneCache {
    const Camera* camera = nullptr;
    uint64_t cameraWorld = 0;  // the camera Transform's worldVersion()
    float fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0, planeDistance = 0;
    float minHorizontalFieldOfView = 0;
    Vec2 lensShift;
    int width = 0, height = 0;  // screen pixels
    Mat4 worldFromScreen;
    bool valid = false;
  };
  mutable PlacementCache placementCache_;
  mutable PlaneCache planeCache_;
};

enum class ScreenMatchMode {
  matchWidthOrHeight,  // blend the width and height ratios by matchWidthOrHeight
  expand,              // the smaller ratio: the whole reference area is always on screen
  shrink,              // the larger ratio: the canvas never exceeds the screen in canvas units
};

// Scales a canvas so that a layout made at referenceResolution fits any screen.
//
// The rule: with wr = screen width / reference width and hr = screen height / reference
// height, matchWidthOrHeight mode takes s = 2^lerp(log2 wr, log2 hr, matchWidthOrHeight)
// (0: follow the width, 1: follow the height, between: a geometric blend), expand takes
// min(wr, hr), shrink max(wr, hr). With keepReferenceVisible (the default) s is then capped
// at min(wr, hr) in every mode (shrink needs it off), so that the whole reference area
// always fits on screen: on a screen of
// another shape the canvas grows in canvas units along the longer axis (pillar- or
// letterbox margins that stretched anchors fill) instead of pushing the layout off screen.
//   1080×1920 → 1        540×960 → 0.5        1080×2340 (taller phone) → 1, canvas 1080×2340
//   1920×1080 (landscape) → 0.5625, canvas 3413.3×1920
class CanvasScaler final : public Component {
  EGG_COMPONENT(CanvasScaler)
  CanvasScaler();

  Vec2 referenceResolution{1080, 1920};  // pixels the layout was made for; both above 0
  ScreenMatchMode screenMatchMode = ScreenMatchMode::matchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 = width, 1 = height; clamped to [0, 1]
  bool keepReferenceVisible = true;  // cap the scale so the reference area stays on screen

  // Pixels per canvas unit for a screen of the given size (pixels). Bad settings or an empty
  // screen log a warning once and give 1.
  float ScaleFactorFor(float screenWidth, float screenHeight) const;

 private:
  mutable bool warned_ = false;
  // The last answer and what it was worked out from.
  struct ScaleCache {
    float screenWidth = 0, screenHeight = 0, referenceWidth = 0, referenceHeight = 0, match = 0;
    ScreenMatchMode mode = ScreenMatchMode::matchWidthOrHeight;
    bool keepReferenceVisible = true;
    float scale = 1;
    bool valid = false;
  };
  mutable ScaleCache cache_;
};

// Fades and switches off a subtree. Groups nest: the alpha of an element is the product of
// the alphas of all groups on its object and its ancestors, and any group there that is not
// interactable (or does not block raycasts) makes the element so; a group with
// ignoreParentGroups stops the walk up at itself. Disabled groups count for nothing.
class CanvasGroup final : public Component {
  EGG_COMPONENT(CanvasGroup)
  CanvasGroup();

  float alpha = 1;             // opacity multiplier, read clamped to [0, 1]
  bool interactable = true;    // buttons and sliders below take input
  bool blocksRaycasts = true;  // graphics below can be hit by the pointer
  bool ignoreParentGroups = false;

  // For the object and its ancestors' groups, as described above.
  static float EffectiveAlpha(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);
};

}  // namespace egg
