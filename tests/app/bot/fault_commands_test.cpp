// The ad faults, as a table: each scenario starts on a level's open win panel, drives the test
// ad network with the fault commands and the panel's buttons, and compares the stored coins
// before and after: every credit happens exactly once or not at all, and a reward never pays
// another level's panel. Then the fault commands' own checks, the ad state in `dump`, and the
// stored progress across a quit while the panel is open.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/bot/fault_commands.h"
#include "app/headless/dump.h"
#include "game/hud/win_panel.h"
#include "game/services/max_manager.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/desktop/file_store.h"
#include "platform/prefs/preferences.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace egg::headless {
namespace {

// A level driven by Next to its win panel, then two seconds for the count-up: the panel's
// buttons are offered and the rewarded ad is loaded.
constexpr const char* kToTheWinPanel =
    "wait 0.5\nnext\nwait 1\nnext\nwait 1.5\nnext\nwait-hud winPanel true 20\nwait 2\n";

int StoredCoins() { return PlayerPrefs::GetInt("coinSaveId", 0); }

class FaultCommandsTest : public GameAppTest {
 protected:
  FaultCommandsTest() { AddFaultCommands(runner); }

  // Runs `script`; false (with the runner's message as a failure) when it fails.
  bool Run(const std::string& script) {
    const bool ok = runner.Run(script, "scenario");
    EXPECT_TRUE(ok) << err.str();
    return ok;
  }
  // Plays to the panel and returns the coins it offers (0 when it did not open).
  int ToTheWinPanel() {
    if (!Run(kToTheWinPanel) || WinPanel::ins.get() == nullptr) return 0;
    return WinPanel::ins->earnedValue;
  }
  LocalTestAdNetwork& Network() { return dynamic_cast<LocalTestAdNetwork&>(Ads::Sdk()); }
};

struct AdFaultCase {
  const char* name;
  std::function<void()> before;  // run in C++ before the script (an interstitial, ...)
  const char* script;            // on the open panel
  int multiple;                  // coins credited, in units of the level's earned coins
};

class AdFaultTable : public FaultCommandsTest, public ::testing::WithParamInterface<AdFaultCase> {};

TEST_P(AdFaultTable, EachCreditHappensExactlyOnceOrNotAtAll) {
  const AdFaultCase& c = GetParam();
  const int earned = ToTheWinPanel();
  ASSERT_GT(earned, 0) << "the panel opened with a rating";
  const int before = StoredCoins();
  const int loads = app.engine().sceneLoadCount();
  if (c.before) c.before();
  ASSERT_TRUE(Run(c.script));
  EXPECT_EQ(StoredCoins() - before, c.multiple * earned) << c.name;
  EXPECT_NE(app.engine().sceneLoadCount(), loads) << "the next level loaded";
  // Time for any reward still on its way: it must find no panel to pay.
  app.RunFor(3);
  EXPECT_EQ(StoredCoins() - before, c.multiple * earned) << c.name << ", after the dust settled";
}

void ShowInterstitialNow() { MaxManager::ins->ShowInterstitial(); }

INSTANTIATE_TEST_SUITE_P(
    Scenarios, AdFaultTable,
    ::testing::Values(
        AdFaultCase{"the plain reward", nullptr, "button NextLevelButton\nwait 4\n", 1},
        AdFaultCase{"the ad watched until it closes itself", nullptr, "button DoubleCoinsButton\nwait 10\n", 2},
        AdFaultCase{"the ad completed at once", nullptr, "button DoubleCoinsButton\nwait 0.5\nad-complete\nwait 4\n", 2},
        AdFaultCase{"next pressed over the ad, its reward 0.3 s later", nullptr,
                    "button DoubleCoinsButton\nwait 5.7\nbutton NextLevelButton\nwait 4\n", 1},
        AdFaultCase{"a failed show", nullptr,
                    "ad-show rewarded fail\nbutton DoubleCoinsButton\nwait 1\nbutton NextLevelButton\nwait 4\n", 1},
        AdFaultCase{"the ad closed early", nullptr,
                    "button DoubleCoinsButton\nwait 2\nad-close\nwait 1\nbutton NextLevelButton\nwait 4\n", 1},
        AdFaultCase{"the reward after the ad hides", nullptr,
                    "ad-reward after-hide\nbutton DoubleCoinsButton\nwait 0.5\nad-complete\nwait 4\n", 2},
        AdFaultCase{"the reward 1 s late", nullptr,
                    "ad-reward late 1\nbutton DoubleCoinsButton\nwait 0.5\nad-complete\nwait 5\n", 2},
        AdFaultCase{"the reward late, after the plain one was taken", nullptr,
                    "ad-reward late 1\nbutton DoubleCoinsButton\nwait 0.5\nad-complete\nwait 0.1\n"
                    "button NextLevelButton\nwait 5\n",
                    1},
        AdFaultCase{"the reward after the reload", nullptr,
                    "ad-reward after-reload\nbutton DoubleCoinsButton\nwait 0.5\nad-complete\nwait 0.5\n"
                    "button NextLevelButton\nwait 5\n",
                    1},
        AdFaultCase{"the interstitial up over the panel", ShowInterstitialNow,
                    "wait 0.1\nbutton DoubleCoinsButton\nwait 1\nbutton NextLevelButton\nwait 4\n", 1}),
    [](const ::testing::TestParamInfo<AdFaultCase>& param) {
      std::string name;
      for (const char* p = param.param.name; *p != '\0'; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) name += *p;
      }
      return name;
    });

