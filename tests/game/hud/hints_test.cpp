// Tests of the tutorial hints on a small scene: an overlay hint canvas scaled 0.5 pixels per
// canvas unit, a main camera and the hand with its picture. Timelines are checked frame by
// frame around each block's end; world targets go through the camera, HUD targets do not.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "game/hud/hint_animate_canvas.h"
#include "game/hud/second_hint_image.h"
#include "game/hud/swipe_hint_image.h"

namespace egg {
namespace {

// Frames of a power-of-two length keep every clock value exact, so the checks one frame
// before and after a block's end cannot flip on rounding.
constexpr double kFrame = 1.0 / 64;
// The bound serves alphas, scales, canvas units and pixels alike. It is far below the smallest
// change the timelines make in one frame, such as 0.0234 of alpha in a flash, so a block ending
// one frame early or late fails the check.
constexpr float kTolerance = 1e-4f;
// A 540×960 screen under a 1080×1920 reference: canvas units are two pixels apart from
// screen pixels, so an anchored position mistaken for a screen point shows.
constexpr int kScreenWidth = 540;
// Both sides give the same ratio, 540/1080 = 960/1920 = 0.5, so the scale does not depend on which
// side the scaler matches. Changing one side alone would break kPixelsPerUnit.
constexpr int kScreenHeight = 960;
constexpr float kPixelsPerUnit = 0.5f;

// Frame offsets of the hand's blocks at 1/64 s per frame: a block of length L makes
// ceil(L × 64) passes, the first in the frame it starts.
constexpr int kAppearFrames = 20;   // 0.3 s
constexpr int kSwipeFrames = 48;    // 0.75 s
constexpr int kSwellFrames = 32;    // 0.5 s
constexpr int kLoopGlideFrames = 64;  // 1 s
// The fading-out part is a single 0.65 s block, so it rounds up once: 0.65 × 64 = 41.6 gives 42
// passes. One flash is therefore 74 frames, and n flashes end at offset 74n.
constexpr int kFlashFrames = 32 + 42;  // 0.5 s in, 0.65 s out

// Handles to the parts of one authored hand, so that a test can read what the hint wrote without
// going through the hint itself.
struct Hand {
  Ref<SwipeHintImage> hint;
  Ref<RectTransform> rect;
  Ref<CanvasGroup> group;
  Ref<HintAnimateCanvas> pulse;
  Ref<Image> picture;
};

// The hand as the scene authors it: rectangle, canvas group and pulse on the hand's object,
// the picture as its child 0, hidden until a hint shows it.
Hand AuthorHand(Engine& engine, Transform& canvas, const std::string& name) {
  Hand h;
  GameObject& object = engine.CreateGameObject(name, &canvas);
  h.rect = object.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({160, 160}); });
  h.group = object.AddComponent<CanvasGroup>([](CanvasGroup& g) { g.blocksRaycasts = false; });
  // The lambda reads h.group, so the canvas group has to be added before the pulse.
  h.pulse = object.AddComponent<HintAnimateCanvas>([&](HintAnimateCanvas& p) { p.canvasGroup = h.group; });
  GameObject& picture = engine.CreateGameObject(name + "Picture", &object.transform());
  picture.AddComponent<RectTransform>([](RectTransform& r) {
    // An off-centre position, equal to the one the pulse test expects the picture to have when the
    // pulse is over.
    r.SetAnchoredPosition({25, -50});
    r.SetSizeDelta({120, 120});
  });
  h.picture = picture.AddComponent<Image>();
  picture.SetActive(false);
  // The hint is added last because it looks up the rectangle, group and pulse on its own object,
  // and tests find those set straight after this function returns.
  h.hint = object.AddComponent<SwipeHintImage>([&](SwipeHintImage& s) { s.targetImgRect = h.picture; });
  return h;
}

