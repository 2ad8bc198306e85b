// ColorContainer: the pot's material and paint surface.
#include "game/decorating/color_container.h"

#include "platform/core/log.h"

namespace egg {

void ColorContainer::Start() {
  // A material set before Start is kept; with no surface either, returnMat stays null and the
  // colouring step ignores taps here.
  if (!returnMat && colorRender) returnMat = colorRender->sharedMaterial();
}

void ColorContainer::ChangeMaterial(std::shared_ptr<Material> mat) {
  // Copied before the move below empties `mat`, so dips change even without a surface.
  returnMat = mat;
  if (MeshRenderer* r = colorRender.get()) {
    r->SetMaterial(std::move(mat));
  } else {
    Debug::Log("ColorContainer: '" + name() + "' has no paint surface to show its colour");
  }
}

void ColorContainer::SetColor(Color value) {
  containerColor = value;
  // Does not reassign returnMat, which is what a dip hands over.
  if (MeshRenderer* r = colorRender.get()) r->material()->color = value;
}

}  // namespace egg
