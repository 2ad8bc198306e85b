// LevelSelectionPanel: the grid filled from the progress manager's level and catalogue.
#include "game/hud/level_selection_panel.h"

#include <string>

#include "game/progress/game_manager.h"
#include "platform/core/log.h"

namespace egg {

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
  const GameManager* game = GameManager::instance.get();
  currentLevel_ = game != nullptr ? game->currentLevel : 1;
  firstLevel_ = FirstLevelOfPage(currentLevel_, static_cast<int>(cells.size()));
  const size_t catalogueSize = game != nullptr ? game->eggVariationDatas.size() : 0;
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
      if (state != CellState::locked && catalogueSize > 0) {
        // The level's egg, as the progress manager picks it (level number modulo the catalogue).
        const EggVariationData& variation = game->eggVariationDatas[static_cast<size_t>(level) % catalogueSize];
        sprite = variation.itemSprite;
      }
      picture->sprite = sprite;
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
