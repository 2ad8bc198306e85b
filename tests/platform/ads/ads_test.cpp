// Tests of the ad SDK layer: callbacks arrive at the start of the next frame and never inside
// a call, handlers bound to a component die with it, the scripted SDK's journal and outcomes,
// the local test network on game time (initialisation, loads, fill, forced failures, shows
// with their countdown, banner views), the ad settings file, and the SDK key kept out of
// every log line and dump.
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/recording/scripted_ad_sdk.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "support/source_tree.h"

namespace egg {
namespace {

// Drives ad SDKs through engine frames and compares the callbacks that arrive, written as text
// lines by CallbackLog, with the expected lines. AdDeliveryTest gives the engine a scripted SDK
// whose outcomes the test triggers by hand. LocalNetworkTest uses the engine's own test network,
// where outcomes come from game time, so its tests advance frames and check just before and at a
// deadline. Both take the collected lines after each step, so that an expectation sees only what
// is new. The settings tests need no engine: they parse a valid text with one edit and check the
// result and the log.
constexpr double kFrame = 0.125;  // seconds; exact in binary, so deadlines land on frames
// Has to equal the key in the text built by Edited. The tests search logs and dumps for this exact
// string, so it must be distinctive enough not to turn up by chance.
constexpr const char* kSecretKey = "test-sdk-key-local-SECRET";

// Writes every callback of every format of `sdk` as "<Format>.<callback>(<unit>[, <code>])".
struct CallbackLog {
  std::vector<std::string> lines;

