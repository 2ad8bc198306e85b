// A colour pot of the colouring step: the material a dip gives the egg, its paint surface
// and the place where the splash plays. Its tap collider sits on the same object.
#pragma once

#include <memory>

#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

namespace egg {

class ColorContainer : public Component {
  EGG_COMPONENT(ColorContainer)
  Color containerColor;                    // the last colour given by SetColor
  Ref<Transform> particlePlayPos;          // where the splash plays (world position)
  Ref<MeshRenderer> colorRender;           // the pot's paint surface
  std::shared_ptr<Material> returnMat;     // what a dip here gives the egg; the surface's own when unset

  void Start() override;
  // The pot now gives `mat` and shows it on its paint surface.
  void ChangeMaterial(std::shared_ptr<Material> mat);
  std::shared_ptr<Material> GetMaterial() const { return returnMat; }
  void SetColor(Color value);
};

}  // namespace egg
