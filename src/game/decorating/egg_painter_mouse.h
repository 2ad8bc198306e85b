// A finger painter: while the pointer is held it paints the surface tagged "Player" under
// the finger. Nothing else in the game refers to it; it works wherever it is placed.
#pragma once

#include "platform/paint/paint_brush.h"
#include "platform/paint/paint_canvas.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"

namespace egg {

class EggPainterMouse : public Component {
  EGG_COMPONENT(EggPainterMouse)
  PaintBrush brush;              // design-time: what the finger paints with
  Ref<Camera> mainCamera;        // the main camera, taken on the first frame
  RaycastHit hitInfo;            // result of the last finger ray
  Ref<PaintCanvas> paintCanvas;  // the canvas of the object last painted

  void Start() override;
  void Update() override;

 private:
  Ref<GameObject> warnedAbout_;  // the last "Player" object logged for having no canvas
  bool warnedNoCamera_ = false;   // the missing camera is logged once
};

}  // namespace egg
