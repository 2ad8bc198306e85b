// Progress and level building, played on the real game scene: the stored level and coins,
// the catalogue entry by level, hint levels, the interstitial cadence across reloads.
#include <gtest/gtest.h>

#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game_scene_fixture.h"

namespace egg::test {
namespace {

// Boots the real game scene over an in-memory preference store and compares what the managers hold
// with what the store holds. Starting values enter through the fixture's constructor, because the
// store is filled before the engine is built. Boot runs the frame in which the level is built, and
// a reload needs two frames: the old scene's last one, then the new scene's first, which reads the
// store again. The ad counter is static and outlives reloads, so the fixture zeroes it before each
// test.
TEST_F(GameSceneTest, FirstRunStartsLevelOneWithHintsOnCatalogueEntryOne) {
  Boot();
  EXPECT_EQ(game().currentLevel, 1);
  EXPECT_EQ(game().currentCoinAmount, 0);
  EXPECT_EQ(game().currentLevelIndex, 1);
  EXPECT_TRUE(level().showHint);
  ASSERT_TRUE(level().currentEgg);
  // Level 1 picks index 1 % n = 1, so a first run does not use entry 0. Comparing addresses shows
  // that the level points into the game's own list and holds no copy.
  EXPECT_EQ(level().eggVariationData, &game().eggVariationDatas[1]);
  EXPECT_TRUE(level().coloringFirstStep->isPlaying) << "SetupLevel opened the colouring step";
  EXPECT_EQ(UIManager::instance->levelNumberText->text, "LEVEL 1");
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "0");
  EXPECT_TRUE(egg().transform().IsChildOf(*game().levelHolder)) << "the egg is built under the level holder";
}

struct LevelCase {
  int storedLevel;
  bool hints;
};

class StoredLevelTest : public GameSceneTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works in
  // this initialiser.
  StoredLevelTest() : GameSceneTest({{"levelSaveId", GetParam().storedLevel}, {"coinSaveId", 85}}) {}
};

TEST_P(StoredLevelTest, PicksTheEntryByLevelModuloTheCatalogueAndHintsUpToLevelThree) {
  Boot();
  const int n = static_cast<int>(game().eggVariationDatas.size());
  // Stops the test if the catalogue came out short or empty, since the modulo below needs n above
  // zero. With ten entries, for example, level 10 would give index 0 and level 25 index 5.
  ASSERT_GE(n, 8);
  EXPECT_EQ(game().currentLevel, GetParam().storedLevel);
  EXPECT_EQ(game().currentLevelIndex, GetParam().storedLevel % n);
  EXPECT_EQ(level().showHint, GetParam().hints);
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "85");
  EXPECT_EQ(UIManager::instance->levelNumberText->text, "LEVEL " + std::to_string(GetParam().storedLevel));
}

// Levels 3 and 4 sit on either side of the hint limit; the larger ones exercise the modulo.
INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelTest,
                         ::testing::Values(LevelCase{3, true}, LevelCase{4, false}, LevelCase{9, false},
                                           LevelCase{10, false}, LevelCase{11, false}, LevelCase{25, false}));

TEST_F(GameSceneTest, CompletedLevelIsStoredAtOnceAndEveryThirdAsksForAnInterstitial) {
  Boot();
  // Four rounds rather than three, so the run also covers the first completion after the counter
  // has started over.
  for (int completed = 1; completed <= 4; ++completed) {
    game().LevelCompleted();
    EXPECT_EQ(prefs->stored().at("levelSaveId"), 1 + completed) << "written and saved at once";
    // The restart only asks for the reload. The first frame below finishes the old scene and the
    // second is the new scene's first.
    game().OnRestartLevel();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(game().currentLevel, 1 + completed) << "the reload reads the stored level";
  }
  // The SDK was never initialised by the script, so the ad is not ready: the request is only
  // logged, once, after the third completed level.
  EXPECT_EQ(log.Count("Inter.not ready...") + log.Count("Inter.Showing..."), 1);
  // One, not four: the count starts over after the third completion, and the fourth brings it to
  // 1. Being static, it kept its value through the reloads.
  EXPECT_EQ(GameManager::AdsCount, 1);
}

TEST_F(GameSceneTest, SkipAdvancesAndReloadsWithoutCountingTowardTheCadence) {
  Boot();
  game().LoadNextLevel();
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(game().currentLevel, 2);
  EXPECT_EQ(prefs->stored().at("levelSaveId"), 2);
  // Skipping stores the next level just as completing does, but leaves the ad counter alone.
  EXPECT_EQ(GameManager::AdsCount, 0);
}

TEST_F(GameSceneTest, CoinsAddUpAndAreSaved) {
  Boot();
  game().AddCoinsAmount(85);
  game().AddCoinsAmount(170);
  EXPECT_EQ(game().GetCoinsAmount(), 255);
  EXPECT_EQ(prefs->stored().at("coinSaveId"), 255);
  Reload();
  EXPECT_EQ(game().currentCoinAmount, 255);
}

// Values the loader accepts at the edges of a 32-bit int: the arithmetic saturates instead of
// wrapping, and what the game cannot use is clamped at load with one warning and written back.
struct ExtremeCase {
  // Also becomes the test's name once its spaces are removed, so it must be unique and hold just
  // letters, digits and spaces.
  const char* what;
  PreferenceEntries stored;
  int coinsAtLoad, levelAtLoad;
  // One for each stored value that had to be clamped, so a row with a bad level and bad coins
  // expects 2.
  int warnings;
  int coinsAfter, levelAfter;  // after AddCoinsAmount(100) and LevelCompleted()
};

