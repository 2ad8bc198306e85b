// Whole levels played the way a player does: scripts of taps and drags that make a matching
// and a non-matching egg, and the autoplay bot across several levels.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/bot/autoplay.h"
#include "support/game_app.h"
#include "platform/prefs/preferences.h"
#include "game/hud/win_panel.h"

namespace egg::headless {
namespace {

class LevelPlayTest : public GameAppTest {
 protected:
  float Percent() {
    WinPanel* panel = WinPanel::ins.get();
    return panel != nullptr && panel->ReceivedPercent() ? *panel->ReceivedPercent() : -1.0f;
  }
};

TEST_F(LevelPlayTest, TwoColourEggMadeByTapsMatchesTheTarget) {
  ASSERT_TRUE(runner.RunFile(SourceRoot() + "/content/scripts/two-colour.txt")) << runner.error();
  EXPECT_NE(out.str().find("\"upper\": \"Red\", \"lower\": \"Blue\""), std::string::npos) << out.str();
  EXPECT_EQ(Percent(), 100.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId", 0), 3) << "the finale stored the next level";
}

TEST_F(LevelPlayTest, OneColourEggMissesTheTargetAndIsRatedLower) {
  ASSERT_TRUE(runner.RunFile(SourceRoot() + "/content/scripts/one-colour-miss.txt")) << runner.error();
  EXPECT_NE(out.str().find("\"upper\": \"Yellow\", \"lower\": \"Yellow\""), std::string::npos) << out.str();
  EXPECT_GE(Percent(), 40.0f);
  EXPECT_LE(Percent(), 70.0f);
}

TEST_F(LevelPlayTest, ThreeLevelsAskForOneInterstitialAfterTheThirdAndPayEveryReward) {
  std::ostringstream table;
  AutoplayOptions options;
  options.levels = 3;
  Autoplay bot(app, options, table);
  ASSERT_TRUE(bot.Run()) << bot.error() << "\n" << table.str();
  ASSERT_EQ(bot.played().size(), 3u);
  int sum = 0;
  for (const auto& level : bot.played()) sum += level.coinsEarned;
  EXPECT_EQ(bot.played().back().balance, sum);
  EXPECT_EQ(GameManager::instance->currentCoinAmount, sum);
  EXPECT_EQ(GameManager::instance->currentLevel, 4);

  // The interstitial is asked for once in the three levels (on the third completion: the
  // counter is back at 0 after it).
  int requests = 0;

  for (const auto& line : app.log().entries()) {
    if (line.text == "Inter.Showing..." || line.text == "Inter.not ready...") {
      ++requests;
    }
  }
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(GameManager::AdsCount, 0) << "the cadence restarted after the request";
}

// Three levels, so the third's panel opens under the interstitial: the bot waits for it to close
// before it asks for the rewarded ad, and that level is paid double too.
TEST_F(LevelPlayTest, TheRewardedAdDoublesTheCoinsOnceEachLevelEvenAfterAnInterstitial) {
  std::ostringstream table;
  AutoplayOptions options;
  options.levels = 3;
  options.reward = AutoplayOptions::Reward::twice;
  Autoplay bot(app, options, table);
  ASSERT_TRUE(bot.Run()) << bot.error() << "\n" << table.str();
  ASSERT_EQ(bot.played().size(), 3u);
  for (const auto& level : bot.played()) {
    EXPECT_EQ(level.coinsEarned, 2 * static_cast<int>(level.rating * 100 + 1e-3f)) << "level " << level.level;
  }
  EXPECT_TRUE(app.log().Contains("Inter.Showing...")) << "the third level's interstitial was shown";
}

}  // namespace
}  // namespace egg::headless
