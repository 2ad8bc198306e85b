// The game scene: every object of one level, authored in the order the game starts up in
// (the ad manager before the progress manager; the two surviving managers only on the
// first load).
#pragma once

#include <vector>

#include "game/progress/egg_variation_data.h"

namespace egg {
class Engine;
}

namespace egg::content {

// Name of the game scene, as GameManager reloads it.
inline constexpr const char* kGameSceneName = "game";
// Layer of the colour pots, molds and cover halves that the steps' tap rays hit.
inline constexpr int kContainerLayer = 8;

// Registers the game scene with `engine`.
void RegisterGameScene(Engine& engine);
// Builds the game scene's objects; what RegisterGameScene registers.
void AuthorGameScene();
// The level catalogue the game scene plays, loaded by RegisterGameScene (empty before).
std::vector<EggVariationData>& GameCatalogue();

}  // namespace egg::content
