// ContentLibrary: three name tables with refusals logged, lookups that never throw.
#include "game/progress/content_library.h"

#include "platform/core/log.h"

namespace egg {
namespace {

// Shared by the three Add methods. Both checks run before anything is stored, so a refusal leaves
// the map untouched. The key is a copy of `name`: renaming the item afterwards does not change the
// name it is found by.
template <class Map, class Value>
bool AddNamed(Map& map, const std::string& name, Value value, const char* kind) {
  if (name.empty()) {
    Debug::LogWarning(std::string("ContentLibrary: a ") + kind + " without a name cannot be registered");
    return false;
  }
  if (map.find(name) != map.end()) {
    Debug::LogWarning(std::string("ContentLibrary: a ") + kind + " named \"" + name +
                      "\" is already registered; the second one is ignored");
    return false;
  }
  map.emplace(name, std::move(value));
  return true;
}

// The maps are ordered by key, so walking one from the front already gives sorted names and no
// sort is needed.
template <class Map>
std::vector<std::string> KeysOf(const Map& map) {
  std::vector<std::string> names;
  names.reserve(map.size());
  for (const auto& entry : map) names.push_back(entry.first);
  return names;
}

}  // namespace

// A reference cannot be null, so unlike the other two Adds this one tests only what kind of object
// it was given.
bool ContentLibrary::AddTemplate(GameObject& templateObject) {
  if (!templateObject.isTemplate()) {
    Debug::LogWarning("ContentLibrary: '" + templateObject.name +
                      "' is a scene object, not a template; it would die with the scene and is not registered");
    return false;
  }
  return AddNamed(templates_, templateObject.name, Ref<GameObject>(templateObject), "template");
}

bool ContentLibrary::AddMaterial(std::shared_ptr<Material> material) {
  if (!material) {
    Debug::LogWarning("ContentLibrary: a null material cannot be registered");
    return false;
  }
  // The name is copied out first because the same call moves `material` away; reading
  // material->name among the arguments could happen after the move, through an empty pointer.
  std::string name = material->name;
  return AddNamed(materials_, name, std::move(material), "material");
}

bool ContentLibrary::AddSprite(std::shared_ptr<Sprite> sprite) {
  if (!sprite) {
    Debug::LogWarning("ContentLibrary: a null sprite cannot be registered");
    return false;
  }
  std::string name = sprite->name;
  return AddNamed(sprites_, name, std::move(sprite), "sprite");
}

// Nothing erases entries, so a destroyed template's name stays taken and is still listed by
// TemplateNames. The map's std::less<> comparator lets a string_view be looked up without building
// a std::string.
Ref<GameObject> ContentLibrary::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? Ref<GameObject>() : it->second;
}

// The caller receives a shared owner, so the material lives on for as long as that pointer is
// held, even if the library goes first.
std::shared_ptr<Material> ContentLibrary::FindMaterial(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> ContentLibrary::FindSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> ContentLibrary::TemplateNames() const { return KeysOf(templates_); }
std::vector<std::string> ContentLibrary::MaterialNames() const { return KeysOf(materials_); }
std::vector<std::string> ContentLibrary::SpriteNames() const { return KeysOf(sprites_); }

}  // namespace egg
