// AttachableMold: remembers where it sits in the mold set, so that it can go back there.
#include "game/decorating/attachable_mold.h"

#include "platform/scene/transform.h"

namespace egg {

void AttachableMold::Start() { startLocalPos = transform().localPosition(); }

}  // namespace egg