TEST_F(FaultCommandsTest, ARewardArrivingOnTheNextLevelsPanelIsNotPaidThere) {
  const int first = ToTheWinPanel();
  ASSERT_GT(first, 0);
  // The 98 s case: the reward comes long after the level moved on, while level 2's panel is up.
  ASSERT_TRUE(Run("ad-reward late 60\nbutton DoubleCoinsButton\nwait 0.5\nad-complete\nwait 0.5\n"
                  "button NextLevelButton\nwait 5\n"));
  EXPECT_EQ(StoredCoins(), first);
  const int second = ToTheWinPanel();
  ASSERT_GT(second, 0);
  ASSERT_TRUE(Run("wait 50\n"));
  EXPECT_EQ(Network().heldRewardCount(), 0u) << "the late reward has arrived";
  EXPECT_EQ(StoredCoins(), first) << "level 1's late reward was paid by level 2's panel";
  ASSERT_NE(WinPanel::ins.get(), nullptr)
      << "level 2's panel is gone: level 1's late reward was taken by it and the game moved on";
  EXPECT_FALSE(WinPanel::ins->RewardTaken()) << "level 2's panel took nothing";
  EXPECT_TRUE(app.log().Contains(
      "MaxManager: the win panel that asked for the double-coins ad is gone; its reward is dropped"));
  ASSERT_TRUE(Run("button NextLevelButton\nwait 4\n"));
  EXPECT_EQ(StoredCoins(), first + second);
}

TEST_F(FaultCommandsTest, LoadFailuresOfOneFormatShowInTheDumpWithTheRetryDelayUntilOk) {
  ASSERT_TRUE(Run("wait 1\nad-load interstitial fail NETWORK_ERROR\n"));
  // The interstitial is loaded already: fail its next load by using it up.
  MaxManager::ins->ShowInterstitial();
  ASSERT_TRUE(Run("wait 0.5\nad-complete\nwait 1\n"));
  const Json state = StateJson(app);
  const Json* inter = state.Find("ads")->Find("formats")->Find("Interstitial");
  ASSERT_NE(inter, nullptr);
  EXPECT_EQ(inter->Find("loadFailure")->AsString(), "NETWORK_ERROR");
  EXPECT_FALSE(inter->Find("loaded")->AsBool());
  EXPECT_EQ(inter->Find("retryAttempt")->AsNumber(), 1);
  EXPECT_EQ(inter->Find("retryDelaySeconds")->AsNumber(), 2);
  EXPECT_TRUE(inter->Find("retryPending")->AsBool());
  const Json* rewarded = state.Find("ads")->Find("formats")->Find("Rewarded");
  EXPECT_TRUE(rewarded->Find("loaded")->AsBool()) << "the other formats still fill";
  EXPECT_TRUE(rewarded->Find("loadFailure")->isNull());

  ASSERT_TRUE(Run("ad-load interstitial ok\nwait 3\n"));
  const Json after = StateJson(app);
  const Json* again = after.Find("ads")->Find("formats")->Find("Interstitial");
  EXPECT_TRUE(again->Find("loaded")->AsBool()) << "the retry filled";
  EXPECT_EQ(again->Find("retryAttempt")->AsNumber(), 0);
}

