// The level-selection panel's tree: a dim screen (a button that closes), the card with its
// title, close button and 3 × 4 cells with picture, number and padlock.
#include "content/scene/level_panel.h"

#include <string>

#include "content/scene/ui_builder.h"
#include "game/hud/level_selection_panel.h"
#include "game/hud/modal_panel.h"

namespace egg::content {
namespace {

const Color kInk{0.25f, 0.17f, 0.3f, 1};
const Color kPink{1.0f, 0.55f, 0.7f, 1};
constexpr int kColumns = 3;
constexpr int kRows = 4;
constexpr float kCellSize = 230;
constexpr float kCellGap = 30;

}  // namespace

GameObject& AuthorLevelPanel(GameObject& canvas, const LevelPanelSprites& s) {
  // The panel's root holds the dim screen and, over it, the card. A tap on the dim screen,
  // beside the card, closes the panel; a tap on the card finds no button above it.
  GameObject& root = UiStretched(canvas, "LevelSelection");
  root.AddComponent<ModalPanel>();
  LevelSelectionPanel& panel = root.AddComponent<LevelSelectionPanel>();
  Ref<LevelSelectionPanel> closer = panel;
  UiButton(root, "LevelsDim", {{0.5f, 0.5f}, {0, 0}, {6000, 6000}}, nullptr, [closer] { if (closer) closer->Close(); },
           {0.1f, 0.05f, 0.12f, 0.55f});

  const float gridWidth = kColumns * kCellSize + (kColumns - 1) * kCellGap;
  const float gridHeight = kRows * kCellSize + (kRows - 1) * kCellGap;
  Image& card = UiImage(root, "LevelCard", {{0.5f, 0.5f}, {0, 0}, {gridWidth + 120, gridHeight + 260}}, s.card);
  GameObject& c = card.gameObject();
  UiText(c, "LevelsTitle", {{0.5f, 1}, {0, -85}, {600, 100}}, "LEVELS", 72, kInk).raycastTarget = false;
  Button& close = UiButton(c, "LevelsCloseButton", {{1, 1}, {-75, -75}, {100, 100}}, s.button,
                           [closer] { if (closer) closer->Close(); }, kPink);
  UiText(close.gameObject(), "LevelsCloseLabel", {{0.5f, 0.5f}, {0, 4}, {100, 100}}, "X", 56, Color::White())
      .raycastTarget = false;

  GameObject& grid = UiElement(c, "LevelGrid", {{0.5f, 0.5f}, {0, -50}, {gridWidth, gridHeight}});
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int column = i % kColumns, row = i / kColumns;
    const Vec2 at{(static_cast<float>(column) - (kColumns - 1) * 0.5f) * (kCellSize + kCellGap),
                  ((kRows - 1) * 0.5f - static_cast<float>(row)) * (kCellSize + kCellGap)};
    Button& cell = UiButton(grid, "LevelCell" + std::to_string(i), {{0.5f, 0.5f}, at, {kCellSize, kCellSize}}, s.cell,
                            [closer, i] { if (closer) closer->OnCellPressed(i); });
    GameObject& g = cell.gameObject();
    Image& picture = UiImage(g, "LevelPicture", {{0.5f, 0.5f}, {0, 18}, {kCellSize - 40, kCellSize - 40}}, nullptr);
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    Text& number = UiText(g, "LevelNumber", {{0.5f, 0}, {0, 34}, {kCellSize, 60}}, "1", 44, kInk);
    number.raycastTarget = false;
    Image& lock = UiImage(g, "LevelLock", {{0.5f, 0.5f}, {0, 20}, {100, 110}}, s.lock, {0.45f, 0.4f, 0.5f, 1});
    lock.raycastTarget = false;
    panel.cells.push_back({Ref<Image>(g.GetComponent<Image>()), Ref<Image>(picture), Ref<Text>(number),
                           Ref<GameObject>(lock.gameObject())});
  }
  root.SetActive(false);
  return root;
}

}  // namespace egg::content
