// Every scene the game can load, registered with the engine by name.
#pragma once

namespace egg {
class Engine;
}

namespace egg::content {

// Registers "sandbox" (and the game's scenes as they are written) with `engine`.
void RegisterScenes(Engine& engine);

}  // namespace egg::content
