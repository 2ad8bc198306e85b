// The customer of the finale: sits on the root of each customer template and marks the
// point in the customer's hand where the delivered egg is put.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace egg {

class CharcterModel : public Component {
  EGG_COMPONENT(CharcterModel)
  Ref<Transform> handHolder;  // design-time: inside the character's hand; the delivered egg becomes its child

  CharcterModel() { SetReceivesCallbacks(false); }
};

}  // namespace egg
