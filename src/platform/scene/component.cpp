// Component: the calls a component makes on its own behalf, forwarded to the engine.
#include "platform/scene/component.h"

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace egg {

// Turns a component's own calls into requests to the current Engine, passing the component along
// as owner so that its sequences and delayed calls can be stopped together. The name, tag and
// transform are read through gameObject_, so these need a component that is already on an object.
// The coroutine and invoke calls need a living engine, because Engine::Current() aborts without
// one.
const std::function<void(Component&)>* MethodTable::Find(std::string_view name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

// A copy starts its own life: not awoken, not started, not yet on any object.
Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), receivesCallbacks_(other.receivesCallbacks_) {}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // On a component not yet attached, or with no engine, just the flag changes;
  // RefreshComponentState reads enabled_ when the component is attached later.
  if (attached_ && Engine::Exists()) Engine::Current().RefreshComponentState(*this, false);
}

SequenceHandle Component::StartCoroutine(Sequence sequence) {
  return Engine::Current().StartSequence(*this, std::move(sequence));
}
void Component::StopCoroutine(SequenceHandle handle) { Engine::Current().StopSequence(handle); }
void Component::StopAllCoroutines() { Engine::Current().StopSequencesOf(*this); }

void Component::Invoke(std::string_view method, float delaySeconds) {
  Engine::Current().AddInvoke(*this, method, delaySeconds, 0);
}
void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
  if (repeatSeconds <= 0) {
    Debug::LogWarning(std::string("InvokeRepeating: the repeat interval of '") + std::string(method) +
                      "' must be above 0; calling it once");
    // 0 is also what Invoke passes, so the call is queued as a single one after delaySeconds.
    repeatSeconds = 0;
  }
  Engine::Current().AddInvoke(*this, method, delaySeconds, repeatSeconds);
}
void Component::CancelInvoke(std::string_view method) { Engine::Current().CancelInvokes(*this, method); }
void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this, {}); }
bool Component::IsInvoking(std::string_view method) const { return Engine::Current().IsInvoking(*this, method); }

}  // namespace egg