// Builds the scene anew for each test and counts frames for it. A test calls a hint operation,
// then Begin(), then RunTo() with rising offsets, and compares position, alpha and scale with
// values worked out from the block lengths.
class HintTest : public ::testing::Test {
 protected:
  HintTest() {
    GameObject& cameraObject = engine.CreateGameObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition({0, 1, -10});
    camera = cameraObject.AddComponent<Camera>();

    GameObject& canvasObject = engine.CreateGameObject("HintCanvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<CanvasScaler>();
    canvas = &canvasObject.transform();
    hand = AuthorHand(engine, *canvas, "Hand");
    engine.Frame(kFrame);  // every component has had its first frame
    // Drops whatever the setup logged, so the message counts in the tests start from zero.
    log.Clear();
  }

  SwipeHintImage& hint() { return *hand.hint; }
  Vec2 Anchored() const { return hand.rect->anchoredPosition(); }
  // This is the alpha of the picture's own colour. The canvas group on the hand has a separate
  // alpha, which the pulse animates and SwipeFromTo and SwipeFromToTransform set to 1; the tests
  // check that one through hand.group.
  float Alpha() const { return hand.picture->color.a; }
  float Scale() const { return hand.picture->transform().localScale().x; }
  // Gives screen pixels, while Anchored() gives canvas units from the anchor. The two must not be
  // compared without kPixelsPerUnit and the screen centre.
  Vec2 HandOnScreen() const { return UiSystem::ScreenCenterOf(*hand.rect); }
  Vec2 ScreenOf(Vec3 world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // Frame offsets from the moment a hint operation was called: offset 0 is what the call
  // itself left, offset k what the k-th frame after it left.
  void Begin() { offset = 0; }
  // The target is an absolute offset since Begin(), not a number of frames to add. A target equal
  // to the current offset runs no frame, which is how rows with offset 0 check what the call
  // itself did.
  void RunTo(int target) {
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after a
    // wrong target still run, at the old offset.
    ASSERT_GE(target, offset) << "the timeline runs forwards";
    for (; offset < target; ++offset) engine.Frame(kFrame);
  }

  // Members are destroyed in reverse order, so the engine goes first, while the recording sink is
  // still installed and alive. Moving the log below the engine would change that.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine{EngineDesc{.screenWidth = kScreenWidth, .screenHeight = kScreenHeight}};
  Ref<Camera> camera;
  Transform* canvas = nullptr;
  Hand hand;
  int offset = 0;
};

// Both coordinates within kTolerance, with the two points in the failure message.
::testing::AssertionResult Near(Vec2 actual, Vec2 expected) {
  // A NaN coordinate fails both comparisons and so is reported as a mismatch, not passed over.
  if (std::abs(actual.x - expected.x) <= kTolerance && std::abs(actual.y - expected.y) <= kTolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                       << expected.y << ")";
}

// --- Registration ---------------------------------------------------------------------

TEST_F(HintTest, TheFirstHandRegistersAndTakesItsPartsAndTheMainCamera) {
  EXPECT_EQ(SwipeHintImage::instance.get(), hand.hint.get());
  EXPECT_EQ(hint().myrect.get(), hand.rect.get());
  EXPECT_EQ(hint().canvasGroup.get(), hand.group.get());
  EXPECT_EQ(hint().hintAnimateCanvas.get(), hand.pulse.get());
  EXPECT_EQ(hint().mainCamera.get(), camera.get()) << "taken on the first frame when unset";
  // The handle itself tests false as long as nothing was started. Tests that expect a finished
  // hint ask IsRunning() instead, since the handle stays set after the sequence ends.
  EXPECT_FALSE(hint().rotine) << "no hint has been started";
}

TEST_F(HintTest, ASecondHandLogsHintErrorAndStaysUnregisteredButWorks) {
  Hand second = AuthorHand(engine, *canvas, "Hand2");
  // No frame has run since the second hand was authored, so the registration and its message
  // happen while the component is being added.
  EXPECT_EQ(log.Count("hint error"), 1);
  EXPECT_EQ(SwipeHintImage::instance.get(), hand.hint.get());
  ASSERT_EQ(second.hint->myrect.get(), second.rect.get()) << "it still fetches its own parts";
  second.hint->FlashHand(1);
  EXPECT_TRUE(second.picture->gameObject().activeSelf());
  EXPECT_FALSE(hand.picture->gameObject().activeSelf()) << "the registered hand is not touched";

  // Once the registered hand is gone, the next one registers without complaint.
  engine.Destroy(hand.hint->gameObject());
  // Destroy is followed by a frame before the instance is read, so the removal has been carried
  // out by then.
  engine.Frame(kFrame);
  EXPECT_FALSE(SwipeHintImage::instance);
  Hand third = AuthorHand(engine, *canvas, "Hand3");
  EXPECT_EQ(SwipeHintImage::instance.get(), third.hint.get());
  EXPECT_EQ(log.Count("hint error"), 1);
}

// --- The sweep of the spray step ----------------------------------------------------------

TEST_F(HintTest, SwipeLeftRightAppearsAtTheRightEndThenSweepsLeftAndBack) {
  const float y = -60;
  // The glide covers 250 units, from 125 to -125, so a frame moves the hand 3.90625 units. The
  // first pass already moves one step, and the 64th lands exactly on the end.
  const float step = 250.0f / kLoopGlideFrames;  // canvas units per frame of a 1 s glide
  struct Row {
    int offset;
    float x, alpha, scale;
  };
  // The first pass counts one frame of time already: 0.75 × 0.015625 / 0.3 = 0.0391. The scale
  // runs on the same fraction from 0.5 to 1, which makes it 0.526 at offset 0.
  const float firstAlpha = 0.75f * (1.0f / 64) / 0.3f;
  // The offsets come to 0, 18, 19, 20, 82, 83, 84, 147, 148 and 404. At 18 the Appear fraction is
  // 19/64/0.3 = 0.99, and at 19 it would be 1.04 and is capped at 1. The last two rows match
  // because they are 256 frames apart, two whole round trips of 128.
  const std::vector<Row> rows = {
      {0, 125, firstAlpha, 0.5f + 0.5f * (1.0f / 64) / 0.3f},
      {kAppearFrames - 2, 125, 0.75f * (19.0f / 64) / 0.3f, 0.5f + 0.5f * (19.0f / 64) / 0.3f},
      {kAppearFrames - 1, 125, 0.75f, 1},  // Appear's last pass caps at white
      {kAppearFrames, 125 - step, 0.75f, 1},  // the glide left starts
      {kAppearFrames + kLoopGlideFrames - 2, -125 + step, 0.75f, 1},
      {kAppearFrames + kLoopGlideFrames - 1, -125, 0.75f, 1},
      {kAppearFrames + kLoopGlideFrames, -125 + step, 0.75f, 1},  // and back right
      {kAppearFrames + 2 * kLoopGlideFrames - 1, 125, 0.75f, 1},
      {kAppearFrames + 2 * kLoopGlideFrames, 125 - step, 0.75f, 1},  // and again, while moveBetween
      {kAppearFrames + 6 * kLoopGlideFrames, 125 - step, 0.75f, 1},
  };
  // The call makes the first pass of Appear itself, so Begin() has to follow it directly with no
  // frame in between.
  hint().SwipeLeftRight(y);
  Begin();
  EXPECT_TRUE(hint().moveBetween);
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  for (const Row& r : rows) {
    RunTo(r.offset);
    SCOPED_TRACE("frame offset " + std::to_string(r.offset));
    EXPECT_TRUE(Near(Anchored(), Vec2(r.x, y)));
    EXPECT_NEAR(Alpha(), r.alpha, kTolerance);
    EXPECT_NEAR(Scale(), r.scale, kTolerance);
  }
  EXPECT_TRUE(hint().rotine.IsRunning());
}

TEST_F(HintTest, EndMovmentEndsTheGlideAtOnceAndVanishesWhereTheHandIs) {
  hint().SwipeLeftRight(0);
  Begin();
  // This is offset 100. The glide back started at 84, so 17 of its 64 passes are done and the hand
  // stands near x = -58.6, away from both ends, where a jump to either would show.
  const int stop = kAppearFrames + kLoopGlideFrames + 16;  // a quarter into the glide back
  RunTo(stop);
  const Vec2 frozen = Anchored();
  // Clearing the flag changes nothing until the next frame, when the glide gives way to Vanish.
  // Its 20 passes fall on offsets 101 to 120, and the sequence ends at 121.
  hint().EndMovment();
  RunTo(stop + 1);
  EXPECT_TRUE(Near(Anchored(), frozen));
  EXPECT_NEAR(Alpha(), 0.75f * (1 - (1.0f / 64) / 0.3f), kTolerance) << "Vanish's first pass";
  RunTo(stop + kAppearFrames - 1);
  EXPECT_NEAR(Alpha(), 0.75f * (1 - (19.0f / 64) / 0.3f), kTolerance);
  RunTo(stop + kAppearFrames);
  EXPECT_NEAR(Alpha(), 0, kTolerance);
  EXPECT_TRUE(hint().rotine.IsRunning()) << "waiting out its last frame";
  RunTo(stop + kAppearFrames + 1);
  EXPECT_FALSE(hint().rotine.IsRunning());
  EXPECT_TRUE(Near(Anchored(), frozen));
  EXPECT_NEAR(Scale(), 1, kTolerance) << "Vanish leaves the scale";
  EXPECT_TRUE(hand.picture->gameObject().activeSelf()) << "only StopHand hides the picture";
}

// --- Flashing -----------------------------------------------------------------------------

// Times the picture turns visible from fully clear over the recorded alphas.
int CountFlashes(const std::vector<float>& alphas) {
  int flashes = 0;
  // Starting from 0 lets a first sample that is already above zero count as a flash. That is
  // needed because the hint call itself makes the first visible pass.
  float previous = 0;
  for (float a : alphas) {
    // Counts the change from clear to visible, so a flash is counted once however many samples it
    // spans. It relies on the alpha really reaching 0 between flashes.
    if (previous <= 0 && a > 0) ++flashes;
    previous = a;
  }
  return flashes;
}

TEST_F(HintTest, FlashHandCentresTheHandAndFlashesOnTheFlashTimeline) {
  // Position and scale are set away from the defaults, so that centring the hand and keeping its
  // scale can both be told apart from leaving everything alone.
  hand.rect->SetAnchoredPosition({300, -200});
  hand.picture->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
  hint().FlashHand(2);
  Begin();
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  EXPECT_TRUE(Near(Anchored(), Vec2(0, 0)));
  struct Row {
    int offset;
    float alpha;
  };
  // Fading in takes 0.5 s, so the fraction is 2t and one pass adds 0.75 × 2/64 = 0.0234. After 31
  // passes, at offset 30, the alpha is one such step short of 0.75.
  const float in = 0.75f * 2 / 64;  // one pass: fraction 2t
  // The fade-out covers offsets 32 to 63, and the 0.15 s pause takes the remaining 10 frames, 64
  // to 73. The second flash runs from 74 to 147, and the sequence is over at 148.
  const std::vector<Row> rows = {
      {0, in},
      {30, 0.75f - in},
      {31, 0.75f},                       // in after 0.5 s
      {32, 0.75f - in},                  // out at once
      {62, in},
      {63, 0},                           // clear after another 0.5 s ...
      {kFlashFrames - 1, 0},             // ... and unseen for 0.15 s
      {kFlashFrames, in},                // the second flash
      {kFlashFrames + 31, 0.75f},
      {2 * kFlashFrames - 1, 0},
  };
  for (const Row& r : rows) {
    RunTo(r.offset);
    SCOPED_TRACE("frame offset " + std::to_string(r.offset));
    EXPECT_NEAR(Alpha(), r.alpha, kTolerance);
    EXPECT_NEAR(Scale(), 0.8f, kTolerance) << "flashing keeps the scale";
    EXPECT_TRUE(Near(Anchored(), Vec2(0, 0)));
  }
  EXPECT_TRUE(hint().rotine.IsRunning());
  RunTo(2 * kFlashFrames);
  EXPECT_FALSE(hint().rotine.IsRunning());
  EXPECT_TRUE(hand.picture->gameObject().activeSelf()) << "left active ...";
  EXPECT_NEAR(Alpha(), 0, kTolerance) << "... and transparent";
}

TEST_F(HintTest, FlashCountsAreHonoured) {
  const std::vector<int> counts = {1, 3, 6};
  for (int count : counts) {
    SCOPED_TRACE("flashes " + std::to_string(count));
    // The same hand is used for each count. The flash before has ended at alpha 0, so the next
    // count starts from a clear picture.
    hint().FlashHandInSamePos(count);
    Begin();
    std::vector<float> alphas = {Alpha()};
    // Samples frame by frame, because a longer stride could step over the clear gap and merge two
    // flashes into one. For three flashes the loop stops at offset 221, one frame before the end
    // at 222.
    while (offset < count * kFlashFrames - 1) {
      RunTo(offset + 1);
      alphas.push_back(Alpha());
    }
    EXPECT_TRUE(hint().rotine.IsRunning()) << "one frame before its end";
    RunTo(count * kFlashFrames);
    EXPECT_FALSE(hint().rotine.IsRunning());
    EXPECT_EQ(CountFlashes(alphas), count);
  }
}

TEST_F(HintTest, FlashHandZeroShowsAndCentresAndChangesNothingElse) {
  hand.rect->SetAnchoredPosition({50, 70});
  // An alpha and a scale that no hint block ends on, so a single stray pass of a flash or of
  // Appear would be noticed.
  hand.picture->color = {1, 1, 1, 0.2f};
  hand.picture->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
  hint().FlashHand(0);
  engine.RunFrames(10, kFrame);
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  EXPECT_TRUE(Near(Anchored(), Vec2(0, 0)));
  EXPECT_NEAR(Alpha(), 0.2f, kTolerance);
  EXPECT_NEAR(Scale(), 0.7f, kTolerance);
  hint().StopHand();
  EXPECT_FALSE(hand.picture->gameObject().activeSelf()) << "a sequence was started, so StopHand hides";
}

TEST_F(HintTest, AFlashKeepsTheSwellOfTheSwipeBefore) {
  // A start that is neither the centre nor an end of the swipe, which shows that the first Appear
  // does not place the hand.
  hand.rect->SetAnchoredPosition({10, 20});
  hint().SwipeRight();
  Begin();
  RunTo(kAppearFrames - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(10, 20))) << "the first Appear happens wherever the hand is";
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(125, 0)));
  // The swell block starts at offset 68 and lasts 32 frames, but its change is complete after 0.3
  // s. Pass 19 gives 1.297, pass 20 is capped at 1.3 with alpha 0, and the remaining 12 frames
  // only wait.
  const int swell = kAppearFrames + kSwipeFrames;
  RunTo(swell + 18);
  EXPECT_NEAR(Scale(), 1 + 0.3f * (19.0f / 64) / 0.3f, kTolerance);
  RunTo(swell + 19);
  EXPECT_NEAR(Scale(), 1.3f, kTolerance);
  EXPECT_NEAR(Alpha(), 0, kTolerance);
  RunTo(swell + 22);  // resting, invisible and swollen

