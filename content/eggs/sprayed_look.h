// The egg's sprayed look keeps the spray pattern. While the egg is sprayed, the paint lands
// on its temporary copy; when the spray step ends the egg switches that copy off and this
// look on, and the look takes over the copy's painted texture, dip colours and spray alike.
//
// The cover kept the paint off the egg wherever it was closed, so the look keeps the spray
// only inside the cover's shapes (cover_stencil.h), in the level's spray colour and with the
// shapes' crisp edges: a shape that took a fair share of paint comes out whole, like paint
// through a stencil; outside the shapes the dip colours show. Without a level (no registered
// LevelManager) the copy's texture is shown as it is.
#pragma once

#include "platform/paint/paint_canvas.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg::content::eggs {

class SprayedLookPaint final : public Component {
  EGG_COMPONENT(SprayedLookPaint)
  // Of a shape's texels, the share that must have taken paint for the whole shape to show.
  static constexpr float kWholeShapeShare = 0.15f;

  Ref<PaintCanvas> paintSource;  // the temporary copy's canvas (the egg's tempEffect)

  // Shows the source's texture on this object's renderer; without a source the look keeps
  // the materials it was authored with.
  void OnEnable() override;
};

// Keeps the particle paint in the spray's colour: copies the start colour of the emitter on
// this object (which the spray step sets to the level's spray colour) into the brush of its
// ParticlesPaint every frame.
class SprayPaintColor final : public Component {
  EGG_COMPONENT(SprayPaintColor)
  void Update() override;
};

}  // namespace egg::content::eggs