class ExtremeProgressTest : public GameSceneTest, public ::testing::WithParamInterface<ExtremeCase> {
 protected:
  ExtremeProgressTest() : GameSceneTest(GetParam().stored) {}
};

TEST_P(ExtremeProgressTest, SaturatesAndClampsInsteadOfWrapping) {
  const ExtremeCase& c = GetParam();
  Boot();
  EXPECT_EQ(game().currentCoinAmount, c.coinsAtLoad);
  EXPECT_EQ(game().currentLevel, c.levelAtLoad);
  int warnings = 0;
  // Counts warnings from the whole log since the fixture was built, so an unrelated warning during
  // Boot would fail the test too.
  for (const auto& line : log.entries()) warnings += line.level == LogLevel::warning ? 1 : 0;
  EXPECT_EQ(warnings, c.warnings);
  // A missing key counts as 0, for the rows that store no coins. Where -5 was stored, this passes
  // only if that value has been replaced.
  EXPECT_EQ(prefs->stored().count("coinSaveId") ? prefs->stored().at("coinSaveId") : 0, c.coinsAtLoad);
  // 2147483600 + 100 would be 2147483700, above the largest int, so the coins stop at 2147483647.
  // A level already at that value stays there when completed.
  game().AddCoinsAmount(100);
  game().LevelCompleted();
  EXPECT_EQ(prefs->stored().at("coinSaveId"), c.coinsAfter);
  EXPECT_EQ(prefs->stored().at("levelSaveId"), c.levelAfter);
  // The saturated values must load again unchanged, not be clamped as invalid.
  Reload();
  EXPECT_EQ(game().currentCoinAmount, c.coinsAfter);
  EXPECT_EQ(game().currentLevel, c.levelAfter);
}

constexpr int kIntMax = 2147483647;

// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus applies. That row clamps both values: the level becomes 1 and then 2, the coins 0 and then
// 100.
INSTANTIATE_TEST_SUITE_P(
    Edges, ExtremeProgressTest,
    ::testing::Values(
        ExtremeCase{"coins near the top", {{"coinSaveId", 2147483600}}, 2147483600, 1, 0, kIntMax, 2},
        ExtremeCase{"the last level", {{"levelSaveId", kIntMax}}, 0, kIntMax, 0, 100, kIntMax},
        ExtremeCase{"negative coins", {{"coinSaveId", -5}, {"levelSaveId", 4}}, 0, 4, 1, 100, 5},
        ExtremeCase{"level zero", {{"levelSaveId", 0}}, 0, 1, 1, 100, 2},
        ExtremeCase{"the lowest int", {{"levelSaveId", -2147483647 - 1}, {"coinSaveId", -2147483647 - 1}}, 0, 1, 2,
                    100, 2}),
    [](const ::testing::TestParamInfo<ExtremeCase>& param) {
      // GoogleTest allows no spaces in a parameter name, so "level zero" becomes "levelzero".
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p) {
        if (*p != ' ') name += *p;
      }
      return name;
    });

TEST_F(GameSceneTest, ContainersTakeTheVariationsMaterialsInOrder) {
  Boot();
  const EggVariationData& entry = *level().eggVariationData;
  for (size_t i = 0; i < game().colorContainers.size(); ++i) {
    ColorContainer& pot = *game().colorContainers[i];
    if (i < entry.containerMaterials.size()) {
      EXPECT_EQ(pot.GetMaterial(), entry.containerMaterials[i]);
      // The pot's reported material and the one its renderer draws with are separate reads, so
      // both are checked.
      EXPECT_EQ(pot.colorRender->sharedMaterial(), entry.containerMaterials[i]);
    } else {
      EXPECT_EQ(pot.GetMaterial()->name, "PotGlaze") << "a pot the variation does not name keeps its own";
    }
  }
}

TEST_F(GameSceneTest, TheSurvivingManagersOutliveReloadsAndTheRestIsRebuilt) {
  Boot();
  // These references are held across the reload because they turn false when their object is
  // destroyed, where a raw pointer would dangle.
  Ref<AudioManagerMain> audio = AudioManagerMain::instance;
  Ref<MaxManager> adManager = MaxManager::ins;
  Ref<GameManager> firstGame = GameManager::instance;
  Ref<Egg> firstEgg = level().currentEgg;
  ASSERT_TRUE(audio);
  ASSERT_TRUE(adManager);
  Reload();
  EXPECT_EQ(AudioManagerMain::instance.get(), audio.get());
  EXPECT_EQ(MaxManager::ins.get(), adManager.get());
  EXPECT_FALSE(firstGame);
  EXPECT_FALSE(firstEgg);
  EXPECT_TRUE(GameManager::instance);
  EXPECT_TRUE(level().currentEgg);
  // One object rules out a second copy living beside the survivor.
  EXPECT_EQ(engine.FindObjectsOfType<AudioManagerMain>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<MaxManager>().size(), 1u);
}

TEST_F(GameSceneTest, ABrokenCatalogueIsReportedAndTheSceneStillRuns) {
  // A catalogue that failed to load reaches the scene empty.
  engine.LoadSceneImmediate("game");
  // Must come before the first frame, which builds the level; that is why this test does not call
  // Boot.
  game().eggVariationDatas.clear();
  engine.RunFrames(3);
  EXPECT_TRUE(log.Contains("GameManager: the level catalogue is empty, so no level can be built"));
  EXPECT_FALSE(level().currentEgg);
  EXPECT_EQ(UIManager::instance->levelNumberText->text, "LEVEL 1") << "the HUD keeps its authored look";
}

}  // namespace
}  // namespace egg::test