  // Starting the flash here replaces the swipe during that wait. Flashing writes alpha but not
  // scale, so 1.3 stays until something else sets it.
  hint().FlashHandInSamePos(1);
  Begin();
  for (int k : {0, 31, 60, kFlashFrames}) {
    RunTo(k);
    EXPECT_NEAR(Scale(), 1.3f, kTolerance) << "frame offset " << k;
    EXPECT_TRUE(Near(Anchored(), Vec2(125, 0)));
  }
  EXPECT_NEAR(Alpha(), 0, kTolerance);
}

TEST_F(HintTest, SwipeLeftRightDuringAFlashStopsItAndStartsTheSweepAtTheRightEnd) {
  hint().FlashHand(4);
  // Offset 40 lies in the fade-out of the first flash, which runs from 32 to 63. Were that flash
  // still alive, it would pull the alpha down while Appear raises it.
  engine.RunFrames(40, kFrame);
  hint().SwipeLeftRight(0);
  Begin();
  EXPECT_EQ(engine.runningSequenceCount(), 1u) << "the flash was stopped";
  EXPECT_TRUE(Near(Anchored(), Vec2(125, 0)));
  float previous = 0;
  for (int k = 0; k < kAppearFrames; ++k) {
    RunTo(k);
    // Strict growth on each of the 20 passes is the proof: a second writer of the alpha would
    // break the rise in at least one frame. The last pass still grows, from 0.742 to the cap of
    // 0.75.
    EXPECT_GT(Alpha(), previous) << "only Appear tints the hand now, frame offset " << k;
    previous = Alpha();
  }
  EXPECT_NEAR(Alpha(), 0.75f, kTolerance);
  RunTo(kAppearFrames);
  EXPECT_LT(Anchored().x, 125.0f);
}

