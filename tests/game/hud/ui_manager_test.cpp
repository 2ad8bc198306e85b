// Tests of UIManager on a small HUD scene: the stage-marker table and its vibration, labels,
// the order of the level-completed steps, the win panel's timing and percentage, the fade
// and the reload behind it, the no-ad notice, the skip button, the entry points that do
// nothing, and a HUD with nothing set.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hud/hud_scene.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

using testing::AuthorHudScene;
using testing::HudScene;
using testing::HudSprites;

// Frames of a power-of-two length keep every clock value exact, so the checks one frame
// before and after a deadline cannot flip on rounding.
constexpr double kFrame = 1.0 / 64;

// The percentage the registered win panel was last handed, as a list: empty before the
// first. The panel keeps only the last one, so the log is not needed; each check here
// expects at most one hand-over since the panel opened.
std::vector<float> ReceivedPercents(const RecordingLogSink& /*log*/) {
  // An unregistered panel and a registered one still waiting for its result both give an empty
  // list, so a test that must tell them apart also checks whether the panel is active.
  const WinPanel* panel = WinPanel::ins.get();
  if (panel == nullptr || !panel->ReceivedPercent()) return {};
  return {*panel->ReceivedPercent()};
}

// With a start position of 0, rfind can match only at index 0, so a line that holds the prefix
// further on does not count.
int LinesStartingWith(const RecordingLogSink& log, const std::string& prefix) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.text.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The test's recorders, which also tell a probe, when a test sets one, of each pulse and each
// sound start: it observes the other steps at those moments.
class ProbedVibration final : public VibrationBackend {
 public:
  // The probe runs before the pulse is recorded, so it sees the HUD as it stood at the moment of
  // the call, and the recorder does not yet hold this pulse.
  void Vibrate(int milliseconds) override {
    if (onPulse) onPulse(milliseconds);
    recorded.Vibrate(milliseconds);
  }
  RecordingVibrationBackend recorded;
  // Empty unless a test sets it. A probe that captures a test's locals by reference is valid only
  // while the test body runs, since the fixture outlives them.
  std::function<void(int)> onPulse;
};

class ProbedAudio final : public AudioBackend {
 public:
  // A voice without a clip still reaches the probe, under an empty name, so an unexpected start
  // shows up in the order instead of being dropped.
  void StartVoice(const AudioVoice& voice) override {
    if (onStart) onStart(voice.clip ? voice.clip->name : "");
    recorded.StartVoice(voice);
  }
  // One-shots go to the same probe as ordinary voices, so a check on the order of sounds does not
  // depend on which of the two ways a clip is played.
  void StartOneShot(const AudioVoice& voice) override {
    if (onStart) onStart(voice.clip ? voice.clip->name : "");
    recorded.StartOneShot(voice);
  }
  // From here on the calls pass straight to the recorder: the probe is told of starts only, as
  // they mark when a sound step happens.
  void StopVoices(const AudioVoice& voice) override { recorded.StopVoices(voice); }
  void SetVolume(const AudioVoice& voice) override { recorded.SetVolume(voice); }
  void SetPitch(const AudioVoice& voice) override { recorded.SetPitch(voice); }
  void SetLoop(const AudioVoice& voice) override { recorded.SetLoop(voice); }
  void SetMixer(const AudioVoice& voice) override { recorded.SetMixer(voice); }
  void SetListenerVolume(float volume) override { recorded.SetListenerVolume(volume); }
  RecordingAudioBackend recorded;
  std::function<void(const std::string&)> onStart;
};

class HudTest : public ::testing::Test {
 protected:
  HudTest() {
    // The builder runs again on each load and overwrites hud, so after a reload the fixture's refs
    // name the new scene's objects. A test that needs an old object must copy its ref first.
    engine.RegisterScene("game", [this] { hud = AuthorHudScene(engine, assets); });
    engine.LoadSceneImmediate("game");
    engine.Frame(kFrame);  // every component has had its first frame
    // Cleared last, after the load and the first frame, so that exact expectations such as a
    // single 100 ms pulse count only what the test itself causes.
    motor.Clear();
    device.Clear();
    log.Clear();
  }