TEST_F(FaultCommandsTest, BadArgumentsAreRefusedWithTheReason) {
  struct Bad {
    const char* line;
    const char* message;
  };
  const Bad cases[] = {
      {"ad-load banana fail", "'banana' is not interstitial, rewarded, rewardedInterstitial, banner or mrec"},
      {"ad-show banner fail", "'banner' is not interstitial, rewarded or rewardedInterstitial"},
      {"ad-load rewarded maybe", "the second argument is fail or ok, not 'maybe'"},
      {"ad-load rewarded fail SOON", "no error code is named 'SOON'"},
      {"ad-reward late", "late needs SECONDS"},
      {"ad-reward late -1", "SECONDS must be above 0"},
      {"ad-reward sometimes", "TIMING is with-close, after-hide, after-reload or late, not 'sometimes'"},
      {"ad-complete", "no ad is showing"},
      {"ad-close", "no ad is showing"},
  };
  for (const Bad& bad : cases) {
    err.str("");
    EXPECT_FALSE(runner.Run(std::string(bad.line) + "\n", "bad")) << bad.line;
    EXPECT_NE(err.str().find(bad.message), std::string::npos) << bad.line << ": " << err.str();
  }
}

TEST_F(FaultCommandsTest, FailingSavesWarnOnceKeepTheProgressAndStoreItWhenSavesWorkAgain) {
  ASSERT_TRUE(Run("prefs-fail\nset-pref levelSaveId 5\nset-pref coinSaveId 7\n"));
  EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_TRUE(PlayerPrefs::LastSaveFailed());
  int warnings = 0;
  for (const auto& line : app.log().entries()) warnings += line.level == LogLevel::warning ? 1 : 0;
  EXPECT_EQ(warnings, 1) << "two failed saves, one warning";
  ASSERT_TRUE(Run("prefs-ok\nset-pref musicSId 1\n"));
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
  EXPECT_FALSE(PlayerPrefs::LastSaveFailed());
}

// Leaving while the win panel is open keeps the new level but not its coins; once a button is
// pressed, the coins are credited once, 2.5 s later, and a restart never pays them again.
TEST(ProgressAcrossAQuit, ThePanelsCoinsAreStoredOnceAtTheirTimeAndNeverPaidAgain) {
  test::TempFolder folder("egg-quit");
  const std::string file = folder / "preferences.txt";
  auto boot = [&] {
    HeadlessDesc desc = GameDesc();
    desc.freshPreferences = false;
    desc.preferencesFile = file;
    return std::make_unique<HeadlessApp>(desc);
  };
  auto play = [](HeadlessApp& app, const std::string& script) {
    std::ostringstream out, err;
    ScriptRunner runner(app, out, err);
    AddGameCommands(runner);
    EXPECT_TRUE(runner.Run(script, "quit")) << err.str();
  };
  auto storedOnDisk = [&] {
    FilePreferenceStore store(file);
    return store.Load();
  };

  {
    GameManager::AdsCount = 0;
    auto app = boot();
    ASSERT_TRUE(app->LoadScene("game"));
    play(*app, kToTheWinPanel);
  }  // quit with the panel open
  EXPECT_EQ(storedOnDisk(), (PreferenceEntries{{"levelSaveId", 2}}));

  int earned = 0;
  {
    auto app = boot();
    ASSERT_TRUE(app->LoadScene("game"));
    play(*app, kToTheWinPanel);
    earned = WinPanel::ins->earnedValue;
    ASSERT_GT(earned, 0);
    play(*app, "button NextLevelButton\nwait 2.45\n");
    EXPECT_EQ(storedOnDisk(), (PreferenceEntries{{"levelSaveId", 3}})) << "not credited before its time";
    play(*app, "wait 0.1\n");
    EXPECT_EQ(storedOnDisk(), (PreferenceEntries{{"coinSaveId", earned}, {"levelSaveId", 3}}));
  }  // quit during the fade, before the reload

  {
    auto app = boot();
    ASSERT_TRUE(app->LoadScene("game"));
    play(*app, kToTheWinPanel);
    EXPECT_EQ(storedOnDisk(), (PreferenceEntries{{"coinSaveId", earned}, {"levelSaveId", 4}}))
        << "the restarted game pays nothing again";
  }
}

}  // namespace
}  // namespace egg::headless
