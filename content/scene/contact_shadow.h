// A soft round shadow on the ground under a moving object (the egg, a customer): a dark blob
// lying flat on the table's top or the lawn straight under it, full at rest and fading and
// widening as the object rises, gone when the object is below that ground (in a pot) or far
// above it. Cheap: one transparent card, placed once a frame; nothing here takes a tap or a
// ray. Put it on a child of the object; it keeps itself level whatever the object's turn.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {
class Transform;
class MeshRenderer;
}  // namespace egg

namespace egg::content {

class ContactShadow final : public Component {
  EGG_COMPONENT(ContactShadow)
  float radius = 0.8f;      // world units, at rest
  float restHeight = 1.0f;  // the object's origin above the ground when it stands on it
  float fadeHeight = 5.0f;  // above rest, where the shadow has gone
  float opacity = 1.0f;     // times the shared shadow look's, at rest

  // Adds the card (a mesh and its renderer) to `g`, a child of the object to shade.
  static ContactShadow& AddTo(GameObject& g, float radius, float restHeight);

  void LateUpdate() override;
};

}  // namespace egg::content
