// Tests of the win panel on a small game scene: the count-up and the truncated coins, the
// credit 2.5 s after a press and the fade and reload behind it, the level stored before the
// panel opens, the three answers of the rewarded ad, one credit per showing, the multiplier
// pointer, and a panel with nothing set.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hud/win_panel_scene.h"
#include "platform/recording/scripted_ad_sdk.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/ui/ui_system.h"

namespace egg {
namespace {

using testing::WinPanelAssets;
using testing::WinPanelScene;

// A power-of-two frame keeps every clock value exact: 2.5 s is 160 frames, 0.5 s is 32,
// so the checks one frame before and after a deadline cannot flip on rounding.
constexpr double kFrame = 1.0 / 64;
constexpr int kCreditFrames = 160;  // 2.5 s
constexpr int kFadeFrames = 32;     // 0.5 s
constexpr int kCountUpFrames = 96;  // 1.5 s

class WinPanelTest : public ::testing::Test {
 protected:
  WinPanelTest() {
    GameManager::AdsCount = 0;
    assets.coinTemplate = testing::MakeCoinTemplate(engine, assets);
    engine.RegisterScene("game", [this] { scene = AuthorWinPanelScene(engine, assets); });
    engine.LoadSceneImmediate("game");
    engine.Frame(kFrame);  // first frames: the ad SDK starts
    sdk.CompleteInitialization();
    engine.Frame(kFrame);
    sounds.Clear();
    log.Clear();
  }

  WinPanel& panel() { return *scene.panel; }
  int StoredCoins() { return PlayerPrefs::GetInt(scene.game->coinSaveID, 0); }
  int StoredLevel() { return PlayerPrefs::GetInt(scene.game->levelSaveId, 1); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }

