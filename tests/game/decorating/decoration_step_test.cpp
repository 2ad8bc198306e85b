// The decoration step through the real pointer path: when the decoration shows and taps start
// to count, the sweep's positions, the placing window and its edges, misses that keep the
// sweep going, taps on the HUD, the glide onto the egg and the Next button a second later,
// sounds, pulses and bursts per path, the tutorial hand on hint levels, absent managers.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/effects/emoji_particles_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/scripted_input.h"
#include "platform/camera/camera.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "support/step_scene.h"

namespace egg {
namespace {

// Frames of 1/64 s: the sweep adds the frame time to its fraction, and in binary floats 1/64
// adds up exactly, so the sweep's ends and middles fall on whole frames with exact values.
constexpr double kFrame = 1.0 / 64.0;
constexpr float kStep = 3.0f / 64.0f;  // the default sweep's move per frame, world units

// 1.05 s after opening: frame 67 (1.046875 s) is the last without the decoration, frame 68
// (1.0625 s) shows it and starts the sweep.
constexpr int kFramesBeforeShow = 67;
constexpr int kFramesPerSecond = 64;

const Vec3 kEggPosition{0, 0.5f, 0};
const Vec3 kDecorationPointLocal{0, 1.2f, 0};
const Vec3 kTemplatePosition{0.3f, 2.5f, 0.5f};  // inside the window, so an early judge would place it

// An egg that notes its closing turn and whether the Next button was already shown then.
class CountingEgg final : public Egg {
  EGG_COMPONENT(CountingEgg)
  int endedCalls = 0;
  bool nextShownAtEnd = false;
  void DecorationStepEnded() override {
    ++endedCalls;
    UIManager* ui = UIManager::instance.get();
    nextShownAtEnd = ui != nullptr && ui->nextButton && ui->nextButton->activeSelf();
  }
};

// What the step needs around it: a camera, a canvas with a HUD button, the Next button, the
// tutorial hand and the emoji bursts; the audio and HUD managers; the egg with its decoration
// point; the decoration as the level builder leaves it (off, at its sweep height and depth).
// `withManagers` false leaves out every manager and the hand.
class DecorationStepTest : public test::StepSceneTest {
 protected:
  explicit DecorationStepTest(bool withManagers = true) {
    camera = &MainCamera({0, 1.5f, -8});

    Transform& canvas = UiCanvas();
    // A HUD button in the lower left corner, well away from the egg on screen.
    hudButton = &UiObject("SettingsButton", canvas, {-400, -800}, {160, 160}).AddComponent<Image>();
    GameObject& next = NextButton(canvas);
    nextButton = &next;

    if (withManagers) {
      AudioManager({"pop", "placing"});
      ui = &engine.CreateGameObject("UIManager").AddComponent<UIManager>([&](UIManager& m) { m.nextButton = next; });
      good = &Emitter("GoodEmoji", canvas);
      bad = &Emitter("BadEmoji", canvas);
      engine.CreateGameObject("Emojis").AddComponent<EmojiParticles_Manager>([&](EmojiParticles_Manager& m) {
        m.goodEmojiParticles = {Ref<ParticleSystem>(*good)};
        m.badEmojiParticles = {Ref<ParticleSystem>(*bad)};
      });
      hand = &Hand(canvas, handPicture);
    }

    GameObject& eggObject = engine.CreateGameObject("Egg");
    eggObject.transform().SetPosition(kEggPosition);
    GameObject& point = engine.CreateGameObject("DecorationPos", &eggObject.transform());
    point.transform().SetLocalPosition(kDecorationPointLocal);
    egg = &eggObject.AddComponent<CountingEgg>([&](CountingEgg& e) { e.decorationPos = point; });

    GameObject& holder = engine.CreateGameObject("LevelHolder");
    decoration = &engine.CreateGameObject("TopDecoration", &holder.transform());
    decoration->transform().SetPosition(kTemplatePosition);
    decoration->SetActive(false);

    step = &engine.CreateGameObject("DecorationStep").AddComponent<DecorationStep_Manager>(
        [&](DecorationStep_Manager& s) { s.decorationTopHolder = *decoration; });
    engine.Frame(kFrame);  // every Start has run
  }

