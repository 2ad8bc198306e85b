// UI widgets and pointer routing: layout through anchors, pivots, nesting and the canvas
// scaler; hit tests; buttons that click on release over the pressed button; sliders; rich
// text; the pointer-over-UI answer; the Transform mirror of the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/recording/scripted_input.h"
#include "platform/camera/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace egg {
namespace {

// Checks the UI layer by building small element trees in a real Engine, then comparing what the
// layout, hit tests and widgets answer with pixel positions and values worked out by hand. The
// UiTest fixture holds the engine, one canvas and a scripted pointer, and its box builders hang
// elements below a canvas or below each other. Layout and raycast checks mostly query straight
// after a change, while pointer input, tweens and moves of a Transform need engine.Frame or RunFor
// before their effect is read. The rich text parser and an engine without a canvas are tested
// apart from the fixture.
constexpr double kFrame = 1.0 / 60.0;

// Compares x and y separately, so a failure shows which axis is off. The default tolerance of a
// hundredth of a pixel absorbs float rounding from scaling and rotation; the camera projection
// test passes a wider one.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A 1080×1920 screen with one overlay canvas scaled by a CanvasScaler (scale 1 there), so a
// point-anchored element at anchoredPosition p has its centre at pixel (540, 960) + p.
class UiTest : public ::testing::Test {
 protected:
  // Leaves every test with a canvas at sorting order 0 and runs no frame, so a test that reads a
  // Transform or needs the pointer sampled must run the first frame itself.
  UiTest() {
    canvas = &MakeCanvas("Canvas", 0);
  }

  // The scaler goes on before the canvas, and the sorting order is set in the initialiser passed
  // to AddComponent. The lambda copies sortingOrder, so it holds no reference to the argument.
  Canvas& MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject& g = engine.CreateGameObject(name);
    g.AddComponent<CanvasScaler>();
    return g.AddComponent<Canvas>([sortingOrder](Canvas& c) { c.sortingOrder = sortingOrder; });
  }

  // A point-anchored element centred at `at` (canvas units from the parent's centre).
  RectTransform& Box(const std::string& name, Component& parent, Vec2 at, Vec2 size) {
    // Taking any Component as parent lets tests nest under a canvas, a RectTransform, an image, a
    // button or a slider. Anchors and pivot keep their defaults, which the centred positions
    // expected throughout these tests rely on.
    GameObject& g = engine.CreateGameObject(name, &parent.transform());
    return g.AddComponent<RectTransform>([&](RectTransform& r) {
      r.SetAnchoredPosition(at);
      r.SetSizeDelta(size);
    });
  }
  Image& ImageBox(const std::string& name, Component& parent, Vec2 at, Vec2 size) {
    return Box(name, parent, at, size).gameObject().AddComponent<Image>();
  }
  // Image and Button share one object, so the image is what a raycast hits and the button is what
  // reacts. The listener keeps the raw pointer, so the counter must stay alive for as long as this
  // button can be clicked.
  Button& ButtonBox(const std::string& name, Component& parent, Vec2 at, Vec2 size, int* clicks) {
    Image& image = ImageBox(name, parent, at, size);
    Button& b = image.gameObject().AddComponent<Button>();
    b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  UiSystem& ui() { return engine.System<UiSystem>(); }
  // Holds only for the 1080×1920 screen at scale 1; tests that call SetScreenSize state their
  // expected pixels in full instead. For example, {-200, 0} becomes pixel (340, 960).
  static Vec2 Px(Vec2 canvasOffset) { return Vec2{540, 960} + canvasOffset; }

  // Press at `down`, release at `up` (pixels), one frame each, then one more frame.
  void Tap(Vec2 down, Vec2 up) {
    // The press gets a frame to itself, so the UI samples it before the release arrives. Move and
    // release then share the second frame, which makes `up` the position at which the release is
    // judged.
    finger->Press(down.x, down.y);
    engine.Frame(kFrame);
    finger->MoveTo(up.x, up.y);
    finger->Release();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
  }

  // Member order matters here: `scripted` must be constructed before `engine`, whose initialiser
  // hands it over as the input source, and before `finger`, which is a plain pointer into the same
  // object. The shared pointer keeps that object alive for both.
  std::shared_ptr<ScriptedInput> scripted = std::make_shared<ScriptedInput>();
  Engine engine{{.input = scripted}};
  Canvas* canvas = nullptr;
  ScriptedInput* finger = scripted.get();
};

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
  // Also names the element that is created, and prefixes the failure messages.
  const char* name;
  int screenW, screenH;
  // Anchors and pivot are fractions of the parent and of the element itself; position and size
  // delta are in canvas units, which the scaler turns into pixels.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 screenMin, screenMax;  // expected rectangle in pixels
};