  // As the HUD does it: the panel is shown, and a frame later it gets the percentage.
  void Open(float percent) {
    panel().gameObject().SetActive(true);
    engine.Frame(kFrame);
    panel().SetProgreesVale(percent);
  }
  // A tap on the button through the UI's hit test, as the player's finger.
  bool Tap(const Ref<Button>& button) { return button && UiSystem::Click(*button); }
  // The rewarded ad is shown and, with `reward`, grants it; the callbacks come next frame.
  void WatchRewardedAd(bool reward) {
    sdk.Display(AdFormat::rewarded);
    if (reward) sdk.GrantReward(AdFormat::rewarded);
    sdk.Hide(AdFormat::rewarded);
    engine.Frame(kFrame);
  }
  // Both buttons offered, no flight, no sound, nothing credited or reloaded.
  void ExpectButtonsOffered(int coinsBefore) {
    EXPECT_TRUE(scene.buttons->activeSelf());
    EXPECT_FALSE(scene.collectCoins->activeSelf());
    EXPECT_EQ(sounds.PlayCount("coin"), 0);
    EXPECT_EQ(StoredCoins(), coinsBefore);
    EXPECT_EQ(engine.sceneLoadCount(), 1);
  }

  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<ScriptedAdSdk> scripted = std::make_shared<ScriptedAdSdk>();
  std::shared_ptr<RecordingAudioBackend> soundRecorder = std::make_shared<RecordingAudioBackend>();
  std::shared_ptr<RecordingVibrationBackend> motorRecorder = std::make_shared<RecordingVibrationBackend>();
  Engine engine{{.ads = scripted, .audio = soundRecorder, .vibration = motorRecorder}};
  ScriptedAdSdk& sdk = *scripted;
  RecordingAudioBackend& sounds = *soundRecorder;
  RecordingVibrationBackend& motor = *motorRecorder;
  WinPanelAssets assets;
  WinPanelScene scene;
};

// --- The result and its count-up ---

struct CountUpCase {
  const char* name;
  float percent;
  int earned;        // coins of the next-level button
  const char* shown;  // the label once counted up
  bool viaAd;        // take the reward through the double-coins ad
  int credited;
};

class WinPanelCountUpTest : public WinPanelTest, public ::testing::WithParamInterface<CountUpCase> {};

TEST_P(WinPanelCountUpTest, CountsUpToTheWholePercentAndCreditsItsWholePart) {
  const CountUpCase& c = GetParam();
  Open(c.percent);
  EXPECT_EQ(panel().earnedValue, c.earned);
  EXPECT_EQ(scene.earnedCoins->text, std::to_string(c.earned));
  EXPECT_EQ(scene.isEnough->text, std::to_string(c.earned) + " is enough");
  EXPECT_EQ(scene.progressText->text, "?%") << "the label keeps its old text for the frame of the hand-over";
  EXPECT_EQ(scene.progressBar->fillAmount, 0);

  // A linear blend over 1.5 s, t advanced before each pass; the 96th pass already shows it all.
  for (int k = 1; k <= kCountUpFrames + 3; ++k) {
    engine.Frame(kFrame);
    SCOPED_TRACE("frame " + std::to_string(k) + " of the count-up");
    const float v = k <= kCountUpFrames ? c.percent * (static_cast<float>(k) / 64.0f / 1.5f) : c.percent;
    EXPECT_EQ(scene.progressText->text, std::to_string(static_cast<int>(v)) + "%");
    EXPECT_NEAR(scene.progressBar->fillAmount, v / 100, 1e-6f);
  }
  EXPECT_EQ(scene.progressText->text, c.shown);
  EXPECT_EQ(scene.progressBar->fillAmount, c.percent / 100);

  if (c.viaAd) {
    sdk.SetReady(AdFormat::rewarded, testing::kRewardedUnit, true);
    ASSERT_TRUE(Tap(scene.doubleCoinsButton));
    WatchRewardedAd(true);
  } else {
    ASSERT_TRUE(Tap(scene.nextLevelButton));
  }
  Frames(kCreditFrames + 1);
  EXPECT_EQ(StoredCoins(), c.credited);
}

INSTANTIATE_TEST_SUITE_P(
    Percentages, WinPanelCountUpTest,
    ::testing::Values(CountUpCase{"EightyFive", 85, 85, "85%", false, 85},
                      CountUpCase{"EightyFiveWithTheAd", 85, 85, "85%", true, 170},
                      CountUpCase{"NinetyNinePointNineIsTruncated", 99.9f, 99, "99%", false, 99},
                      CountUpCase{"AHairBelowFiftyThree", 0.53f * 100.0f, 52, "52%", false, 52},
                      CountUpCase{"Zero", 0, 0, "0%", false, 0},
                      CountUpCase{"ZeroWithTheAd", 0, 0, "0%", true, 0},
                      CountUpCase{"Hundred", 100, 100, "100%", false, 100},
                      CountUpCase{"HundredWithTheAd", 100, 100, "100%", true, 200}),
    [](const ::testing::TestParamInfo<CountUpCase>& c) { return c.param.name; });

TEST_F(WinPanelTest, APercentageOutsideTheRangeIsClampedWithALogLine) {
  struct Case {
    float percent;
    int earned;
  };
  for (const Case& c : {Case{150, 100}, Case{-20, 0}, Case{std::nanf(""), 0}}) {
    SCOPED_TRACE(std::to_string(c.percent));
    log.Clear();
    Open(c.percent);
    EXPECT_EQ(panel().earnedValue, c.earned);
    EXPECT_TRUE(log.ContainsFragment("WinPanel: the percentage"));
    Frames(kCountUpFrames + 1);
    EXPECT_EQ(scene.progressText->text, std::to_string(c.earned) + "%");
  }
}

// --- Taking the reward ---

TEST_F(WinPanelTest, TheNextLevelButtonCreditsTwoAndAHalfSecondsLaterThenFadesHalfASecondThenReloads) {
  scene.hudCoins->text = "40";
  Open(85);
  Frames(kCountUpFrames + 1);
  const double pressedAt = Time::timeAsDouble();
  ASSERT_TRUE(Tap(scene.nextLevelButton));

  EXPECT_FALSE(scene.buttons->activeSelf()) << "neither button can be pressed again";
  EXPECT_TRUE(scene.collectCoins->activeSelf()) << "the coin flight starts";
  ASSERT_EQ(sounds.PlayCount("coin"), 1);
  EXPECT_EQ(sounds.Plays("coin")[0].time, pressedAt);
  EXPECT_FALSE(Tap(scene.nextLevelButton));
  EXPECT_FALSE(Tap(scene.doubleCoinsButton));

  Frames(kCreditFrames - 1);
  EXPECT_EQ(StoredCoins(), 0) << "one frame before 2.5 s";
  EXPECT_FALSE(scene.fadeImage->gameObject().activeSelf());
  engine.Frame(kFrame);
  EXPECT_EQ(StoredCoins(), 85);
  EXPECT_EQ(scene.game->currentCoinAmount, 85);
  EXPECT_TRUE(scene.fadeImage->gameObject().activeSelf()) << "the fade starts with the credit";
  EXPECT_EQ(scene.hudCoins->text, "40") << "the HUD's labels keep the old balance";

  Frames(kFadeFrames - 1);
  EXPECT_EQ(engine.sceneLoadCount(), 1) << "one frame before the fade ends";
  engine.Frame(kFrame);
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  EXPECT_EQ(StoredCoins(), 85) << "credited once";
  EXPECT_EQ(sounds.PlayCount("coin"), 1);

  EXPECT_EQ(scene.game->currentCoinAmount, 85) << "the reloaded scene reads the new balance";
}

TEST_F(WinPanelTest, ShowingThePanelOffersBothButtonsAgainEachTime) {
  Open(40);
  EXPECT_TRUE(scene.buttons->activeSelf());
  scene.buttons->SetActive(false);
  panel().gameObject().SetActive(false);
  panel().gameObject().SetActive(true);
  EXPECT_TRUE(scene.buttons->activeSelf());
}

// The HUD's side of the level's end, on the same scene: the level is stored as done at once,
// the panel opens 1.5 s later with its buttons, and the reloaded scene is the next level.
TEST_F(WinPanelTest, TheLevelIsStoredBeforeThePanelOpensAndTheReloadedSceneIsTheNextLevel) {
  EXPECT_EQ(WinPanel::ins.get(), nullptr) << "a panel authored hidden registers when first shown";
  scene.ui->LevelCompleted(0.85f);
  EXPECT_EQ(StoredLevel(), 2);
  Frames(95);
  EXPECT_FALSE(panel().gameObject().activeSelf());
  engine.Frame(kFrame);  // 1.5 s
  ASSERT_TRUE(panel().gameObject().activeSelf());
  EXPECT_EQ(WinPanel::ins.get(), scene.panel.get());
  EXPECT_TRUE(scene.buttons->activeSelf());
  EXPECT_FALSE(scene.inGameHolder->activeSelf());
  EXPECT_EQ(scene.earnedCoins->text, "?");
  engine.Frame(kFrame);
  EXPECT_EQ(panel().earnedValue, 85);

  ASSERT_TRUE(Tap(scene.nextLevelButton));
  Frames(kCreditFrames + kFadeFrames + 1);
  ASSERT_EQ(engine.sceneLoadCount(), 2);
  EXPECT_EQ(scene.game->currentLevel, 2);
  EXPECT_EQ(scene.game->currentCoinAmount, 85);
  EXPECT_EQ(WinPanel::ins.get(), nullptr) << "the old panel went with the scene; the new one is still hidden";
  EXPECT_FALSE(scene.panel->gameObject().activeSelf());
}

TEST_F(WinPanelTest, APressBeforeTheRatingArrivesStillPaysTheLevelsCoins) {
  scene.ui->LevelCompleted(0.53f);
  Frames(kCountUpFrames);  // the panel opens; its rating comes next frame
  ASSERT_TRUE(panel().gameObject().activeSelf());
  ASSERT_TRUE(Tap(scene.nextLevelButton));
  Frames(kCreditFrames);
  EXPECT_EQ(StoredCoins(), 52) << "0.53 × 100 in single precision is a hair below 53";
}

// --- The rewarded ad ---

struct AdCase {
  const char* name;
  bool ready;
  bool watched;
  bool rewarded;
};

class WinPanelAdTest : public WinPanelTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(WinPanelAdTest, OnlyAGrantedRewardTakesTwiceTheCoinsOtherwiseThePanelStaysAsItWas) {
  const AdCase& c = GetParam();
  Open(85);
  Frames(kCountUpFrames + 1);
  sdk.SetReady(AdFormat::rewarded, testing::kRewardedUnit, c.ready);
  ASSERT_TRUE(Tap(scene.doubleCoinsButton));
  EXPECT_EQ(log.Contains("rewarded Ad not ready..."), !c.ready);
  EXPECT_EQ(sdk.Count(std::string("Rewarded.Show(") + testing::kRewardedUnit + ")"), c.ready ? 1 : 0);
  ExpectButtonsOffered(0);
  if (c.watched) WatchRewardedAd(c.rewarded);

