// The egg's sprayed look keeps the spray pattern. While the egg is sprayed, the paint lands
// on its temporary copy; when the spray step ends the egg switches that copy off and this
// look on, and the look takes over the copy's painted texture, dip colours and spray alike.
#pragma once

#include "platform/paint/paint_canvas.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg::content::eggs {

class SprayedLookPaint final : public Component {
  EGG_COMPONENT(SprayedLookPaint)
  Ref<PaintCanvas> paintSource;  // the temporary copy's canvas (the egg's tempEffect)

  // Shows the source's texture on this object's renderer; without a source the look keeps
  // the materials it was authored with.
  void OnEnable() override;
};

}  // namespace egg::content::eggs
