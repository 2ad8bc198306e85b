// Tests of MaxManager against the scripted SDK in a small game scene: the start-up order, the
// set-up of each format, every handler's log line, the retry back-off with its exact texts and
// delayed calls, the show paths ready and not ready, the reward routes, the survival across a
// scene reload, the MREC toggle, and the SDK key kept out of every log line.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/recording/scripted_ad_sdk.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/selectable.h"
#include "game/services/max_manager.h"
#include "game/hud/win_panel.h"

namespace egg {
namespace {

using Lines = std::vector<std::string>;

// Runs MaxManager in a small authored scene against a scripted SDK that records calls and holds
// callbacks until the next frame. A test raises a callback, runs a frame, then compares the log
// lines and SDK calls with exact lists, so order and absence count as much as presence.
// StartAndInitialise takes the manager through start-up and forgets what that produced; rewarded
// interstitial and MREC must then be set up by the test itself. Time moves only with frames, which
// lets the retry delays be checked to the frame. One suite swaps in the local test network.
constexpr double kFrame = 0.25;  // seconds; exact in binary, so retry deadlines land on frames
// The last test searches the recorded log lines and calls for this text, so no unit id or expected
// line may contain it.
constexpr const char* kKey = "test-sdk-key-SECRET-7f3a";
// The win panel here has its buttons but no coin flight, and the scene has no audio manager:
// taking the double reward says so in these two lines, which show that the reward reached it.
constexpr const char* kWinPanelLine = "WinPanel: collectCoins is not set, so no coins fly";
constexpr const char* kWinPanelSoundLine = "WinPanel: no AudioManagerMain is registered, so \"coin\" is not played";

AdSettings TestSettings() {
  AdSettings settings;
  settings.sdkKey = kKey;
  // These are the ids the expected calls name. The iOS ones differ, so a unit taken from the wrong
  // platform shows up in the call text.
  settings.android = {"test-banner", "test-interstitial", "test-rewarded", "test-rewarded-inter", "test-mrec"};
  settings.ios = {"test-ios-banner", "test-ios-interstitial", "test-ios-rewarded", "", ""};
  return settings;
}

// Member order matters here. The log sink and the scripted SDK are declared before the engine, so
// they exist when it is built and outlive it during teardown. withButton is also set before the
// constructor body runs, because loading the scene there already reads it.
class MaxManagerTest : public ::testing::Test {
 protected:
  // The engine's SDK is the scripted one, unless a test gives another.
  explicit MaxManagerTest(std::shared_ptr<AdSdk> ads = nullptr) : engine({.ads = ads ? ads : scripted}) {
    // The scene is authored afresh on each load and reads withButton at that moment, so a test can
    // change the flag for the next load.
    engine.RegisterScene("game", [this] { AuthorScene(); });
    engine.LoadSceneImmediate("game");
    // A raw pointer is enough across reloads because the manager survives them. A test that
    // destroys the manager must not use it afterwards.
    manager = MaxManager::ins.get();
  }

  // The manager first (it must be registered before anything asks it for the banner), the
  // debugger button and the win panel, as the game scene lays them out.
  void AuthorScene() {
    GameObject& button = engine.CreateGameObject("MediationDebuggerButton");
    Button& debugButton = button.AddComponent<Button>();
    // The initialiser captures locals by reference, so it must run before AuthorScene returns.
    engine.CreateGameObject("MaxManager").AddComponent<MaxManager>([&](MaxManager& m) {
      m.Configure(TestSettings());
      m.mediationDebuggerButton = withButton ? &debugButton : nullptr;
    });
    GameObject& panel = engine.CreateGameObject("WinPanel");
    GameObject& buttons = engine.CreateGameObject("Buttons", &panel.transform());
    panel.AddComponent<WinPanel>([&](WinPanel& p) { p.nextLevelButtonsHolder = buttons; });
  }

  // The first frame starts the SDK; the initialised callback arrives on the next one.
  void StartAndInitialise() {
    engine.Frame(kFrame);
    // Completing does not call the manager at once; the callback waits for the frame below. The
    // two frames leave the clock at 0.5 s, which the timed reload test builds on.
    sdk.CompleteInitialization();
    engine.Frame(kFrame);
    Mark();
  }