// In the inset corner case the pivot lies at (1080 - 20, 1920 - 30) = (1060, 1890), and with pivot
// {1, 1} the 100×50 box extends down and left to (960, 1840). In landscape every unit shrinks by
// 0.5625: the pivot lands at (1920 - 11.25, 1080 - 16.875) and the width becomes 56.25 pixels.
TEST_F(UiTest, LayoutPlacesAnchoredAndStretchedRectsInScreenPixels) {
  const LayoutCase cases[] = {
      {"centred point anchor", 1080, 1920, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}},
      {"pivot at the lower left", 1080, 1920, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 100}, {540, 960}, {640, 1060}},
      {"top-right corner, inset", 1080, 1920, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {960, 1840}, {1060, 1890}},
      {"stretched with margins", 1080, 1920, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {20, 20}, {1060, 1900}},
      {"bottom bar stretched across", 1080, 1920, {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 150}, {0, 10}, {1080, 160}},
      {"half-size screen scales by 0.5", 540, 960, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {220, 455}, {320, 505}},
      {"half-size screen, corner inset", 540, 960, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {480, 920}, {530, 945}},
      // Landscape: scale 1080/1920 = 0.5625 keeps the 1920-unit height on screen.
      {"landscape, corner inset", 1920, 1080, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1852.5f, 1035}, {1908.75f, 1063.125f}},
      {"landscape, stretched fills the screen", 1920, 1080, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1920, 1080}},
  };
  for (const LayoutCase& c : cases) {
    // The screen size changes before the element exists and no frame runs before the corners are
    // read, so the new scale has to show in the layout at once.
    engine.SetScreenSize(c.screenW, c.screenH);
    RectTransform& r = Box(c.name, *canvas, c.anchoredPosition, c.sizeDelta);
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    // Corners run bottom-left, top-left, top-right, bottom-right. Checking index 1 as well as the
    // two opposite ones catches a wrong order that the diagonal alone would not show.
    const std::array<Vec2, 4> corners = r.GetScreenCorners();
    ExpectNear(corners[0], c.screenMin, std::string(c.name) + ": bottom-left");
    ExpectNear(corners[2], c.screenMax, std::string(c.name) + ": top-right");
    ExpectNear(corners[1], {c.screenMin.x, c.screenMax.y}, std::string(c.name) + ": top-left");
    // Removed at once rather than at a later frame, so each case starts with an empty canvas.
    engine.DestroyImmediate(r.gameObject());
  }
}

// The panel covers (140, 560) to (940, 1360) once scaled. The corner child hangs from its top-left
// at (140, 1360) and its 50 units take 100 pixels, hence (240, 1360) on the right. The stretched
// child is 400 - 100 = 300 units wide, which leaves 50 units or 100 pixels of margin on each side.
TEST_F(UiTest, NestedElementsLayOutInTheirParentAndInheritItsScale) {
  RectTransform& panel = Box("panel", *canvas, {0, 0}, {400, 400});
  panel.transform().SetLocalScale({2, 2, 2});  // about its pivot: 800×800 pixels around the centre
  RectTransform& corner = Box("corner", panel, {0, 0}, {50, 50});
  corner.SetAnchorMin({0, 1});
  corner.SetAnchorMax({0, 1});
  corner.SetPivot({0, 1});
  RectTransform& inset = Box("inset", panel, {0, 0}, {-100, -100});
  inset.SetAnchorMin({0, 0});
  inset.SetAnchorMax({1, 1});

  ExpectNear(panel.GetScreenCorners()[0], {140, 560}, "scaled panel");
  ExpectNear(corner.GetScreenCorners()[0], {140, 1260}, "corner child, bottom-left");
  ExpectNear(corner.GetScreenCorners()[2], {240, 1360}, "corner child, top-right");
  EXPECT_EQ(corner.size(), (Vec2{50, 50})) << "size is in the element's own canvas units";
  EXPECT_EQ(inset.size(), (Vec2{300, 300}));
  ExpectNear(inset.GetScreenCorners()[0], {240, 660}, "stretched child with a margin");
  ExpectNear(UiSystem::ScreenCenterOf(corner), {190, 1310}, "centre helper");

  // Offsets move one edge and keep the other.
  inset.SetOffsetMin({10, 20});
  // The offsets were {50, 50} and {-50, -50} before. With only the lower one replaced, the size
  // becomes 400 - 10 - 50 = 340 by 400 - 20 - 50 = 330.
  EXPECT_EQ(inset.offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(inset.offsetMax(), (Vec2{-50, -50}));
  EXPECT_EQ(inset.rect().size(), (Vec2{340, 330}));
}

struct ScalerCase {
  const char* name;
  float w, h;
  ScreenMatchMode mode;
  // Blend between following the width (0) and following the height (1); the table also passes 7 to
  // show that larger values are clamped.
  float match;
  // Copied to keepReferenceVisible, which caps the factor at the smaller of the two
  // screen-to-reference ratios.
  bool keep;
  float expected;
};

// For the 1536×2048 tablet the ratios are 1536 / 1080 = 1.42222 and 2048 / 1920 = 1.06667. An even
// blend is their geometric mean, the square root of 1.51704 = 1.23168, and the cap brings it down
// to 1.06667.
TEST_F(UiTest, CanvasScalerFollowsTheMatchRuleAndKeepsTheReferenceOnScreen) {
  const ScalerCase cases[] = {
      {"reference portrait", 1080, 1920, ScreenMatchMode::matchWidthOrHeight, 0, true, 1},
      {"half size", 540, 960, ScreenMatchMode::matchWidthOrHeight, 0, true, 0.5f},
      {"taller phone follows the width", 1080, 2340, ScreenMatchMode::matchWidthOrHeight, 0, true, 1},
      {"landscape capped to fit the height", 1920, 1080, ScreenMatchMode::matchWidthOrHeight, 0, true, 0.5625f},
      {"landscape uncapped follows the width", 1920, 1080, ScreenMatchMode::matchWidthOrHeight, 0, false, 1.77778f},
      {"tablet, geometric blend uncapped", 1536, 2048, ScreenMatchMode::matchWidthOrHeight, 0.5f, false, 1.23168f},
      {"tablet, blend capped", 1536, 2048, ScreenMatchMode::matchWidthOrHeight, 0.5f, true, 1.06667f},
      {"match above 1 counts as 1", 1080, 960, ScreenMatchMode::matchWidthOrHeight, 7, false, 0.5f},
      {"expand takes the smaller ratio", 2160, 1920, ScreenMatchMode::expand, 0, false, 1},
      {"shrink takes the larger ratio", 2160, 1920, ScreenMatchMode::shrink, 0, false, 2},
  };
  for (const ScalerCase& c : cases) {
    // A scaler on the stack, attached to no object, is enough here because ScaleFactorFor takes
    // the screen size as arguments. Every case also relies on the default reference of 1080×1920.
    CanvasScaler s;
    s.screenMatchMode = c.mode;
    s.matchWidthOrHeight = c.match;
    s.keepReferenceVisible = c.keep;
    EXPECT_NEAR(s.ScaleFactorFor(c.w, c.h), c.expected, 1e-4f) << c.name;
  }

  engine.SetScreenSize(1920, 1080);
  // Canvas size is the screen divided by the factor: 1920 / 0.5625 = 3413.33 and 1080 / 0.5625 =
  // 1920. The reference height stays whole and the spare room goes to the width.
  ExpectNear(canvas->canvasSize(), {3413.33f, 1920}, "landscape canvas grows sideways");
}

// Three kinds of bad input are tried: a screen without width, a reference that is not positive,
// and a negative factor on the canvas itself. Only the first and last give scale 1; the bad
// reference is replaced, so a 540×960 screen still gives 0.5.
TEST_F(UiTest, CanvasScalerWarnsOnBadInputAndUsesScaleOne) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  CanvasScaler& scaler = *canvas->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler.ScaleFactorFor(0, 1920), 1.0f);
  EXPECT_TRUE(log.ContainsFragment("CanvasScaler on 'Canvas': the screen is"));
  CanvasScaler& badReference = engine.CreateGameObject("other").AddComponent<CanvasScaler>();
  badReference.referenceResolution = {0, -5};
  EXPECT_NEAR(badReference.ScaleFactorFor(540, 960), 0.5f, 1e-6f) << "falls back to 1080x1920";
  EXPECT_TRUE(log.ContainsFragment("referenceResolution"));
  // Canvas::scaleFactor counts only once the scaler is out of the way, so it has to be disabled
  // before the bad value can be seen.
  scaler.SetEnabled(false);
  canvas->scaleFactor = -2;
  EXPECT_EQ(canvas->ScaleFactorInUse(), 1.0f) << "without a scaler a bad scaleFactor gives 1";
  EXPECT_TRUE(log.ContainsFragment("scaleFactor"));
}

