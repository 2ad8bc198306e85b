// LevelSelectionPanel: the grid filled from the progress manager's level and catalogue.
#include "game/hud/level_selection_panel.h"

#include <string>

#include "game/hud/game_progress.h"
#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {

// Each enabling reads the level being played and derives the whole grid from it: the page's first
// level, then each cell's level and state by its position. Refresh stores both numbers, and taps
// are judged by them, so a tap answers to what was last drawn rather than to the live level.
// Closing deactivates the object, and the next enabling fills it anew.
int LevelSelectionPanel::FirstLevelOfPage(int current, int perPage) {
  if (perPage <= 0 || current < 1) return 1;
  return (current - 1) / perPage * perPage + 1;
}

LevelSelectionPanel::CellState LevelSelectionPanel::StateOf(int level, int current) {
  if (level < current) return CellState::finished;
  return level == current ? CellState::current : CellState::locked;
}

void LevelSelectionPanel::OnEnable() { Refresh(); }

void LevelSelectionPanel::Refresh() {
  const GameProgress* game = GameProgress::Current();
  currentLevel_ = game != nullptr ? game->CurrentLevel() : 1;
  // With no cells the page size is 0, which FirstLevelOfPage answers with 1 instead of dividing by
  // it. With 9 cells and level 14, 13 / 9 * 9 + 1 = 10, so the page shows 10 to 18.
  firstLevel_ = FirstLevelOfPage(currentLevel_, static_cast<int>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    Cell& cell = cells[i];
    const int level = firstLevel_ + static_cast<int>(i);
    const CellState state = StateOf(level, currentLevel_);
    if (Image* frame = cell.frame.get()) {
      frame->color = state == CellState::current ? currentColor : state == CellState::finished ? finishedColor : lockedColor;
    }
    if (Text* number = cell.number.get()) number->text = std::to_string(level);
    if (GameObject* lock = cell.lock.get()) lock->SetActive(state == CellState::locked);
    if (Image* picture = cell.picture.get()) {
      std::shared_ptr<Sprite> sprite;
      // The level's egg, as the progress manager picks it (level number modulo the catalogue).
      if (state != CellState::locked && game != nullptr) sprite = game->LevelPicture(level);
      picture->sprite = sprite;
      // The picture's object is hidden for a locked level, and also when no sprite was found for
      // an open one.
      picture->gameObject().SetActive(sprite != nullptr);
    }
  }
}

void LevelSelectionPanel::OnCellPressed(int index) {
  if (index < 0 || index >= static_cast<int>(cells.size())) return;
  if (StateOfCell(index) == CellState::current) Close();
}

void LevelSelectionPanel::Close() { gameObject().SetActive(false); }

int LevelSelectionPanel::LevelOfCell(int index) const { return firstLevel_ + index; }

LevelSelectionPanel::CellState LevelSelectionPanel::StateOfCell(int index) const {
  return StateOf(LevelOfCell(index), currentLevel_);
}

}  // namespace egg
