// Registration of the egg content and loading of the level catalogue against it.
#include "content/eggs/egg_content.h"

#include "content/art/sprites.h"
#include "content/eggs/parts.h"
#include "platform/scene/engine.h"

namespace egg::content {
namespace {

// Pixels a side of each level's reference picture: the drawn stand-in, and the picture
// rendered into it where there is a renderer (reference_pictures.h).
constexpr int kReferenceSpriteSize = 256;

// Whether this engine's library has the egg content yet. Other content may share the
// library, so an empty check would not tell.
struct EggContentState final : EngineSystem {
  bool registered = false;
};

}  // namespace

void RegisterEggContent(ContentLibrary& library) {
  // Materials first: every template builder looks its materials up by name.
  eggs::RegisterMaterials(library);
  eggs::RegisterEggTemplates(library);
  eggs::RegisterMoldTemplates(library);
  eggs::RegisterDecorationTemplates(library);
}

ContentLibrary& EggContent() {
  ContentLibrary& library = Engine::Current().System<ContentLibrary>();
  EggContentState& state = Engine::Current().System<EggContentState>();
  if (!state.registered) {
    state.registered = true;
    RegisterEggContent(library);
  }
  return library;
}

LevelCatalogueResult LoadGameCatalogue(const ContentLibrary& library, int containerCount, const std::string& path) {
  LevelCatalogueResult result = LoadLevelCatalogue(path, library, containerCount);
  for (EggVariationData& level : result.variations) {
    if (level.itemSprite) continue;
    level.itemSprite =
        art::DrawTwoToneEgg("Reference " + level.name, level.topMat->color, level.bottomMat->color, kReferenceSpriteSize);
  }
  return result;
}

}  // namespace egg::content