// The camera is both moved and turned, so a layout that ignored either would put the corners off
// the plane or project them to the wrong pixels.
TEST_F(UiTest, CameraSpaceCanvasLiesOnThePlaneAndHitsLikeAnOverlay) {
  GameObject& camObject = engine.CreateGameObject("camera");
  camObject.transform().SetPosition({1, 2, -10});
  camObject.transform().SetEulerAngles({0, 30, 0});
  Camera& cam = camObject.AddComponent<Camera>();
  Canvas& text = MakeCanvas("TextCanvas", 50);
  text.renderMode = CanvasRenderMode::screenSpaceCamera;
  text.worldCamera = &cam;
  text.planeDistance = 0.1f;
  Image& label = ImageBox("label", text, {100, 200}, {300, 80});

  const std::array<Vec3, 4> world = label.rectTransform()->GetWorldCorners();
  const std::array<Vec2, 4> screen = label.rectTransform()->GetScreenCorners();
  for (size_t i = 0; i < 4; ++i) {
    // The dot product with the camera's forward vector is the depth along the view axis, not the
    // distance to the corner. It must equal planeDistance for all four corners, including those
    // far from the centre of the view.
    EXPECT_NEAR(Dot(world[i] - cam.transform().position(), cam.transform().forward()), 0.1f, 1e-4f)
        << "corner " << i << " lies on the plane";
    const Vec3 back = cam.WorldToScreenPoint(world[i]);
    ExpectNear({back.x, back.y}, screen[i], "corner projects back onto its pixel", 0.1f);
  }
  ExpectNear(screen[0], Px({-50, 160}), "pixel layout as on an overlay");

  // An overlay is hit before a camera-space canvas, whatever the sorting orders.
  Image& overlayImage = ImageBox("overlay image", *canvas, {100, 200}, {50, 50});
  EXPECT_EQ(ui().Raycast(Px({100, 200})), &overlayImage);
  // The overlay image spans x from 75 to 125, so at 200 the pointer passes it and reaches the
  // label, which spans -50 to 250. This shows the label can be hit at all and lost the first
  // raycast to the overlay, despite its canvas's sorting order of 50 against 0.
  EXPECT_EQ(ui().Raycast(Px({200, 200})), &label);
}

// ---------------------------------------------------------------------------
// The Transform mirror

TEST_F(UiTest, TransformMirrorsTheLayoutAndTakesInMovesOfTheTransform) {
  // The panel's pivot is at (540 + 100, 960 - 200) = (640, 760), and the hand's at (650, 780). The
  // later expectations are all measured from that panel pivot.
  RectTransform& panel = Box("panel", *canvas, {100, -200}, {300, 300});
  RectTransform& hand = Box("hand", panel, {10, 20}, {50, 50});
  // Hidden on purpose: the mirror has to work in both directions for inactive elements too, so
  // that they are in place when shown.
  hand.gameObject().SetActive(false);
  engine.Frame(kFrame);
  EXPECT_EQ(canvas->transform().position(), (Vec3{540, 960, 0}));
  EXPECT_EQ(hand.transform().position(), (Vec3{650, 780, 0})) << "overlay world position = pixels, inactive too";

  // Game code places the hand by world position (a screen point in pixels).
  hand.transform().SetPosition({300, 400, 0});
  // The Transform was written directly, so a frame must pass before the layout takes it in. The
  // new anchored position is the distance to the panel's pivot: 300 - 640 = -340 and 400 - 760 =
  // -360.
  engine.Frame(kFrame);
  EXPECT_EQ(hand.anchoredPosition(), (Vec2{-340, -360})) << "the anchored position follows the Transform";
  ExpectNear(hand.ScreenCenter(), {300, 400}, "and the layout agrees");

  // The RectTransform's own world setter moves the Transform at once.
  hand.SetPosition({700, 900, 0});
  // No frame runs between the setter and this check, unlike the move made through the Transform
  // above.
  EXPECT_EQ(hand.transform().position(), (Vec3{700, 900, 0}));
  ExpectNear({hand.position().x, hand.position().y}, {700, 900}, "pivot in world");

  // And a tween of the anchored position reaches the Transform by the end of the frame.
  hand.gameObject().SetActive(true);
  DOAnchorPos(hand, {0, 0}, 0.1f);
  // Running twice the tween's length makes sure it has ended. Anchored position {0, 0} then puts
  // the hand on the panel's pivot at (640, 760).
  engine.RunFor(0.2);
  EXPECT_EQ(hand.transform().position(), (Vec3{640, 760, 0}));
}