  ParticleSystem& Emitter(const std::string& name, Transform& parent) {
    GameObject& g = UiObject(name, parent, {0, 0}, {10, 10});
    return g.AddComponent<ParticleSystem>([](ParticleSystem& ps) {
      ps.main.playOnAwake = false;
      ps.main.loop = false;
      ps.main.duration = 1;
    });
  }

  // The stage machine's Next in the spray stage, then the frames up to the decoration's show.
  void Open(bool hint) { step->StartStepPlaying(*egg, hint); }
  void OpenAndShow(bool hint) {
    Open(hint);
    engine.RunFrames(kFramesBeforeShow + 1, kFrame);
    ASSERT_TRUE(step->isPlaying);
  }

  Vec2 EggOnScreen() const {
    Vec3 p = camera->WorldToScreenPoint(kEggPosition);
    return {p.x, p.y};
  }
  Vec2 HudButtonOnScreen() const { return UiSystem::ScreenCenterOf(*hudButton->rectTransform()); }

  // Presses for one frame (the step judges it in that frame's Update); the release reaches
  // the game in the next frame, so the next tap needs a frame in between.
  void Tap(Vec2 at) {
    input->Press(at.x, at.y);
    engine.Frame(kFrame);
    input->Release();
  }
  // The decoration put at world x between two frames, so the next Update sees exactly that x.
  void SetDecorationX(float x) {
    Vec3 p = decoration->transform().position();
    p.x = x;
    decoration->transform().SetPosition(p);
  }
  void TapWithDecorationAt(float x) {
    SetDecorationX(x);
    Tap(EggOnScreen());
  }
  float DecorationX() const { return decoration->transform().position().x; }
  void StopBursts() {
    if (good != nullptr) good->Stop(ParticleStopBehavior::stopEmittingAndClear);
    if (bad != nullptr) bad->Stop(ParticleStopBehavior::stopEmittingAndClear);
  }
  bool Placed() const { return decoration->transform().parent() == &egg->transform(); }
  Vec3 DecorationPointWorld() const { return egg->decorationPos->transform().position(); }

  Camera* camera = nullptr;
  Image* hudButton = nullptr;
  GameObject* nextButton = nullptr;
  UIManager* ui = nullptr;
  ParticleSystem* good = nullptr;
  ParticleSystem* bad = nullptr;
  SwipeHintImage* hand = nullptr;
  Image* handPicture = nullptr;
  CountingEgg* egg = nullptr;
  GameObject* decoration = nullptr;
  DecorationStep_Manager* step = nullptr;
};

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// --- Timeline -----------------------------------------------------------------------------

TEST_F(DecorationStepTest, DecorationShowsAndTapsCountOnlyFromOnePointZeroFiveSeconds) {
  Open(false);
  engine.RunFrames(kFramesBeforeShow - 1, kFrame);
  // A tap in the last frame before the show, with the decoration already inside the window.
  Tap(EggOnScreen());
  EXPECT_FALSE(decoration->activeSelf());
  EXPECT_FALSE(step->isPlaying);
  EXPECT_TRUE(pulses->pulses().empty());
  EXPECT_FALSE(good->isPlaying() || bad->isPlaying());
  ExpectNear(decoration->transform().position(), kTemplatePosition, "untouched before the show");

  engine.Frame(kFrame);  // 1.0625 s
  EXPECT_TRUE(decoration->activeSelf());
  EXPECT_TRUE(step->isPlaying);
  EXPECT_FALSE(Placed()) << "the earlier tap was not kept for later";
  EXPECT_TRUE(pulses->pulses().empty());

  TapWithDecorationAt(0);  // the first frame after the show judges
  EXPECT_TRUE(Placed());
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25});
}

// --- The sweep ----------------------------------------------------------------------------

struct SweepCase {
  int frame;  // frames since the show, the show's frame being 1
  float x;    // world x of the decoration after that frame
  const char* what;
};

