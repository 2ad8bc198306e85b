// The one way the content's authoring code makes a scene object and gives it a mesh.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

namespace egg::content {

// A new object named `name` under `parent` (at the scene's top when null), at `localPosition`.
inline GameObject& Create(std::string name, Transform* parent = nullptr, Vec3 localPosition = {}) {
  GameObject& g = Engine::Current().CreateGameObject(std::move(name), parent);
  g.transform().SetLocalPosition(localPosition);
  return g;
}

// Gives `object` a mesh and a renderer drawing sub-mesh i with materials[i].
inline MeshRenderer& AddMesh(GameObject& object, std::shared_ptr<Mesh> mesh,
                             std::vector<std::shared_ptr<Material>> materials) {
  object.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = std::move(mesh); });
  return object.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(std::move(materials)); });
}

}  // namespace egg::content