  UIManager& ui() { return *hud.ui; }
  // Reads the stored preference, not a field of the manager, so it shows what a reload would find.
  // An absent key counts as level 1, which is why untouched tests expect 1.
  int StoredLevel() { return PlayerPrefs::GetInt(hud.game->levelSaveId, 1); }
  // ChangeProgressState leaves some markers as they were, so without this reset the sprites of one
  // case would leak into the next.
  void ResetMarkers() {
    for (auto& marker : hud.markers) marker->sprite = assets.authoredMarker;
  }

  // The sink comes first and its scope second, because members are destroyed in reverse order: the
  // engine goes while the sink is still in place, and lines logged during teardown have somewhere
  // to go.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<ProbedAudio> deviceProbe = std::make_shared<ProbedAudio>();
  std::shared_ptr<ProbedVibration> motorProbe = std::make_shared<ProbedVibration>();
  // Must stay below the two probes, since members are initialised in declaration order and the
  // engine is handed both here. The references after it point into the same probes, so they see
  // what the engine sends.
  Engine engine{{.audio = deviceProbe, .vibration = motorProbe}};
  RecordingAudioBackend& device = deviceProbe->recorded;
  RecordingVibrationBackend& motor = motorProbe->recorded;
  HudSprites assets;
  HudScene hud;
};

TEST_F(HudTest, ASecondHudGivesWayAndAReloadRegistersTheNewOne) {
  ASSERT_EQ(UIManager::instance.get(), hud.ui.get());
  Ref<GameObject> intruder = engine.CreateGameObject("HUD 2").AddComponent<UIManager>().gameObject();
  engine.Frame(kFrame);
  EXPECT_FALSE(intruder) << "the second HUD destroys its own object";
  EXPECT_EQ(UIManager::instance.get(), hud.ui.get());

  // Copied before the reload replaces hud.ui; this ref still names the first HUD and so can show
  // that it was destroyed.
  Ref<UIManager> old = hud.ui;
  hud.game->OnRestartLevel();
  engine.Frame(kFrame);
  EXPECT_FALSE(old) << "the HUD goes with the scene";
  ASSERT_TRUE(hud.ui);
  EXPECT_EQ(UIManager::instance.get(), hud.ui.get()) << "the reloaded scene's HUD registers";
}