// The first overload keeps the source's anchored position under the new parent. The second takes a
// world position, which on an overlay canvas is a pixel, so the anchored position has to be worked
// out anew.
TEST_F(UiTest, CopiedElementsKeepTheirLayoutAndPositionedCopiesLandThere) {
  RectTransform& original = Box("emitter", *canvas, {-100, 50}, {10, 10});
  // Lets the original's Transform take its layout position before it is copied.
  engine.Frame(kFrame);
  GameObject& copy = engine.Instantiate(original.gameObject(), &canvas->transform());
  engine.Frame(kFrame);
  EXPECT_EQ(copy.GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-100, 50}));
  GameObject& placed = engine.Instantiate(original.gameObject(), Vec3{100, 100, 0}, Quat::Identity(), &canvas->transform());
  engine.Frame(kFrame);
  ExpectNear(placed.GetComponent<RectTransform>()->ScreenCenter(), {100, 100}, "copy placed by world position");
}

// ---------------------------------------------------------------------------
// Hit tests

TEST_F(UiTest, RaycastFindsTheTopMostTarget) {
  Image& back = ImageBox("back", *canvas, {0, 0}, {400, 400});
  Image& front = ImageBox("front", *canvas, {100, 0}, {200, 200});  // later sibling: on top
  Image& child = ImageBox("child of back", back, {-100, 0}, {100, 100});  // over its parent

  EXPECT_EQ(ui().Raycast(Px({100, 0})), &front);
  EXPECT_EQ(ui().Raycast(Px({-100, 0})), &child);
  EXPECT_EQ(ui().Raycast(Px({-150, 150})), &back);
  EXPECT_EQ(ui().Raycast(Px({300, 300})), nullptr);
  const std::vector<Graphic*> all = ui().RaycastAll(Px({50, 0}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &front);
  EXPECT_EQ(all[1], &back);

  // A canvas with a higher sorting order wins even though it was made later... and earlier.
  Canvas& popup = MakeCanvas("Popup", 10);
  Image& modal = ImageBox("modal", popup, {100, 0}, {50, 50});
  EXPECT_EQ(ui().Raycast(Px({100, 0})), &modal);
  // Raising the first canvas from 0 to 20, above the popup's 10, turns the answer round without a
  // frame, so the order has to be read anew for each query.
  canvas->sortingOrder = 20;
  EXPECT_EQ(ui().Raycast(Px({100, 0})), &front);
}

// Both images cover the tested point, so `back` answers whenever `top` is passed over, and null
// would point to a fault wider than the one switch. Each switch is put back before the next is
// tried, which keeps the checks independent.
TEST_F(UiTest, RaycastSkipsWhatCannotTakeThePointer) {
  Image& back = ImageBox("back", *canvas, {0, 0}, {400, 400});
  Image& top = ImageBox("top", *canvas, {0, 0}, {200, 200});
  const Vec2 p = Px({0, 0});
  ASSERT_EQ(ui().Raycast(p), &top);

  top.raycastTarget = false;
  EXPECT_EQ(ui().Raycast(p), &back) << "raycastTarget off";
  top.raycastTarget = true;

  top.gameObject().SetActive(false);
  EXPECT_EQ(ui().Raycast(p), &back) << "inactive";
  top.gameObject().SetActive(true);

  top.SetEnabled(false);
  EXPECT_EQ(ui().Raycast(p), &back) << "disabled graphic";
  top.SetEnabled(true);

  CanvasGroup& group = top.gameObject().AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(ui().Raycast(p), &back) << "canvas group lets raycasts through";

  // A group further up covers the whole subtree, unless a group below ignores its parents.
  group.blocksRaycasts = true;
  // Added to the canvas itself, so it covers `back` as well; that is why the next raycast finds
  // nothing instead of falling through to `back`.
  CanvasGroup& all = canvas->gameObject().AddComponent<CanvasGroup>();
  all.blocksRaycasts = false;
  EXPECT_EQ(ui().Raycast(p), nullptr);
  group.ignoreParentGroups = true;
  EXPECT_EQ(ui().Raycast(p), &top);
  all.blocksRaycasts = true;

  canvas->SetEnabled(false);
  EXPECT_EQ(ui().Raycast(p), nullptr) << "disabled canvas";
  canvas->SetEnabled(true);
}

// A 100-unit square turned by 45 degrees covers the points where |x| + |y| is at most 70.7. So {0,
// 65} is inside, while {45, 45}, which sums to 90, is outside although the unturned square held
// it.
TEST_F(UiTest, RaycastFollowsRotationAndScale) {
  Image& diamond = ImageBox("diamond", *canvas, {0, 0}, {100, 100});
  diamond.transform().SetLocalEulerAngles({0, 0, 45});
  EXPECT_EQ(ui().Raycast(Px({0, 65})), &diamond) << "a corner turned upwards reaches 70.7 up";
  EXPECT_EQ(ui().Raycast(Px({45, 45})), nullptr) << "the old corner is now outside";
  // A zero scale leaves no inverse mapping from the screen back into the element. The hit test
  // must treat that as a miss, even at the pivot.
  diamond.transform().SetLocalScale({0, 1, 1});
  EXPECT_EQ(ui().Raycast(Px({0, 0})), nullptr) << "squashed to a line: nothing to hit";
}

// ---------------------------------------------------------------------------
// Buttons

struct TapCase {
  const char* name;
  Vec2 down, up;  // canvas offsets from the centre
  bool interactable;
  // Clicks expected from this one tap; the loop sets both counters back to zero before each case.
  int clicksA, clicksB;
};

// Each button is 200×120, so A spans x from -300 to -100 and y from -60 to 60. Sliding by {40, 30}
// ends at {-160, 30}, still inside A, and counts as a click; releasing on B clicks neither button.
TEST_F(UiTest, ButtonClicksOnReleaseOverTheButtonThatWasPressed) {
  const Vec2 onA{-200, 0}, onB{200, 0}, nowhere{0, 600};
  const TapCase cases[] = {
      {"press and release on A", onA, onA, true, 1, 0},
      {"slide within A", onA, onA + Vec2{40, 30}, true, 1, 0},
      {"press on A, release on B", onA, onB, true, 0, 0},
      {"press on A, release off every button", onA, nowhere, true, 0, 0},
      {"press off, release on A", nowhere, onA, true, 0, 0},
      {"A not interactable", onA, onA, false, 0, 0},
  };
  int clicksA = 0, clicksB = 0;
  Button& a = ButtonBox("A", *canvas, onA, {200, 120}, &clicksA);
  ButtonBox("B", *canvas, onB, {200, 120}, &clicksB);
  for (const TapCase& c : cases) {
    clicksA = clicksB = 0;
    // Written for every case, so the one that switches A off cannot affect another if the table is
    // reordered.
    a.interactable = c.interactable;
    Tap(Px(c.down), Px(c.up));
    EXPECT_EQ(clicksA, c.clicksA) << c.name;
    EXPECT_EQ(clicksB, c.clicksB) << c.name;
  }
}

// The label is a child of the button and therefore lies over it, so it is what the raycast
// returns. The press has to climb from there to the nearest button.
TEST_F(UiTest, PressOnALabelReachesItsButtonAndGroupsCanForbidInteraction) {
  int clicks = 0;
  Button& b = ButtonBox("Next", *canvas, {0, -500}, {300, 120}, &clicks);
  Text& label = Box("label", b, {0, 0}, {280, 100}).gameObject().AddComponent<Text>();
  label.text = "<b>Next</b>";
  ASSERT_EQ(ui().Raycast(Px({0, -500})), &label);
  Tap(Px({0, -500}), Px({0, -500}));
  EXPECT_EQ(clicks, 1) << "the label's hit goes up to the button";

  CanvasGroup& group = canvas->gameObject().AddComponent<CanvasGroup>();
  group.interactable = false;
  Tap(Px({0, -500}), Px({0, -500}));
  EXPECT_EQ(clicks, 1) << "a group above forbids interaction";
  // The button's own interactable flag is still true here; the disabled tint comes from the group
  // alone.
  EXPECT_EQ(b.CurrentTint(), b.colors.disabledColor);
  group.interactable = true;

  // A disabled button on top still takes the press, so the button under it gets nothing.
  int underClicks = 0;
  b.interactable = false;
  // The lower button spans y from -710 to -410 and so contains the tapped point at -500. It is
  // created last, which would put it on top, hence the move to first sibling.
  ButtonBox("under", *canvas, {0, -560}, {300, 300}, &underClicks).transform().SetAsFirstSibling();
  Tap(Px({0, -500}), Px({0, -500}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(underClicks, 0);
}

// Writes the frame in which Update saw the pointer released, and what IsPointerOverUI said.
class ReleaseProbe : public Component {
  // Both pointers must be set before a frame in which the button is released, since Update writes
  // through them without a check. The test sets them in the AddComponent initialiser.
  EGG_COMPONENT(ReleaseProbe)
  uint64_t* releaseFrame = nullptr;
  bool* overUiOnRelease = nullptr;
  void Update() override {
    if (Input::GetMouseButtonUp(0)) {
      *releaseFrame = Time::frameCount();
      *overUiOnRelease = Input::IsPointerOverUI();
    }
  }
};

// The order within the release frame is: sample input, store the pointer-over-UI answer, run the
// click listeners, then Update. The probe sees only the last step, so comparing its frame number
// and answer with the listener's pins down the order.
TEST_F(UiTest, ClickRunsInTheInputPhaseOfTheReleaseFrameBeforeUpdate) {
  uint64_t clickFrame = 0, releaseFrame = 0;
  bool overUi = false;
  int clicks = 0;
  // The counting listener from ButtonBox is registered before the one that hides the button, so
  // `clicks` also shows that hiding did not cause a second call.
  Button& next = ButtonBox("Next", *canvas, {0, 0}, {200, 200}, &clicks);
  // The Next button hides itself when pressed, as the HUD's does.
  next.onClick.AddListener([&] {
    clickFrame = Time::frameCount();
    next.gameObject().SetActive(false);
  });
  engine.CreateGameObject("probe").AddComponent<ReleaseProbe>([&](ReleaseProbe& p) {
    p.releaseFrame = &releaseFrame;
    p.overUiOnRelease = &overUi;
  });
  finger->Press(540, 960);
  engine.Frame(kFrame);
  EXPECT_TRUE(next.isPressed()) << "the press is seen in the frame it happens";
  finger->Release();
  engine.Frame(kFrame);
  // Zero is the starting value of both frame numbers, so without this check the equality below
  // would also hold if neither had been written.
  EXPECT_NE(clickFrame, 0u);
  EXPECT_EQ(clickFrame, releaseFrame) << "the UI read this frame's sample, not the previous one";
  EXPECT_TRUE(overUi) << "the answer is taken before the listener hid the button";
  EXPECT_FALSE(next.isPressed());
  EXPECT_EQ(clicks, 1);
}

// UiSystem::Click returns whether the click went through and logs the reason when it did not. Each
// obstacle is removed before the next is set up, so each message has a single cause.
TEST_F(UiTest, ClickHelperTapsTheCentreThroughTheSameRules) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  int clicks = 0;
  Button& b = ButtonBox("Skip", *canvas, {300, 700}, {100, 100}, &clicks);
  EXPECT_TRUE(UiSystem::Click(b));
  EXPECT_EQ(clicks, 1);

  // Smaller than the button but placed over its centre, the point the helper taps, and made later
  // so that it lies on top.
  Image& cover = ImageBox("Cover", *canvas, {300, 700}, {50, 50});
  EXPECT_FALSE(UiSystem::Click(b));
  EXPECT_TRUE(log.ContainsFragment("'Cover' takes the pointer there"));
  cover.raycastTarget = false;

  b.interactable = false;
  EXPECT_FALSE(UiSystem::Click(b));
  EXPECT_TRUE(log.ContainsFragment("not interactable"));
  b.interactable = true;

  b.gameObject().SetActive(false);
  EXPECT_FALSE(UiSystem::Click(b));
  EXPECT_TRUE(log.ContainsFragment("inactive"));
  EXPECT_EQ(clicks, 1);

  // It leaves a press of the real pointer alone.
  b.gameObject().SetActive(true);
  int otherClicks = 0;
  ButtonBox("Other", *canvas, {-300, 0}, {100, 100}, &otherClicks);
  // Pixel (240, 960) is the centre of `Other`. The helper's click happens while this press is
  // held, and the release must still click `Other`, so the helper may not overwrite the stored
  // press.
  finger->Press(240, 960);
  engine.Frame(kFrame);
  EXPECT_TRUE(UiSystem::Click(b));
  finger->Release();
  engine.Frame(kFrame);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(clicks, 2);
}

// Supplies member functions to bind as listeners: one without arguments for a button, one with a
// float for UiEvent<float>.
class Counter : public Component {
  EGG_COMPONENT(Counter)
  int clicks = 0;
  float last = 0;
  void Click() { ++clicks; }
  void Value(float v) { last = v; }
};

TEST_F(UiTest, MethodListenersFollowACopyToTheCopiedComponent) {
  GameObject& templ = engine.CreateTemplate("card");
  templ.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({100, 100}); });
  templ.AddComponent<Image>();
  Counter& own = templ.AddComponent<Counter>();
  // The listener is bound to a component of the template itself. Instantiating must redirect it to
  // the matching component of the copy; a plain copy of the binding would count the click on
  // `own`.
  templ.AddComponent<Button>([&own](Button& b) { b.onClick.AddListener(own, &Counter::Click); });

  GameObject& copy = engine.Instantiate(templ, &canvas->transform());
  ASSERT_TRUE(UiSystem::Click(*copy.GetComponent<Button>()));
  EXPECT_EQ(copy.GetComponent<Counter>()->clicks, 1);
  EXPECT_EQ(own.clicks, 0) << "the template's component is not called";

  engine.DestroyImmediate(copy);
  UiEvent<float> e;
  Counter& gone = engine.CreateGameObject("gone").AddComponent<Counter>();
  e.AddListener(gone, &Counter::Value);
  engine.DestroyImmediate(gone.gameObject());
  e.Invoke(3);  // a destroyed target is skipped, not called
  // Destroying the target stops the calls but does not remove the entry, so the count still
  // includes it.
  EXPECT_EQ(e.listenerCount(), 1u);
}