// --- Where the hand goes ------------------------------------------------------------------

TEST_F(HintTest, ChangeHandPosPutsTheHandOnTheCamerasScreenPointOfTheWorldTarget) {
  const std::vector<Vec3> targets = {{0, 1, 0}, {-2.5f, 0, 0}, {1.5f, 3, 4}};
  for (const Vec3& target : targets) {
    SCOPED_TRACE("target (" + std::to_string(target.x) + ", " + std::to_string(target.y) + ", " +
                 std::to_string(target.z) + ")");
    // From the second target on, the call comes while the previous flashes are still running, so
    // the loop also covers replacing one hint with another.
    hint().ChangeHandPos(target, 6);
    const Vec2 screen = ScreenOf(target);
    EXPECT_TRUE(Near(HandOnScreen(), screen));
    const Vec2 centre{kScreenWidth / 2.0f, kScreenHeight / 2.0f};
    // The expected value is the offset from the screen centre (270, 480) divided by 0.5. A target
    // 100 pixels right of the centre has to give an anchored x of 200.
    EXPECT_TRUE(Near(Anchored(), (screen - centre) * (1 / kPixelsPerUnit))) << "canvas units, not pixels";
    engine.RunFrames(100, kFrame);
    EXPECT_TRUE(Near(HandOnScreen(), screen)) << "flashing does not move it";
    EXPECT_TRUE(hint().rotine.IsRunning()) << "six flashes take about 6.9 s";
  }
  // Six flashes take 6 × 74 = 444 frames. The loop already ran 100 of them since the last call, so
  // 344 more bring that hint to its end.
  engine.RunFrames(6 * kFlashFrames - 100, kFrame);
  EXPECT_FALSE(hint().rotine.IsRunning());
}

