// Shared pieces of the egg content builders: template objects with a mesh and materials,
// material lookup, and the egg outline the molds and covers are shaped around.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/art/meshes.h"
#include "game/progress/content_library.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"

namespace egg::content::eggs {

// The egg every mold fits: 2 world units tall, centred on its root, split at y = 0.
inline constexpr float kEggHeight = 2.0f;
inline constexpr float kEggRadius = 0.75f;
inline constexpr float kEggTaper = 0.12f;
std::vector<art::ProfilePoint> BaseEggProfile();

// A template object under `parent` (a root template when null) at `localPosition`.
GameObject& NewTemplate(std::string name, GameObject* parent, Vec3 localPosition = {});
// A child template carrying `mesh`.
GameObject& MeshPart(GameObject& parent, std::string name, std::shared_ptr<Mesh> mesh,
                     std::vector<std::shared_ptr<Material>> materials, Vec3 localPosition = {},
                     Vec3 localScale = {1, 1, 1});
// The library's material `name`; a missing one is a bug of this folder, logged, and replaced
// by a plain grey so that the template still draws.
std::shared_ptr<Material> Mat(const ContentLibrary& library, const std::string& name);
std::vector<std::shared_ptr<Material>> Repeat(const std::shared_ptr<Material>& material, int count);

// The builders, each registering what it makes (materials first: the others look them up).
void RegisterMaterials(ContentLibrary& library);
void RegisterEggTemplates(ContentLibrary& library);
void RegisterMoldTemplates(ContentLibrary& library);
void RegisterDecorationTemplates(ContentLibrary& library);

}  // namespace egg::content::eggs