TEST_F(DecorationStepTest, SweepGoesRightToLeftInOneSecondAndBackInTheNext) {
  const SweepCase cases[] = {
      {1, 1.5f - kStep, "0 s: the first frame puts it next to the right end"},
      {32, 0.0f, "0.5 s: over the egg"},
      {64, -1.5f, "1 s: the left end, exactly"},
      {65, -1.5f + kStep, "the way back starts the next frame"},
      {96, 0.0f, "1.5 s: over the egg again"},
      {128, 1.5f, "2 s: the right end, exactly"},
      {129, 1.5f - kStep, "and the next sweep to the left"},
  };
  Open(false);
  engine.RunFrames(kFramesBeforeShow, kFrame);
  int frame = 0;
  for (const SweepCase& c : cases) {
    engine.RunFrames(c.frame - frame, kFrame);
    frame = c.frame;
    Vec3 p = decoration->transform().position();
    EXPECT_FLOAT_EQ(p.x, c.x) << c.what;
    EXPECT_FLOAT_EQ(p.y, kTemplatePosition.y) << "only x is driven: " << c.what;
    EXPECT_FLOAT_EQ(p.z, kTemplatePosition.z) << "only x is driven: " << c.what;
  }
  EXPECT_TRUE(pulses->pulses().empty()) << "sweeping alone judges nothing";
}

TEST_F(DecorationStepTest, SweepFollowsTheDesignedRange) {
  step->decorationMoveRange = {-1.0f, 2.0f};
  Open(false);
  engine.RunFrames(kFramesBeforeShow + kFramesPerSecond, kFrame);
  EXPECT_FLOAT_EQ(DecorationX(), -1.0f) << "from .y to .x in the first second";
  engine.RunFrames(kFramesPerSecond, kFrame);
  EXPECT_FLOAT_EQ(DecorationX(), 2.0f);
}

// --- The placing window ---------------------------------------------------------------------

struct WindowCase {
  float threshold;
  float x;
  bool placed;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
  return out << "threshold " << c.threshold << ", x " << c.x << (c.placed ? ": placed" : ": miss");
}

class DecorationWindowTest : public DecorationStepTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DecorationWindowTest, TapPlacesStrictlyInsideTheWindowAndMissesElsewhere) {
  const WindowCase c = GetParam();
  step->posThreshold = c.threshold;
  OpenAndShow(false);
  TapWithDecorationAt(c.x);
  if (c.placed) {
    EXPECT_FALSE(step->isPlaying);
    EXPECT_TRUE(Placed());
    EXPECT_EQ(pulses->Durations(), std::vector<int>{25});
    EXPECT_TRUE(good->isPlaying());
    EXPECT_FALSE(bad->isPlaying());
    EXPECT_EQ(sounds->PlayCount("pop"), 1);
  } else {
    EXPECT_TRUE(step->isPlaying);
    EXPECT_FALSE(Placed());
    EXPECT_EQ(pulses->Durations(), std::vector<int>{50});
    EXPECT_TRUE(bad->isPlaying());
    EXPECT_FALSE(good->isPlaying());
    EXPECT_EQ(sounds->PlayCount("pop"), 0);
  }
  EXPECT_EQ(sounds->PlayCount("placing"), 0) << "not before a second has passed";
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DecorationWindowTest,
    ::testing::Values(WindowCase{0.5f, 0.0f, true}, WindowCase{0.5f, 0.49f, true}, WindowCase{0.5f, -0.49f, true},
                      WindowCase{0.5f, std::nextafter(0.5f, 0.0f), true},
                      WindowCase{0.5f, std::nextafter(-0.5f, 0.0f), true}, WindowCase{0.5f, 0.5f, false},
                      WindowCase{0.5f, -0.5f, false}, WindowCase{0.5f, 0.51f, false}, WindowCase{0.5f, -0.51f, false},
                      WindowCase{0.5f, 1.5f, false}, WindowCase{0.5f, -1.5f, false}, WindowCase{0.25f, 0.3f, false},
                      WindowCase{0.25f, -0.25f, false}, WindowCase{0.25f, -0.2f, true}));