TEST_F(HintTest, ASetCameraProjectsInsteadOfTheMainOne) {
  GameObject& side = engine.CreateGameObject("SideCamera");
  side.transform().SetPosition({4, 2, -6});
  Camera& sideCamera = side.AddComponent<Camera>([](Camera& c) { c.fieldOfView = 40; });
  // Replaces the camera the hint took on its first frame. Projection has to use whatever is set
  // here at the time of the call.
  hint().mainCamera = sideCamera;
  const Vec3 target{0, 1, 2};
  hint().ChangeHandPos(target);
  const Vec3 expected = sideCamera.WorldToScreenPoint(target);
  EXPECT_TRUE(Near(HandOnScreen(), Vec2(expected.x, expected.y)));
  // Guards the test itself: if both cameras put the target on the same pixel, the check above
  // would pass with the wrong camera as well.
  EXPECT_GT(std::abs(HandOnScreen().x - ScreenOf(target).x), 1.0f) << "the two cameras disagree here";
  EXPECT_FALSE(hint().rotine) << "the plain ChangeHandPos starts nothing";
}

TEST_F(HintTest, ChangeHandPosUIPutsTheHandOnAHudElementWithoutProjecting) {
  // The bar spans the width of the canvas along its bottom edge. The button's anchor at 0.75 of
  // 1080 units and its offset of 260 put its pivot at (810, 260) units, which is (405, 130) in
  // pixels.
  GameObject& bar = engine.CreateGameObject("BottomBar", canvas);
  bar.AddComponent<RectTransform>([](RectTransform& r) {
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({1, 0});
    r.SetPivot({0.5f, 0});
    r.SetSizeDelta({0, 400});
  });
  GameObject& next = engine.CreateGameObject("NextButton", &bar.transform());
  RectTransform& button = next.AddComponent<RectTransform>([](RectTransform& r) {
    r.SetAnchorMin({0.75f, 0});
    r.SetAnchorMax({0.75f, 0});
    r.SetAnchoredPosition({0, 260});
    r.SetSizeDelta({380, 140});
  });
  engine.Frame(kFrame);

  // The decoration step's ending: onto the Next button, then three flashes there.
  hint().ChangeHandPosUI(button.position());
  EXPECT_FALSE(hint().rotine) << "nothing is started";
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  EXPECT_TRUE(Near(HandOnScreen(), UiSystem::ScreenCenterOf(button)));
  hint().FlashHandInSamePos(3);
  engine.RunFrames(3 * kFlashFrames, kFrame);
  EXPECT_TRUE(Near(HandOnScreen(), UiSystem::ScreenCenterOf(button)));
  EXPECT_FALSE(hint().rotine.IsRunning());
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  EXPECT_NEAR(Alpha(), 0, kTolerance) << "active but transparent";
  // The flashes are finished but the handle is still set, and that is enough for StopHand to hide
  // the picture. It does not need a running sequence.
  hint().StopHand();
  EXPECT_FALSE(hand.picture->gameObject().activeSelf());
}

TEST_F(HintTest, MovingTheHandDoesNotStopTheRunningSweep) {
  hint().SwipeLeftRight(0);
  engine.RunFrames(kAppearFrames + 10, kFrame);
  // A copy of the handle, so that the checks below can tell the same sweep still running from a
  // new one started in its place.
  const SequenceHandle sweep = hint().rotine;
  hint().ChangeHandPos(Vec3{0, 1, 0});
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf({0, 1, 0})));
  engine.Frame(kFrame);
  EXPECT_TRUE(sweep.IsRunning());
  EXPECT_EQ(hint().rotine, sweep);
  EXPECT_NEAR(Anchored().y, 0, kTolerance) << "the sweep moves it on along its line";
  EXPECT_LT(Anchored().x, 125.0f);
  EXPECT_GT(Anchored().x, -125.0f);
}

// --- Stopping -----------------------------------------------------------------------------

