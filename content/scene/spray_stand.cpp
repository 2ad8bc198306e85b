// Raising and lowering the spray stand with the covered egg.
#include "content/scene/spray_stand.h"

#include <algorithm>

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
  const bool up = egg != nullptr && spray->moldCovered && egg->transform().position().y > eggUpY;
  Vec3 at = transform().position();
  const float target = up ? raisedY : loweredY;
  const float move = speed * Time::deltaTime();
  at.y = at.y < target ? std::min(target, at.y + move) : std::max(target, at.y - move);
  transform().SetPosition(at);
  const bool drawn = at.y > loweredY + 0.01f;
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>()) {
    if (r->enabled() != drawn) r->SetEnabled(drawn);
  }
}

}  // namespace egg::content