  if (!c.rewarded) {
    Frames(kCreditFrames + kFadeFrames + 1);
    ExpectButtonsOffered(0);
    // The player can still take the normal reward.
    ASSERT_TRUE(Tap(scene.nextLevelButton));
    Frames(kCreditFrames);
    EXPECT_EQ(StoredCoins(), 85);
    return;
  }
  EXPECT_FALSE(scene.buttons->activeSelf());
  EXPECT_TRUE(scene.collectCoins->activeSelf());
  EXPECT_EQ(sounds.PlayCount("coin"), 1);
  Frames(kCreditFrames - 1);
  EXPECT_EQ(StoredCoins(), 0);
  engine.Frame(kFrame);
  EXPECT_EQ(StoredCoins(), 170);
  Frames(kFadeFrames);
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  Frames(kCreditFrames);
  EXPECT_EQ(StoredCoins(), 170) << "twice the coins, once";
}

INSTANTIATE_TEST_SUITE_P(Answers, WinPanelAdTest,
                         ::testing::Values(AdCase{"NotReady", false, false, false},
                                           AdCase{"ClosedEarly", true, true, false},
                                           AdCase{"Rewarded", true, true, true}),
                         [](const ::testing::TestParamInfo<AdCase>& c) { return c.param.name; });

// --- The multiplier pointer ---

TEST_F(WinPanelTest, TheMultiplierPointerFollowsTheSliderAcrossItsRangeAndStopsAtTheEnds) {
  Open(50);
  RectTransform& pointer = *scene.wheelPointer;
  FortuneWheelSliderImage& image = *scene.wheel->GetComponent<FortuneWheelSliderImage>();
  struct Case {
    float value;
    float x;
  };
  for (const Case& c : {Case{0, -175}, Case{0.5f, 0}, Case{1, 175}, Case{0.25f, -87.5f}, Case{-1, -175},
                        Case{2, 175}}) {
    image.OnWheelSliderValueChanged(c.value);
    EXPECT_EQ(pointer.anchoredPosition(), Vec2(c.x, 40)) << "value " << c.value;
  }
  scene.wheel->SetValue(0.75f);  // the slider's event is bound to the pointer
  EXPECT_EQ(pointer.anchoredPosition(), Vec2(87.5f, 40));
  log.Clear();
  image.OnWheelSliderValueChanged(std::nanf(""));
  EXPECT_EQ(pointer.anchoredPosition(), Vec2(87.5f, 40));
  EXPECT_EQ(log.entries().size(), 1u);
}

// --- Nothing set ---

TEST(WinPanelWithNothingSet, EveryOperationLogsInsteadOfCrashing) {
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  WinPanel& panel = engine.CreateGameObject("WinPanel").AddComponent<WinPanel>();
  FortuneWheelSliderImage& pointer = engine.CreateGameObject("Wheel").AddComponent<FortuneWheelSliderImage>();
  engine.Frame(kFrame);
  panel.SetProgreesVale(70);
  panel.OnNextLevelButtonPressed();
  panel.OnDoubleCoinsButtonPressed();
  panel.OnNOnNextLevelButtonCall();
  pointer.OnWheelSliderValueChanged(0.5f);
  engine.RunFor(3, kFrame);
  EXPECT_EQ(panel.earnedValue, 70);
  for (const char* line : {"WinPanel: nextLevelButtonsHolder is not set, so no buttons are offered",
                           "WinPanel: progressText is not set, so the rating is not counted up",
                           "WinPanel: collectCoins is not set, so no coins fly",
                           "WinPanel: no AudioManagerMain is registered, so \"coin\" is not played",
                           "WinPanel: no MaxManager is registered, so no rewarded ad is shown",
                           "WinPanel: no GameManager is registered, so 70 coins are not credited",
                           "WinPanel: the double-coins reward came after this level's reward was taken; nothing more is paid",
                           "WinPanel: no UIManager is registered, so the next level is not loaded",
                           "FortuneWheelSliderImage: rectTransform is not set, so the pointer does not move"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

}  // namespace
}  // namespace egg