TEST_F(HintTest, StopHandStopsEveryKindOfHintAndHidesThePicture) {
  GameObject& from = engine.CreateGameObject("From");
  GameObject& to = engine.CreateGameObject("To");
  to.transform().SetPosition({2, 2, 0});
  struct Case {
    const char* name;
    std::function<void(SwipeHintImage&)> start;
  };
  // Each case starts from what the one before left behind, including a hidden picture and whatever
  // position, alpha and scale it stopped at. A new hint kind can be added as one more row,
  // provided it is still running after 35 frames.
  const std::vector<Case> cases = {
      {"ChangeHandPos", [](SwipeHintImage& h) { h.ChangeHandPos(Vec3{1, 1, 0}, 6); }},
      {"SwipeLeftRight", [](SwipeHintImage& h) { h.SwipeLeftRight(0); }},
      {"FlashHand", [](SwipeHintImage& h) { h.FlashHand(4); }},
      {"FlashHandInSamePos", [](SwipeHintImage& h) { h.FlashHandInSamePos(3); }},
      {"SwipeUp", [](SwipeHintImage& h) { h.SwipeUp(); }},
      {"SwipeLeft", [](SwipeHintImage& h) { h.SwipeLeft(); }},
      {"SwipeBetweenPoints", [](SwipeHintImage& h) { h.SwipeBetweenPoints({{0, 0}, {100, 0}, {100, 100}}); }},
      {"SwipeFromTo", [](SwipeHintImage& h) { h.SwipeFromTo({-1, 0, 0}, {1, 2, 0}); }},
      {"SwipeFromToTransform", [&](SwipeHintImage& h) { h.SwipeFromToTransform(from, to); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(hint());
    // Offset 35 is past Appear for the swipes, so they are stopped in the middle of a glide. The
    // flashes are stopped in the fade-out of their first flash.
    engine.RunFrames(kAppearFrames + 15, kFrame);
    ASSERT_TRUE(hint().rotine.IsRunning());
    hint().StopHand();
    EXPECT_FALSE(hint().rotine.IsRunning());
    EXPECT_FALSE(hand.picture->gameObject().activeSelf());
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
    const Vec2 at = Anchored();
    const float alpha = Alpha();
    const float scale = Scale();
    engine.RunFrames(100, kFrame);
    EXPECT_TRUE(Near(Anchored(), at));
    // Compared exactly, without a tolerance: once the sequence is stopped nothing may write these
    // values again, not even the same value recomputed.
    EXPECT_EQ(Alpha(), alpha);
    EXPECT_EQ(Scale(), scale);
  }
}

TEST_F(HintTest, StopHandBeforeAnyHintLeavesAHandShownByChangeHandPosUI) {
  // The values are screen pixels, as for ChangeHandPos after projection. This call starts no
  // sequence, so StopHand finds no handle and leaves the picture shown.
  hint().ChangeHandPosUI({100, 200, 0});
  hint().StopHand();
  EXPECT_TRUE(hand.picture->gameObject().activeSelf());
  EXPECT_TRUE(Near(HandOnScreen(), Vec2(100, 200)));
}

// --- The swipes no play step uses -----------------------------------------------------------

TEST_F(HintTest, MoveImageRepeatsForeverWhateverMoveBetweenSays) {
  hint().SwipeDown();
  Begin();
  // One cycle is 20 + 48 + 32 = 100 frames: Appear, glide, swell. The glide's last pass is at
  // offset 67, and offset 100 is the first pass of the next Appear.
  const int cycle = kAppearFrames + kSwipeFrames + kSwellFrames;
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(0, -200)));
  RunTo(cycle - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(0, -200))) << "resting at the end while swollen";
  RunTo(cycle);
  EXPECT_TRUE(Near(Anchored(), Vec2(0, 200))) << "back at the start for the next cycle";
  EXPECT_NEAR(Scale(), 0.5f + 0.5f * (1.0f / 64) / 0.3f, kTolerance) << "and appearing again";
  // The flag is cleared at the start of the second cycle, and the hint must still be running at
  // offset 500. EndMovment does not end this kind of swipe; StopHand does.
  hint().EndMovment();
  RunTo(cycle * 5);
  EXPECT_TRUE(hint().rotine.IsRunning());
}

TEST_F(HintTest, SwipeBetweenPointsGlidesFirstToLastThenStartsOverUntilEndMovment) {
  // Three points make two glides of 48 frames, ending at offsets 67 and 115. At 116 the hand jumps
  // from the last point back to the first and goes on without a new Appear, which is why the alpha
  // stays at 0.75.
  hint().SwipeBetweenPoints({{0, 0}, {100, 0}, {100, 100}});
  Begin();
  EXPECT_TRUE(Near(Anchored(), Vec2(0, 0)));
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(100, 0)));
  RunTo(kAppearFrames + 2 * kSwipeFrames - 1);
  EXPECT_TRUE(Near(Anchored(), Vec2(100, 100)));
  RunTo(kAppearFrames + 2 * kSwipeFrames);
  EXPECT_TRUE(Near(Anchored(), Vec2(100.0f / kSwipeFrames, 0))) << "the next round starts from the first point";
  EXPECT_NEAR(Alpha(), 0.75f, kTolerance);

  hint().EndMovment();
  RunTo(offset + 1);
  EXPECT_NEAR(Alpha(), 0.75f * (1 - (1.0f / 64) / 0.3f), kTolerance) << "glides end at once, then Vanish";
  // The offset is 117 here, the first pass of Vanish. Its last pass is at 136, and one frame
  // later, at 137, the sequence has ended.
  RunTo(offset + kAppearFrames);
  EXPECT_FALSE(hint().rotine.IsRunning());
}

TEST_F(HintTest, SwipeBetweenPointsWithFewerThanTwoPointsLogsAndLeavesTheRunningHint) {
  hint().FlashHand(2);
  const SequenceHandle flash = hint().rotine;
  hint().SwipeBetweenPoints({{10, 10}});
  EXPECT_TRUE(log.ContainsFragment("SwipeBetweenPoints needs at least two points"));
  EXPECT_EQ(hint().rotine, flash);
  EXPECT_TRUE(flash.IsRunning());
  // The call has to reject the list before it sets the flag, stops the running hint or moves the
  // hand to the single point. The checks on the handle and on the position cover the other two.
  EXPECT_FALSE(hint().moveBetween);
  EXPECT_TRUE(Near(Anchored(), Vec2(0, 0)));
}

TEST_F(HintTest, SwipeFromToKeepsTheScreenPointsItStartedWith) {
  const Vec3 a{-2, 0, 0};
  const Vec3 b{2, 2, 0};
  // Both points are projected before the camera is moved below, because ScreenOf() uses the camera
  // as it stands at the time of the call.
  const Vec2 screenA = ScreenOf(a);
  const Vec2 screenB = ScreenOf(b);
  // A hand left invisible by a finished pulse has a group alpha of 0, so the swipe must set it
  // back to 1 or its picture would not be seen.
  hand.group->alpha = 0;
  hint().SwipeFromTo(a, b);
  Begin();
  EXPECT_EQ(hand.group->alpha, 1);
  EXPECT_TRUE(Near(HandOnScreen(), screenA));
  camera->transform().SetPosition({3, 3, -12});  // later camera moves are not followed
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(HandOnScreen(), screenB));
  const int cycle = kAppearFrames + kSwipeFrames + kSwellFrames;
  RunTo(cycle);
  EXPECT_TRUE(Near(HandOnScreen(), screenA));

  // Cleared in the middle of a glide: the glide ends at once, the swell runs in full, the
  // hand goes back to the start and the sequence ends.
  RunTo(cycle + kAppearFrames + 20);
  hint().EndMovment();
  RunTo(offset + 1);
  EXPECT_NEAR(Scale(), 1 + 0.3f * (1.0f / 64) / 0.3f, kTolerance);
  RunTo(offset + kSwellFrames - 1);
  EXPECT_TRUE(hint().rotine.IsRunning());
  RunTo(offset + 1);
  EXPECT_FALSE(hint().rotine.IsRunning());
  EXPECT_TRUE(Near(HandOnScreen(), screenA));
}

