// Routes the pointer to the UI: finds the top-most graphic under it, turns press → release
// over the same button into a click, drags sliders, answers Input::IsPointerOverUI(), and
// keeps UI elements' Transforms in line with their RectTransforms.
#pragma once

#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"
#include "platform/scene/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace egg {

// Runs in FramePhase::input after the InputSystem: the UI system's constructor makes sure the
// input system exists first, and systems run in the order they were created, so in every
// frame the pointer is sampled before the UI reads it. Button listeners therefore run in the
// input phase, before any Update of that frame.
//
// It is created by the first Canvas enabled (or by Engine::System<UiSystem>()), and installs
// the input system's pointer-over-UI hook.
class UiSystem final : public EngineSystem {
 public:
  UiSystem();

  void RunPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

  // --- Hit tests (screen pixels, origin bottom-left) ---
  // The top-most graphic that takes the pointer at the point, or nullptr: active and
  // enabled, raycastTarget on, not under a canvas group that lets raycasts through, its
  // rectangle containing the point; root canvases by draw order, later siblings and
  // children over earlier ones and their parents.
  Graphic* Raycast(Vec2 screenPixels) const;
  // Every graphic that takes the pointer there, top-most first.
  std::vector<Graphic*> RaycastAll(Vec2 screenPixels) const;
  bool IsOverUI(Vec2 screenPixels) const { return Raycast(screenPixels) != nullptr; }
  // Whether the pointer (its position, or its last one while up) was over a raycast target
  // when this frame's input phase ran — before any button listener could hide it. This is
  // what Input::IsPointerOverUI() answers.
  bool IsPointerOverUI() const { return pointerOverUI_; }
  // The control that a press at the point would reach: the first Button or Slider from the
  // graphic hit up through its ancestors; nullptr if none.
  Selectable* SelectableAt(Vec2 screenPixels) const;

  // Root canvases that are active and enabled, bottom first (draw order).
  std::vector<Canvas*> CanvasesInDrawOrder() const;
  // The graphics of a canvas in draw order (active and enabled ones with a RectTransform).
  std::vector<Graphic*> GraphicsInDrawOrder(const Canvas& canvas) const;

  // --- Pointer events, as the input phase delivers them ---
  void PointerDown(Vec2 screenPixels);
  void PointerMove(Vec2 screenPixels);
  void PointerUp(Vec2 screenPixels);
  // The control the real pointer pressed and still holds, or nullptr.
  Selectable* pressed() const { return pointer_.pressed.get(); }

  // --- Helpers for tests and the headless runner ---
  // The centre of the element in screen pixels.
  static Vec2 ScreenCenterOf(const RectTransform& rect);
  // A tap on the button's centre through the same hit test and press → release path as the
  // pointer, at once and apart from the real pointer's state (a press the real pointer holds
  // is not disturbed). True when the button's onClick ran; otherwise a warning says why not
  // (covered by another element, inactive, not interactable, no graphic to hit). Game code
  // that reads Input in Update does not see it: to tap as a player does, press and release
  // a ScriptedInput at ScreenCenterOf over two frames.
  static bool Click(Button& button);

  // Writes the Transforms of every UI element from the layout (and takes in Transforms that
  // were moved, see RectTransform). Run by the system in the input, tween and render phases.
  // Only elements whose own fields, Transform, layout parent, canvas or screen changed since
  // the last pass are worked on again; the rest keep what they hold.
  void SyncTransforms();

  // Registry of enabled canvases, kept by Canvas::OnEnable / OnDisable.
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  uint64_t NextCanvasSerial() { return ++canvasSerial_; }

 private:
  struct PointerState {
    Ref<Selectable> pressed;
    bool dragging = false;  // a slider follows the pointer
  };
  void Down(PointerState& state, Vec2 p);
  void Move(PointerState& state, Vec2 p);
  // True when a button was clicked.
  bool Up(PointerState& state, Vec2 p);

