// The stage machine on the real game scene: Next through the three stages with their
// markers, pulses and bursts; the Next button giving one press per showing; the rating.
#include <gtest/gtest.h>

#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/spray_second_step.h"
#include "game/effects/emoji_particles_manager.h"
#include "game_scene_fixture.h"
#include "platform/core/random.h"
#include "platform/render/material.h"
#include "platform/ui/ui_system.h"

namespace egg::test {
namespace {

// Presses Next on the booted scene and follows the stage machine from colouring through spray to
// decorations, reading the outcome from the step objects, the state images, the recorded vibration
// pulses and the particle bursts. A second group of checks replaces the egg's two dyed materials
// and rates the result against the materials of the level's catalogue entry. The rating is partly
// random, so it is checked as a band over many draws.
int PlayingBursts() {
  int n = 0;
  for (const auto& p : EmojiParticles_Manager::instance->goodEmojiParticles) n += p->isPlaying() ? 1 : 0;
  return n;
}

TEST_F(GameSceneTest, NextWalksTheThreeStagesThenStartsTheFinale) {
  Boot();
  UIManager& ui = *UIManager::instance;
  EXPECT_EQ(ui.stateImages[0]->sprite, ui.inStateSprite);
  // Drops pulses recorded during start-up, so the lists and counts below belong to the presses
  // alone.
  pulses->Clear();

  level().OnNextButtonPressed();
  EXPECT_EQ(level().currentStage, GameStages::spray);
  EXPECT_FALSE(level().coloringFirstStep->isPlaying);
  EXPECT_EQ(level().spraySecondStep->currentEgg.get(), &egg());
  EXPECT_EQ(ui.stateImages[0]->sprite, ui.completedSprite);
  EXPECT_EQ(ui.stateImages[1]->sprite, ui.inStateSprite);
  EXPECT_EQ(pulses->Durations(), (std::vector<int>{50, 100})) << "Next, then the marker change";
  EXPECT_EQ(PlayingBursts(), 1);

  engine.RunFor(1.0);
  level().OnNextButtonPressed();
  EXPECT_EQ(level().currentStage, GameStages::decorations4);
  EXPECT_EQ(level().decorationStep->currentEgg.get(), &egg());
  EXPECT_EQ(level().decorationStep->showHint, level().showHint);
  EXPECT_EQ(ui.stateImages[1]->sprite, ui.completedSprite);
  EXPECT_EQ(ui.stateImages[2]->sprite, ui.inStateSprite);

  EXPECT_EQ(level().finaleStarts(), 0);
  level().OnNextButtonPressed();
  EXPECT_EQ(level().currentStage, GameStages::decorations4) << "the last stage stays";
  EXPECT_EQ(ui.stateImages[2]->sprite, ui.completedSprite);
  // The stage value no longer changes on the third press, so this counter is what shows that the
  // finale began.
  EXPECT_EQ(level().finaleStarts(), 1);
  // Three presses give three pulses of 50, and the three marker changes give three of 100.
  EXPECT_EQ(pulses->Count(50), 3);
  EXPECT_EQ(pulses->Count(100), 3);
}

TEST_F(GameSceneTest, TheNextButtonHidesItselfSoEachShowingGivesOnePress) {
  Boot();
  UIManager& ui = *UIManager::instance;
  // Shown directly, since no stage is played here to bring the button up.
  ui.ActivateNextButton();
  Button* next = ui.nextButton->GetComponent<Button>();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(UiSystem::Click(*next));
  EXPECT_FALSE(ui.nextButton->activeSelf());
  // The pointer is still valid because the button was deactivated, not destroyed.
  EXPECT_FALSE(UiSystem::Click(*next)) << "a hidden button takes no tap";
  EXPECT_EQ(level().currentStage, GameStages::spray);
}

// Dyes the egg's two slots with materials named as given, the way dips leave them.
void Dye(Egg& egg, const std::string& upper, const std::string& lower) {
  // Works on a copy of the whole list and sets it back, so slots other than these two keep their
  // materials.
  std::vector<std::shared_ptr<Material>> mats = egg.eggRenderer->sharedMaterials();
  mats[static_cast<size_t>(egg.upperRenderIndex)] = std::make_shared<Material>(upper);
  mats[static_cast<size_t>(egg.bottomRenderIndex)] = std::make_shared<Material>(lower);
  egg.eggRenderer->SetSharedMaterials(mats);
}

TEST_F(GameSceneTest, RatingIsOneForTwoMatchesAndFallsInItsBandOtherwise) {
  Boot();
  const std::string top = level().eggVariationData->topMat->name;
  const std::string bottom = level().eggVariationData->bottomMat->name;
  struct Case {
    std::string upper, lower;
    // Equal bounds mean the rating must be exactly 1; otherwise they are the inclusive band.
    float lo, hi;
  };
  // Names are compared without their " (Instance)" endings, however often repeated. One match
  // gives 0.7 to 0.85 whichever half it is; none gives 0.4 to 0.7.
  const Case cases[] = {
      {top, bottom, 1.0f, 1.0f},
      {top + " (Instance)", bottom + " (Instance) (Instance)", 1.0f, 1.0f},
      {top, "Nothing", 0.7f, 0.85f},
      {"Nothing", bottom, 0.7f, 0.85f},
      {"Nothing", "Nothing", 0.4f, 0.7f},
      {top == "Red" ? "red" : "RED", bottom, 0.7f, 0.85f},  // case matters
  };
  // A fixed seed repeats the same draws on each run, so a failure can be reproduced.
  Random::InitState(99);
  for (const Case& c : cases) {
    Dye(egg(), c.upper, c.lower);
    // A single draw could land inside the band by chance; 200 make a wrong band likely to show.
    for (int i = 0; i < 200; ++i) {
      float rating = level().CalculateRating();
      if (c.lo == c.hi) {
        ASSERT_EQ(rating, 1.0f) << c.upper << " / " << c.lower;
      } else {
        ASSERT_GE(rating, c.lo) << c.upper << " / " << c.lower;
        ASSERT_LE(rating, c.hi) << c.upper << " / " << c.lower;
      }
    }
  }
}

}  // namespace
}  // namespace egg::test
