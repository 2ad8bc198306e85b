// The game scene through the headless runner: the script `make play` runs, the game's own
// commands, and a damaged or missing preference file at start-up.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/game_app.h"

namespace egg::headless {
namespace {

using GameRunnerTest = GameAppTest;

// The stages are matched as literal text in the runner's output, so a change in the JSON's spacing
// breaks this even when all three complete.
TEST_F(GameRunnerTest, PlayScriptDrivesTheThreeStages) {
  EXPECT_TRUE(runner.RunFile(SourceRoot() + "/content/scripts/play.txt")) << err.str();
  EXPECT_NE(out.str().find("\"stages\": [\"completed\", \"completed\", \"completed\"]"), std::string::npos);
  EXPECT_EQ(app.vibrations().Count(50), 3);
}

// The two reloads must leave the launch event at one, while the analytics may be initialised
// again, hence the looser check.
TEST_F(GameRunnerTest, TheLaunchIsReportedOncePerRunAcrossReloads) {
  EXPECT_TRUE(runner.Run("frames 2\nload game\nframes 2\nload game\nframes 2\n")) << runner.error();
  EXPECT_EQ(app.analytics().Count(ProgressionStatus::start, "Game Launched"), 1);
  EXPECT_GE(app.analytics().initializeCount(), 1);
}

TEST_F(GameRunnerTest, ButtonCommandTapsTheHudAndFailsOnAHiddenOne) {
  EXPECT_FALSE(runner.Run("frames 2\nbutton NextButton\n"));
  EXPECT_NE(runner.error().find("no active button named 'NextButton'"), std::string::npos);
  EXPECT_TRUE(runner.Run("button SettingsButton\nframes 1\nexpect-hud level LEVEL 1\n")) << runner.error();
  // Lines are numbered afresh for each Run, so the error says script:1 although two scripts ran
  // before it.
  EXPECT_FALSE(runner.Run("expect-hud level LEVEL 2\n"));
  EXPECT_EQ(runner.error(), "script:1: expect-hud: HUD level is LEVEL 1, not LEVEL 2");
}

// A fresh folder for the preference file of one test.
struct TempFolder {
  // Needs a running test, since current_test_info() is null outside one. A parameterized test's
  // name contains a slash (".../missing"), so the path is nested and needs create_directories.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("egg-runner-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

struct StartCase {
  const char* name;
  const char* contents;  // nullptr: no file at all
  int level;
  bool warns;
};

// Not built on GameAppTest: each case must write its file before it constructs its own app.
class PreferenceFileStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(PreferenceFileStartTest, TheGameStartsAndADamagedFileIsReportedAndKept) {
  // Declared before the app, so it is destroyed after it and the folder outlives the app.
  TempFolder folder;
  const std::string file = (folder.path / "preferences.txt").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // app starts.
  if (GetParam().contents != nullptr) std::ofstream(file) << GetParam().contents;
  HeadlessDesc desc = GameDesc();
  desc.freshPreferences = false;
  desc.preferencesFile = file;
  HeadlessApp app(desc);
  ASSERT_TRUE(app.LoadScene("game"));
  app.RunFrames(2);
  ASSERT_TRUE(GameManager::instance);
  EXPECT_EQ(GameManager::instance->currentLevel, GetParam().level);
  int warnings = 0;
  // Only warnings that name this file count; others don't affect the result.
  for (const auto& e : app.log().entries()) warnings += e.level == LogLevel::warning && e.text.find(file) != std::string::npos;
  EXPECT_EQ(warnings, GetParam().warns ? 1 : 0);
  EXPECT_EQ(std::filesystem::exists(file + ".bad"), GetParam().warns);
}

// "truncated" is "stored" without its end line: level 7 is then ignored and the game starts at 1.
// The names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceFileStartTest,
    ::testing::Values(StartCase{"missing", nullptr, 1, false},
                      StartCase{"stored", "egg-boutique-preferences 1\nlevelSaveId=7\nend\n", 7, false},
                      StartCase{"garbage", "\x01\x02 not a preference file", 1, true},
                      StartCase{"truncated", "egg-boutique-preferences 1\nlevelSaveId=7\n", 1, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace egg::headless
