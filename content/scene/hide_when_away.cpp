// Switching the parked object's renderers off and back on.
#include "content/scene/hide_when_away.h"

#include <cmath>

#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content {

// Works only on a frame where the parked state flips; the sign of awayX picks the side, so at −12
// an x of −15 hides and −11 shows.
void HideWhenAway::LateUpdate() {
  const float x = transform().position().x;
  const bool away = awayX < 0 ? x <= awayX : x >= awayX;
  if (away == hidden_) return;
  hidden_ = away;
  if (away) {
    renderers_.clear();
    for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>()) {
      // A renderer already off stays out of the list, so the return does not switch it on.
      if (!r->enabled()) continue;
      r->SetEnabled(false);
      renderers_.emplace_back(*r);
    }
  } else {
    for (const Ref<Renderer>& r : renderers_) {
      if (Renderer* renderer = r.get()) renderer->SetEnabled(true);
    }
    renderers_.clear();
  }
}

}  // namespace egg::content