  // The handlers registered here capture this, so the log must stay at the same address and be
  // alive whenever callbacks are delivered.
  explicit CallbackLog(AdSdk& sdk) {
    sdk.onSdkInitialized.AddListener([this](const SdkConfiguration&) { lines.push_back("initialized"); });
    for (AdFormat format : {AdFormat::interstitial, AdFormat::rewarded, AdFormat::rewardedInterstitial,
                            AdFormat::banner, AdFormat::mrec}) {
      const std::string name = AdFormatName(format);
      AdCallbacks& on = sdk.Callbacks(format);
      // Builds a handler for the callbacks that take a unit and an AdInfo. The name is copied
      // because the loop variable ends with each pass; what can stay a pointer because string
      // literals live as long as the program.
      auto plain = [this, name](const char* what) {
        return [this, name, what](const std::string& unit, const AdInfo&) {
          lines.push_back(name + "." + what + "(" + unit + ")");
        };
      };
      // Eight handlers are registered per format, loaded first and revenuePaid last.
      // RegistrationOrderIsKeptPerFormat relies on this number and on both end positions.
      on.onLoaded.AddListener(plain("loaded"));
      on.onLoadFailed.AddListener([this, name](const std::string& unit, const AdError& e) {
        lines.push_back(name + ".loadFailed(" + unit + ", " + e.CodeName() + ")");
      });
      on.onDisplayFailed.AddListener([this, name](const std::string& unit, const AdError& e, const AdInfo&) {
        lines.push_back(name + ".displayFailed(" + unit + ", " + e.CodeName() + ")");
      });
      on.onDisplayed.AddListener(plain("displayed"));
      on.onClicked.AddListener(plain("clicked"));
      on.onHidden.AddListener(plain("hidden"));
      on.onRewardReceived.AddListener([this, name](const std::string& unit, const AdReward&, const AdInfo&) {
        lines.push_back(name + ".rewardReceived(" + unit + ")");
      });
      on.onRevenuePaid.AddListener(plain("revenuePaid"));
    }
  }
  // Hands over the lines and leaves the log empty, so the next Take shows only what arrived in
  // between.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

using Lines = std::vector<std::string>;

// --- Delivery between frames (scripted SDK) ---

class AdDeliveryTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: the SDK must exist before the engine that is
  // given it, and before the callback log that registers on it.
  std::shared_ptr<ScriptedAdSdk> scripted = std::make_shared<ScriptedAdSdk>();
  Engine engine{{.ads = scripted}};
  ScriptedAdSdk& sdk = *scripted;
  CallbackLog callbacks{sdk};
};

// Records, in Update, what the callback log held at that moment.
class FrameProbe : public Component {
  EGG_COMPONENT(FrameProbe)
  CallbackLog* log = nullptr;
  // One entry per Update, so its size also tells how many updates ran.
  std::vector<size_t> seenAtUpdate;
  void Update() override { seenAtUpdate.push_back(log->lines.size()); }
};

// Splits one outcome into its two moments: after the call it is only queued, and after the frame
// it has been delivered.
TEST_F(AdDeliveryTest, OutcomesArriveAtTheStartOfTheNextFrameNotInsideTheCall) {
  FrameProbe& probe = engine.CreateGameObject("probe").AddComponent<FrameProbe>([&](FrameProbe& p) {
    p.log = &callbacks;
  });
  sdk.LoadInterstitial("inter");
  ASSERT_TRUE(sdk.CompleteLoad(AdFormat::interstitial));
  EXPECT_TRUE(callbacks.lines.empty()) << "delivered inside the call";
  // The outcome is not lost but held: one callback waits for the next frame.
  EXPECT_EQ(sdk.pendingCallbackCount(), 1u);

  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loaded(inter)"}));
  ASSERT_EQ(probe.seenAtUpdate.size(), 1u);
  // The probe noted the log's size during its Update. A delivery after the updates would have left
  // 0 here, although the lines taken above would look the same.
  EXPECT_EQ(probe.seenAtUpdate[0], 1u) << "the handler must run before the frame's updates";
}

TEST_F(AdDeliveryTest, CallbacksQueuedByAHandlerWaitForTheNextFrame) {
  // This handler queues a new failure each time it is called. If a frame also delivered what was
  // queued during its own delivery, the first Frame would not come to an end.
  sdk.interstitialCallbacks.onLoadFailed.AddListener([this](const std::string& unit, const AdError&) {
    sdk.LoadInterstitial(unit);
    sdk.FailLoad(AdFormat::interstitial, AdErrorCode::noFill);
  });
  sdk.LoadInterstitial("inter");
  sdk.FailLoad(AdFormat::interstitial, AdErrorCode::noFill);
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loadFailed(inter, NO_FILL)"}));
  engine.Frame(kFrame);
  // Again exactly one line: the failure queued by the handler in the first frame, and not yet the
  // one it queued in this frame.
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loadFailed(inter, NO_FILL)"}));
}

class BoundHandler : public Component {
  EGG_COMPONENT(BoundHandler)
  int calls = 0;
  void OnLoaded(const std::string& /*unit*/, const AdInfo& /*info*/) { ++calls; }
};

// The component's handler and the log's own handler listen to the same event; after the object is
// destroyed only the log's may still run.
TEST_F(AdDeliveryTest, AHandlerBoundToAComponentIsSkippedOnceItIsDestroyed) {
  GameObject& object = engine.CreateGameObject("handler");
  BoundHandler& handler = object.AddComponent<BoundHandler>();
  sdk.rewardedCallbacks.onLoaded.AddListener(handler, &BoundHandler::OnLoaded);
  sdk.LoadRewardedAd("rew");
  sdk.CompleteLoad(AdFormat::rewarded);
  engine.Frame(kFrame);
  EXPECT_EQ(handler.calls, 1);

  // The frame after Destroy lets the destruction take effect before another load is queued. From
  // here on the handler reference must not be used.
  engine.Destroy(object);
  engine.Frame(kFrame);
  sdk.LoadRewardedAd("rew");
  sdk.CompleteLoad(AdFormat::rewarded);
  engine.Frame(kFrame);  // must not touch the freed component
  // The log was not emptied in between, so it holds both loads. This proves that the second
  // callback was delivered and only the dead component's handler was skipped.
  EXPECT_EQ(callbacks.Take().size(), 2u);
}

TEST_F(AdDeliveryTest, RegistrationOrderIsKeptPerFormat) {
  AdCallbacks& on = sdk.bannerCallbacks;
  on.onRevenuePaid.AddListener([](const std::string&, const AdInfo&) {});
  on.onClicked.AddListener([](const std::string&, const AdInfo&) {});
  // The CallbackLog registered one of each in table order before these two.
  const std::vector<AdCallback>& order = on.registrations();
  // Eight handlers from the CallbackLog plus the two added here. These two are added in the
  // opposite order to the log's, revenuePaid before clicked, so a list kept in a fixed callback
  // order would fail.
  ASSERT_EQ(order.size(), 10u);
  EXPECT_EQ(order[0], AdCallback::loaded);
  EXPECT_EQ(order[7], AdCallback::revenuePaid);
  EXPECT_EQ(order[8], AdCallback::revenuePaid);
  EXPECT_EQ(order[9], AdCallback::clicked);
}

// The general calls take any format, so a format of the wrong kind has to be turned away at run
// time. Refused calls leave a message in the log and nothing in the journal.
TEST_F(AdDeliveryTest, ViewOperationsOnFullScreenFormatsAndTheOtherWayRoundAreRefused) {
  RecordingLogSink log;
  // Declared after the sink it installs, so it is destroyed first and the sink outlives its use.
  ScopedLogSink scoped(log);
  sdk.Load(AdFormat::banner, "b");
  sdk.Show(AdFormat::mrec, "m");
  EXPECT_FALSE(sdk.IsReady(AdFormat::banner, "b"));
  sdk.CreateView(AdFormat::interstitial, "i", AdViewPosition::bottomCenter);
  EXPECT_TRUE(sdk.calls().empty());
  EXPECT_TRUE(log.ContainsFragment("Ads: Load is for full-screen formats, not Banner"));
  EXPECT_TRUE(log.ContainsFragment("Ads: CreateView is for view (banner, MREC) formats, not Interstitial"));
}

// --- The scripted SDK ---

TEST_F(AdDeliveryTest, ScriptedJournalWritesCallsInOrderWithTheHandlersRegisteredAtEach) {
  // With its own SDK, the handler counts in the journal start at zero; the fixture's SDK already
  // carries the handlers of the CallbackLog.
  ScriptedAdSdk fresh;  // no handler of the fixture's
  fresh.SetSdkKey(kSecretKey);
  fresh.onSdkInitialized.AddListener([](const SdkConfiguration&) {});
  fresh.InitializeSdk();
  fresh.CreateBanner("b", AdViewPosition::bottomCenter);
  fresh.SetBannerBackgroundColor("b", Color(1, 1, 1, 1));
  fresh.ShowBanner("b");
  fresh.interstitialCallbacks.onLoaded.AddListener([](const std::string&, const AdInfo&) {});
  fresh.LoadInterstitial("i");
  EXPECT_FALSE(fresh.IsInterstitialReady("i"));
  fresh.ShowMediationDebugger();

  // The SetSdkKey entry carries no argument, which keeps the key out of the journal. Queries such
  // as IsReady are recorded as well as commands.
  EXPECT_EQ(fresh.CallTexts(),
            (Lines{"SetSdkKey", "InitializeSdk", "Banner.Create(b, bottomCenter)", "Banner.SetBackgroundColor(b, 1 1 1 1)",
                   "Banner.Show(b)", "Interstitial.Load(i)", "Interstitial.IsReady(i)", "ShowMediationDebugger"}));
  // Each entry keeps the number of handlers at the time of its call: none when the key was set,
  // one once the initialised listener was added.
  EXPECT_EQ(fresh.Find("SetSdkKey")->handlers, 0u);
  EXPECT_EQ(fresh.Find("InitializeSdk")->handlers, 1u);
  // Two handlers exist on this SDK by now, one for initialisation and one for interstitials; the
  // entry counts only the one of its own format.
  EXPECT_EQ(fresh.Find("Interstitial.Load(i)")->handlers, 1u);
  EXPECT_EQ(fresh.sdkKey(), kSecretKey);
  EXPECT_TRUE(fresh.IsViewVisible(AdFormat::banner, "b"));
  EXPECT_EQ(fresh.ViewBackground(AdFormat::banner, "b"), Color(1, 1, 1, 1));
  // The key can be read back through sdkKey, as checked above, but must not appear in the state
  // dump.
  EXPECT_EQ(fresh.StateJson().Dump().find(kSecretKey), std::string::npos);
}

// Plays one rewarded ad from load to close without a frame in between, so all callbacks arrive
// together and their order can be compared in one go.
TEST_F(AdDeliveryTest, ScriptedLoadMakesTheUnitReadyAndAShowUsesItUp) {
  sdk.LoadRewardedAd("rew");
  EXPECT_FALSE(sdk.IsRewardedAdReady("rew"));
  ASSERT_TRUE(sdk.CompleteLoad(AdFormat::rewarded));
  EXPECT_TRUE(sdk.IsRewardedAdReady("rew"));
  EXPECT_FALSE(sdk.IsRewardedAdReady("other")) << "readiness is per ad unit";
  sdk.ShowRewardedAd("rew");
  // The show itself uses the ad up, before the script says whether it was displayed.
  EXPECT_FALSE(sdk.IsRewardedAdReady("rew"));
  ASSERT_TRUE(sdk.Display(AdFormat::rewarded));
  ASSERT_TRUE(sdk.GrantReward(AdFormat::rewarded));
  ASSERT_TRUE(sdk.Hide(AdFormat::rewarded));
  engine.Frame(kFrame);
  // Four outcomes give five lines, because Display reports the revenue as well, directly after
  // displayed.
  EXPECT_EQ(callbacks.Take(), (Lines{"Rewarded.loaded(rew)", "Rewarded.displayed(rew)", "Rewarded.revenuePaid(rew)",
                                     "Rewarded.rewardReceived(rew)", "Rewarded.hidden(rew)"}));
}

TEST_F(AdDeliveryTest, ScriptedOutcomesWithNothingToActOnAreRefusedWithAWarning) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  EXPECT_FALSE(sdk.CompleteLoad(AdFormat::interstitial));
  EXPECT_FALSE(sdk.FailLoad(AdFormat::rewarded, AdErrorCode::noFill));
  EXPECT_FALSE(sdk.Display(AdFormat::interstitial));
  EXPECT_FALSE(sdk.Hide(AdFormat::rewarded));
  EXPECT_FALSE(sdk.FailViewLoad(AdFormat::banner, AdErrorCode::noFill));
  engine.Frame(kFrame);
  EXPECT_TRUE(callbacks.lines.empty());
  // One log entry for each of the five refused calls, and no callback for any of them.
  EXPECT_EQ(log.entries().size(), 5u);
}

// --- Error codes ---

TEST(AdErrorCodeTest, EveryCodeNameReadsBackAsItsCode) {
  // The list is written out by hand, so a new error code has to be added here to be covered.
  for (AdErrorCode code : {AdErrorCode::unspecified, AdErrorCode::noFill, AdErrorCode::networkError,
                           AdErrorCode::networkTimeout, AdErrorCode::adLoadFailed, AdErrorCode::displayFailed,
                           AdErrorCode::adNotReady, AdErrorCode::alreadyShowing, AdErrorCode::invalidAdUnit,
                           AdErrorCode::notInitialized}) {
    EXPECT_EQ(AdErrorCodeFromName(AdErrorCodeName(code)), code) << AdErrorCodeName(code);
  }
  // Names are matched with their case, and an unknown or empty name gives no value instead of a
  // default code.
  EXPECT_FALSE(AdErrorCodeFromName("no_fill").has_value());
  EXPECT_FALSE(AdErrorCodeFromName("").has_value());
}

// --- The local test network ---

LocalTestAdNetworkSettings TestSettings() {
  // The delays are whole numbers of frames: at 0.125 s a frame, 0.25 is 2 frames, 0.5 is 4 and 2
  // is 16. A fill rate of 1 makes loads succeed unless a test forces otherwise, and an auto-close
  // of 0 leaves a shown ad open.
  LocalTestAdNetworkSettings s;
  s.initSeconds = 0.25;
  s.loadSeconds = 0.5;
  s.fillRate = 1;
  s.adSeconds = 5;
  s.autoCloseSeconds = 0;
  s.viewRetrySeconds = 2;
  return s;
}

class LocalNetworkTest : public ::testing::Test {
 protected:
  // Needs the engine to be constructed already. The pointer may be dereferenced because this
  // engine was given no SDK; for an engine that has one, ConfigureTestNetwork returns null.
  explicit LocalNetworkTest(LocalTestAdNetworkSettings settings = TestSettings())
      : network(*Ads::ConfigureTestNetwork(settings)) {}

