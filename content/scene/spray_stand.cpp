// Raising and lowering the spray stand with the covered egg.
#include "content/scene/spray_stand.h"

#include <algorithm>
#include <cmath>

#include "game/decorating/egg.h"
#include "game/decorating/spray_second_step.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace egg::content {

void SprayStand::LateUpdate() {
  const SpraySecondStep* spray = step.get();
  const Egg* egg = spray != nullptr ? spray->currentEgg.get() : nullptr;
  // Up under the covered egg at the spray place; under the bare egg's foot while it stands
  // straight above the stand (decorated); down otherwise.
  const Vec3 eggAt = egg != nullptr ? egg->transform().position() : Vec3{};
  Vec3 at = transform().position();
  const bool above = egg != nullptr && std::fabs(eggAt.x - at.x) < 0.05f && std::fabs(eggAt.z - at.z) < 0.05f;
  float target = loweredY;
  if (egg != nullptr && spray->isPlaying && spray->moldCovered && eggAt.y > eggUpY) {
    target = raisedY;
  } else if (above && eggAt.y > heldAboveY) {
    target = eggAt.y - footToCup;
  }
  const float move = speed * Time::deltaTime();
  at.y = at.y < target ? std::min(target, at.y + move) : std::max(target, at.y - move);
  transform().SetPosition(at);
  const bool drawn = at.y > loweredY + 0.01f;
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>()) {
    if (r->enabled() != drawn) r->SetEnabled(drawn);
  }
}

}  // namespace egg::content
