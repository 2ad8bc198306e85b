// UI loop effects through the engine's frame loop: each sequence's frames (clock before or
// after use, clamping, which clock), pausing, restarting and the edge cases of each.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/ui_loop_effects.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/ui/rect_transform.h"
#include "game/effects/effect_frames.h"

namespace egg {
namespace {

using effects_test::kFrame32;
using effects_test::kFrame64;
using effects_test::Phase;
using effects_test::PhaseFrames;
using effects_test::Sample;

// The z angle of a rotation about z alone, in (-180, 180].
float ZAngle(const Transform& t) {
  // For a turn about z alone, q.z and q.w are the sine and cosine of half the angle, so atan2
  // gives the half angle and doubling restores it: at 90 degrees both are about 0.707, atan2 gives
  // 45 and the result is 90.
  const Quat q = t.rotation();
  return 2 * std::atan2(q.z, q.w) * kRad2Deg;
}

// The sizes are compared first so that want[i] exists for each index. A failed ASSERT leaves this
// helper only, not the calling test, and it stops at the first frame that is off instead of
// reporting the later ones too.
void ExpectFrames(const std::vector<float>& got, const std::vector<float>& want, float tolerance = 1e-4f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tolerance) << "frame " << i;
}

// Members are built in declaration order and destroyed in reverse: the sink is attached after the
// log it writes to exists and detached before that log goes away.
class UiLoopTest : public ::testing::Test {
 protected:
  UiLoopTest() : sink_(log) {}
  // The time scale is set through a static call and does not belong to the fixture's engine, so a
  // test that stopped game time has to put it back for the next one.
  ~UiLoopTest() override { Time::SetTimeScale(1); }

  // A UI element, after one frame of `dt` has run, so that the first step sees that frame.
  GameObject& Element(double dt) {
    engine.Frame(dt);
    GameObject& g = engine.CreateGameObject("element");
    g.AddComponent<RectTransform>();
    return g;
  }

  Engine engine;
  RecordingLogSink log;