// Invoke works on the listeners present when it starts. In Invoke(1) the first listener adds
// `late` and removes `second`, yet `second` still runs and `late` does not. Invoke(2) shows both
// changes; the `late` it adds again would first run in a third call.
TEST_F(UiTest, EventListenersRunInOrderAndChangesWaitForTheNextInvoke) {
  UiEvent<int> e;
  std::vector<std::string> calls;
  // Captured by reference and filled in after the first listener is registered, so it has to hold
  // the real id before Invoke.
  UiEvent<int>::ListenerId second = 0;
  e.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
    e.RemoveListener(second);
  });
  second = e.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
  calls.clear();
  e.RemoveListener(0);  // an unknown id changes nothing
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "late 2"}));
  e.RemoveAllListeners();
  e.Invoke(3);
  EXPECT_EQ(e.listenerCount(), 0u);
}

// ---------------------------------------------------------------------------
// Sliders

struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float expected;
};

// A new slider holds 0, which is why the "below" case, where -3 clamps to 0, expects no event at
// all. In the others the first SetValue reports once and the repeated one is silent.
TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  const SliderCase cases[] = {
      {"inside", 0, 1, false, 0.25f, 0.25f},
      {"below", 0, 1, false, -3, 0},
      {"above", 0, 1, false, 7, 1},
      {"whole numbers round", 0, 10, true, 3.6f, 4},
      {"whole numbers clamp", 0, 10, true, 12.2f, 10},
      {"reversed range still clamps", 5, -5, false, 9, 5},
  };
  for (const SliderCase& c : cases) {
    Slider& s = engine.CreateGameObject(c.name).AddComponent<Slider>();
    // The range is set before the listener is added, so `seen` can hold only what SetValue
    // reports.
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    std::vector<float> seen;
    s.onValueChanged.AddListener([&seen](float v) { seen.push_back(v); });
    s.SetValue(c.set);
    EXPECT_EQ(s.value(), c.expected) << c.name;
    s.SetValue(c.set);
    EXPECT_EQ(seen.size(), c.expected == 0 ? 0u : 1u) << c.name << ": one event per change, none for no change";
    if (!seen.empty()) {
      EXPECT_EQ(seen[0], c.expected) << c.name;
    }
  }

  RecordingLogSink log;
  ScopedLogSink scoped(log);
  Slider& s = engine.CreateGameObject("quiet").AddComponent<Slider>();
  int events = 0;
  s.onValueChanged.AddListener([&events](float) { ++events; });
  s.SetValueWithoutNotify(0.5f);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(s.value(), 0.5f);
  // NaN compares false with everything, so clamping alone would not stop it; the slider logs it
  // and keeps the old value.
  s.SetValue(std::nanf(""));
  EXPECT_EQ(s.value(), 0.5f);
  EXPECT_TRUE(log.ContainsFragment("NaN"));
  s.maxValue = 0.25f;
  // Assigning maxValue calls no setter on the value, so the clamp has to happen when value() is
  // read.
  EXPECT_EQ(s.value(), 0.25f) << "a narrowed range clamps the value read";
}