TEST_F(HintTest, SwipeFromToTransformFollowsTheObjectsFromOneSwipeToTheNext) {
  GameObject& from = engine.CreateGameObject("From");
  from.transform().SetPosition({-2, 0, 0});
  GameObject& to = engine.CreateGameObject("To");
  to.transform().SetPosition({2, 0, 0});
  const Vec2 firstTo = ScreenOf({2, 0, 0});
  hand.group->alpha = 0.3f;
  hint().SwipeFromToTransform(from, to);
  Begin();
  EXPECT_EQ(hand.group->alpha, 1);
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf({-2, 0, 0})));
  // Offset 25 is the sixth pass of the first glide. Both objects move while it is under way, so
  // its end must still be the old target and the next swipe must use both new places.
  RunTo(kAppearFrames + 5);
  to.transform().SetPosition({2, 2, 0});
  from.transform().SetPosition({-1, -1, 0});
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(HandOnScreen(), firstTo)) << "a glide does not follow";
  const int cycle = kAppearFrames + kSwipeFrames + kSwellFrames;
  RunTo(cycle);
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf({-1, -1, 0}))) << "the next swipe starts from where the first object is";
  RunTo(cycle + kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf({2, 2, 0})));
}

TEST_F(HintTest, EndMovmentCutsSwipeFromToShortButSwipeFromToTransformEndsItsSwipeFirst) {
  const Vec3 a{-2, 0, 0};
  const Vec3 b{2, 2, 0};
  hint().SwipeFromTo(a, b);
  Begin();
  // Offset 5 is still inside Appear, so the flag is cleared before any glide has begun. For
  // SwipeFromTo the first swell pass comes at offset 6 with the hand still at the start, and the
  // sequence ends at 38.
  RunTo(5);
  hint().EndMovment();
  RunTo(6);
  EXPECT_NEAR(Scale(), 1 + 0.3f * (1.0f / 64) / 0.3f, kTolerance) << "Appear and glide ended at once";
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf(a)));
  RunTo(5 + kSwellFrames);
  EXPECT_TRUE(hint().rotine.IsRunning());
  RunTo(6 + kSwellFrames);
  EXPECT_FALSE(hint().rotine.IsRunning());

  GameObject& from = engine.CreateGameObject("From");
  from.transform().SetPosition(a);
  GameObject& to = engine.CreateGameObject("To");
  to.transform().SetPosition(b);
  // The same timing for the other kind. Here clearing the flag only takes effect between swipes,
  // so Appear, glide and swell keep their full length and the end comes at offset 100.
  hint().SwipeFromToTransform(from, to);
  Begin();
  RunTo(5);
  hint().EndMovment();
  RunTo(kAppearFrames - 1);
  EXPECT_NEAR(Alpha(), 0.75f, kTolerance) << "Appear runs in full";
  RunTo(kAppearFrames + kSwipeFrames - 1);
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf(b))) << "and so does the glide";
  // Moved after the glide is over, so the final placement shows whether the object's position is
  // read again at the end or remembered from the start.
  from.transform().SetPosition({0, -1, 0});
  const int cycle = kAppearFrames + kSwipeFrames + kSwellFrames;
  RunTo(cycle - 1);
  EXPECT_TRUE(hint().rotine.IsRunning());
  RunTo(cycle);
  EXPECT_FALSE(hint().rotine.IsRunning());
  EXPECT_TRUE(Near(HandOnScreen(), ScreenOf({0, -1, 0}))) << "placed at the first object once more, then done";
}

// --- The canvas pulse ---------------------------------------------------------------------

TEST_F(HintTest, TheCanvasPulseDipsFourTimesFadesOutAndPutsThePictureBack) {
  RectTransform& picture = *hand.picture->rectTransform();
  // The position and the scale on the next line differ from the rest state, so that putting the
  // picture back at the end can be seen.
  picture.SetAnchoredPosition({0, 0});
  picture.transform().SetLocalScale({1.3f, 1.3f, 1.3f});
  hand.pulse->StartAnimation();
  Begin();
  // Each half-pulse writes at t = 0 .. 25/64 (26 frames); the fade at t = 0 .. 38/64.
  const int half = 26;
  // Four dips of two halves make 208 frames. The 0.6 s fade then writes at offsets 208 to 246,
  // reaching 0.0104, and the exact 0 and the restored picture follow at 247.
  const int pulses = 4 * 2 * half;
  struct Row {
    int offset;
    float alpha;
  };
  const std::vector<Row> rows = {
      {0, 1},
      {half - 1, 1 - 0.4f * (25.0f / 64) / 0.4f},
      {half, 0.6f},
      {2 * half - 1, 0.6f + 0.4f * (25.0f / 64) / 0.4f},
      {2 * half, 1},
      {pulses - 1, 0.6f + 0.4f * (25.0f / 64) / 0.4f},
      {pulses, 1},
      {pulses + 38, 1 - (38.0f / 64) / 0.6f},
  };
  for (const Row& r : rows) {
    RunTo(r.offset);
    SCOPED_TRACE("frame offset " + std::to_string(r.offset));
    EXPECT_NEAR(hand.group->alpha, r.alpha, kTolerance);
    EXPECT_TRUE(Near(picture.anchoredPosition(), Vec2(0, 0)));
  }
  RunTo(pulses + 39);
  EXPECT_EQ(hand.group->alpha, 0);
  EXPECT_TRUE(Near(picture.anchoredPosition(), Vec2(25, -50)));
  EXPECT_EQ(picture.transform().localScale(), Vec3::One());
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(HintTest, TheCanvasPulseStartsOnEnableOnlyWhenAskedTo) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "startAutamticly" : "by hand only");
    GameObject& object = engine.CreateGameObject("Pulse", canvas);
    // Kept inactive while the parts are added and set, so that enabling happens once, with
    // startAutamticly already at its tested value.
    object.SetActive(false);
    object.AddComponent<RectTransform>();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    object.AddComponent<HintAnimateCanvas>([&](HintAnimateCanvas& p) {
      p.canvasGroup = group;
      p.startAutamticly = automatic;
    });
    object.SetActive(true);
    // The first write, at t = 0, falls into the enabling itself, so after 25 frames the alpha is
    // 0.609. Without the automatic start it stays at 1.
    engine.RunFrames(25, kFrame);
    EXPECT_NEAR(group.alpha, automatic ? 1 - 0.4f * (25.0f / 64) / 0.4f : 1.0f, kTolerance);
    engine.DestroyImmediate(object);
  }
}