  // Sets the key, initialises and runs until the initialised callback has arrived.
  void Initialize() {
    // Two frames cover the delay of 0.25 s. The final Take drops the "initialized" line, and with
    // it anything else collected so far, so expected lines have to be taken before calling this.
    network.SetSdkKey(kSecretKey);
    network.InitializeSdk();
    engine.RunFor(0.25, kFrame);
    ASSERT_TRUE(network.IsInitialized());
    callbacks.Take();
  }
  // A loaded ad of `format` for `unit`.
  void LoadReady(AdFormat format, const std::string& unit) {
    // Call Initialize first and leave failures unforced. Four frames pass, and the lines gathered
    // meanwhile are dropped. A failed ASSERT only leaves this helper; the test itself goes on.
    network.Load(format, unit);
    engine.RunFor(0.5, kFrame);
    ASSERT_TRUE(network.IsReady(format, unit));
    callbacks.Take();
  }

  // The sink comes first so that messages from the engine's construction are caught too and the
  // sink outlives the engine. The network reference and the callback log follow the engine that
  // they depend on.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  LocalTestAdNetwork& network;
  CallbackLog callbacks{network};
};

TEST(LocalNetworkDefaultTest, AnEngineWithoutAnSdkUsesTheLocalTestNetworkWithTheSettingsGiven) {
  {
    // The block ends this engine before the second is created, because Ads::Sdk answers for the
    // current engine.
    Engine engine;
    EXPECT_STREQ(Ads::Sdk().BackendName(), "LocalTestAdNetwork");
    LocalTestAdNetwork* network = Ads::ConfigureTestNetwork(TestSettings());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(&Ads::Sdk(), network);
    EXPECT_EQ(network->settings().viewRetrySeconds, 2);
  }
  auto scripted = std::make_shared<ScriptedAdSdk>();
  Engine engine({.ads = scripted});
  EXPECT_EQ(Ads::ConfigureTestNetwork(TestSettings()), nullptr) << "the description's SDK stays";
  EXPECT_EQ(&Ads::Sdk(), scripted.get());
}

// The delay is two frames long, so the check after the first shows that it is not cut short and
// the check after the second that it does not run over.
TEST_F(LocalNetworkTest, InitialisationCompletesAfterItsDelayOneFrameNotBefore) {
  network.SetSdkKey(kSecretKey);
  network.InitializeSdk();
  engine.Frame(kFrame);  // 0.125 s
  EXPECT_FALSE(network.IsInitialized());
  EXPECT_TRUE(callbacks.lines.empty());
  engine.Frame(kFrame);  // 0.25 s
  EXPECT_TRUE(network.IsInitialized());
  EXPECT_EQ(callbacks.Take(), (Lines{"initialized"}));
  network.InitializeSdk();
  // Eight frames, four times the delay, leave room for a second "initialized" to show up if the
  // repeated call had started anything.
  engine.RunFor(1, kFrame);
  EXPECT_TRUE(callbacks.lines.empty()) << "initialises once";
}

TEST_F(LocalNetworkTest, LoadsBeforeInitialisationAndWithoutAnAdUnitFailWithTheirCodes) {
  network.LoadInterstitial("inter");
  // One frame is enough although loads take four: a load refused outright does not wait for the
  // load delay.
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loadFailed(inter, NOT_INITIALIZED)"}));
  Initialize();
  network.LoadRewardedInterstitialAd("");
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"RewardedInterstitial.loadFailed(, INVALID_AD_UNIT)"}));
}