// The track spans canvas x from -200 to 200, so a pointer at x means (x + 200) / 400 of the range:
// 100 gives 75, -300 is below the start and gives 0, and 0 gives 50.
TEST_F(UiTest, SliderPlacesFillAndHandleAndFollowsADrag) {
  // A 400-unit track: background with a fill area and a handle area, as sliders are built.
  Image& background = ImageBox("slider", *canvas, {0, 0}, {400, 40});
  Slider& slider = background.gameObject().AddComponent<Slider>();
  RectTransform& fillArea = Box("fill area", slider, {0, 0}, {0, 0});
  fillArea.StretchToParent();
  RectTransform& fill = *ImageBox("fill", fillArea, {0, 0}, {0, 0}).rectTransform();
  // Only the vertical anchors are set, to fill the track's height; the horizontal ones are the
  // slider's to drive through fillRect.
  fill.SetAnchorMin({fill.anchorMin().x, 0});
  fill.SetAnchorMax({fill.anchorMax().x, 1});
  RectTransform& handleArea = Box("handle area", slider, {0, 0}, {0, 0});
  handleArea.StretchToParent();
  RectTransform& handle = Box("handle", handleArea, {0, 0}, {20, 0});
  // Equal horizontal anchors make the handle a point in x with its own width of 20. The slider
  // moves both together to the value's fraction of the track.
  handle.SetAnchorMin({0, 0});
  handle.SetAnchorMax({0, 1});
  slider.fillRect = &fill;
  slider.handleRect = &handle;
  slider.minValue = 0;
  slider.maxValue = 100;
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&seen](float v) { seen.push_back(v); });

  slider.SetValue(25);
  EXPECT_EQ(fill.anchorMax().x, 0.25f);
  EXPECT_EQ(fill.anchorMin().x, 0.0f);
  EXPECT_EQ(handle.anchorMin().x, 0.25f);
  ExpectNear(handle.ScreenCenter(), Px({-100, 0}), "handle sits at a quarter of the track");

  // Press at three quarters, drag to the left end and beyond, release.
  finger->Press(Px({100, 0}).x, 960);
  engine.Frame(kFrame);
  EXPECT_NEAR(slider.value(), 75, 1e-3f);
  finger->MoveTo(Px({-300, 0}).x, 960);
  engine.Frame(kFrame);
  EXPECT_EQ(slider.value(), 0.0f) << "dragging past the end clamps";
  finger->MoveTo(Px({0, 0}).x, 960);
  finger->Release();
  engine.Frame(kFrame);
  EXPECT_NEAR(slider.value(), 50, 1e-3f) << "the move of the release frame counts";
  // The values are 25 from SetValue, then 75, 0 and 50 from the pointer, one event each; holding
  // or releasing without a change adds none.
  EXPECT_EQ(seen.size(), 4u);

  slider.direction = SliderDirection::rightToLeft;
  // The direction is assigned as a plain field, so the rectangles are refreshed by hand. At half
  // the range, filling from the right covers 0.5 to 1.
  slider.UpdateVisuals();
  EXPECT_EQ(fill.anchorMin().x, 0.5f);
  EXPECT_EQ(fill.anchorMax().x, 1.0f);
}

