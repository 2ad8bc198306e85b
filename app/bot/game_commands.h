// Script commands of the game scene: press HUD buttons by name, drive the stage machine,
// and read the HUD, the sounds played and the vibration pulses.
#pragma once

#include <cstdint>

#include "app/headless/script_runner.h"
#include "platform/core/json.h"

namespace egg {
enum class GameStages : int32_t;  // game/level_manager.h
}

namespace egg::headless {

// Adds hud, button, next, level, sounds, vibrations, expect-sound, expect-vibration,
// expect-hud to `runner` (see docs/headless-runner.md).
void AddGameCommands(ScriptRunner& runner);

// The HUD as JSON: level caption, coin labels, stage markers, which panels are shown.
Json HudJson();

// The stage as scripts and the browser test name it: "coloringEgg", "spray", "decorations4".
const char* StageName(GameStages stage);

}  // namespace egg::headless