 private:
  ScopedLogSink sink_;
};

// Angles are in degrees and times in seconds. The cases below fill the fields by position, so
// reordering them here changes the cases without a word from the compiler where the types match.
struct ShakerCase {
  const char* name;
  float duration, delay, fromAngle, toAngle;
  double dt;
  float timeScale;  // the rocking runs in real time whatever this is
};

class ShakerFramesTest : public UiLoopTest, public ::testing::WithParamInterface<ShakerCase> {};

TEST_P(ShakerFramesTest, RocksThroughItsThreePhasesThenRestsForTheDelay) {
  const ShakerCase& c = GetParam();
  GameObject& g = Element(c.dt);
  // Set after Element's frame but before the shaker exists, so its whole run happens under this
  // scale. The expected frames ignore the scale, which makes the case with scale 0 the proof that
  // the rocking uses the unscaled clock.
  Time::SetTimeScale(c.timeScale);
  g.AddComponent<UIShaker>([&](UIShaker& s) {
    s.duration = c.duration;
    s.delay = c.delay;
    s.fromAngle = c.fromAngle;
    s.toAngle = c.toAngle;
    s.startAutomaticly = true;
  });
  // Rounded instead of cut off, so a quotient a hair under a whole number does not lose a frame. A
  // delay of 0.5 s at 1/64 s gives 32 waiting frames.
  const int waitFrames = static_cast<int>(std::lround(c.delay / c.dt));
  // A quarter of the duration leads from straight to fromAngle, half swings across to toAngle and
  // a quarter leads back. For one second at 1/64 s that is 16, 32 and 16 steps, then the 32
  // waiting frames, so 300 frames cover about three rounds and show a drift between them.
  const auto want = PhaseFrames({{0.25f * c.duration, 0, c.fromAngle}, {0.5f * c.duration, c.fromAngle, c.toAngle},
                                 {0.25f * c.duration, c.toAngle, 0}},
                                waitFrames, static_cast<float>(c.dt), 300, 0);
  ExpectFrames(Sample(engine, 300, c.dt, [&] { return ZAngle(g.transform()); }), want);
}

// The angles differ in sign and size between cases so that swapped ends would show. With a
// duration of zero the three phases have no length and only the wait is left. The names become
// part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShakerFramesTest,
    ::testing::Values(ShakerCase{"OneSecondTenDegrees", 1, 0.5f, -10, 10, kFrame64, 1},
                      ShakerCase{"WhileGameTimeIsStopped", 1, 0.5f, -10, 10, kFrame64, 0},
                      ShakerCase{"NoDelayAt32", 0.5f, 0, 20, -5, kFrame32, 1},
                      ShakerCase{"ZeroDurationOnlyWaits", 0, 0.25f, -10, 10, kFrame64, 1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct PulseCase {
  const char* name;
  float duration, delay, scaleMultiplier;
  double dt;
};

class PulseFramesTest : public UiLoopTest, public ::testing::WithParamInterface<PulseCase> {};

// Builds the expected curve from the case alone and compares x in each of 200 frames; y is
// compared with x once, after the last frame.
TEST_P(PulseFramesTest, SwellsAndShrinksInGameTimeThenWaitsTheDelay) {
  const PulseCase& c = GetParam();
  GameObject& g = Element(c.dt);
  g.AddComponent<UIPulsingEffect>([&](UIPulsingEffect& p) {
    p.duration = c.duration;
    p.delay = c.delay;
    p.scaleMultiplier = c.scaleMultiplier;
    p.startAutomaticly = true;
  });
  const int waitFrames = static_cast<int>(std::lround(c.delay / c.dt));
  // Each half takes half the duration. For NextButton that is 32 steps from 1 to 1.15, 32 steps
  // back and 32 waiting frames.
  const auto want = PhaseFrames({{0.5f * c.duration, 1, c.scaleMultiplier}, {0.5f * c.duration, c.scaleMultiplier, 1}},
                                waitFrames, static_cast<float>(c.dt), 200, 1);
  ExpectFrames(Sample(engine, 200, c.dt, [&] { return g.transform().localScale().x; }), want);
  EXPECT_EQ(g.transform().localScale().y, g.transform().localScale().x) << "uniform";
}

INSTANTIATE_TEST_SUITE_P(Cases, PulseFramesTest,
                         ::testing::Values(PulseCase{"NextButton", 1, 0.5f, 1.15f, kFrame64},
                                           PulseCase{"QuickAt32", 0.5f, 0.25f, 1.5f, kFrame32},
                                           PulseCase{"ZeroDuration", 0, 0.125f, 1.5f, kFrame64}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Covers the pulse side; the rocking under a stopped clock is compared frame by frame in the
// WhileGameTimeIsStopped case above.
TEST_F(UiLoopTest, PulsesStopWhileGameTimeIsStoppedButTheShakerRocksOn) {
  GameObject& g = Element(kFrame64);
  g.AddComponent<UIPulsingEffect>([](UIPulsingEffect& p) {
    p.duration = 1;
    p.startAutomaticly = true;
  });
  engine.RunFrames(5, kFrame64);
  // Taken in mid-swell, where a running clock would change the scale with the next frame. Exact
  // equality is right afterwards because a frame of zero game time adds nothing.
  const float scale = g.transform().localScale().x;
  Time::SetTimeScale(0);
  engine.RunFrames(5, kFrame64);
  EXPECT_EQ(g.transform().localScale().x, scale);
}

TEST_F(UiLoopTest, PausingPutsTheElementStraightOrBackToScaleOneAtOnce) {
  GameObject& shaken = Element(kFrame64);
  UIShaker& shaker = shaken.AddComponent<UIShaker>([](UIShaker& s) {
    s.duration = 1;
    s.fromAngle = -10;
    s.toAngle = 10;
    s.startAutomaticly = true;
  });
  GameObject& pulsed = engine.CreateGameObject("pulsed");
  UIPulsingEffect& pulse = pulsed.AddComponent<UIPulsingEffect>([](UIPulsingEffect& p) {
    p.duration = 1;
    p.startAutomaticly = true;
  });
  // After 20 frames the shaker has passed its 16-step first quarter and is on its way from -10 to
  // 10, still short of zero, and the pulse is inside its 32-step swell. The two ASSERTs make sure
  // that pausing has something to undo.
  engine.RunFrames(20, kFrame64);
  ASSERT_NE(ZAngle(shaken.transform()), 0);
  ASSERT_NE(pulsed.transform().localScale().x, 1);
  shaker.PauseEffect();
  pulse.PauseEffect();
  // No frame runs between pausing and these checks, so the reset has to happen inside PauseEffect
  // itself.
  EXPECT_EQ(shaken.transform().rotation(), Quat::Identity());
  EXPECT_EQ(pulsed.transform().localScale(), Vec3::One());
  // A sequence that had survived the pause would turn or scale the element again within these
  // frames.
  engine.RunFrames(20, kFrame64);
  EXPECT_EQ(shaken.transform().rotation(), Quat::Identity()) << "stopped";
  EXPECT_EQ(pulsed.transform().localScale(), Vec3::One());
  // Disabling the component pauses too; enabling it starts again (startAutomaticly).
  shaker.StartEffect();
  engine.RunFrames(3, kFrame64);
  shaker.SetEnabled(false);
  EXPECT_EQ(shaken.transform().rotation(), Quat::Identity());
  shaker.SetEnabled(true);
  engine.RunFrames(3, kFrame64);
  // A negative angle means that the new run began with its first phase, from straight towards
  // fromAngle = -10, and did not resume elsewhere in the rocking.
  EXPECT_LT(ZAngle(shaken.transform()), 0);
}

TEST_F(UiLoopTest, StartingTwiceRunsTwoRunsAndPauseStopsOnlyTheNewer) {
  GameObject& g = Element(kFrame64);
  UIShaker& shaker = g.AddComponent<UIShaker>([](UIShaker& s) {
    s.duration = 1;
    s.fromAngle = -10;
    s.toAngle = 10;
  });
  // startAutomaticly is left unset here, so enabling alone must not add a sequence; the counts
  // below then come from StartEffect only.
  EXPECT_EQ(engine.runningSequenceCount(), 0u) << "not started automatically";
  shaker.StartEffect();
  shaker.StartEffect();
  // StartEffect does not end a run that is already going: both sequences write the same rotation
  // until one is stopped.
  EXPECT_EQ(engine.runningSequenceCount(), 2u);
  shaker.PauseEffect();
  EXPECT_EQ(engine.runningSequenceCount(), 1u);
  engine.Frame(kFrame64);
  // PauseEffect set the element straight, so a rotation one frame later can only come from the
  // sequence that is still running.
  EXPECT_NE(g.transform().rotation(), Quat::Identity()) << "the older run rocks on";
}

TEST_F(UiLoopTest, ChangeDurationCountsFromTheNextPhaseAndTheDelayFromTheNextEnabling) {
  GameObject& g = Element(kFrame64);
  UIPulsingEffect& pulse = g.AddComponent<UIPulsingEffect>([](UIPulsingEffect& p) {
    p.duration = 1;
    p.delay = 0.25f;
    p.scaleMultiplier = 2;
    p.startAutomaticly = true;
  });
  engine.RunFrames(7, kFrame64);  // 8 steps of the 32-step swell
  // The new values differ clearly from the old ones: a delay of 1 s would wait 64 frames instead
  // of 16, and an unchanged duration would shrink over 32 steps instead of 16.
  pulse.ChangeDuration(0.5f, 1);
  // The swell goes on at its old length (24 more steps), then the 16-step shrink, then the
  // old 16-frame wait.
  const auto want = PhaseFrames({{0.5f, 1, 2}}, 0, static_cast<float>(kFrame64), 32, 1);
  // The first eight values belong to the step taken on adding the component and the seven frames
  // already run, so the loop's first frame is compared with index 8.
  const std::vector<float> rest(want.begin() + 8, want.end());
  // Half of the new 0.5 s is 0.25 s, or 16 steps from 2 down to 1, and the old wait of 16 frames
  // fills up the 32.
  const auto shrink = PhaseFrames({{0.25f, 2, 1}}, 16, static_cast<float>(kFrame64), 32, 2);
  std::vector<float> expected = rest;
  expected.insert(expected.end(), shrink.begin(), shrink.end());
  std::vector<float> got;
  for (size_t i = 0; i < expected.size(); ++i) {
    engine.Frame(kFrame64);
    got.push_back(g.transform().localScale().x);
  }
  ExpectFrames(got, expected);
}

TEST_F(UiLoopTest, SpinInTurnsByAFallingRateAndGrowsWithTheClockAfterTheStep) {
  // The effect sits on the host while the image it spins is on a child, so the checks read the
  // badge's transform and not the host's.
  GameObject& host = Element(kFrame64);
  GameObject& badge = engine.CreateGameObject("badge", &host.transform());
  Image& image = badge.AddComponent<Image>();
  host.AddComponent<UIRotateScale>([&](UIRotateScale& r) { r.image = &image; });
  // Step k (from 0) turns by dt (T - k dt) 500 degrees and sets the scale k dt / T.
  const float T = 1.5f, dt = static_cast<float>(kFrame64);
  // The frame time is a power of two, so 1.5 / (1/64) is exactly 96 and the cast drops nothing.
  const int steps = static_cast<int>(T / dt);
  float turned = 0, previous = 0;
  for (int k = 0; k < steps; ++k) {
    // Checked before the frame is run, so step 0 is the state straight after the component was
    // added: scale 0 and a first turn of 1.5 x 500 / 64, about 11.7 degrees.
    ASSERT_NEAR(badge.transform().localScale().x, k * dt / T, 1e-5f) << "step " << k;
    float angle = ZAngle(badge.transform());
    // Brings the difference back into -180 to 180 when the angle passes the half turn: from 175 to
    // -174 is -349, which becomes 11. This holds because no step turns by more than about 11.7
    // degrees.
    const float delta = std::remainder(angle - previous, 360.0f);
    turned += delta;
    previous = angle;
    EXPECT_NEAR(delta, dt * (T - k * dt) * 500, 1e-2f) << "step " << k;
    engine.Frame(kFrame64);
  }
  // The sum of the falling steps: 500 / 64 x (144 - 71.25) is about 568 degrees, slightly above
  // the 562.5 of a continuous fall because each step uses the rate at its start.
  EXPECT_NEAR(turned, 500 * dt * (steps * T - dt * steps * (steps - 1) / 2), 0.5f) << "about 250 T^2 degrees";
  const Vec3 last = badge.transform().localScale();
  EXPECT_NEAR(last.x, (T - dt) / T, 1e-5f) << "the last scale is not 1";
  engine.RunFrames(10, kFrame64);
  EXPECT_EQ(badge.transform().localScale(), last) << "the run has ended and the element keeps its look";
}

TEST_F(UiLoopTest, FlipBookCyclesSpritesWhileFadingThenSwitchesItselfOffAndGoesOnWhereItStopped) {
  GameObject& g = Element(kFrame64);
  // Starts out red so that the loop can tell a replaced tint from one that was only faded.
  Image& image = g.AddComponent<Image>([](Image& i) { i.color = {1, 0, 0, 1}; });
  std::vector<std::shared_ptr<Sprite>> sprites;
  // Five does not divide the 96 steps, so a run ends partway through the list and the next run's
  // first sprite tells going on apart from starting over.
  for (int i = 0; i < 5; ++i) sprites.push_back(std::make_shared<Sprite>());
  UITextureAnimate& book = g.AddComponent<UITextureAnimate>([&](UITextureAnimate& a) {
    a.sprites = sprites;
    a.image = &image;
  });
  const int steps = 96;  // 1.5 s of 1/64 s frames
  for (int k = 0; k < steps; ++k) {
    ASSERT_TRUE(g.activeSelf()) << "step " << k;
    // The sprite advances by one a step while alpha falls by 1/96: step 48 shows sprite 3 at alpha
    // 0.5.
    ASSERT_EQ(image.sprite, sprites[static_cast<size_t>(k % 5)]) << "step " << k;
    ASSERT_NEAR(image.color.a, 1 - k / 96.0f, 1e-5f) << "step " << k;
    ASSERT_EQ(image.color.r, 1) << "white: the tint is replaced";
    ASSERT_EQ(image.color.g, 1);
    engine.Frame(kFrame64);
  }
  EXPECT_FALSE(g.activeSelf());
  EXPECT_EQ(book.currentFrame(), 96 % 5);
  g.SetActive(true);
  // The last step, 95, showed sprite 0, so sprite 1 follows. It is set by the activation itself,
  // before another frame runs.
  EXPECT_EQ(image.sprite, sprites[1]) << "the next run goes on with the next sprite";
  book.PauseEffect();
  EXPECT_FALSE(g.activeSelf()) << "pausing ends the run as if it had finished";
  EXPECT_EQ(image.color.a, 0);
}

TEST_F(UiLoopTest, ExpandRunsBetweenTheScaleItFindsAndToSize) {
  GameObject& g = Element(kFrame64);
  g.AddComponent<UIExpand>([](UIExpand& e) {
    e.duration = 0.25f;
    e.delay = 0.125f;
    e.toSize = {2, 3, 1};
  });
  // Here each direction takes the full duration, not half of it: 16 steps up, 16 down and 8
  // waiting frames make a round of 40.
  const auto want = PhaseFrames({{0.25f, 1, 2}, {0.25f, 2, 1}}, 8, static_cast<float>(kFrame64), 90, 1);
  ExpectFrames(Sample(engine, 90, kFrame64, [&] { return g.transform().localScale().x; }), want);
  // Switched off mid-swell it keeps its scale; the next enabling swells from there.
  engine.RunFrames(3, kFrame64);
  const Vec3 midway = g.transform().localScale();
  ASSERT_GT(midway.x, 1);
  g.SetActive(false);
  engine.RunFrames(5, kFrame64);
  EXPECT_EQ(g.transform().localScale(), midway);
  g.SetActive(true);
  // The y axis is used because its target, 3, differs from that of x. The way back ends at the
  // scale found on enabling, midway.y, and not at the original 1.
  const auto again = PhaseFrames({{0.25f, midway.y, 3}, {0.25f, 3, midway.y}}, 8, static_cast<float>(kFrame64), 60, midway.y);
  ExpectFrames(Sample(engine, 60, kFrame64, [&] { return g.transform().localScale().y; }), again);
}

TEST_F(UiLoopTest, ConstantRotationTurnsAtItsSpeedInGameTime) {
  GameObject& g = Element(kFrame64);
  RectTransform& rect = *g.GetComponent<RectTransform>();
  g.AddComponent<UIRotateConstant>([&](UIRotateConstant& r) {
    r.rectTransform = &rect;
    r.speed = 90;
  });
  // 32 frames of 1/64 s are half a second, so 90 degrees per second gives 45; with game time
  // stopped the same number of frames must add nothing.
  engine.RunFrames(32, kFrame64);
  EXPECT_NEAR(ZAngle(g.transform()), 90 * 32.0f / 64, 1e-2f) << "an Update in each frame";
  Time::SetTimeScale(0);
  engine.RunFrames(32, kFrame64);
  EXPECT_NEAR(ZAngle(g.transform()), 90 * 32.0f / 64, 1e-2f);
}

TEST_F(UiLoopTest, EffectsWithoutTheirImageSayOnceAndDoNothing) {
  GameObject& g = Element(kFrame64);
  g.AddComponent<UIRotateScale>();
  g.AddComponent<UITextureAnimate>();
  engine.RunFrames(3, kFrame64);
  EXPECT_TRUE(log.ContainsFragment("UIRotateScale on 'element': no image to spin in"));
  EXPECT_TRUE(log.ContainsFragment("UITextureAnimate on 'element': no image or no sprites to flip through"));
  // The flip-book switches its object off when a run ends, so an active object shows that the
  // missing image was not handled as a finished run.
  EXPECT_TRUE(g.activeSelf());
}

}  // namespace
}  // namespace egg