// ---------------------------------------------------------------------------
// Text

TEST(UiRichTextTest, PlainTextDropsKnownTagsAndKeepsEverythingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b>Perfect!</b>", "Perfect!"},
      {"<color=#ff8800>85</color>%", "85%"},
      {"<COLOR=\"red\">x</color>", "x"},
      {"<size=40>Big</size> <i>and</i> small", "Big and small"},
      {"<b><i>both</i></b>", "both"},
      {"<b>left open", "left open"},
      {"a < b and c > d", "a < b and c > d"},
      {"1 <3 you", "1 <3 you"},
      {"<sprite=1>x", "<sprite=1>x"},
      {"</b>closing nothing", "</b>closing nothing"},
      {"<color=notacolor>x</color>", "<color=notacolor>x</color>"},
      {"<size=big>x</size>", "<size=big>x</size>"},
      {"a < <b>b</b>", "a < b"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripRichText(in), out) << in;
}

// The tags overlap instead of nesting: bold closes while the colour opened inside it is still
// open. A new run starts wherever the style changes, which gives a, b, c and d four different
// styles.
TEST(UiRichTextTest, RunsCarryTheStyleOfTheTagsAroundThem) {
  const std::vector<RichTextRun> runs = ParseRichText("<b>a<color=red>b</b>c</color><size=20px>d");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "a");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_FALSE(runs[0].hasColor);
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[2].text, "c");
  EXPECT_FALSE(runs[2].bold) << "</b> closes the bold opened before the colour";
  EXPECT_TRUE(runs[2].hasColor);
  EXPECT_EQ(runs[3].text, "d");
  // The "px" suffix is accepted and left out of the number.
  EXPECT_EQ(runs[3].size, 20.0f);
  EXPECT_FALSE(runs[3].hasColor);

  Color c;
  ASSERT_TRUE(ParseRichTextColor("#f80a", c));
  // Each digit of the short form is doubled: f, 8, 0, a become ff, 88, 00, aa, which is 255, 136,
  // 0 and 170 out of 255. Five digits fit no form, and "g" is not a hex digit.
  EXPECT_EQ(c, (Color{1, 136 / 255.0f, 0, 170 / 255.0f}));
  EXPECT_FALSE(ParseRichTextColor("#12345", c));
  EXPECT_FALSE(ParseRichTextColor("#gg0000", c));
}