TEST_F(DecorationStepTest, MissesKeepTheSweepGoingAndALaterGoodTapPlaces) {
  OpenAndShow(false);
  for (float x : {1.0f, -1.0f, 0.5f}) {
    StopBursts();
    TapWithDecorationAt(x);
    EXPECT_TRUE(bad->isPlaying()) << "miss at " << x;
    EXPECT_FALSE(good->isPlaying()) << "miss at " << x;
    EXPECT_TRUE(step->isPlaying);
    // The sweep wrote its own x in the tap's frame and keeps moving in the next.
    EXPECT_NE(DecorationX(), x) << "no pause after a miss at " << x;
    float before = DecorationX();
    engine.Frame(kFrame);
    EXPECT_NEAR(std::fabs(DecorationX() - before), kStep, 1e-5f) << "no pause after a miss at " << x;
  }
  // Wait for the sweep itself to bring the decoration over the egg.
  for (int i = 0; i < 2 * kFramesPerSecond && std::fabs(DecorationX()) >= 0.2f; ++i) engine.Frame(kFrame);
  ASSERT_LT(std::fabs(DecorationX()), 0.2f);
  StopBursts();
  Tap(EggOnScreen());
  EXPECT_TRUE(Placed());
  EXPECT_TRUE(good->isPlaying());
  EXPECT_EQ(pulses->Durations(), (std::vector<int>{50, 50, 50, 25}));
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
}

TEST_F(DecorationStepTest, TapsOverTheHudAreNotJudged) {
  ASSERT_TRUE(engine.System<UiSystem>().IsOverUI(HudButtonOnScreen())) << "the fixture's button must take the pointer";
  OpenAndShow(false);
  for (float x : {0.0f, 1.4f}) {  // neither a placement nor a miss
    SetDecorationX(x);
    Tap(HudButtonOnScreen());
    EXPECT_TRUE(step->isPlaying) << x;
    EXPECT_FALSE(Placed()) << x;
    EXPECT_FALSE(good->isPlaying() || bad->isPlaying()) << x;
    engine.Frame(kFrame);
  }
  EXPECT_TRUE(pulses->pulses().empty());
  TapWithDecorationAt(0);
  EXPECT_TRUE(Placed()) << "the same tap beside the HUD counts";
}

// --- Placement and the close of the step -------------------------------------------------------

TEST_F(DecorationStepTest, PlacedDecorationGlidesOntoTheEggAndNextShowsOneSecondLater) {
  OpenAndShow(false);
  const Vec3 tapped{0.2f, kTemplatePosition.y, kTemplatePosition.z};
  const Vec3 target = DecorationPointWorld();
  TapWithDecorationAt(tapped.x);
  ASSERT_TRUE(Placed());
  EXPECT_EQ(sounds->PlayCount("pop"), 1);

  engine.RunFrames(kFramesPerSecond / 2, kFrame);
  const float startGap = Distance(tapped, target);
  const float gap = Distance(decoration->transform().position(), target);
  EXPECT_GT(gap, 0.0f) << "half way, still gliding";
  EXPECT_LT(gap, startGap) << "half way, closer to the egg";

  // One frame before the second is up: no turn, no "placing", no Next.
  engine.RunFrames(kFramesPerSecond / 2 - 1, kFrame);
  EXPECT_EQ(egg->endedCalls, 0);
  EXPECT_EQ(sounds->PlayCount("placing"), 0);
  EXPECT_FALSE(nextButton->activeSelf());

  engine.Frame(kFrame);  // one second after the tap's frame
  EXPECT_EQ(egg->endedCalls, 1);
  EXPECT_FALSE(egg->nextShownAtEnd) << "the egg turns before the button shows";
  EXPECT_EQ(sounds->PlayCount("placing"), 1);
  EXPECT_TRUE(nextButton->activeSelf());

  engine.RunFrames(3 * kFramesPerSecond, kFrame);
  ExpectNear(decoration->transform().position(), target, "on the decoration point, the sweep stopped for good");
  EXPECT_EQ(egg->endedCalls, 1);
  EXPECT_EQ(sounds->PlayCount("placing"), 1);
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25}) << "the step's only pulse";

  egg->transform().SetPosition(kEggPosition + Vec3{1, 0, 0});
  ExpectNear(decoration->transform().position(), target + Vec3{1, 0, 0}, "it travels with the egg");
}

TEST_F(DecorationStepTest, TapsAfterThePlacementDoNothing) {
  OpenAndShow(false);
  TapWithDecorationAt(0);
  ASSERT_TRUE(Placed());
  for (int i = 0; i < 3; ++i) {
    StopBursts();
    engine.RunFrames(20, kFrame);
    Tap(EggOnScreen());
    EXPECT_FALSE(good->isPlaying() || bad->isPlaying());
  }
  engine.RunFrames(kFramesPerSecond, kFrame);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25});
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
  EXPECT_EQ(egg->endedCalls, 1);
}

// --- The tutorial hand -------------------------------------------------------------------------