TEST_F(HudTest, ProgressStateSetsItsRowOfMarkersAndAlwaysVibrates) {
  const auto& authored = assets.authoredMarker;
  const auto& in = assets.inState;
  const auto& done = assets.completed;
  struct Case {
    int value;
    std::vector<std::shared_ptr<Sprite>> markers;
  };
  // Value v puts the in-progress sprite on marker v and the completed one on marker v - 1, leaving
  // the rest alone. So 2 gives {authored, done, in}: marker 0 is not filled in afterwards. 0 has
  // no marker before it, 3 has none of its own, and 4 and -1 touch none.
  const std::vector<Case> cases = {
      {0, {in, authored, authored}},      {1, {done, in, authored}},
      {2, {authored, done, in}},          {3, {authored, authored, done}},
      {4, {authored, authored, authored}}, {-1, {authored, authored, authored}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ChangeProgressState(" + std::to_string(c.value) + ")");
    ResetMarkers();
    motor.Clear();
    ui().ChangeProgressState(c.value);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(hud.markers[i]->sprite, c.markers[i]) << "marker " << i;
    // Holds for 4 and -1 too: the pulse does not depend on a marker having changed.
    EXPECT_EQ(motor.Durations(), std::vector<int>{100});
  }
}

TEST_F(HudTest, CoinLabelsAndLevelCaptionShowTheirNumbers) {
  for (int coins : {0, 1234}) {
    ui().UpdateCoinsText(coins);
    EXPECT_EQ(ui().currentCoinsAmount, coins);
    for (auto& label : hud.coinLabels) EXPECT_EQ(label->text, std::to_string(coins)) << label->name();
  }
  ui().ChangeLevelNumber(1);
  EXPECT_EQ(hud.levelLabel->text, "LEVEL 1");
  ui().ChangeLevelNumber(12);
  EXPECT_EQ(hud.levelLabel->text, "LEVEL 12");
}

TEST_F(HudTest, ReferencePictureTakesTheLevelsSpriteAtNormalSize) {
  // Starting from a scale of 3 makes the final check meaningful: the picture can end at 1 only if
  // the animation itself sets the scale.
  hud.reference->transform().SetLocalScale({3, 3, 3});
  auto picture = testing::NamedSprite("level 7");
  ui().ChangeRefrenceImage(picture);
  EXPECT_EQ(hud.referenceImage->sprite, picture);
  // The picture introduces itself (grows and shrinks) and settles at its normal size.
  EXPECT_TRUE(hud.reference->isAnimating);
  engine.RunFor(2.0, kFrame);
  EXPECT_EQ(hud.reference->transform().localScale(), Vec3::One());
}

TEST_F(HudTest, LevelCompletedVibratesThenStoresTheLevelThenStartsTheWaitThenPlaysWin) {
  std::vector<std::string> steps;
  // Taken as a baseline, so that a sequence already running before the call is not mistaken for
  // the wait that LevelCompleted starts.
  const size_t sequencesBefore = engine.runningSequenceCount();
  // Each probe writes down the state at the instant of its side effect. Checks made after the call
  // returns would see only the final state and could not tell the order of the steps.
  motorProbe->onPulse = [&](int ms) {
    steps.push_back("pulse " + std::to_string(ms) + ", level stored " + std::to_string(StoredLevel()) +
                    (hud.markers[2]->sprite == assets.completed ? ", marker done" : ", marker not done"));
  };
  deviceProbe->onStart = [&](const std::string& clip) {
    steps.push_back("sound " + clip + ", level stored " + std::to_string(StoredLevel()) +
                    (engine.runningSequenceCount() > sequencesBefore ? ", waiting" : ", not waiting"));
  };

  ui().LevelCompleted(0.8f);

  // The pulse still sees level 1 and the old marker, while the sound sees level 2 and a new
  // sequence, so storing and starting the wait both lie between them. Comparing the whole list
  // also rejects an extra pulse or sound.
  const std::vector<std::string> expected = {
      "pulse 100, level stored 1, marker not done",
      "sound win, level stored 2, waiting",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(hud.markers[2]->sprite, assets.completed);
}

// LevelCompleted sets the last marker again even when the stage machine has just done so, and each
// pass brings its own 100 ms pulse.
TEST_F(HudTest, TheLastMarkerCompletesTwiceAtTheEndOfALevel) {
  ui().ChangeProgressState(3);  // the stage machine, on the last Next
  ui().LevelCompleted(1);
  EXPECT_EQ(motor.Durations(), (std::vector<int>{100, 100}));
}

TEST_F(HudTest, WinPanelOpensOneAndAHalfSecondsLaterAndGetsThePercentOneFrameAfterThat) {
  const double start = Time::timeAsDouble();
  ui().LevelCompleted(0.5f);
  int guard = 0;
  // The guard ends the loop after 999 frames, about 15.6 s, if the panel stays closed; the upper
  // bound on the opening time then fails instead of the test hanging.
  while (!hud.winPanel->gameObject().activeSelf() && ++guard < 1000) {
    EXPECT_TRUE(hud.inGameHolder->activeSelf()) << "the play HUD stays until the panel opens";
    engine.Frame(kFrame);
  }
  const double opened = Time::timeAsDouble() - start;
  EXPECT_GE(opened, 1.5);
  EXPECT_LT(opened, 1.5 + kFrame) << "the first frame that reaches 1.5 s opens it";
  EXPECT_FALSE(hud.inGameHolder->activeSelf());
  EXPECT_TRUE(ReceivedPercents(log).empty()) << "the panel is enabled a frame before its result";
  EXPECT_TRUE(hud.matchText->activeSelf());

  engine.Frame(kFrame);
  EXPECT_EQ(ReceivedPercents(log), std::vector<float>{50});
  EXPECT_FALSE(hud.matchText->activeSelf());

  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(ReceivedPercents(log).size(), 1u);
}

TEST_F(HudTest, RatingReachesThePanelAsAPercentageClampedToZeroAndHundred) {
  struct Case {
    float rating;
    float percent;
  };
  // Values beyond both ends, the ends themselves and some between. 0.875 must arrive as 87.5, so
  // the percentage is not rounded to a whole number on its way, and a NaN rating is expected as 0.
  const std::vector<Case> cases = {
      {1.2f, 100}, {-0.1f, 0}, {0.5f, 50}, {0.875f, 87.5f}, {1, 100}, {0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rating " + std::to_string(c.rating));
    log.Clear();
    ui().LevelCompleted(c.rating);
    // The panel opens at 1.5 s and gets its result one frame later; the other two frames are
    // margin.
    engine.RunFor(1.5 + 3 * kFrame, kFrame);
    ASSERT_EQ(ReceivedPercents(log).size(), 1u);
    EXPECT_FLOAT_EQ(ReceivedPercents(log)[0], c.percent);
  }
}

TEST_F(HudTest, FadeInBlendsToBlackFrameByFrameAndLeavesTheImageActive) {
  const double frame = 0.125;  // 4 frames to 0.5 s, each an exact binary fraction
  // Runs one frame of the new length first, so a fade that reads the current time step as it
  // starts finds 0.125 s and not the fixture's 1/64 s.
  engine.Frame(frame);
  ui().FadeINCall();
  ASSERT_TRUE(hud.fadeImage->gameObject().activeSelf());
  // The colour is written before t advances: t = 0, 0.125, 0.25, 0.375; at t = 0.5 it stops.
  const std::vector<float> alphas = {0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f};
  // The check comes before the frame, so entry k is the state after k frames and entry 0 the
  // colour written by the call itself. Alpha is t / 0.5: 0.375 s gives 0.75, the last value
  // written.
  for (size_t k = 0; k < alphas.size(); ++k) {
    SCOPED_TRACE("after frame " + std::to_string(k));
    EXPECT_EQ(hud.fadeImage->color, Color(0, 0, 0, alphas[k]));
    engine.Frame(frame);
  }
  EXPECT_TRUE(hud.fadeImage->gameObject().activeSelf());
  // The one load counted here is the fixture's own.
  EXPECT_EQ(engine.sceneLoadCount(), 1) << "a fade on its own reloads nothing";
}

TEST_F(HudTest, FadeOutBlendsBackAndHidesTheImage) {
  const double frame = 0.125;
  engine.Frame(frame);
  // Switched on by hand because no fade-in came before; FadeOut is expected to hide the image at
  // its end.
  hud.fadeImage->gameObject().SetActive(true);
  ui().StartCoroutine(ui().FadeOut());
  // Alpha is 1 - t / 0.5, so 0.375 s leaves 0.25. The fourth frame brings t to 0.5, where the
  // image is hidden.
  const std::vector<float> alphas = {1, 0.75f, 0.5f, 0.25f};
  for (size_t k = 0; k < alphas.size(); ++k) {
    EXPECT_EQ(hud.fadeImage->color, Color(0, 0, 0, alphas[k])) << "after frame " << k;
    engine.Frame(frame);
  }
  EXPECT_FALSE(hud.fadeImage->gameObject().activeSelf());
}

TEST_F(HudTest, LoadNextLevelReloadsTheSceneOnlyOnceTheFadeHasEnded) {
  const double frame = 0.125;
  engine.Frame(frame);
  ui().LoadNextLevel();
  for (int k = 0; k < 3; ++k) engine.Frame(frame);
  EXPECT_EQ(engine.sceneLoadCount(), 1);
  EXPECT_EQ(hud.fadeImage->color.a, 0.75f);
  engine.Frame(frame);  // t reaches 0.5: the fade ends and the reload is asked for
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  // The load inside the last frame has already rebuilt hud, so this is the new scene's image and
  // not the one that was fading.
  ASSERT_TRUE(hud.fadeImage);
  EXPECT_FALSE(hud.fadeImage->gameObject().activeSelf()) << "the new scene starts from its authored fade";
  EXPECT_EQ(StoredLevel(), 1) << "only LevelCompleted advances the level";
}

TEST_F(HudTest, NoAdNoticeOpensVerticallyOverPointThreeSecondsAndHidesHalfASecondLater) {
  const double frame = 0.0625;
  engine.Frame(frame);
  ui().ShowNoAdAvailbeText();
  ASSERT_TRUE(hud.noAdText->activeSelf());
  Transform& notice = hud.noAdText->transform();
  // Written before t advances: t = 0, 0.0625 … 0.25; at 0.3125 the loop ends and the 0.5 s wait starts.
  for (int k = 0; k <= 4; ++k) {
    // The last pass, k = 4, gives 0.25 / 0.3, about 0.83. Height and depth grow from 0 while the
    // width stays at 1.
    const float f = static_cast<float>(k * frame) / 0.3f;
    EXPECT_EQ(notice.localScale(), Lerp(Vec3(1, 0, 0), Vec3(1, 1, 1), f)) << "after frame " << k;
    EXPECT_EQ(notice.localScale().x, 1) << "full width from the start";
    engine.Frame(frame);
  }
  const Vec3 opened = notice.localScale();
  EXPECT_GT(opened.y, 0.8f);
  // The wait of 0.5 s is 8 frames of 0.0625 s: these 7 leave the notice up, and the one after them
  // hides it.
  for (int k = 0; k < 7; ++k) engine.Frame(frame);  // the wait began in the loop's last frame
  EXPECT_TRUE(hud.noAdText->activeSelf()) << "one frame before the 0.5 s wait ends";
  EXPECT_EQ(notice.localScale(), opened);
  engine.Frame(frame);
  EXPECT_FALSE(hud.noAdText->activeSelf());
}

TEST_F(HudTest, SkipButtonReloadsAtOnceWithTheNextLevelAndNoFadeOrCoins) {
  // A balance other than zero on the HUD, so that crediting it by mistake would leave a trace in
  // the preferences.
  ui().UpdateCoinsText(40);
  ui().OnSkipButtonPressed();
  EXPECT_FALSE(hud.fadeImage->gameObject().activeSelf());
  // Checked before any frame runs: the level must be stored within the press itself, as the scene
  // is reloaded in the next frame and reads it from there.
  EXPECT_EQ(StoredLevel(), 2);
  engine.Frame(kFrame);
  EXPECT_EQ(engine.sceneLoadCount(), 2) << "reloaded in the same frame";
  // Asks for the key and not its value, since a stored 0 would look the same as no write at all.
  EXPECT_FALSE(PlayerPrefs::HasKey(hud.game->coinSaveID)) << "no coins credited";
  EXPECT_FALSE(hud.winPanel->gameObject().activeSelf());
}

TEST_F(HudTest, EntryPointsThatDoNothingChangeNothing) {
  ui().UpdateCoinsText(75);
  // An unrelated entry, so that the comparison of the whole store also notices a call that wipes
  // or rewrites the preferences.
  PlayerPrefs::SetInt("probe", 3);
  const PreferenceEntries prefsBefore = PlayerPrefs::Entries();
  const std::vector<std::function<void()>> calls = {
      [&] { ui().FortuneWheelDoubleCoinCallBack(); }, [&] { ui().DoubleCoinsRewardReturn(); },
      [&] { ui().AddCoinsAmount(500); },             [&] { ui().OnShowVideoToDoubleCoins(); },
      [&] { ui().ShowDailyRewardReady(); },          [&] { ui().DailyRewardNotReady(); },
      [&] { ui().OnLeftArrowPressed(); },            [&] { ui().OnRightArrowPressed(); },
      [&] { ui().OnArrowReleased(); },
  };
  log.Clear();
  const size_t objectsBefore = engine.AllObjects().size();
  for (const auto& call : calls) call();
  // Long enough for a delayed effect to show, such as the 1.5 s wait before the win panel or a 0.5
  // s fade.
  engine.RunFor(3.0, kFrame);
  EXPECT_EQ(ui().currentCoinsAmount, 75);
  for (auto& label : hud.coinLabels) EXPECT_EQ(label->text, "75");
  EXPECT_EQ(PlayerPrefs::Entries(), prefsBefore);
  // The manager's own balance, separate from the 75 shown by the HUD: neither may move when 500
  // coins are passed in.
  EXPECT_EQ(hud.game->currentCoinAmount, 0);
  EXPECT_FALSE(hud.bottomArrows->activeSelf());
  EXPECT_FALSE(hud.winPanel->gameObject().activeSelf());
  EXPECT_EQ(engine.AllObjects().size(), objectsBefore);
  EXPECT_EQ(engine.sceneLoadCount(), 1);
  EXPECT_TRUE(motor.pulses().empty());
  EXPECT_TRUE(device.events().empty());
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(HudTest, ProgressTrackerShowsNoNegativeCountAndSwitchesAsAWhole) {
  ui().SetProgressTrackValues(-3, 0.25f);
  EXPECT_EQ(hud.remainLabel->text, "0");
  EXPECT_EQ(hud.counterFill->fillAmount, 0.25f);
  ui().SetProgressTrackValues(7, 0.5f);
  EXPECT_EQ(hud.remainLabel->text, "7");
  ui().SetProgessTrackerActive(false);
  EXPECT_FALSE(hud.tracker->activeSelf());
  // activeSelf reports an object's own flag whatever its parent's state, so a true here proves
  // that only the tracker was switched and the label was not touched.
  EXPECT_TRUE(hud.remainLabel->gameObject().activeSelf()) << "the label's parent is the tracker";
  ui().SetProgessTrackerActive(true);
  EXPECT_TRUE(hud.tracker->activeSelf());
}

TEST_F(HudTest, HintHandAndNextButtonAreShownWhereAsked) {
  ui().ShowSecondHandHolder({120, -40});
  EXPECT_TRUE(hud.secondHand->activeSelf());
  EXPECT_EQ(hud.secondHand->GetComponent<RectTransform>()->anchoredPosition(), Vec2(120, -40));
  ui().ActivateNextButton();
  EXPECT_TRUE(hud.nextButton->activeSelf());
  // Compares addresses: the caller must get the button's own RectTransform, not another one at the
  // same position.
  EXPECT_EQ(ui().ReturnNextButtonTrans().get(), hud.nextButton->GetComponent<RectTransform>());
}

TEST(HudWithNothingSet, EveryOperationLogsInsteadOfCrashing) {
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  // No scene is registered and no manager is created, so each call below meets missing references
  // as well as missing singletons.
  Engine engine;
  UIManager& ui = engine.CreateGameObject("HUD").AddComponent<UIManager>();
  engine.Frame(kFrame);
  ui.UpdateCoinsText(5);
  ui.ChangeLevelNumber(2);
  ui.ChangeRefrenceImage(nullptr);
  ui.ChangeProgressState(1);
  ui.ActivateNextButton();
  EXPECT_FALSE(ui.ReturnNextButtonTrans());
  ui.OnLevelSelectionButtonPressed();
  ui.OnSkipButtonPressed();
  ui.ShowNoAdAvailbeText();
  ui.FadeINCall();
  ui.EnableArrowButtons();
  ui.RefrenceImageScale();
  ui.ShowSecondHandHolder({1, 2});
  ui.SetProgessTrackerActive(true);
  ui.SetProgressTrackValues(1, 1);
  ui.SetProgressValue(0.5f);
  ui.LevelCompleted(0.5f);
  ui.LoadNextLevel();
  // Covers what the calls only started: the 1.5 s wait of LevelCompleted with the hand-over a
  // frame later, and the 0.5 s fade of LoadNextLevel. Their later steps must cope with missing
  // parts too.
  engine.RunFor(2.0, kFrame);
  // The amount is kept even though there is no label to show it.
  EXPECT_EQ(ui.currentCoinsAmount, 5);
  // Eighteen operations were called above, so this asks for one line per call on average; it is a
  // lower bound because one call may report several missing parts.
  EXPECT_GE(LinesStartingWith(log, "UIManager: "), 18);
  EXPECT_TRUE(log.Contains("UIManager: no GameManager is registered, so the level is not stored as completed"));
  EXPECT_TRUE(log.Contains("UIManager: no AudioManagerMain is registered, so \"win\" is not played"));
  // Both the skip button and LoadNextLevel would end in a reload, but with no manager and no scene
  // the count stays at 0.
  EXPECT_EQ(engine.sceneLoadCount(), 0);
}

}  // namespace
}  // namespace egg
