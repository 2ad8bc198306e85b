// Keeps the HUD's reference picture at its resting size while a panel is open over the play
// (the settings, the level choice): the settings open beside the picture's corner, and an
// enlarged picture would stand out all round the panel as a second card. A picture enlarged
// by a tap shrinks back as the panel opens; one that the level's introduction holds enlarged
// is not drawn until the introduction has shrunk it again.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/canvas.h"

namespace egg {
class RefrenceImage;
}

namespace egg::content {

class PictureUnderPanels final : public Component {
  EGG_COMPONENT(PictureUnderPanels)

  Ref<RefrenceImage> picture;  // the HUD's reference picture; design-time
  Ref<CanvasGroup> group;      // on the picture's card: hides it whole

  void LateUpdate() override;
};

}  // namespace egg::content
