// The named design-time content the level catalogue refers to: templates (eggs, mold sets,
// cover groups, top decorations), materials and sprites, looked up by name. One per engine,
// as a system, so that it is built once and outlives scene loads like the templates it names.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/scene/engine.h"

namespace egg {

class ContentLibrary final : public EngineSystem {
 public:
  // Each Add registers under the item's own name, so that a material's registered name is the
  // name the rating compares. An empty name, a null item or a name already taken is refused
  // with a warning (the first registration stays); the result says whether it was added.
  bool AddTemplate(GameObject& templateObject);
  bool AddMaterial(std::shared_ptr<Material> material);
  bool AddSprite(std::shared_ptr<Sprite> sprite);

  // Null when nothing of that kind has the name (or the template has been destroyed).
  Ref<GameObject> FindTemplate(std::string_view name) const;
  std::shared_ptr<Material> FindMaterial(std::string_view name) const;
  std::shared_ptr<Sprite> FindSprite(std::string_view name) const;

  // Registered names in alphabetical order, for error messages and dumps.
  std::vector<std::string> TemplateNames() const;
  std::vector<std::string> MaterialNames() const;
  std::vector<std::string> SpriteNames() const;

  bool empty() const { return templates_.empty() && materials_.empty() && sprites_.empty(); }

 private:
  std::map<std::string, Ref<GameObject>, std::less<>> templates_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace egg
