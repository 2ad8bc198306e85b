// GameObject: activation and component attachment, with the lifecycle left to the engine.
#include "platform/scene/game_object.h"

#include "platform/scene/engine.h"

namespace egg {

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Engine::Current().OnActiveChanged(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  component->gameObject_ = this;
  component->attached_ = true;
  components_.push_back(std::move(component));
  Transform::NoteStructureChanged();
  if (!isTemplate_) Engine::Current().OnComponentAttached(ref);
  return ref;
}

}  // namespace egg