// --- The second hand ----------------------------------------------------------------------

class SecondHandTest : public HintTest {
 protected:
  // Authors the second hand switched off. Its sequence starts on enabling, so each test decides
  // which frame is offset 0 by activating the object.
  SecondHandTest() {
    GameObject& object = engine.CreateGameObject("SecondHand", canvas);
    object.SetActive(false);
    rect = object.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({140, 140}); });
    GameObject& picture = engine.CreateGameObject("SecondHandPicture", &object.transform());
    picture.AddComponent<RectTransform>();
    image = picture.AddComponent<Image>();
    second = object.AddComponent<SecondHintImage>([&](SecondHintImage& s) { s.targetImgRect = image; });
  }
  bool Active() const { return second->gameObject().activeSelf(); }

  Ref<RectTransform> rect;
  Ref<Image> image;
  Ref<SecondHintImage> second;
};

TEST_F(SecondHandTest, FadesInSweepsThreeTimesFadesOutAndSwitchesOff) {
  // The sweep covers 350 units, from -175 to 175, in 64 frames, which is 5.46875 units per frame.
  const float step = 350.0f / kLoopGlideFrames;
  const int round = 2 * kLoopGlideFrames;
  // Fading in takes 20 frames and three round trips of 128 take 384, so the fade-out starts at
  // offset 404 and the object is switched off at 424.
  const int fadeOut = kAppearFrames + 3 * round;
  struct Row {
    int offset;
    float x;
    float alpha;
    int counts;
  };
  const float first = (1.0f / 64) / 0.3f;
  // The counter goes up in the frame after a round ends, together with the first pass of what
  // follows: it is still 0 at offset 147 and 1 at 148. It reaches 3 at 404, where the fade-out
  // begins.
  const std::vector<Row> rows = {
      {0, -175, first, 0},
      {kAppearFrames - 1, -175, 1, 0},
      {kAppearFrames, -175 + step, 1, 0},
      {kAppearFrames + kLoopGlideFrames - 1, 175, 1, 0},
      {kAppearFrames + kLoopGlideFrames, 175 - step, 1, 0},
      {kAppearFrames + round - 1, -175, 1, 0},
      {kAppearFrames + round, -175 + step, 1, 1},
      {fadeOut - 1, -175, 1, 2},
      {fadeOut, -175, 1 - first, 3},
      {fadeOut + kAppearFrames - 1, -175, 0, 3},
  };
  second->gameObject().SetActive(true);
  Begin();
  EXPECT_NEAR(image->transform().localScale().x, 0.5f + 0.5f * first, kTolerance);
  // The whole colour is blended, not just the alpha, so red rises with the same fraction. This
  // hand goes up to full alpha 1, not to 0.75.
  EXPECT_NEAR(image->color.r, first, kTolerance) << "from transparent black";
  for (const Row& r : rows) {
    RunTo(r.offset);
    SCOPED_TRACE("frame offset " + std::to_string(r.offset));
    EXPECT_TRUE(Near(rect->anchoredPosition(), Vec2(r.x, -500)));
    EXPECT_NEAR(image->color.a, r.alpha, kTolerance);
    EXPECT_EQ(second->counts, r.counts);
    EXPECT_TRUE(Active());
  }
  RunTo(fadeOut + kAppearFrames);
  EXPECT_FALSE(Active());
  EXPECT_EQ(image->color, Color::Clear());
}

TEST_F(SecondHandTest, ASecondEnablingOnlyFadesInAndOut) {
  second->gameObject().SetActive(true);
  // Runs the complete first showing, 20 + 384 + 20 = 424 frames, which leaves the counter at 3.
  engine.RunFrames(kAppearFrames + 6 * kLoopGlideFrames + kAppearFrames, kFrame);
  ASSERT_FALSE(Active());
  second->gameObject().SetActive(true);
  Begin();
  // With the counter still at 3 no sweep is left to do, so the 20 passes of fading in are followed
  // directly by 20 of fading out. The hand stays at its start throughout and is switched off at
  // offset 40.
  for (int k = 0; k < 2 * kAppearFrames; ++k) {
    RunTo(k);
    EXPECT_TRUE(Near(rect->anchoredPosition(), Vec2(-175, -500)));
  }
  EXPECT_NEAR(image->color.a, 0, kTolerance);
  EXPECT_TRUE(Active());
  RunTo(2 * kAppearFrames);
  EXPECT_FALSE(Active());
  EXPECT_EQ(second->counts, 3);
}

}  // namespace
}  // namespace egg
