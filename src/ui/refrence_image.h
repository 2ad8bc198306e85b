// The reference picture on the HUD: the egg the level asks for. For now it only takes the
// level's picture and sits at its normal size; its introduction animation (grow, hold,
// shrink) and the tap to enlarge arrive with the reference-image work.
#pragma once

#include <memory>

#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace egg {

class RefrenceImage : public Component {
  EGG_COMPONENT(RefrenceImage)

  Ref<Image> refImage;  // shows the reference picture; design-time

  // Shows `value` in refImage (null clears the picture).
  void SetImageValue(std::shared_ptr<Sprite> value);
  // Puts the picture at its normal size: local scale (1, 1, 1).
  void SetStartScale();
};

}  // namespace egg
