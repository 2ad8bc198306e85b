// The design-time content the level catalogue names: colour materials, the egg templates and
// their four variants, mold sets, cover mold groups and top decorations, all registered by
// name in the engine's ContentLibrary; and the loading of the level catalogue against it.
#pragma once

#include <string>

#include "content/content_folder.h"
#include "game/progress/content_library.h"
#include "game/progress/egg_variation_data.h"

namespace egg::content {

// Layer of the molds and the cover halves: the colouring and spray steps' tap rays see it
// (their containerLayer mask includes bit 1 << kPickLayer, as the colour containers' does).
inline constexpr int kPickLayer = 8;

// Builds every material, sprite and template below and registers it in `library`. Needs a live
// Engine (templates are engine objects, kept outside the scene, surviving loads). Call once
// per engine: a second call would find every name taken and build orphans.
void RegisterEggContent(ContentLibrary& library);

// The engine's content library, with the egg content registered on first use.
ContentLibrary& EggContent();

// Loads the catalogue at `path` against `library` (see docs/catalogue.md) and gives every
// level that names no itemSprite a drawn two-tone picture of its target colours. On a fault
// the result holds no variations and the error, which has been logged.
LevelCatalogueResult LoadGameCatalogue(const ContentLibrary& library, int containerCount,
                                       const std::string& path = ContentFilePath("levels.json"));

}  // namespace egg::content
