// The table of scenes by name.
#include "content/scenes.h"

#include "content/sandbox/sandbox_scene.h"
#include "content/scene/game_scene.h"
#include "platform/scene/engine.h"

namespace egg::content {

void RegisterScenes(Engine& engine) {
  engine.RegisterScene("sandbox", sandbox::AuthorScene);
  RegisterGameScene(engine);
}

}  // namespace egg::content