  // Forgets the log and the calls so far, so a check sees only what follows.
  void Mark() {
    log.Clear();
    sdk.ClearCalls();
  }
  Lines LogLines() const {
    Lines out;
    for (const RecordingLogSink::Entry& entry : log.entries()) out.push_back(entry.text);
    return out;
  }
  // Clears the log but leaves the SDK calls, so the back-off check can read its lines in two parts
  // while its call list runs on.
  Lines Take() {
    Lines out = LogLines();
    log.Clear();
    return out;
  }
  // Raises `callback` and delivers it with one frame.
  void Deliver(AdFormat format, AdCallback callback, const std::string& unit,
               AdErrorCode code = AdErrorCode::unspecified) {
    // Raising only queues the callback. The frame that delivers it also moves the clock by 0.25 s,
    // and a retry delay counts from that frame.
    sdk.Raise(format, callback, unit, code);
    engine.Frame(kFrame);
  }

  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<ScriptedAdSdk> scripted = std::make_shared<ScriptedAdSdk>();
  Engine engine;
  ScriptedAdSdk& sdk = *scripted;
  bool withButton = true;
  MaxManager* manager = nullptr;
};

// --- Start-up ---

TEST_F(MaxManagerTest, FirstFrameAddsTheDebuggerClickThenTheInitHandlerThenTheKeyThenInitialises) {
  Button* button = manager->mediationDebuggerButton.get();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(sdk.calls().empty()) << "nothing reaches the SDK before the first frame";
  // Zero now and one after the frame shows that the manager's first frame adds the click handler,
  // not the scene's authoring.
  EXPECT_EQ(button->onClick.listenerCount(), 0u);

  engine.Frame(kFrame);
  EXPECT_EQ(sdk.CallTexts(), (Lines{"SetSdkKey", "InitializeSdk"}));
  // Each recorded call keeps how many handlers were registered when it was made, which proves the
  // order without a separate event list.
  EXPECT_EQ(sdk.Find("SetSdkKey")->handlers, 1u) << "the initialised handler comes before the key";
  EXPECT_EQ(sdk.sdkKey(), kKey);
  EXPECT_EQ(button->onClick.listenerCount(), 1u);

  button->onClick.Invoke();
  EXPECT_EQ(sdk.CallTexts().back(), "ShowMediationDebugger");
  EXPECT_TRUE(Engine::Current().FindObjectOfType<MaxManager>() == manager);
}

TEST_F(MaxManagerTest, WithoutItsDebuggerButtonItLogsAndStillStartsTheSdk) {
  // The fixture built one scene with a button; build another manager-less run without one.
  engine.Destroy(manager->gameObject());
  // The old manager has to be gone before the next load. While it lives, a newly authored one
  // destroys its own object and no second start-up would take place.
  engine.Frame(kFrame);
  ASSERT_EQ(MaxManager::ins.get(), nullptr);
  Mark();
  // Must be set before the load, as AuthorScene reads it while building the scene.
  withButton = false;
  engine.LoadScene("game");
  engine.Frame(kFrame);  // the load happens at the end of this frame
  engine.Frame(kFrame);  // the new manager's first frame
  EXPECT_EQ(sdk.CallTexts(), (Lines{"SetSdkKey", "InitializeSdk"}));
  EXPECT_TRUE(log.Contains("MaxManager: mediationDebuggerButton is not set; the mediation debugger cannot be opened"));
}

TEST_F(MaxManagerTest, InitialisationSetsUpInterstitialThenRewardedThenTheBannerHiddenOnWhite) {
  engine.Frame(kFrame);
  Mark();
  sdk.CompleteInitialization();
  // Still empty: the set-up waits for the callback's delivery in the next frame, not for the
  // moment the SDK reports completion.
  EXPECT_TRUE(sdk.calls().empty());
  engine.Frame(kFrame);

  EXPECT_EQ(LogLines(), (Lines{"Ad SDK initialised", "Inter.Loading...", "rewarded Loading..."}));
  EXPECT_EQ(sdk.CallTexts(),
            (Lines{"Interstitial.Load(test-interstitial)", "Rewarded.Load(test-rewarded)",
                   "Banner.Create(test-banner, bottomCenter)", "Banner.SetBackgroundColor(test-banner, 1 1 1 1)"}));
  // Handlers of each format are registered before its load and before the next format.
  EXPECT_EQ(sdk.calls()[0].handlers, 5u);
  // The number counts the handlers of the call's own format: five, eight and four, the same as the
  // lists below. A smaller number would mean that the load or create went out before the last
  // handler was added.
  EXPECT_EQ(sdk.calls()[1].handlers, 8u);
  EXPECT_EQ(sdk.calls()[2].handlers, 4u);
  using C = AdCallback;
  EXPECT_EQ(sdk.interstitialCallbacks.registrations(),
            (std::vector<C>{C::loaded, C::loadFailed, C::displayFailed, C::hidden, C::revenuePaid}));
  EXPECT_EQ(sdk.rewardedCallbacks.registrations(),
            (std::vector<C>{C::loaded, C::loadFailed, C::displayFailed, C::displayed, C::clicked, C::hidden,
                            C::rewardReceived, C::revenuePaid}));
  EXPECT_EQ(sdk.bannerCallbacks.registrations(), (std::vector<C>{C::loaded, C::loadFailed, C::clicked, C::revenuePaid}));
  // Start-up leaves rewarded interstitial and MREC alone, so tests of those formats call their
  // initialise methods first.
  EXPECT_TRUE(sdk.rewardedInterstitialCallbacks.registrations().empty());
  EXPECT_TRUE(sdk.mrecCallbacks.registrations().empty());
  EXPECT_FALSE(sdk.IsViewVisible(AdFormat::banner, "test-banner")) << "creating does not show";
  EXPECT_EQ(sdk.ViewBackground(AdFormat::banner, "test-banner"), Color(1, 1, 1, 1));
}

TEST_F(MaxManagerTest, ToggleBannerVisibilityOnlyEverShowsAndLogsHideBanner) {
  manager->ToggleBannerVisibility();  // first load: before the SDK even started
  StartAndInitialise();
  // StartAndInitialise has cleared what the first toggle left, so the two lines and two calls
  // below come from these two presses. The second press shows the banner again instead of hiding
  // it.
  manager->ToggleBannerVisibility();
  manager->ToggleBannerVisibility();
  EXPECT_EQ(sdk.CallTexts(), (Lines{"Banner.Show(test-banner)", "Banner.Show(test-banner)"}));
  EXPECT_EQ(LogLines(), (Lines{"Hide Banner", "Hide Banner"}));
  EXPECT_TRUE(sdk.IsViewVisible(AdFormat::banner, "test-banner"));
}

// --- Handlers ---

struct HandlerCase {
  const char* label;
  AdFormat format;
  AdCallback callback;
  // Matters for the failure callbacks, whose log lines end with its name; the other rows pass
  // kNone.
  AdErrorCode code;
  Lines lines;  // log lines, in order
  Lines calls;  // SDK calls that follow
};
// GoogleTest finds this by argument-dependent lookup and prints the label when a case fails,
// instead of the struct's raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.label; }

class MaxManagerHandlerTest : public MaxManagerTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(MaxManagerHandlerTest, EachCallbackLogsItsLineAndReloadsWhereItShould) {
  const HandlerCase& c = GetParam();
  StartAndInitialise();
  // Without this call the format has no handlers and its callbacks would log nothing. The Mark
  // below then drops the load or create call that the set-up makes.
  if (c.format == AdFormat::rewardedInterstitial) manager->InitializeRewardedInterstitialAds();
  if (c.format == AdFormat::mrec) manager->InitializeMRecAds();
  Mark();
  const int32_t interstitialRetries = manager->interstitialRetryAttempt;
  // The callback names a unit that is not configured, while the expected reloads name the
  // configured one. A reload therefore takes its id from the settings, not from the callback.
  Deliver(c.format, c.callback, "unit", c.code);
  EXPECT_EQ(LogLines(), c.lines);
  EXPECT_EQ(sdk.CallTexts(), c.calls);
  // None of the rows may touch the interstitial counter; failed loads of the retried formats
  // belong to the back-off tests.
  EXPECT_EQ(manager->interstitialRetryAttempt, interstitialRetries);
  // No rewarded ad was requested here, so the reward type is still addCoins and a reward must not
  // reach the win panel.
  EXPECT_FALSE(log.Contains(kWinPanelLine));
}

using F = AdFormat;
using C = AdCallback;
constexpr AdErrorCode kNone = AdErrorCode::unspecified;

// The last three rows raise callbacks for which the manager registers no interstitial handler, so
// they expect neither a line nor a call. A failed display and a dismissal both load the next ad at
// once.
INSTANTIATE_TEST_SUITE_P(
    Interstitial, MaxManagerHandlerTest,
    ::testing::Values(
        HandlerCase{"Loaded", F::interstitial, C::loaded, kNone, {"Interstitial loaded"}, {}},
        HandlerCase{"DisplayFailed",
                    F::interstitial,
                    C::displayFailed,
                    AdErrorCode::displayFailed,
                    {"Interstitial failed to display with error code: DISPLAY_FAILED", "Inter.Loading..."},
                    {"Interstitial.Load(test-interstitial)"}},
        HandlerCase{"Dismissed",
                    F::interstitial,
                    C::hidden,
                    kNone,
                    {"Interstitial dismissed", "Inter.Loading..."},
                    {"Interstitial.Load(test-interstitial)"}},
        HandlerCase{"RevenuePaid", F::interstitial, C::revenuePaid, kNone, {"Interstitial revenue paid"}, {}},
        HandlerCase{"DisplayedIsNotRegistered", F::interstitial, C::displayed, kNone, {}, {}},
        HandlerCase{"ClickedIsNotRegistered", F::interstitial, C::clicked, kNone, {}, {}},
        HandlerCase{"RewardIsNotRegistered", F::interstitial, C::rewardReceived, kNone, {}, {}}));

// The reward row logs a second line, "addCoins", because that is the type in force when no
// rewarded ad has been shown. Closing the ad starts the next load; receiving the reward does not.
INSTANTIATE_TEST_SUITE_P(
    Rewarded, MaxManagerHandlerTest,
    ::testing::Values(
        HandlerCase{"Loaded", F::rewarded, C::loaded, kNone, {"Rewarded ad loaded"}, {}},
        HandlerCase{"DisplayFailed",
                    F::rewarded,
                    C::displayFailed,
                    AdErrorCode::alreadyShowing,
                    {"Rewarded ad failed to display with error code: ALREADY_SHOWING", "rewarded Loading..."},
                    {"Rewarded.Load(test-rewarded)"}},
        HandlerCase{"Displayed", F::rewarded, C::displayed, kNone, {"Rewarded ad displayed"}, {}},
        HandlerCase{"Clicked", F::rewarded, C::clicked, kNone, {"Rewarded ad clicked"}, {}},
        HandlerCase{"Dismissed",
                    F::rewarded,
                    C::hidden,
                    kNone,
                    {"Rewarded ad dismissed", "rewarded Loading..."},
                    {"Rewarded.Load(test-rewarded)"}},
        HandlerCase{"RewardForAddCoins", F::rewarded, C::rewardReceived, kNone,
                    {"Rewarded ad received reward", "addCoins"}, {}},
        HandlerCase{"RevenuePaid", F::rewarded, C::revenuePaid, kNone, {"Rewarded ad revenue paid"}, {}}));

// Here the reward is logged and nothing more: no reward type is consulted and no load follows,
// since the next load comes with the dismissal.
INSTANTIATE_TEST_SUITE_P(
    RewardedInterstitial, MaxManagerHandlerTest,
    ::testing::Values(
        HandlerCase{"Loaded", F::rewardedInterstitial, C::loaded, kNone, {"Rewarded interstitial ad loaded"}, {}},
        HandlerCase{"DisplayFailed",
                    F::rewardedInterstitial,
                    C::displayFailed,
                    AdErrorCode::networkError,
                    {"Rewarded interstitial ad failed to display with error code: NETWORK_ERROR",
                     "rewardedInter Loading..."},
                    {"RewardedInterstitial.Load(test-rewarded-inter)"}},
        HandlerCase{"Displayed", F::rewardedInterstitial, C::displayed, kNone, {"Rewarded interstitial ad displayed"},
                    {}},
        HandlerCase{"Clicked", F::rewardedInterstitial, C::clicked, kNone, {"Rewarded interstitial ad clicked"}, {}},
        HandlerCase{"Dismissed",
                    F::rewardedInterstitial,
                    C::hidden,
                    kNone,
                    {"Rewarded interstitial ad dismissed", "rewardedInter Loading..."},
                    {"RewardedInterstitial.Load(test-rewarded-inter)"}},
        HandlerCase{"RewardDoesNothingElse", F::rewardedInterstitial, C::rewardReceived, kNone,
                    {"Rewarded interstitial ad received reward"}, {}},
        HandlerCase{"RevenuePaid", F::rewardedInterstitial, C::revenuePaid, kNone,
                    {"Rewarded interstitial ad revenue paid"}, {}}));

// Banner and MREC load failures are logged but cause no new call. Their rows carry different error
// codes, so the code's name must come from the callback.
INSTANTIATE_TEST_SUITE_P(
    Views, MaxManagerHandlerTest,
    ::testing::Values(
        HandlerCase{"BannerLoaded", F::banner, C::loaded, kNone, {"Banner ad loaded"}, {}},
        HandlerCase{"BannerFailedIsNotRetried", F::banner, C::loadFailed, AdErrorCode::noFill,
                    {"Banner ad failed to load with error code: NO_FILL"}, {}},
        HandlerCase{"BannerClicked", F::banner, C::clicked, kNone, {"Banner ad clicked"}, {}},
        HandlerCase{"BannerRevenuePaid", F::banner, C::revenuePaid, kNone, {"Banner ad revenue paid"}, {}},
        HandlerCase{"BannerHiddenIsNotRegistered", F::banner, C::hidden, kNone, {}, {}},
        HandlerCase{"MRecLoaded", F::mrec, C::loaded, kNone, {"MRec ad loaded"}, {}},
        HandlerCase{"MRecFailedIsNotRetried", F::mrec, C::loadFailed, AdErrorCode::networkTimeout,
                    {"MRec ad failed to load with error code: NETWORK_TIMEOUT"}, {}},
        HandlerCase{"MRecClicked", F::mrec, C::clicked, kNone, {"MRec ad clicked"}, {}},
        HandlerCase{"MRecRevenuePaid", F::mrec, C::revenuePaid, kNone, {"MRec ad revenue paid"}, {}}));

TEST_F(MaxManagerTest, FailedBannerAndMRecLoadsScheduleNoRetry) {
  StartAndInitialise();
  manager->InitializeMRecAds();
  Deliver(AdFormat::banner, AdCallback::loadFailed, "test-banner", AdErrorCode::noFill);
  Deliver(AdFormat::mrec, AdCallback::loadFailed, "test-mrec", AdErrorCode::noFill);
  // No interstitial or rewarded load has failed in this test, so one pending call would have to
  // come from the banner or the MREC.
  EXPECT_EQ(engine.pendingInvokeCount(), 0u);
}

// --- Back-off ---

struct BackoffCase {
  const char* label;
  AdFormat format;
  const char* unit;
  // Ends just before the error code's name, which the check appends.
  const char* failureText;
  const char* loadLine;
  // The name under which the delayed load is scheduled; IsInvoking looks it up, so it must match
  // the manager's own spelling.
  const char* loadName;
  // A pointer to member, so one test body can read each format's own counter.
  int32_t MaxManager::*counter;
};
void PrintTo(const BackoffCase& c, std::ostream* os) { *os << c.label; }

class MaxManagerBackoffTest : public MaxManagerTest, public ::testing::WithParamInterface<BackoffCase> {
 protected:
  // Builds the text the scripted SDK records, for example "Interstitial.Load(test-interstitial)".
  std::string LoadCall() const {
    return std::string(AdFormatName(GetParam().format)) + ".Load(" + GetParam().unit + ")";
  }
  // One failed load: the two lines and the counter; then the delayed load, not one frame
  // early and exactly when due.
  void FailAndExpectRetryAfter(int delaySeconds, int32_t counterAfter, AdErrorCode code = AdErrorCode::noFill) {
    const BackoffCase& c = GetParam();
    const std::string name = AdErrorCodeName(code);
    Mark();
    Deliver(c.format, AdCallback::loadFailed, c.unit, code);
    // The order is fixed: the retry line comes before the format's failure line, and both carry
    // the name of the same code.
    EXPECT_EQ(Take(), (Lines{"Load failed: " + name + "\nRetrying in " + std::to_string(delaySeconds) + "s...",
                             c.failureText + name}));
    EXPECT_EQ(manager->*c.counter, counterAfter);
    EXPECT_TRUE(manager->IsInvoking(c.loadName));
    // For a 2 s delay this runs 1.75 s, or seven frames, without a load; the eighth frame then
    // makes it. Steps of 0.25 s add up without rounding, so the deadline falls exactly on a frame.
    engine.RunFor(delaySeconds - kFrame, kFrame);
    EXPECT_EQ(sdk.Count(LoadCall()), 0) << "retried before " << delaySeconds << " s";
    engine.Frame(kFrame);
    // Compares the whole call list since Mark, so a second load or another format's call would
    // fail as well.
    EXPECT_EQ(sdk.CallTexts(), (Lines{LoadCall()})) << "no retry after " << delaySeconds << " s";
    EXPECT_EQ(Take(), (Lines{c.loadLine}));
    // The delayed call fires once and does not repeat. The load it starts stays open until the
    // test raises a result for it.
    EXPECT_FALSE(manager->IsInvoking(c.loadName));
  }
  void SetUpFormat() {
    StartAndInitialise();
    // The one retried format that start-up does not set up.
    if (GetParam().format == AdFormat::rewardedInterstitial) manager->InitializeRewardedInterstitialAds();
  }
};

TEST_P(MaxManagerBackoffTest, TheFirstFailureLogsTheCodeAndTwoSecondsThenTheFailureText) {
  SetUpFormat();
  // Uses a code other than the helper's default, so a fixed error name in either line would be
  // noticed.
  FailAndExpectRetryAfter(2, 1, AdErrorCode::networkTimeout);
}

TEST_P(MaxManagerBackoffTest, FailuresInARowWaitTwoFourEightSixteenThirtyTwoThenSixtyFourForever) {
  SetUpFormat();
  // The wait is two to the power of the failure count, with the exponent held at 6: the third
  // failure waits 8 s, the sixth 64 s, and the seventh and eighth 64 s as well.
  const int delays[] = {2, 4, 8, 16, 32, 64, 64, 64};
  int32_t counter = 0;
  // The counter goes up before each call and reaches 8. The cap limits the delay, not the count.
  for (int delay : delays) FailAndExpectRetryAfter(delay, ++counter);
}

TEST_P(MaxManagerBackoffTest, ASuccessfulLoadResetsTheCounterSoTheNextFailureWaitsTwoSeconds) {
  SetUpFormat();
  FailAndExpectRetryAfter(2, 1);
  FailAndExpectRetryAfter(4, 2);
  FailAndExpectRetryAfter(8, 3);
  // A successful load sets the counter to 0, so the next failure makes it 1 and waits 2 s. Without
  // the reset it would be the fourth in a row and wait 16 s.
  Deliver(GetParam().format, AdCallback::loaded, GetParam().unit);
  EXPECT_EQ(manager->*GetParam().counter, 0);
  FailAndExpectRetryAfter(2, 1);
}

TEST_P(MaxManagerBackoffTest, DisplayFailuresAndDismissalsNeitherReadNorChangeTheCounter) {
  SetUpFormat();
  FailAndExpectRetryAfter(2, 1);
  FailAndExpectRetryAfter(4, 2);
  // Forgets the two delayed loads above, so the count of 2 below stands for the two immediate
  // reloads.
  Mark();
  Deliver(GetParam().format, AdCallback::displayFailed, GetParam().unit, AdErrorCode::displayFailed);
  Deliver(GetParam().format, AdCallback::hidden, GetParam().unit);
  EXPECT_EQ(manager->*GetParam().counter, 2);
  EXPECT_EQ(sdk.Count(LoadCall()), 2) << "both reload at once, without back-off";
  // The count goes on from 2 to 3, giving 8 s, which shows that the two events in between did not
  // advance or reset it.
  FailAndExpectRetryAfter(8, 3);
}

// Unit, texts, scheduled name and counter in a row must belong to the same format, because the
// helper checks them together.
INSTANTIATE_TEST_SUITE_P(
    Formats, MaxManagerBackoffTest,
    ::testing::Values(BackoffCase{"Interstitial", AdFormat::interstitial, "test-interstitial",
                                  "Interstitial failed to load with error code: ", "Inter.Loading...", "LoadInterstitial",
                                  &MaxManager::interstitialRetryAttempt},
                      BackoffCase{"Rewarded", AdFormat::rewarded, "test-rewarded",
                                  "Rewarded ad failed to load with error code: ", "rewarded Loading...", "LoadRewardedAd",
                                  &MaxManager::rewardedRetryAttempt},
                      BackoffCase{"RewardedInterstitial", AdFormat::rewardedInterstitial, "test-rewarded-inter",
                                  "Rewarded interstitial ad failed to load with error code: ",
                                  "rewardedInter Loading...", "LoadRewardedInterstitialAd",
                                  &MaxManager::rewardedInterstitialRetryAttempt}));

// --- Showing ---

struct ShowCase {
  const char* label;
  AdFormat format;
  const char* unit;
  // A callable, because the show methods differ: the rewarded one takes a reward type and the
  // others take nothing.
  std::function<void(MaxManager&)> show;
  const char* notReadyLine;
  const char* showingLine;
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

class MaxManagerShowTest : public MaxManagerTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(MaxManagerShowTest, NotReadyOnlyLogsAndStartsNoLoad) {
  const ShowCase& c = GetParam();
  StartAndInitialise();
  c.show(*manager);
  const std::string format = AdFormatName(c.format);
  EXPECT_EQ(LogLines(), (Lines{c.notReadyLine}));
  EXPECT_EQ(sdk.CallTexts(), (Lines{format + ".IsReady(" + c.unit + ")"}));
  // Longer than the longest back-off of 64 s, so a retry scheduled by the failed show would have
  // fired by now.
  engine.RunFor(70, kFrame);
  EXPECT_EQ(sdk.CallTexts().size(), 1u) << "nothing follows later either";
  // Holds for the double-coins row too: asking for an ad that is not ready leaves the reward type
  // as it was.
  EXPECT_EQ(manager->rewardType, RewardType::addCoins);
}

TEST_P(MaxManagerShowTest, ReadyLogsThenShowsTheAndroidUnit) {
  const ShowCase& c = GetParam();
  StartAndInitialise();
  // Marks the unit ready without a load callback, so no "loaded" line is mixed into the expected
  // log.
  sdk.SetReady(c.format, c.unit, true);
  c.show(*manager);
  const std::string format = AdFormatName(c.format);
  EXPECT_EQ(LogLines(), (Lines{c.showingLine}));
  // Readiness is asked first, and the same unit is then shown.
  EXPECT_EQ(sdk.CallTexts(), (Lines{format + ".IsReady(" + c.unit + ")", format + ".Show(" + c.unit + ")"}));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MaxManagerShowTest,
    ::testing::Values(
        ShowCase{"Interstitial", AdFormat::interstitial, "test-interstitial", [](MaxManager& m) { m.ShowInterstitial(); },
                 "Inter.not ready...", "Inter.Showing..."},
        ShowCase{"RewardedForDoubleCoins", AdFormat::rewarded, "test-rewarded",
                 [](MaxManager& m) { m.ShowRewardedAd(RewardType::doubleCoins); }, "rewarded Ad not ready...",
                 "rewarded Showing..."},
        ShowCase{"RewardedInterstitial", AdFormat::rewardedInterstitial, "test-rewarded-inter",
                 [](MaxManager& m) { m.ShowRewardedInterstitialAd(); }, "rewardedInter Ad not ready...",
                 "rewardedInter Showing..."}));

TEST_F(MaxManagerTest, ARewardedAdForDoubleCoinsCallsTheWinPanelOnceThenReloadsOnClosing) {
  StartAndInitialise();
  // Makes the ad ready in the usual way, through a finished load whose callback arrives with the
  // next frame.
  sdk.CompleteLoad(AdFormat::rewarded);
  engine.Frame(kFrame);
  manager->ShowRewardedAd(RewardType::doubleCoins);
  EXPECT_EQ(manager->rewardType, RewardType::doubleCoins);
  // Display, reward and closing are queued together and delivered in this order by the single
  // frame below.
  sdk.Display(AdFormat::rewarded);
  sdk.GrantReward(AdFormat::rewarded);
  sdk.Hide(AdFormat::rewarded);
  // Clears the lines from loading and showing but not the queued callbacks, which have yet to run.
  log.Clear();
  sdk.ClearCalls();
  engine.Frame(kFrame);
  // The revenue line comes from displaying the ad, not from a separate step in this test. The two
  // panel lines appear once, between the reward and the dismissal.
  EXPECT_EQ(LogLines(), (Lines{"Rewarded ad displayed", "Rewarded ad revenue paid", "Rewarded ad received reward",
                               kWinPanelLine, kWinPanelSoundLine, "Rewarded ad dismissed", "rewarded Loading..."}));
  EXPECT_EQ(sdk.CallTexts(), (Lines{"Rewarded.Load(test-rewarded)"}));
}

TEST_F(MaxManagerTest, ARewardedAdClosedEarlyGivesNoRewardOnlyADismissalAndANewLoad) {
  StartAndInitialise();
  sdk.SetReady(AdFormat::rewarded, "test-rewarded", true);
  manager->ShowRewardedAd(RewardType::doubleCoins);
  // With no reward granted between display and closing, the panel lines must be missing, although
  // double coins were asked for. The revenue line still appears, as it follows the display.
  sdk.Display(AdFormat::rewarded);
  sdk.Hide(AdFormat::rewarded);
  Mark();
  engine.Frame(kFrame);
  EXPECT_EQ(LogLines(), (Lines{"Rewarded ad displayed", "Rewarded ad revenue paid", "Rewarded ad dismissed",
                               "rewarded Loading..."}));
  EXPECT_EQ(sdk.CallTexts(), (Lines{"Rewarded.Load(test-rewarded)"}));
}

TEST_F(MaxManagerTest, ADoubleCoinsRewardWhoseWinPanelIsGoneIsLoggedNotCrashed) {
  StartAndInitialise();
  sdk.SetReady(AdFormat::rewarded, "test-rewarded", true);
  manager->ShowRewardedAd(RewardType::doubleCoins);
  // Removes the panel after it has become the target of the reward but before the reward arrives.
  // The frame below lets the destruction finish.
  engine.Destroy(WinPanel::ins->gameObject());
  engine.Frame(kFrame);
  Mark();
  Deliver(AdFormat::rewarded, AdCallback::rewardReceived, "test-rewarded");
  EXPECT_EQ(LogLines(), (Lines{"Rewarded ad received reward",
                               "MaxManager: the win panel that asked for the double-coins ad is gone; its reward is dropped"}));
}

TEST_F(MaxManagerTest, ASecondLiveWinPanelStaysAliveButTheFirstGetsTheReward) {
  WinPanel* first = WinPanel::ins.get();
  GameObject& second = engine.CreateGameObject("WinPanel 2");
  second.AddComponent<WinPanel>();
  // Gives the second panel its first frame. A copied MaxManager destroys its own object, while a
  // second panel stays alive and the registration keeps pointing at the first.
  engine.Frame(kFrame);
  EXPECT_EQ(WinPanel::ins.get(), first);
  EXPECT_NE(second.GetComponent<WinPanel>(), nullptr);
}

// --- MREC toggle ---

TEST_F(MaxManagerTest, TheMRecToggleShowsThenHidesWithItsNextActionsLine) {
  StartAndInitialise();
  manager->InitializeMRecAds();
  EXPECT_EQ(sdk.CallTexts(), (Lines{"MRec.Create(test-mrec, bottomCenter)"}));
  Mark();
  // Each press flips isMRecShowing and then logs what the next press would do, so showing logs
  // "Hide MREC" and hiding logs "Show MREC".
  manager->ToggleMRecVisibility();
  EXPECT_TRUE(manager->isMRecShowing);
  manager->ToggleMRecVisibility();
  EXPECT_FALSE(manager->isMRecShowing);
  EXPECT_EQ(LogLines(), (Lines{"Hide MREC", "Show MREC"}));
  EXPECT_EQ(sdk.CallTexts(), (Lines{"MRec.Show(test-mrec)", "MRec.Hide(test-mrec)"}));
}

// --- Across scene reloads ---

TEST_F(MaxManagerTest, AReloadRepeatsNoSetUpAndKeepsCountersRewardTypeAndThePendingRetry) {
  StartAndInitialise();
  Deliver(AdFormat::interstitial, AdCallback::loadFailed, "test-interstitial", AdErrorCode::noFill);
  Deliver(AdFormat::rewarded, AdCallback::loadFailed, "test-rewarded", AdErrorCode::noFill);
  sdk.SetReady(AdFormat::rewarded, "test-rewarded", true);
  // Sets the type to doubleCoins and ties the reward to the current scene's panel, which the
  // reload is about to destroy.
  manager->ShowRewardedAd(RewardType::doubleCoins);
  Mark();

  // The interstitial failed at 0.75 s and the rewarded ad at 1 s: retries due at 2.75 and 3 s.
  engine.LoadScene("game");
  engine.Frame(kFrame);  // 1.25 s: the scene loads at the end of this frame
  engine.Frame(kFrame);  // 1.5 s: the copy's first frame
  EXPECT_EQ(MaxManager::ins.get(), manager) << "the first manager stays registered";
  EXPECT_EQ(engine.FindObjectsOfType<MaxManager>().size(), 1u) << "the copy destroyed its own object";
  EXPECT_EQ(sdk.Count("SetSdkKey"), 0);
  EXPECT_EQ(sdk.Count("InitializeSdk"), 0);
  // A repeated set-up would double these to 10 and 16, and each callback would then be handled
  // twice.
  EXPECT_EQ(sdk.interstitialCallbacks.listenerCount(), 5u);
  EXPECT_EQ(sdk.rewardedCallbacks.listenerCount(), 8u);
  EXPECT_EQ(manager->interstitialRetryAttempt, 1);
  EXPECT_EQ(manager->rewardedRetryAttempt, 1);
  EXPECT_EQ(manager->rewardType, RewardType::doubleCoins);

  // From 1.5 s to 2.5 s, one frame short of the interstitial's deadline at 2.75 s.
  engine.RunFor(1, kFrame);  // 2.5 s
  EXPECT_EQ(sdk.Count("Interstitial.Load(test-interstitial)"), 0);
  engine.Frame(kFrame);  // 2.75 s
  EXPECT_EQ(sdk.Count("Interstitial.Load(test-interstitial)"), 1) << "the pending retry carried over";
  // Reaches 3 s, when the rewarded retry is due. The two formats keep separate deadlines, 0.25 s
  // apart like their failures.
  engine.Frame(kFrame);
  EXPECT_EQ(sdk.Count("Rewarded.Load(test-rewarded)"), 1);

  // The reward belonged to the old scene's panel: the new scene's panel never receives it.
  log.Clear();
  // By now the new scene has its own win panel, yet the reward is dropped. The manager has to
  // remember which panel asked instead of looking up whichever one is registered when the reward
  // arrives.
  Deliver(AdFormat::rewarded, AdCallback::rewardReceived, "test-rewarded");
  EXPECT_EQ(log.Count(kWinPanelLine), 0);
  EXPECT_EQ(LogLines(), (Lines{"Rewarded ad received reward",
                               "MaxManager: the win panel that asked for the double-coins ad is gone; its reward is dropped"}));
}

// The same manager against the behaving local network, from start-up to a rewarded ad that
// closes itself after being watched to the end.
std::shared_ptr<LocalTestAdNetwork> QuickLocalNetwork() {
  LocalTestAdNetworkSettings settings;
  // The delays are whole multiples of the 0.25 s frame, so each step ends on a frame. Closing at 6
  // s comes after the 5 s an ad lasts, which leaves time for the reward to be granted first.
  settings.initSeconds = 0.25;
  settings.loadSeconds = 0.5;
  settings.adSeconds = 5;
  settings.autoCloseSeconds = 6;
  return std::make_shared<LocalTestAdNetwork>(settings);
}

// The engine runs on the local network here, while the inherited sdk still refers to the scripted
// one, which this engine does not use. Helpers that work through sdk, such as StartAndInitialise
// and Deliver, therefore do not drive this suite; its test moves time forward instead.
class MaxManagerLocalNetworkTest : public MaxManagerTest {
 protected:
  MaxManagerLocalNetworkTest() : MaxManagerTest(QuickLocalNetwork()) {}
  // Initialised after the base class has built the engine, so Ads::Sdk() already returns the
  // network passed to it and the downcast matches the object's real type.
  LocalTestAdNetwork& network = static_cast<LocalTestAdNetwork&>(Ads::Sdk());
};

TEST_F(MaxManagerLocalNetworkTest, WithTheLocalTestNetworkALevelsAdsRunEndToEnd) {
  // One second in total: 0.25 s for the first frame, 0.25 s to initialise and 0.5 s to fill the
  // loads.
  engine.RunFor(0.25 + 0.25 + 0.5, kFrame);  // start, initialised, loads filled
  ASSERT_TRUE(network.IsRewardedAdReady("test-rewarded"));
  EXPECT_EQ(LogLines(), (Lines{"Ad SDK initialised", "Inter.Loading...", "rewarded Loading...", "Interstitial loaded",
                               "Rewarded ad loaded", "Banner ad loaded"}));
  log.Clear();
  manager->ToggleBannerVisibility();
  manager->ShowRewardedAd(RewardType::doubleCoins);
  EXPECT_EQ(network.showingFormat(), AdFormat::rewarded);
  // Covers the whole ad: the reward after 5 s, then the automatic close at 6 s, which starts the
  // next load.
  engine.RunFor(6, kFrame);
  EXPECT_EQ(LogLines(), (Lines{"Hide Banner", "rewarded Showing...", "Banner ad revenue paid", "Rewarded ad displayed",
                               "Rewarded ad revenue paid", "Rewarded ad received reward", kWinPanelLine,
                               kWinPanelSoundLine, "Rewarded ad dismissed", "rewarded Loading..."}));
  // The load started by the dismissal takes 0.5 s, after which the next rewarded ad is ready.
  engine.RunFor(0.5, kFrame);
  EXPECT_TRUE(network.IsRewardedAdReady("test-rewarded"));
}

TEST_F(MaxManagerTest, TheSdkKeyAppearsInNoLogLineOrCall) {
  // Start-up is written out here because StartAndInitialise would clear the log and the calls,
  // including the one that sets the key, and those must be searched as well.
  engine.Frame(kFrame);
  sdk.CompleteInitialization();
  engine.Frame(kFrame);
  manager->ToggleBannerVisibility();
  manager->ShowInterstitial();
  Deliver(AdFormat::interstitial, AdCallback::loadFailed, "test-interstitial", AdErrorCode::noFill);
  Deliver(AdFormat::rewarded, AdCallback::displayFailed, "test-rewarded", AdErrorCode::displayFailed);
  engine.LoadScene("game");
  // Long enough for the reload and for the interstitial's 2 s retry, so their lines and calls are
  // searched too.
  engine.RunFor(3, kFrame);
  for (const RecordingLogSink::Entry& entry : log.entries()) {
    EXPECT_EQ(entry.text.find(kKey), std::string::npos) << entry.text;
  }
  for (const ScriptedAdSdk::Call& call : sdk.calls()) {
    // The call that passes the key is recorded as plain "SetSdkKey", so its text must not contain
    // the key either.
    EXPECT_EQ(call.text.find(kKey), std::string::npos) << call.text;
  }
}

}  // namespace
}  // namespace egg
