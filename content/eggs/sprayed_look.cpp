// The sprayed look taking over the temporary copy's paint.
#include "content/eggs/sprayed_look.h"

#include "platform/core/log.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"

namespace egg::content::eggs {

void SprayedLookPaint::OnEnable() {
  PaintCanvas* source = paintSource.get();
  MeshRenderer* look = GetComponent<MeshRenderer>();
  if (source == nullptr || look == nullptr) {
    Debug::Log("Egg look '" + name() + "': no paint to show (" + (source == nullptr ? "no source" : "no renderer") +
               "); the plain glaze stays");
    return;
  }
  std::shared_ptr<Texture2D> paint = source->texture();
  if (!paint) return;
  for (const std::shared_ptr<Material>& m : look->materials()) {
    // The texture already holds the dip colours the copy was filled with.
    m->shader = ShaderKind::lit;
    m->SetRenderQueue(-1);
    m->color = Color::White();
    m->mainTexture = paint;
    m->mainTextureScale = {1, 1};
    m->mainTextureOffset = {0, 0};
  }
}

}  // namespace egg::content::eggs