// FlashHandAnim lasts 74 frames of 1/64 s per flash (0.5 s in, 0.65 s out): about 1.16 s.
constexpr int kFlashFrames = 74;

TEST_F(DecorationStepTest, HintLevelFlashesTheHandFourTimesThenThreeTimesOnTheNextButton) {
  Open(true);
  engine.RunFrames(kFramesBeforeShow, kFrame);
  EXPECT_FALSE(hand->rotine.IsRunning()) << "no hint before the decoration shows";
  engine.Frame(kFrame);
  EXPECT_TRUE(handPicture->gameObject().activeSelf());
  EXPECT_TRUE(hand->rotine.IsRunning());
  EXPECT_EQ(hand->myrect->anchoredPosition(), (Vec2{0, 0})) << "FlashHand flashes at the centre";
  const SequenceHandle startHint = hand->rotine;
  engine.RunFrames(4 * kFlashFrames - 10, kFrame);
  EXPECT_TRUE(startHint.IsRunning()) << "a fourth flash";
  engine.RunFrames(20, kFrame);
  EXPECT_FALSE(startHint.IsRunning()) << "no fifth flash";

  TapWithDecorationAt(0);
  engine.RunFrames(kFramesPerSecond - 1, kFrame);
  EXPECT_FALSE(hand->rotine.IsRunning()) << "no hint until the Next button shows";
  engine.Frame(kFrame);
  ASSERT_TRUE(nextButton->activeSelf());
  ExpectNear(hand->transform().position(), nextButton->transform().position(), "the hand sits on Next");
  const SequenceHandle nextHint = hand->rotine;
  EXPECT_TRUE(nextHint.IsRunning());
  engine.RunFrames(3 * kFlashFrames - 10, kFrame);
  EXPECT_TRUE(nextHint.IsRunning()) << "a third flash";
  engine.RunFrames(20, kFrame);
  EXPECT_FALSE(nextHint.IsRunning()) << "no fourth flash";
}

TEST_F(DecorationStepTest, OtherLevelsLeaveTheHandAlone) {
  const Vec2 handAt = hand->myrect->anchoredPosition();
  OpenAndShow(false);
  TapWithDecorationAt(0);
  engine.RunFrames(2 * kFramesPerSecond, kFrame);
  ASSERT_TRUE(nextButton->activeSelf());
  EXPECT_FALSE(hand->rotine);
  EXPECT_FALSE(handPicture->gameObject().activeSelf());
  EXPECT_EQ(hand->myrect->anchoredPosition(), handAt);
}

// --- Without the managers --------------------------------------------------------------------

class DecorationStepBareTest : public DecorationStepTest {
 protected:
  DecorationStepBareTest() : DecorationStepTest(false) {}
};

TEST_F(DecorationStepBareTest, WithoutHudAudioEmojiOrHandTheStepStillPlacesAndEnds) {
  OpenAndShow(true);
  TapWithDecorationAt(1.2f);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{50});
  engine.Frame(kFrame);  // the release
  TapWithDecorationAt(0);
  EXPECT_TRUE(Placed());
  engine.RunFrames(kFramesPerSecond, kFrame);
  EXPECT_EQ(egg->endedCalls, 1);
  EXPECT_EQ(pulses->Durations(), (std::vector<int>{50, 25}));
  EXPECT_TRUE(log.ContainsFragment("there is no emoji manager"));
  EXPECT_TRUE(log.ContainsFragment("there is no audio manager, so \"pop\""));
  EXPECT_TRUE(log.ContainsFragment("there is no audio manager, so \"placing\""));
  EXPECT_TRUE(log.ContainsFragment("there is no UIManager"));
  EXPECT_TRUE(log.ContainsFragment("there is no tutorial hand"));
}

TEST_F(DecorationStepTest, WithoutADecorationTapsAreLoggedAndIgnored) {
  step->decorationTopHolder = nullptr;
  OpenAndShow(false);
  EXPECT_TRUE(log.ContainsFragment("no decoration is shown"));
  Tap(EggOnScreen());
  EXPECT_TRUE(pulses->pulses().empty());
  EXPECT_FALSE(good->isPlaying() || bad->isPlaying());
  EXPECT_TRUE(log.ContainsFragment("the tap places nothing"));
}

}  // namespace
}  // namespace egg
