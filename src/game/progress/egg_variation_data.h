// One level variation of the catalogue (read-only at run time), and the loader that builds the
// catalogue from its data file, resolving names through the content library and refusing a
// bad file with one error that names the file, the entry and the field.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/scene/game_object.h"

namespace egg {

class ContentLibrary;

struct EggVariationData {
  std::shared_ptr<Sprite> itemSprite;                      // picture of the finished target egg (HUD reference image)
  Ref<GameObject> eggPrefab;                               // egg template; its root carries an Egg or a variant
  Color sprayColor;                                        // paint colour of the spray step, RGBA in [0, 1]
  std::vector<std::shared_ptr<Material>> containerMaterials;  // material of colour container i, by index
  std::shared_ptr<Material> topMat;                        // material the upper part must show to be rated right
  std::shared_ptr<Material> bottomMat;                     // material the lower part must show to be rated right
  Ref<GameObject> selectingMold;                           // mold set template of the colouring step
  Ref<GameObject> coverSprayMold;                          // cover mold group template of the spray step
  Ref<GameObject> eggTopDecoration;                        // top decoration template of the decoration step
  std::string name;                                        // the entry's name in the catalogue file, for logs
};

struct LevelCatalogueResult {
  std::vector<EggVariationData> variations;  // the catalogue in file order; empty when !ok
  bool ok = false;
  // When !ok: "<file>: entry <i> ("<name>"): field "<field>": <what is wrong>", or for
  // file-level faults "<file>: <what is wrong>" (syntax errors with line and column).
  std::string error;
};

// The largest catalogue accepted, in bytes: a few hundred levels fit many times over, and a
// runaway file is refused with a clear error instead of being parsed.
inline constexpr size_t kMaxCatalogueBytes = 1024 * 1024;

// Reads the catalogue file at `path` (named by `path` in errors). `containerCount` is the
// number of colour containers in the scene: no entry may name more container materials.
// Never throws; a failure is logged once as a warning and returned with no variations.
LevelCatalogueResult LoadLevelCatalogue(const std::string& path, const ContentLibrary& library, int containerCount);
// The same for catalogue text already in memory; `fileName` is what errors call it.
LevelCatalogueResult ParseLevelCatalogue(std::string_view text, std::string_view fileName,
                                         const ContentLibrary& library, int containerCount);

}  // namespace egg
