// Template helpers shared by the egg content builders.
#include "content/eggs/parts.h"

#include "content/scene_object.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {

std::vector<art::ProfilePoint> BaseEggProfile() {
  // An odd ring count puts a ring exactly on the equator, where the halves meet.
  return art::EggProfile(kEggHeight, kEggRadius, kEggTaper, 33);
}

// A null parent yields a root template; otherwise the position is relative to the parent.
GameObject& NewTemplate(std::string name, GameObject* parent, Vec3 localPosition) {
  GameObject& g = Engine::Current().CreateTemplate(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  g.transform().SetLocalPosition(localPosition);
  return g;
}

GameObject& MeshPart(GameObject& parent, std::string name, std::shared_ptr<Mesh> mesh,
                     std::vector<std::shared_ptr<Material>> materials, Vec3 localPosition, Vec3 localScale) {
  // Position and scale are local, so nested parts inherit the parent's scale: a glint at x -0.2
  // under a visor scaled 1.1 in x sits 0.22 from its centre.
  GameObject& g = NewTemplate(std::move(name), &parent, localPosition);
  g.transform().SetLocalScale(localScale);
  AddMesh(g, std::move(mesh), std::move(materials));
  return g;
}

std::shared_ptr<Material> Mat(const ContentLibrary& library, const std::string& name) {
  if (auto m = library.FindMaterial(name)) return m;
  Debug::LogWarning("Egg content: no material named \"" + name + "\"; using plain grey");
  auto grey = std::make_shared<Material>(name);
  grey->color = Color(0.5f, 0.5f, 0.5f);
  return grey;
}

std::vector<std::shared_ptr<Material>> Repeat(const std::shared_ptr<Material>& material, int count) {
  // Every slot shares one material object, not copies. Negative counts become 0 before the cast,
  // since -1 as size_t would be enormous.
  return std::vector<std::shared_ptr<Material>>(static_cast<size_t>(count < 0 ? 0 : count), material);
}

}  // namespace egg::content::eggs