TEST_F(LocalNetworkTest, ALoadFillsAfterTheLoadDelayOneFrameNotBefore) {
  Initialize();
  network.LoadInterstitial("inter");
  EXPECT_TRUE(network.IsLoading(AdFormat::interstitial, "inter"));
  // Three frames, 0.375 s, must bring nothing; the fourth reaches 0.5 s and delivers the fill.
  engine.RunFor(0.5 - kFrame, kFrame);
  EXPECT_TRUE(callbacks.lines.empty());
  EXPECT_FALSE(network.IsInterstitialReady("inter"));
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loaded(inter)"}));
  EXPECT_TRUE(network.IsInterstitialReady("inter"));
  EXPECT_FALSE(network.IsInterstitialReady("other"));
}

TEST_F(LocalNetworkTest, ASecondLoadWhileLoadingIsIgnored) {
  Initialize();
  network.LoadRewardedAd("rew");
  engine.Frame(kFrame);
  network.LoadRewardedAd("rew");
  // Long enough for a second load to finish as well, so a single line means the repeated call
  // neither ran on its own nor was queued.
  engine.RunFor(2, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Rewarded.loaded(rew)"}));
}

struct LoadFailureCase {
  AdErrorCode code;
  const char* line;
};
// GoogleTest finds this by argument-dependent lookup and prints the code's name for a case instead
// of its raw bytes. It must stay in the namespace of the type.
void PrintTo(const LoadFailureCase& c, std::ostream* os) { *os << AdErrorCodeName(c.code); }

// LocalNetworkTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LocalNetworkLoadFailureTest : public LocalNetworkTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LocalNetworkLoadFailureTest, AForcedLoadFailureFailsEveryLoadWithItsCodeUntilCleared) {
  Initialize();
  network.SetLoadFailure(GetParam().code);
  network.LoadInterstitial("inter");
  // A forced failure takes the same 0.5 s as a fill. The setting stays until nullopt clears it,
  // after which the same unit loads normally.
  engine.RunFor(0.5, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{GetParam().line}));
  EXPECT_FALSE(network.IsInterstitialReady("inter"));
  network.SetLoadFailure(std::nullopt);
  network.LoadInterstitial("inter");
  engine.RunFor(0.5, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loaded(inter)"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, LocalNetworkLoadFailureTest,
                         ::testing::Values(LoadFailureCase{AdErrorCode::noFill, "Interstitial.loadFailed(inter, NO_FILL)"},
                                           LoadFailureCase{AdErrorCode::networkError,
                                                           "Interstitial.loadFailed(inter, NETWORK_ERROR)"},
                                           LoadFailureCase{AdErrorCode::adLoadFailed,
                                                           "Interstitial.loadFailed(inter, AD_LOAD_FAILED)"}));