// The text field keeps exactly what was assigned and tags are stripped on request, so switching
// supportRichText off takes effect without assigning the text again.
TEST_F(UiTest, TextKeepsItsTagsAndGivesPlainTextOnRequest) {
  Text& label = Box("label", *canvas, {0, 0}, {300, 80}).gameObject().AddComponent<Text>();
  label.text = "<color=yellow>Level</color> 12";
  EXPECT_EQ(label.text, "<color=yellow>Level</color> 12");
  EXPECT_EQ(label.GetPlainText(), "Level 12");
  label.supportRichText = false;
  EXPECT_EQ(label.GetPlainText(), label.text);
}

// ---------------------------------------------------------------------------
// Images and groups

TEST_F(UiTest, ImageFillAndAspectAndGroupAlpha) {
  Image& image = ImageBox("picture", *canvas, {0, 0}, {100, 100});
  // NaN has to be handled on its own, since ordinary comparisons would let it through; it counts
  // as an empty image.
  const std::pair<float, float> fills[] = {{0.4f, 0.4f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}};
  for (const auto& [in, out] : fills) {
    image.fillAmount = in;
    EXPECT_EQ(image.ClampedFillAmount(), out) << in;
  }

  auto sprite = std::make_shared<Sprite>();
  sprite->rect = {0, 0, 200, 100};
  image.sprite = sprite;
  EXPECT_EQ(image.GetDrawingRect(), (UiRect{{-50, -50}, {50, 50}})) << "stretched without preserveAspect";
  image.preserveAspect = true;
  // The 200×100 sprite is twice as wide as high. Fitted into 100×100 it keeps the full width and a
  // height of 50, and the pivot decides how the spare 50 units are shared: half above and half
  // below here, all above with pivot {0, 0}.
  EXPECT_EQ(image.GetDrawingRect(), (UiRect{{-50, -25}, {50, 25}})) << "centred by a centred pivot";
  image.rectTransform()->SetPivot({0, 0});
  EXPECT_EQ(image.GetDrawingRect(), (UiRect{{0, 0}, {100, 50}})) << "kept at the pivot's edge";
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform()->sizeDelta(), (Vec2{200, 100}));

  CanvasGroup& outer = canvas->gameObject().AddComponent<CanvasGroup>();
  CanvasGroup& inner = image.gameObject().AddComponent<CanvasGroup>();
  outer.alpha = 0.5f;
  inner.alpha = 0.5f;
  image.color = {1, 1, 1, 0.8f};
  // 0.8 from the image times 0.5 from each group gives 0.2. The following checks ask for the group
  // part alone, without the image's colour.
  EXPECT_FLOAT_EQ(image.EffectiveColor().a, 0.2f) << "nested groups multiply";
  inner.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(image.gameObject()), 0.5f);
  inner.alpha = 3;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(image.gameObject()), 1.0f) << "read clamped";
  inner.SetEnabled(false);
  // The inner group still has ignoreParentGroups set, but disabled it no longer shields the image,
  // so the outer 0.5 applies again.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(image.gameObject()), 0.5f) << "a disabled group counts for nothing";
}

// Two raycasts are made because the graphic is looked at in each, while the warning may appear
// only once. Count matches the message against the log, so rewording the warning means changing it
// here too.
TEST_F(UiTest, GraphicWithoutRectTransformWarnsOnceAndIsNeverHit) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  Image& stray = engine.CreateGameObject("stray", &canvas->transform()).AddComponent<Image>();
  EXPECT_EQ(ui().Raycast(Px({0, 0})), nullptr);
  EXPECT_EQ(ui().Raycast(Px({0, 0})), nullptr);
  EXPECT_EQ(log.Count("Image on 'stray' has no RectTransform: it is neither drawn nor hit until one is added"), 1);
  EXPECT_FALSE(stray.IsRaycastable());
}

// ---------------------------------------------------------------------------
// Pointer over UI

TEST_F(UiTest, IsPointerOverUIAnswersForTheSampledPointer) {
  Image& panel = ImageBox("panel", *canvas, {0, 0}, {200, 200});
  ImageBox("decor", *canvas, {0, 400}, {200, 200}).raycastTarget = false;
  struct Case {
    const char* name;
    Vec2 at;
    bool over;
  };
  const Case cases[] = {
      {"on the panel", {0, 0}, true},
      {"on its edge", {100, 100}, true},
      {"off every element", {0, -400}, false},
      {"on an element that is no raycast target", {0, 400}, false},
  };
  for (const Case& c : cases) {
    finger->MoveTo(Px(c.at).x, Px(c.at).y);
    engine.Frame(kFrame);
    EXPECT_EQ(Input::IsPointerOverUI(), c.over) << c.name;
    // The static Input call and the UI system must agree, since game code may ask either.
    EXPECT_EQ(ui().IsPointerOverUI(), c.over) << c.name;
  }
  // Back to the panel's centre, where the first case answered true, so the group is the only thing
  // that can make it false.
  finger->MoveTo(540, 960);
  panel.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  engine.Frame(kFrame);
  EXPECT_FALSE(Input::IsPointerOverUI()) << "a group that lets raycasts through";
}

// Uses its own engine because the fixture would create a canvas. FindSystem looks without
// creating, so null also shows that neither the press nor the pointer query brought a UI system
// into being.
TEST(UiSystemOrderTest, WithoutAnyCanvasThePointerIsNeverOverUI) {
  auto scripted = std::make_shared<ScriptedInput>();
  Engine engine({.input = scripted});
  ScriptedInput& finger = *scripted;
  finger.Press(540, 960);
  engine.Frame(kFrame);
  EXPECT_FALSE(Input::IsPointerOverUI());
  EXPECT_EQ(engine.FindSystem<UiSystem>(), nullptr) << "no canvas, no UI system";
}

}  // namespace
}  // namespace egg
