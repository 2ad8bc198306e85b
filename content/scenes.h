// Every scene the game can load, registered with the engine by name.
#pragma once

namespace egg {
class Engine;
}

namespace egg::content {

// Registers "game" (the game scene) and "sandbox" (the engine demo) with `engine`.
void RegisterScenes(Engine& engine);

}  // namespace egg::content
