// Rotate: a turn of speed × frame time degrees per frame about the local axis.
#include "game/decorating/rotate.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace egg {

void Rotate::Update() {
  if (axis.SqrLength() < 1e-12f) {
    // A zero axis has no direction to turn about; the object keeps its rotation.
    if (!warnedZeroAxis_) {
      warnedZeroAxis_ = true;
      Debug::Log("Rotate on '" + name() + "': the axis is zero, so it does not spin");
    }
    return;
  }
  // Post-multiplying turns about the axis as the object itself sees it, whatever its parent;
  // normalising keeps a long spin from drifting off a unit rotation.
  Transform& t = transform();
  t.SetLocalRotation((t.localRotation() * Quat::AngleAxis(speed * Time::deltaTime(), axis)).Normalized());
}

}  // namespace egg
