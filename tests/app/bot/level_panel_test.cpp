// The level-selection panel in the game scene, opened by taps from both places a player finds
// it (the settings during play, and the settings over the win panel): it comes up in front of
// whatever opened it, shows the levels as they stand, closes by its button and by a tap beside
// its card, and no tap on it or beside it reaches the game behind. Looking changes no progress.
#include <string>

#include <gtest/gtest.h>

#include "app/bot/play_targets.h"
#include "app/headless/object_point.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/hud/level_selection_panel.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "support/game_app.h"

namespace egg::headless {
namespace {

class LevelPanelTest : public GameAppTest {
 protected:
  void TapAt(Vec2 p) {
    app.input().Press(p.x, p.y);
    app.Frame();
    app.input().Release();
    app.Frame();
  }
  void Tap(const std::string& name) {
    Button* b = ShownButton(name);
    ASSERT_NE(b, nullptr) << name << " is not on screen";
    Vec2 p;
    std::string why;
    ASSERT_TRUE(ScreenPointOfObject(b->gameObject(), p, why)) << why;
    TapAt(p);
  }
  void Run(double seconds) {
    for (long long i = app.FramesFor(seconds); i > 0; --i) app.Frame();
  }
  GameObject& Panel() { return *UIManager::instance->levelSelectionHolder; }
  Transform& Card() {
    for (int i = 0; i < Panel().transform().childCount(); ++i) {
      Transform* child = Panel().transform().GetChild(i);
      if (child->gameObject().name == "LevelCard") return *child;
    }
    ADD_FAILURE() << "the panel has no card";
    return Panel().transform();
  }
  bool Open() { return Panel().activeInHierarchy(); }
  // The top-most graphic at a screen point is the panel's card (or something on it), or the
  // dim screen beside it.
  bool CardOnTopAt(Vec2 p) {
    const Graphic* top = app.engine().System<UiSystem>().Raycast(p);
    return top != nullptr && top->transform().IsChildOf(Card());
  }
  bool DimOnTopAt(Vec2 p) {
    const Graphic* top = app.engine().System<UiSystem>().Raycast(p);
    return top != nullptr && top->gameObject().name == "LevelsDim" && top->transform().IsChildOf(Panel().transform());
  }
  void OpenFromSettings() {
    Tap("SettingsButton");
    Tap("LevelsButton");
    ASSERT_TRUE(Open());
    ASSERT_EQ(ShownButton("LevelsButton"), nullptr) << "the settings panel closes behind the level panel";
  }
};

TEST_F(LevelPanelTest, OpenedDuringPlayItCoversTheGameAndClosesWithoutTouchingIt) {
  Run(2.5);
  ColoringFirstStep& colouring = *LevelManager::instance->coloringFirstStep;
  ASSERT_TRUE(colouring.isPlaying);
  const int storedLevel = PlayerPrefs::GetInt("levelSaveId", 1);
  OpenFromSettings();

  // The grid: level 1 is the one being played; every later one is locked.
  LevelSelectionPanel& panel = *Panel().GetComponent<LevelSelectionPanel>();
  ASSERT_FALSE(panel.cells.empty());
  EXPECT_EQ(panel.LevelOfCell(0), 1);
  EXPECT_EQ(panel.StateOfCell(0), LevelSelectionPanel::CellState::current);
  EXPECT_EQ(panel.StateOfCell(1), LevelSelectionPanel::CellState::locked);
  EXPECT_TRUE(panel.cells[1].lock->activeSelf());

  // Taps on the card where the pots are behind it, and on a locked level: nothing happens.
  const Vec2 centre{app.engine().screenWidth() * 0.5f, app.engine().screenHeight() * 0.5f};
  EXPECT_TRUE(CardOnTopAt(centre));
  int covered = 0;
  for (const auto& pot : GameManager::instance->colorContainers) {
    Vec2 p;
    ASSERT_TRUE(PointOnObject(pot->gameObject(), p));
    if (!CardOnTopAt(p)) continue;
    // The current level's cell resumes the level; the rest of the card takes taps and does nothing.
    const Graphic* top = app.engine().System<UiSystem>().Raycast(p);
    if (top->transform().IsChildOf(panel.cells[0].frame->transform())) continue;
    ++covered;
    TapAt(p);
    Run(0.3);
    EXPECT_TRUE(Open()) << "a tap on the card closed the panel";
    EXPECT_TRUE(colouring.inContaner) << "a tap on the panel dipped the egg into " << pot->GetMaterial()->name;
    if (!Open()) OpenFromSettings();
  }
  EXPECT_GT(covered, 0) << "the card lies over some pot";
  Tap("LevelCell1");
  EXPECT_TRUE(Open()) << "a locked level does nothing";

  // The close button closes it; the egg has not moved.
  Tap("LevelsCloseButton");
  EXPECT_FALSE(Open());
  Run(0.3);
  EXPECT_TRUE(colouring.inContaner);
  EXPECT_TRUE(colouring.isPlaying);

  // A tap beside the card closes it too, and is not a tap on the pot there.
  OpenFromSettings();
  // Beside the card: where a pot is, if one is, else a corner.
  Vec2 at{4, 4};
  for (const auto& pot : GameManager::instance->colorContainers) {
    Vec2 p;
    if (PointOnObject(pot->gameObject(), p) && DimOnTopAt(p)) at = p;
  }
  ASSERT_TRUE(DimOnTopAt(at));
  TapAt(at);
  EXPECT_FALSE(Open()) << "a tap beside the card closes the panel";
  Run(1.5);
  EXPECT_TRUE(colouring.inContaner) << "the tap that closed the panel reached the game";
  // A tap on the current level resumes the level too.
  OpenFromSettings();
  Tap("LevelCell0");
  EXPECT_FALSE(Open());

  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId", 1), storedLevel) << "looking at the levels changed the progress";
  EXPECT_EQ(GameManager::instance->currentLevel, 1);
}

TEST_F(LevelPanelTest, OpenedOverTheWinPanelItIsInFrontAndItsTapsStayOnIt) {
  Run(1);
  UIManager::instance->LevelCompleted(1.0f);  // the finale's end: level 2 is stored
  Run(2.5);
  ASSERT_NE(WinPanel::ins, nullptr);
  ASSERT_TRUE(WinPanel::ins->gameObject().activeInHierarchy());
  OpenFromSettings();

  LevelSelectionPanel& panel = *Panel().GetComponent<LevelSelectionPanel>();
  EXPECT_EQ(panel.StateOfCell(0), LevelSelectionPanel::CellState::finished);
  ASSERT_TRUE(panel.cells[0].picture->gameObject().activeSelf()) << "a finished level shows its egg";
  EXPECT_EQ(panel.cells[0].picture->sprite, GameManager::instance->eggVariationDatas[1].itemSprite);
  EXPECT_EQ(panel.StateOfCell(1), LevelSelectionPanel::CellState::current);
  EXPECT_EQ(panel.cells[1].frame->color, panel.currentColor) << "the current level is highlighted";
  EXPECT_EQ(panel.StateOfCell(2), LevelSelectionPanel::CellState::locked);

  // In front of the win panel: the panel takes the tap where the win panel's NEXT is, and
  // the reward is not taken.
  Button* next = ShownButton("NextLevelButton");
  ASSERT_NE(next, nullptr);
  const Vec2 at = UiSystem::ScreenCenterOf(*next->gameObject().GetComponent<RectTransform>());
  EXPECT_TRUE(CardOnTopAt(at) || DimOnTopAt(at));
  TapAt(at);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(WinPanel::ins->nextLevelButtonsHolder->activeSelf()) << "the tap went through to NEXT";
  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId", 1), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("coinSaveId", 0), 0);
}

}  // namespace
}  // namespace egg::headless