  // A root canvas's tree flattened in pre-order (the draw order), with each element's
  // placement as last worked out. Rebuilt when any tree changed shape
  // (Transform::structureVersion), so the raw pointers in it are never stale when read.
  struct PlanObject {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;  // the object's first Graphic, or null
    int element = -1;            // its entry in `elements`, or -1 without a RectTransform
    size_t end = 0;              // one past the last object of its subtree
  };
  // The elements (objects with a RectTransform) below the canvas, parents first; kept small
  // and together, as every pass reads them all.
  struct PlanElement {
    // What the placement was worked out from: the element's layout fields, bit for bit, one
    // word per Vec2 (anchoredPosition, sizeDelta, anchorMin, anchorMax, pivot).
    struct Fields {
      uint64_t words[5];
    };
    enum State : uint8_t {
      kKnown = 1,   // placement and the stamps below are worked out
      kSynced = 2,  // SyncTransform ran with the inputs stamped below
      kDirect = 4,  // the Transform's parent is the layout parent's object
    };
    RectTransform* rect = nullptr;
    const Transform* transform = nullptr;
    uint32_t parentSlot = 0;    // the layout parent's entry in CanvasPlan::serials (0: the canvas)
    uint8_t state = 0;
    Fields fields{};
    uint64_t localVersion = 0;  // the Transform's localVersion()
    uint64_t parentSerial = 0;  // the layout parent's serial
  };
  struct CanvasPlan {
    Canvas* canvas = nullptr;
    uint64_t structure = 0;  // Transform::structureVersion() when built
    std::vector<PlanObject> objects;      // objects[0] is the canvas's own object
    std::vector<PlanElement> elements;    // the canvas's own object is not one
    std::vector<UiPlacement> placements;  // by element
    // Renewed whenever a placement changes: [0] the canvas's, [i + 1] element i's.
    std::vector<uint64_t> serials;
    UiPlacement placement;   // the canvas's, as last seen
    uint64_t canvasStamp = 0;  // Canvas::CachedPlacement's stamp it was read at
    bool known = false;
    // The graphics drawn, in draw order, as of Engine::activityVersion() `drawActivity`
    // (what is drawn depends on the plan and on what is active and enabled alone).
    struct Drawable {
      Graphic* graphic;
      int element;  // its placement in `placements`, or -1 for the canvas's `placement`
    };
    std::vector<Drawable> drawables;
    uint64_t drawActivity = 0;
    bool drawKnown = false;
    // Some element's Transform hangs below an object without a RectTransform: its placement
    // follows that object's world placement, which no stamp below covers.
    bool indirect = false;
    // What the last pass left in place (kPlaced: the placements; kSynced: the Transforms as
    // well) and the stamps it was taken at, read after the pass. While RectTransform's
    // layoutVersion(), Transform's watchedLocalVersion() and the canvas's placement stamp
    // stand there (and the tree kept its shape, or the plan would have been built again),
    // a pass finds every element as it left it, so the canvas is passed over.
    enum Settled : uint8_t { kNone, kPlaced, kSynced };
    Settled settled = kNone;
    uint64_t settledLayout = 0;
    uint64_t settledLocal = 0;
    uint64_t settledCanvasStamp = 0;
    // By element: one past the last element of its subtree (elements are in pre-order).
    std::vector<uint32_t> subtreeEnd;
    // This plan among all built (the watch tag of its elements' Transforms), and the
    // SyncTransforms round of its last sync pass.
    uint32_t serial = 0;
    uint64_t syncRound = 0;
  };
  // The canvas's plan with every placement current; with `sync`, the Transforms written too.
  // `scale`: the canvas's ScaleFactorInUse(), when the caller has just asked for it.
  CanvasPlan& PlanOf(Canvas& canvas, bool sync, const float* scale = nullptr) const;
  void BuildPlan(CanvasPlan& plan) const;
  void RefreshPlan(CanvasPlan& plan, bool sync, const float* scale) const;
  // Works elements [begin, end) out again where an input moved.
  template <bool kSync>
  void RefreshElements(CanvasPlan& plan, size_t begin, size_t end) const;
  // A sync pass over the subtrees of the elements whose Transform or fields were written
  // since the last round, when that is known to be all that changed; false otherwise.
  bool SyncWritten(CanvasPlan& plan, uint64_t canvasStamp) const;
  // The plan's drawables, worked out again only after the plan was rebuilt or something was
  // switched on or off.
  const std::vector<CanvasPlan::Drawable>& Drawables(CanvasPlan& plan) const;
  // CanvasesInDrawOrder into `out`, reusing its storage.
  void SortedCanvases(std::vector<Canvas*>& out) const;
  template <class Visit>
  void VisitRaycastHits(Vec2 screenPixels, bool placementsCurrent, Visit&& visit) const;

  std::vector<Ref<Canvas>> canvases_;
  uint64_t canvasSerial_ = 0;
  mutable std::vector<CanvasPlan> plans_;
  mutable uint64_t placementSerial_ = 0;
  mutable uint32_t planSerial_ = 0;
  uint64_t syncRound_ = 0;  // SyncTransforms calls so far
  mutable std::vector<uint32_t> writtenScratch_;
  mutable std::vector<Canvas*> canvasScratch_;
  PointerState pointer_;
  bool pointerOverUI_ = false;
};

}  // namespace egg
