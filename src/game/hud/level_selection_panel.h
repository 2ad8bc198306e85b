// The level-selection panel: a page of levels as a grid, each finished level with the
// picture of its egg, the level being played highlighted, later ones locked; a close button
// and a tap beside the card close it. Looking at it changes nothing: the level number only
// grows, so a finished level is shown, not replayed, and a tap on the current one resumes it.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace egg {

class LevelSelectionPanel : public Component {
  EGG_COMPONENT(LevelSelectionPanel)

  enum class CellState { finished, current, locked };

  struct Cell {
    Ref<Image> frame;        // the cell's card, tinted by its state
    Ref<Image> picture;      // the egg of a finished or the current level
    Ref<Text> number;        // the level number
    Ref<GameObject> lock;    // shown on a locked level
  };

  std::vector<Cell> cells;  // in reading order; design-time
  Color finishedColor{1, 1, 1, 1};
  Color currentColor{1.0f, 0.55f, 0.7f, 1};
  Color lockedColor{0.82f, 0.8f, 0.86f, 1};

  // The first level of the page that holds `current`, pages of `perPage` levels from 1.
  static int FirstLevelOfPage(int current, int perPage);
  static CellState StateOf(int level, int current);

  // Fills the cells for the current level (also each time the panel opens).
  void Refresh();
  // A tap on a cell: the current level's closes the panel; the others change nothing.
  void OnCellPressed(int index);
  void Close();

  void OnEnable() override;

  // For tests: the level number cell `index` shows, and its state.
  int LevelOfCell(int index) const;
  CellState StateOfCell(int index) const;

 private:
  int firstLevel_ = 1;
  int currentLevel_ = 1;
};

}  // namespace egg