TEST_F(LocalNetworkTest, FillRateDecidesTheShareOfLoadsThatFill) {
  Initialize();
  network.SetFillRate(0);
  network.LoadInterstitial("inter");
  engine.RunFor(0.5, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.loadFailed(inter, NO_FILL)"}));

  network.SetFillRate(0.5f);
  // Seeded after the loads above, so the sequence does not depend on how many random numbers those
  // used.
  Random::InitState(7);
  int filled = 0;
  constexpr int kLoads = 200;
  for (int i = 0; i < kLoads; ++i) {
    network.LoadInterstitial("inter");
    engine.RunFor(0.5, kFrame);
    // A filled ad is shown and completed to use it up, so the next load starts with nothing ready
    // and nothing on screen.
    if (network.IsInterstitialReady("inter")) {
      ++filled;
      network.ShowInterstitial("inter");
      network.CompleteShowingAd();
    }
    engine.Frame(kFrame);
  }
  // A fixed seed makes this exact run repeatable; the bounds only say "about half".
  EXPECT_GT(filled, kLoads / 4);
  // The bounds are 50 and 150 of 200 loads, both excluded. Multiplying before dividing keeps the
  // integer arithmetic exact.
  EXPECT_LT(filled, kLoads * 3 / 4);
}

// The value is corrected to the nearest bound, 1.5 to 1, and the warning quotes the value that was
// given. This works without initialising the network.
TEST_F(LocalNetworkTest, ABadFillRateIsClampedWithAWarning) {
  network.SetFillRate(1.5f);
  EXPECT_EQ(network.settings().fillRate, 1.0f);
  EXPECT_TRUE(log.ContainsFragment("fill rate 1.5 is outside 0..1"));
}

// How a shown full-screen ad ends, and the callbacks it gives.
struct ShowCase {
  const char* label;
  AdFormat format;
  double watchSeconds;      // game seconds on screen before the action
  char action;              // 'c' close button, 'f' complete (watched to the end), 'a' none: auto-close
  double autoCloseSeconds;  // 0: never
  Lines after;              // callbacks after "displayed" and "revenuePaid"
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

class LocalNetworkShowTest : public LocalNetworkTest, public ::testing::WithParamInterface<ShowCase> {};

// Runs one ending per case. The ad's length is 5 s from TestSettings, and whether a reward is due
// depends on the format and on the ad having been watched to its end.
TEST_P(LocalNetworkShowTest, AShownAdStaysUntilItEndsAndRewardsOnlyWhenWatchedToTheEnd) {
  const ShowCase& c = GetParam();
  Initialize();
  network.SetAutoCloseSeconds(c.autoCloseSeconds);
  const std::string unit = "unit";
  LoadReady(c.format, unit);
  network.Show(c.format, unit);
  EXPECT_EQ(network.showingFormat(), c.format);
  EXPECT_FALSE(network.IsReady(c.format, unit)) << "a shown ad is used up";
  // In the auto-close cases the ad ends during this run, since the time watched equals the
  // auto-close time; the test then performs no action of its own.
  engine.RunFor(c.watchSeconds, kFrame);
  if (c.action == 'c') {
    EXPECT_TRUE(network.CloseShowingAd());
  } else if (c.action == 'f') {
    EXPECT_TRUE(network.CompleteShowingAd());
  }
  // Closing queues its callbacks, so one more frame is needed to deliver them.
  engine.Frame(kFrame);
  const std::string name = AdFormatName(c.format);
  // These two come first in every case. The lines of a case leave out the format's name, which is
  // put in front here.
  Lines expected{name + ".displayed(unit)", name + ".revenuePaid(unit)"};
  for (const std::string& line : c.after) expected.push_back(name + "." + line);
  EXPECT_EQ(callbacks.Take(), expected);
  EXPECT_FALSE(network.showingFormat().has_value());
}

// A rewarded ad closed at 2 of 5 s gives only hidden; closed at 5 s it gives the reward and then
// hidden. Completing counts as watched whatever the time, so 0.5 s is enough there. Interstitials
// give no reward even after the full 5 s.
INSTANTIATE_TEST_SUITE_P(
    Endings, LocalNetworkShowTest,
    ::testing::Values(
        ShowCase{"RewardedClosedEarly", AdFormat::rewarded, 2, 'c', 0, {"hidden(unit)"}},
        ShowCase{"RewardedClosedAfterCountdown", AdFormat::rewarded, 5, 'c', 0, {"rewardReceived(unit)", "hidden(unit)"}},
        ShowCase{"RewardedCompleted", AdFormat::rewarded, 0.5, 'f', 0, {"rewardReceived(unit)", "hidden(unit)"}},
        ShowCase{"RewardedAutoClosedAfterCountdown", AdFormat::rewarded, 6, 'a', 6,
                 {"rewardReceived(unit)", "hidden(unit)"}},
        ShowCase{"RewardedAutoClosedBeforeCountdown", AdFormat::rewarded, 3, 'a', 3, {"hidden(unit)"}},
        ShowCase{"RewardedInterstitialCompleted", AdFormat::rewardedInterstitial, 1, 'f', 0,
                 {"rewardReceived(unit)", "hidden(unit)"}},
        ShowCase{"InterstitialCompletedHasNoReward", AdFormat::interstitial, 5, 'f', 0, {"hidden(unit)"}},
        ShowCase{"InterstitialClosedEarly", AdFormat::interstitial, 1, 'c', 0, {"hidden(unit)"}}));

TEST_F(LocalNetworkTest, TheCountdownOfAShownAdIsQueryableAndItStaysWithoutAutoClose) {
  Initialize();
  LoadReady(AdFormat::rewarded, "rew");
  network.ShowRewardedAd("rew");
  engine.RunFor(2, kFrame);
  // 5 s of ad less the 2 s just run.
  EXPECT_DOUBLE_EQ(network.showingSecondsLeft(), 3);
  EXPECT_FALSE(network.showingWatchedToEnd());
  engine.RunFor(60, kFrame);
  EXPECT_EQ(network.showingFormat(), AdFormat::rewarded);
  // After 62 s in all, the countdown rests at 0 and does not go below it, and the ad is still on
  // screen because auto-close is off.
  EXPECT_DOUBLE_EQ(network.showingSecondsLeft(), 0);
  EXPECT_TRUE(network.showingWatchedToEnd());
  ASSERT_NE(network.showingAd(), nullptr);
  EXPECT_EQ(network.showingAd()->adUnit, "rew");
  EXPECT_TRUE(network.ClickShowingAd());
  engine.Frame(kFrame);
  // The displayed and revenuePaid lines are still in the log, so only the last one is compared.
  EXPECT_EQ(callbacks.Take().back(), "Rewarded.clicked(rew)");
}

TEST_F(LocalNetworkTest, ShowsThatCannotDisplayFailWithTheirCodes) {
  Initialize();
  network.ShowInterstitial("inter");  // nothing loaded
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.displayFailed(inter, AD_NOT_READY)"}));

  LoadReady(AdFormat::interstitial, "inter");
  LoadReady(AdFormat::rewarded, "rew");
  network.ShowInterstitial("inter");
  // Refused although no frame has run since the first show: the screen counts as taken from the
  // call itself, and only the callbacks wait.
  network.ShowRewardedAd("rew");  // the interstitial is on screen
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.displayed(inter)", "Interstitial.revenuePaid(inter)",
                                     "Rewarded.displayFailed(rew, ALREADY_SHOWING)"}));
  EXPECT_TRUE(network.IsRewardedAdReady("rew")) << "a refused show keeps its ad";

  network.CompleteShowingAd();
  // Completing the interstitial first frees the screen; otherwise the next show would be refused
  // as already showing, which would hide the forced failure.
  network.SetDisplayFailure(AdErrorCode::displayFailed);
  network.ShowRewardedAd("rew");
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Interstitial.hidden(inter)", "Rewarded.displayFailed(rew, DISPLAY_FAILED)"}));
  EXPECT_FALSE(network.IsRewardedAdReady("rew")) << "a failed display uses the ad up";
  EXPECT_FALSE(network.showingFormat().has_value());
}

