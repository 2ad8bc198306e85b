// The second tutorial hand: when its object is enabled it fades in, sweeps left and right
// three times along the bottom of its parent, fades out and switches its object off.
// The passes are counted for the whole scene, so a later enabling only fades in and out.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/graphic.h"

namespace egg {

class SecondHintImage : public Component {
  EGG_COMPONENT(SecondHintImage)

  Ref<Image> targetImgRect;  // the hand picture, tinted and scaled; design-time
  int32_t counts = 0;        // back-and-forth passes made so far in this scene; never reset

  void OnEnable() override;

  // Places the hand at (-175, -500), fades it in over 0.3 s, makes the passes still owed
  // (1 s to (175, -500), 1 s back, anchored canvas units), fades it out over 0.3 s and
  // switches its own object off.
  Sequence MoveImageLoop();
};

}  // namespace egg
