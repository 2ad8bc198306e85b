// Levels 1 to 3 played as a newcomer would: wherever the tutorial hand shows, a tap where it
// is (a sweep along its path while it sweeps); where it shows nothing, a dip into the pot
// whose colour the reference picture shows on the egg's half that is still open; the
// decoration tapped while it is over the egg, as the prompt says; Next when it comes up.
// Each level must end at 100 %: the hints lead to the picture's egg.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/bot/play_targets.h"
#include "app/headless/object_point.h"
#include "game/decorating/color_container.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ui/selectable.h"
#include "support/game_app.h"

namespace egg::headless {
namespace {

class NewcomerTest : public GameAppTest {
 protected:
  void Tap(Vec2 p) {
    app.input().Press(p.x, p.y);
    app.Frame();
    app.input().Release();
    app.Frame();
  }
  void Run(double seconds) {
    for (long long i = app.FramesFor(seconds); i > 0; --i) app.Frame();
  }
  bool TapButton(const char* name) {
    Button* b = ShownButton(name);
    Vec2 p;
    std::string why;
    if (b == nullptr || !ScreenPointOfObject(b->gameObject(), p, why)) return false;
    Tap(p);
    return true;
  }

  // Watches the shown hand for a moment: a hand that moves is followed by a sweep between
  // the ends it reached, with the finger down until Next comes up; one that stays is tapped.
  void FollowHand() {
    float left = 1e9f, right = -1e9f, y = 0;
    Vec2 last;
    for (long long i = app.FramesFor(2.1); i > 0; --i) {
      const HandView hand = Hand();
      if (hand.shown) {
        left = std::min(left, hand.at.x);
        right = std::max(right, hand.at.x);
        y = hand.at.y;
        last = hand.at;
      }
      app.Frame();
      if (i == app.FramesFor(2.1) - app.FramesFor(0.3) && right - left < 4) break;  // it stays: a tap
    }
    if (right - left < 4) {
      if (right < left) return;
      Tap(last);
      // The step takes the tap and the hand goes (or moves on) once the move is made.
      for (long long i = app.FramesFor(2); i > 0; --i) {
        const HandView now = Hand();
        if (!now.shown || (now.at - last).Length() > 20) break;
        app.Frame();
      }
      return;
    }
    actions += "sweep;";
    app.input().Press(right, y);
    const AirPrush& gun = *LevelManager::instance->spraySecondStep->sprayHolder;
    const UIManager& ui = *UIManager::instance;
    for (long long i = 0; i < app.FramesFor(30) && !NextShown(); ++i) {
      const float t = static_cast<float>(i) / 60.0f;  // one pass each way per second, as the hand
      const float phase = std::fmod(t, 2.0f);
      const float x = phase < 1 ? right + (left - right) * phase : left + (right - left) * (phase - 1);
      app.input().MoveTo(x, y);
      app.Frame();
      // The spray meter shows how much of the paint the covers still need.
      if (!NextShown()) {
        EXPECT_TRUE(ui.sliderImage->gameObject().activeInHierarchy()) << "the spray meter is not shown";
        EXPECT_NEAR(ui.sliderImage->fillAmount, gun.currentPainttime / gun.paintTime, 0.02f);
      }
    }
    EXPECT_GE(gun.currentPainttime, gun.paintTime) << "Next came up before the covers had their paint";
    app.Frame();
    EXPECT_EQ(ui.sliderImage->fillAmount, 1.0f) << "the meter is full when Next is up";
    app.input().Release();
    app.Frame();
  }

  std::string actions;  // what the newcomer did, for the failure message