// Follows one banner from refusal through creation, fill, show and click to hiding. Filling and
// being seen are separate steps, and revenue needs both.
TEST_F(LocalNetworkTest, ABannerIsCreatedHiddenFillsAndPaysRevenueOnceWhenSeen) {
  network.CreateBanner("banner", AdViewPosition::bottomCenter);
  EXPECT_EQ(network.FindAdView(AdFormat::banner, "banner"), nullptr) << "refused before initialisation";
  Initialize();

  network.CreateBanner("banner", AdViewPosition::bottomCenter);
  network.SetBannerBackgroundColor("banner", Color(1, 1, 1, 1));
  const LocalTestAdNetwork::AdViewState* view = network.FindAdView(AdFormat::banner, "banner");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->visible);
  EXPECT_EQ(view->background, Color(1, 1, 1, 1));
  engine.RunFor(0.5, kFrame);
  // The banner fills while hidden, and there is no revenuePaid line yet because nobody has seen
  // it.
  EXPECT_EQ(callbacks.Take(), (Lines{"Banner.loaded(banner)"}));
  EXPECT_TRUE(view->filled);

  network.ShowBanner("banner");
  // The repeated show must not pay again: the lines below hold a single revenuePaid.
  network.ShowBanner("banner");
  EXPECT_TRUE(network.ClickAdView(AdFormat::banner));
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Banner.revenuePaid(banner)", "Banner.clicked(banner)"}));
  network.HideBanner("banner");
  EXPECT_FALSE(network.FindAdView(AdFormat::banner, "banner")->visible);
  // A hidden view cannot be clicked, although it is still filled.
  EXPECT_FALSE(network.ClickAdView(AdFormat::banner));
}

// The game asks for its banner on the first load before the SDK is even initialised; the
// request is kept and the banner comes up shown (and pays its impression once filled).
TEST_F(LocalNetworkTest, AShowOrHideAskedBeforeTheBannerExistsAppliesWhenItIsCreated) {
  struct Case {
    const char* unit;
    std::vector<bool> requests;  // true: ShowBanner, false: HideBanner, in order
    bool visible;
  };
  // The last request before creation decides: show then hide ends hidden, hide then show ends
  // visible.
  const Case cases[] = {
      {"show", {true}, true},
      {"show-twice", {true, true}, true},
      {"show-then-hide", {true, false}, false},
      {"hide-then-show", {false, true}, true},
  };
  for (const Case& c : cases) {
    for (bool show : c.requests) show ? network.ShowBanner(c.unit) : network.HideBanner(c.unit);
  }
  // In this message "show" is the ad unit of the first case.
  EXPECT_TRUE(log.ContainsFragment("no Banner show has been created yet; it will be shown once it is"));
  Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    network.CreateBanner(c.unit, AdViewPosition::bottomCenter);
    const LocalTestAdNetwork::AdViewState* view = network.FindAdView(AdFormat::banner, c.unit);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->visible, c.visible);
  }
  // All four banners were created at the same moment and fill together. Their lines come in order
  // of creation, each visible one paying right after its fill, and the hidden one only reports
  // loaded.
  engine.RunFor(0.5, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"Banner.loaded(show)", "Banner.revenuePaid(show)", "Banner.loaded(show-twice)",
                                     "Banner.revenuePaid(show-twice)", "Banner.loaded(show-then-hide)",
                                     "Banner.loaded(hide-then-show)", "Banner.revenuePaid(hide-then-show)"}))
      << "a banner shown from its creation pays its impression when it fills";
  // Requests are kept per ad unit, so those made for the other units do not make this banner
  // visible.
  network.CreateBanner("late", AdViewPosition::bottomCenter);
  EXPECT_FALSE(network.FindAdView(AdFormat::banner, "late")->visible) << "nothing was asked for this one";
}

TEST_F(LocalNetworkTest, AViewThatDidNotFillTriesAgainAfterTheRetryTime) {
  Initialize();
  network.SetLoadFailure(AdErrorCode::noFill);
  network.CreateMRec("mrec", AdViewPosition::bottomCenter);
  // The view loads by itself once created; no load call is made for it in this test.
  engine.RunFor(0.5, kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"MRec.loadFailed(mrec, NO_FILL)"}));
  network.SetLoadFailure(std::nullopt);
  // The retry time of 2 s counts from the failure. 15 frames, 1.875 s, must stay silent, and the
  // 16th brings the fill, with no further load delay of 0.5 s on top.
  engine.RunFor(2 - kFrame, kFrame);
  EXPECT_TRUE(callbacks.lines.empty());
  engine.Frame(kFrame);
  EXPECT_EQ(callbacks.Take(), (Lines{"MRec.loaded(mrec)"}));
}

