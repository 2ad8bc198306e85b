// The level-selection panel of the game scene: a dimmed screen that closes it on a tap, the
// card with its title, close button and a grid of level cells. Authored as the last child of
// the root canvas, so that it draws over the HUD, the settings panel and the win panel.
#pragma once

#include <memory>

#include "platform/render/sprite.h"
#include "platform/scene/engine.h"

namespace egg::content {

struct LevelPanelSprites {
  std::shared_ptr<Sprite> card;    // the panel's card
  std::shared_ptr<Sprite> cell;    // a level's cell, tinted by its state
  std::shared_ptr<Sprite> button;  // the close button
  std::shared_ptr<Sprite> lock;    // the padlock of a locked level
};

// Returns the panel's root object (inactive), for UIManager::levelSelectionHolder. Its children
// are the dim screen "LevelsDim" and the card "LevelCard".
GameObject& AuthorLevelPanel(GameObject& canvas, const LevelPanelSprites& sprites);

}  // namespace egg::content
