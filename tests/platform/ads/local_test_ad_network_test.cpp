// The local test network with and without its screens: off by default (no objects, game time,
// auto-close as before); on, a shown ad's countdown runs on unscaled time and only the player
// closes it; switching them off or replacing the network leaves no objects and no held pointer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/recording/scripted_ad_sdk.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"

#include "local_test_ad_fixture.h"

namespace egg {
namespace {

using test::kFrame;
using test::ObjectsNamed;

// Shared start for the tests below: a fresh engine and a test network brought to the point where a
// rewarded ad is ready and a banner has been created but not shown. Screens stay as the network
// sets them until a test switches them.
class NetworkScreensTest : public ::testing::Test {
 protected:
  // Each wait matches a delay in the quick settings: 0.25 s is two frames for start-up, 0.5 s is
  // four frames for the load. The ready check is an ASSERT in a helper, so on failure it leaves
  // Install alone and the calling test carries on.
  void Install(double autoCloseSeconds) {
    network = Ads::ConfigureTestNetwork(test::QuickAdSettings(autoCloseSeconds));
    network->rewardedCallbacks.onRewardReceived.AddListener(
        [this](const std::string&, const AdReward&, const AdInfo&) { ++rewards; });
    network->SetSdkKey("key");
    network->InitializeSdk();
    engine.RunFor(0.25, kFrame);
    network->LoadRewardedAd("rew");
    network->CreateBanner("ban", AdViewPosition::bottomCenter);
    engine.RunFor(0.5, kFrame);
    ASSERT_TRUE(network->IsRewardedAdReady("rew"));
  }

  // Order matters here: the sink must exist before the scope that refers to it, and the engine,
  // declared after both, is destroyed first, while the sink is still in place.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  LocalTestAdNetwork* network = nullptr;
  int rewards = 0;
};

TEST_F(NetworkScreensTest, ScreensAreOffByDefaultAndMakeNoObjects) {
  Install(6);
  EXPECT_FALSE(network->screensEnabled());
  network->ShowBanner("ban");
  network->ShowRewardedAd("rew");
  engine.RunFor(1, kFrame);
  EXPECT_EQ(network->screens(), nullptr);
  EXPECT_EQ(ObjectsNamed(engine, "TestAdScreens"), 0);
  EXPECT_FALSE(Input::System().capturedByOverlay()) << "headless runs keep the pointer";
  // Together with the second already run, this makes 6 s, the auto-close time.
  engine.RunFor(5, kFrame);
  EXPECT_FALSE(network->showingFormat().has_value()) << "auto-close still ends the ad without screens";
  EXPECT_EQ(rewards, 1);
}

struct ClockCase {
  const char* label;
  bool screens;
  float timeScale;
  double autoCloseSeconds;
  double runSeconds;        // real seconds after the show
  bool stillShowing;
  double secondsLeft;       // of the countdown, when still showing
  int rewards;              // granted so far
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.label; }

class NetworkClockTest : public NetworkScreensTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(NetworkClockTest, TheCountdownRunsOnRealTimeAndOnlyThePlayerClosesWithScreensOn) {
  const ClockCase& c = GetParam();
  Install(c.autoCloseSeconds);
  network->SetScreensEnabled(c.screens);
  network->ShowRewardedAd("rew");
  // Set after Install, so start-up and loading are finished before a paused or slowed clock
  // applies.
  Time::SetTimeScale(c.timeScale);
  engine.RunFor(c.runSeconds, kFrame);
  EXPECT_EQ(network->showingFormat().has_value(), c.stillShowing);
  // A closed ad has no countdown to check, so the secondsLeft of such a row is never read.
  if (c.stillShowing) {
    EXPECT_DOUBLE_EQ(network->showingSecondsLeft(), c.secondsLeft);
    // At half speed with screens, 3 real seconds give 3 elapsed and 5 - 3 = 2 left. Paused without
    // screens, 5 * 0 gives 0 elapsed and all 5 left.
    EXPECT_DOUBLE_EQ(network->showingElapsedSeconds(), c.screens ? c.runSeconds : c.runSeconds * c.timeScale);
  }
  EXPECT_EQ(rewards, c.rewards);
}

// The last row runs 30 s, far past the 5 s ad: the time left stops at 0 while elapsed goes on to
// 30. No reward is granted yet, because the ad is still open.
INSTANTIATE_TEST_SUITE_P(
    Clocks, NetworkClockTest,
    ::testing::Values(ClockCase{"NoScreensPausedGameStopsTheCountdown", false, 0, 0, 5, true, 5, 0},
                      ClockCase{"ScreensPausedGameKeepsCounting", true, 0, 0, 5, true, 0, 0},
                      ClockCase{"ScreensHalfSpeedCountsRealSeconds", true, 0.5f, 0, 3, true, 2, 0},
                      ClockCase{"NoScreensAutoCloseEndsTheAd", false, 1, 6, 6, false, 0, 1},
                      ClockCase{"ScreensIgnoreAutoClose", true, 1, 6, 30, true, 0, 0}));

TEST_F(NetworkScreensTest, SwitchingTheScreensOffMidAdRemovesThemAndAutoCloseTakesOver) {
  Install(6);
  network->SetScreensEnabled(true);
  network->ShowRewardedAd("rew");
  engine.Frame(kFrame);
  ASSERT_NE(network->screens(), nullptr);
  EXPECT_EQ(ObjectsNamed(engine, "TestAdScreens"), 1);
  EXPECT_TRUE(Input::System().capturedByOverlay());

  network->SetScreensEnabled(false);
  EXPECT_EQ(network->screens(), nullptr);
  EXPECT_FALSE(Input::System().capturedByOverlay()) << "the pointer is let go at once";
  engine.Frame(kFrame);
  EXPECT_EQ(ObjectsNamed(engine, "TestAdScreens"), 0) << "destroyed at the end of the frame";
  EXPECT_TRUE(network->showingFormat().has_value());
  // Two frames have already passed since the show, so 6 s more covers the auto-close delay.
  engine.RunFor(6, kFrame);
  EXPECT_FALSE(network->showingFormat().has_value()) << "game-time auto-close again";
  EXPECT_EQ(rewards, 1);
}

TEST_F(NetworkScreensTest, ReplacingTheNetworkTakesItsScreensAndItsHoldOnThePointerWithIt) {
  Install(0);
  network->SetScreensEnabled(true);
  network->ShowBanner("ban");
  network->ShowRewardedAd("rew");
  engine.Frame(kFrame);
  ASSERT_EQ(ObjectsNamed(engine, "TestAdScreens"), 1);
  ASSERT_TRUE(Input::System().capturedByOverlay());

  // The network member still holds the pointer from Install, so nothing after this call goes
  // through it; the checks use only the input system and the engine.
  Ads::ConfigureTestNetwork(test::QuickAdSettings(0));
  EXPECT_FALSE(Input::System().capturedByOverlay());
  engine.Frame(kFrame);
  EXPECT_EQ(ObjectsNamed(engine, "TestAdScreens"), 0);
  EXPECT_EQ(ObjectsNamed(engine, "TestAdBanner"), 0);
}

}  // namespace
}  // namespace egg