// Goes through misuse as well as normal use, because warnings about the key or the initialisation
// are where the key could slip into a message.
TEST_F(LocalNetworkTest, TheSdkKeyAppearsInNoLogLineAndNoDump) {
  network.LoadInterstitial("early");  // warns: before initialisation
  network.SetSdkKey(kSecretKey);
  network.InitializeSdk();
  engine.RunFor(0.25, kFrame);
  network.SetSdkKey(kSecretKey);  // warns: after initialisation
  network.InitializeSdk();        // logs: once only
  LoadReady(AdFormat::rewarded, "rew");
  network.ShowRewardedAd("rew");
  network.CreateBanner("banner", AdViewPosition::bottomCenter);
  engine.RunFor(1, kFrame);

  // The three calls marked above should each log something; without entries the loop below would
  // check nothing.
  ASSERT_GE(log.entries().size(), 3u);
  for (const RecordingLogSink::Entry& entry : log.entries()) {
    EXPECT_EQ(entry.text.find(kSecretKey), std::string::npos) << entry.text;
  }
  const std::string dump = network.StateJson().Dump();
  EXPECT_EQ(dump.find(kSecretKey), std::string::npos) << dump;
  // The dump may say that a key is set, but not which.
  EXPECT_NE(dump.find("\"sdkKeySet\":true"), std::string::npos) << dump;
  // Only 1 of the ad's 5 s has passed, so the dump is taken with an ad on screen and covers that
  // part of the state.
  EXPECT_NE(dump.find("\"showing\":{"), std::string::npos) << dump;
}

// --- The settings file ---

std::string ShippedConfigPath() { return egg::testing::ContentPath("ads.json"); }

// A valid file with `replace` swapped in for `of` (one occurrence).
std::string Edited(const std::string& of, const std::string& replace) {
  std::string text = R"({
    "sdk": {"key": "test-sdk-key-local-SECRET"},
    "android": {"banner": "b", "interstitial": "i", "rewarded": "r", "rewardedInterstitial": "", "mrec": ""},
    "ios": {"banner": "ib"},
    "testNetwork": {"loadSeconds": 0.5, "fillRate": 0.9, "loadFailure": null, "displayFailure": "DISPLAY_FAILED"}
  })";
  // An empty search text would be found at position 0, so this case is handled first and returns
  // the valid file as it is.
  if (of.empty()) return text;
  // Takes the first occurrence, so an edit must quote enough text to hit the right place;
  // "loadSeconds" is searched for together with its value.
  const size_t at = text.find(of);
  // Without this, a change to the base text could turn an edit into no edit, and its case would
  // then be run on a valid file.
  if (at == std::string::npos) ADD_FAILURE() << "no " << of << " in the base file";
  return at == std::string::npos ? text : text.replace(at, of.size(), replace);
}

TEST(AdConfigTest, TheShippedFileLoadsWithFakeTestIdentifiers) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const AdConfigResult result = LoadAdConfig(ShippedConfigPath());
  ASSERT_TRUE(result.ok) << result.error;
  // A good file loads silently; any entry here would mean that the shipped settings cause a
  // message.
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(result.settings.sdkKey.empty());
  EXPECT_EQ(result.settings.sdkKey.rfind("test-", 0), 0u) << "the shipped key must be an obviously fake test value";
  // The other two Android units are left out because they may be empty, as in the base text above.
  for (const std::string* unit : {&result.settings.android.banner, &result.settings.android.interstitial,
                                  &result.settings.android.rewarded}) {
    EXPECT_EQ(unit->rfind("test-", 0), 0u) << *unit;
  }
  EXPECT_GE(result.settings.testNetwork.fillRate, 0.0f);
  EXPECT_LE(result.settings.testNetwork.fillRate, 1.0f);
}

TEST(AdConfigTest, AGoodFileFillsEveryFieldAndKeepsDefaultsForOmittedOnes) {
  const AdConfigResult result = ParseAdConfig(Edited("", ""), "ads.json");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.settings.sdkKey, kSecretKey);
  EXPECT_EQ(result.settings.android.banner, "b");
  EXPECT_EQ(result.settings.android.interstitial, "i");
  EXPECT_EQ(result.settings.android.rewarded, "r");
  EXPECT_EQ(result.settings.ios.banner, "ib");
  // For ios, units may be left out and stay empty; for android, a missing banner is an error, as
  // the MissingBanner case shows.
  EXPECT_EQ(result.settings.ios.interstitial, "");
  EXPECT_FLOAT_EQ(result.settings.testNetwork.fillRate, 0.9f);
  // A null in the file means that no failure is forced.
  EXPECT_FALSE(result.settings.testNetwork.loadFailure.has_value());
  EXPECT_EQ(result.settings.testNetwork.displayFailure, AdErrorCode::displayFailed);
  // Compared with a freshly made settings object, so the test keeps holding when the default
  // changes.
  EXPECT_DOUBLE_EQ(result.settings.testNetwork.adSeconds, LocalTestAdNetworkSettings{}.adSeconds);
}

// The text is a std::string because most cases build it with Edited. The error is compared whole,
// so rewording a message in the parser means changing it here too.
struct BadConfigCase {
  const char* label;
  std::string text;
  const char* error;  // the whole message
};
void PrintTo(const BadConfigCase& c, std::ostream* os) { *os << c.label; }

class AdConfigErrorTest : public ::testing::TestWithParam<BadConfigCase> {};

