// The one way the content's authoring code makes a scene object.
#pragma once

#include <string>
#include <utility>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg::content {

// A new object named `name` under `parent` (at the scene's top when null), at `localPosition`.
inline GameObject& Create(std::string name, Transform* parent = nullptr, Vec3 localPosition = {}) {
  GameObject& g = Engine::Current().CreateGameObject(std::move(name), parent);
  g.transform().SetLocalPosition(localPosition);
  return g;
}

}  // namespace egg::content