  // One level as the newcomer plays it; returns the win panel's percentage.
  float PlayLevel() {
    LevelManager* level = LevelManager::instance.get();
    if (level == nullptr) return -1;
    Color pictureUpper, pictureLower;
    if (!PictureHalves(*level->eggVariationData->itemSprite, pictureUpper, pictureLower)) {
      ADD_FAILURE() << "the reference picture cannot be read";
      return -1;
    }
    for (long long frame = 0; frame < app.FramesFor(120); ++frame) {
      if (WinPanel* win = WinPanel::ins.get(); win != nullptr && win->ReceivedPercent()) return *win->ReceivedPercent();
      const HandView hand = Hand();
      const GameStages stage = level->currentStage;
      if (stage == GameStages::decorations4 && level->decorationStep->isPlaying) {
        // The prompt: tap when the decoration is over the egg (where the hand shows).
        const DecorationStep_Manager& d = *level->decorationStep;
        if (std::fabs(d.decorationTopHolder->transform().position().x) < d.posThreshold * 0.5f) {
          Tap(hand.shown ? hand.at : Vec2{app.engine().screenWidth() * 0.5f, app.engine().screenHeight() * 0.5f});
          continue;
        }
      } else if (hand.shown) {
        actions += "hand;";
        FollowHand();
        continue;
      } else if (stage == GameStages::coloringEgg) {
        // No hand: the picture decides. A half under a mold is kept; the open one is dipped
        // into the colour the picture shows there; Next once the egg looks like the picture.
        const ColoringFirstStep& c = *level->coloringFirstStep;
        const Egg& egg = *level->currentEgg;
        ColorContainer* upperPot = PotNearest(pictureUpper);
        ColorContainer* lowerPot = PotNearest(pictureLower);
        const bool upperRight = upperPot != nullptr && upperPot->GetMaterial()->name == egg.GetSelectedTopMatName();
        const bool lowerRight = lowerPot != nullptr && lowerPot->GetMaterial()->name == egg.GetSelectedBottomMatName();
        if (!c.inContaner && c.isPlaying && egg.hasUpperCover != egg.hasBottomcover) {
          const bool lowerOpen = egg.hasUpperCover;
          ColorContainer* pot = lowerOpen ? lowerPot : upperPot;
          Vec2 p;
          if (!(lowerOpen ? lowerRight : upperRight) && pot != nullptr && PointOnObject(pot->gameObject(), p)) {
            actions += "dip " + pot->GetMaterial()->name + ";";
            Tap(p);
            Run(0.3);
            continue;
          }
        }
        if (!(upperRight && lowerRight)) {
          app.Frame();
          continue;
        }
      }
      if (NextShown() && !hand.shown && TapButton("NextButton")) {
        actions += "next;";
        Run(0.3);
        continue;
      }
      app.Frame();
    }
    return -1;
  }
};

TEST_F(NewcomerTest, FollowingTheHintsOfLevelsOneToThreeMakesEachPictureEgg) {
  for (int levelNumber = 1; levelNumber <= 3; ++levelNumber) {
    SCOPED_TRACE("level " + std::to_string(levelNumber));
    for (long long i = app.FramesFor(2); i > 0 && !(LevelManager::instance && LevelManager::instance->currentEgg); --i) {
      app.Frame();
    }
    ASSERT_NE(GameManager::instance, nullptr);
    ASSERT_EQ(GameManager::instance->currentLevel, levelNumber);
    ASSERT_TRUE(LevelManager::instance->showHint) << "the first levels show the hand";
    const float percent = PlayLevel();
    EXPECT_EQ(percent, 100.0f) << LevelManager::instance->eggVariationData->name << ": the egg came out "
                              << LevelManager::instance->currentEgg->GetSelectedTopMatName() << " over "
                              << LevelManager::instance->currentEgg->GetSelectedBottomMatName() << " after " << actions;
    actions.clear();
    Run(2);
    const LevelManager* played = LevelManager::instance.get();
    ASSERT_TRUE(TapButton("NextLevelButton"));
    for (long long i = app.FramesFor(5); i > 0 && LevelManager::instance.get() == played; --i) app.Frame();
  }
}

}  // namespace
}  // namespace egg::headless