TEST_P(AdConfigErrorTest, ABadFileIsOneErrorNamingFileEntryAndFieldAndFallsBackToDefaults) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const AdConfigResult result = ParseAdConfig(GetParam().text, "content/ads.json");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, GetParam().error);
  // One fault must give one entry, not a series of follow-up messages, and that entry must not
  // quote the key even when the fault lies beside it.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::warning);
  EXPECT_EQ(log.entries()[0].text.find(kSecretKey), std::string::npos) << log.entries()[0].text;
  // The result holds the defaults even when the faulty part came after valid ones: a bad fill rate
  // also discards the units read from the same file.
  EXPECT_EQ(result.settings.android.banner, DefaultAdSettings().android.banner);
  EXPECT_EQ(result.settings.sdkKey, DefaultAdSettings().sdkKey);
}

// Messages go from file to entry to field to reason. In the Syntax case the closing brace is the
// ninth character, hence column 9. A misspelt name is reported as unknown rather than as the right
// one missing, and case matters, so "iOS" is not "ios".
INSTANTIATE_TEST_SUITE_P(
    Faults, AdConfigErrorTest,
    ::testing::Values(
        BadConfigCase{"Syntax", "{\"sdk\": }", "content/ads.json: line 1, column 9: unexpected character '}'"},
        BadConfigCase{"NotAnObject", "[1]", "content/ads.json: must hold an object (got array)"},
        BadConfigCase{"UnknownEntry", Edited("\"ios\"", "\"iOS\""),
                      "content/ads.json: entry \"iOS\": unknown entry (known entries: sdk, android, ios, testNetwork)"},
        BadConfigCase{"MissingSdk", R"({"android": {"banner": "b", "interstitial": "i", "rewarded": "r"}})",
                      "content/ads.json: entry \"sdk\": missing"},
        BadConfigCase{"KeyNotAString", Edited("\"test-sdk-key-local-SECRET\"", "42"),
                      "content/ads.json: entry \"sdk\": field \"key\": must be a string (got number)"},
        BadConfigCase{"KeyEmpty", Edited("\"test-sdk-key-local-SECRET\"", "\"\""),
                      "content/ads.json: entry \"sdk\": field \"key\": must not be empty"},
        BadConfigCase{"MisspeltKeyField", Edited("\"key\"", "\"Key\""),
                      "content/ads.json: entry \"sdk\": field \"Key\": unknown field (known fields: key)"},
        BadConfigCase{"AndroidNotAnObject", R"({"sdk": {"key": "k"}, "android": "test-banner"})",
                      "content/ads.json: entry \"android\": must be an object (got string)"},
        BadConfigCase{"MissingBanner", Edited("\"banner\": \"b\", ", ""),
                      "content/ads.json: entry \"android\": field \"banner\": missing"},
        BadConfigCase{"EmptyInterstitial", Edited("\"interstitial\": \"i\"", "\"interstitial\": \"\""),
                      "content/ads.json: entry \"android\": field \"interstitial\": must not be empty"},
        BadConfigCase{"IosUnitNotAString", Edited("\"ib\"", "true"),
                      "content/ads.json: entry \"ios\": field \"banner\": must be a string (got boolean)"},
        BadConfigCase{"FillRateAboveOne", Edited("0.9", "1.5"),
                      "content/ads.json: entry \"testNetwork\": field \"fillRate\": must be a share from 0 to 1 (got 1.5)"},
        BadConfigCase{"NegativeSeconds", Edited("\"loadSeconds\": 0.5", "\"loadSeconds\": -1"),
                      "content/ads.json: entry \"testNetwork\": field \"loadSeconds\": must be seconds from 0 to 3600 "
                      "(got -1)"},
        BadConfigCase{"SecondsNotANumber", Edited("\"loadSeconds\": 0.5", "\"loadSeconds\": \"0.5\""),
                      "content/ads.json: entry \"testNetwork\": field \"loadSeconds\": must be a number (got string)"},
        BadConfigCase{"UnknownErrorCode", Edited("\"DISPLAY_FAILED\"", "\"DISPLAY_FAIL\""),
                      "content/ads.json: entry \"testNetwork\": field \"displayFailure\": \"DISPLAY_FAIL\" is not an "
                      "error code (one of UNSPECIFIED, NO_FILL, NETWORK_ERROR, NETWORK_TIMEOUT, AD_LOAD_FAILED, "
                      "DISPLAY_FAILED, AD_NOT_READY, ALREADY_SHOWING, INVALID_AD_UNIT, NOT_INITIALIZED)"},
        BadConfigCase{"MisspeltNetworkField", Edited("\"fillRate\"", "\"fillrate\""),
                      "content/ads.json: entry \"testNetwork\": field \"fillrate\": unknown field (known fields: "
                      "initSeconds, loadSeconds, fillRate, loadFailure, displayFailure, adSeconds, autoCloseSeconds, "
                      "viewRetrySeconds)"}));

TEST(AdConfigTest, AMissingFileIsOneErrorAndTheDefaults) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const AdConfigResult result = LoadAdConfig("no/such/folder/ads.json");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "no/such/folder/ads.json: cannot be read (missing file or no permission)");
  // The logged line is the returned error plus a note on what is used instead; the error itself
  // does not contain that note.
  EXPECT_EQ(log.Count(result.error + "; using the built-in test ad settings"), 1);
  EXPECT_EQ(result.settings.android.rewarded, DefaultAdSettings().android.rewarded);
}

TEST(AdConfigTest, TheSettingsDumpLeavesTheKeyOut) {
  const AdConfigResult result = ParseAdConfig(Edited("", ""), "ads.json");
  ASSERT_TRUE(result.ok);
  const std::string dump = AdSettingsJson(result.settings).Dump();
  EXPECT_EQ(dump.find(kSecretKey), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"sdkKeySet\":true"), std::string::npos) << dump;
  // Error codes are dumped under the same names that the settings file uses for them.
  EXPECT_NE(dump.find("\"displayFailure\":\"DISPLAY_FAILED\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace egg
