// The base of every component. A component lives on one GameObject; the engine calls its
// hooks in the frame order written at the top of engine.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/scene/object.h"

namespace egg {

class GameObject;
class Transform;
class Collider;
class Engine;
class Component;
struct SequenceHandle;
class Sequence;

// Methods a component class offers to Invoke / InvokeRepeating by name.
class MethodTable {
 public:
  template <class T>
  void Add(std::string name, void (T::*method)()) {
    methods_[std::move(name)] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
  }
  const std::function<void(Component&)>* Find(std::string_view name) const;

 private:
  // Ordered, with a transparent comparison: a lookup by string_view makes no string.
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods_;
};

// Every component class puts this at the top of its body: it lets the engine copy the
// component (Instantiate), name its type in dumps and find components of a final class by
// comparing one address. It leaves the access at public.
#define EGG_COMPONENT(Type)                                                                        \
 public:                                                                                          \
  std::unique_ptr<::egg::Component> CloneComponent() const override { return std::make_unique<Type>(*this); } \
  const char* TypeName() const override { return #Type; }                                         \
  static const void* StaticTypeKey() {                                                            \
    static const char key = 0;                                                                    \
    return &key;                                                                                  \
  }                                                                                               \
  const void* TypeKey() const override { return StaticTypeKey(); }                                \
  unsigned CallbackHooks() const override { return ::egg::OverriddenHooks<Type>(); }

// The per-frame hooks a component class may leave to Component's empty ones.
enum ComponentHook : unsigned {
  kHookStart = 1,
  kHookUpdate = 2,
  kHookLateUpdate = 4,
  kHookFixedUpdate = 8,
  kAllHooks = 15,
};
// The hooks (ComponentHook bits) that T or a class between it and Component declares; see
// the end of this file.
template <class T>
constexpr unsigned OverriddenHooks();

class Component;

// The component as a T, or null: a final T by its class's key alone; a class below Component
// by a kept answer per class (dynamic_cast the first time a class is asked about); an
// interface beside Component by dynamic_cast.
template <class T>
T* ComponentAs(Component* c);

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // Shorthands for gameObject().name and friends.
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // A disabled component gets no Update / LateUpdate / FixedUpdate; its sequences go on.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // True while its object is active in the hierarchy and it is enabled.
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  // False for engine-side components that asked for no per-frame calls.
  bool receivesCallbacks() const { return receivesCallbacks_; }

  template <class T>
  T* GetComponent() const;

  // --- Timed sequences (see platform/sequence/sequence.h) ---
  // Runs `sequence` at once up to its first wait; it then belongs to this component and stops
  // when the component's object is deactivated or destroyed.
  SequenceHandle StartCoroutine(Sequence sequence);
  void StopCoroutine(SequenceHandle handle);
  void StopAllCoroutines();

  // --- Delayed and repeating calls by name (the class registers them in RegisterMethods) ---
  // Calls method `name` after `delaySeconds` of game time.
  void Invoke(std::string_view name, float delaySeconds);
  // Calls `name` after `delaySeconds`, then every `repeatSeconds` (> 0) of game time.
  void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // --- Hooks, all optional ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // A particle of `emitter`'s object hit this component's collider, or this component's
  // particles hit `other`.
  virtual void OnParticleCollision(GameObject& /*other*/) {}

  // Registers the methods that may be called by name; call the base class's too.
  virtual void RegisterMethods(MethodTable& /*table*/) {}

  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  virtual const char* TypeName() const = 0;
  // Which of Start, Update, LateUpdate and FixedUpdate the class declares (ComponentHook
  // bits). The engine calls only those: the others are Component's, which do nothing. Every
  // class with EGG_COMPONENT answers for itself; all hooks otherwise.
  virtual unsigned CallbackHooks() const { return kAllHooks; }
  // One address per component class: an exact-type test without RTTI string compares.
  virtual const void* TypeKey() const = 0;

 protected:
  Component() = default;
  Component(const Component& other);
  // Engine-side components (transform, renderers, colliders) opt out of the per-frame calls.
  void SetReceivesCallbacks(bool value) { receivesCallbacks_ = value; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class SequenceScheduler;
  friend class InvokeScheduler;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool activeAndEnabled_ = false;
  bool destroyed_ = false;
  bool receivesCallbacks_ = true;
  bool pendingAwake_ = false;  // queued until the authoring batch ends
  bool attached_ = false;      // in its object's component list (not while a setup lambda runs)
  size_t behaviourIndex_ = 0;  // index in the engine's behaviour list
  int sequenceCount_ = 0;      // running sequences owned by this component
};

namespace component_hooks {
// A hook counts as declared unless &T::Hook names Component's own; when it cannot be named
// (overloads, access), it counts as declared, so it is called as before.
#define EGG_HOOK_DETECTOR(Hook)                                                                  \
  template <class T, class = void>                                                               \
  struct Declares##Hook : std::true_type {};                                                     \
  template <class T>                                                                             \
  struct Declares##Hook<T, std::void_t<decltype(&T::Hook)>>                                      \
      : std::bool_constant<!std::is_same_v<decltype(&T::Hook), void (Component::*)()>> {};
EGG_HOOK_DETECTOR(Start)
EGG_HOOK_DETECTOR(Update)
EGG_HOOK_DETECTOR(LateUpdate)
EGG_HOOK_DETECTOR(FixedUpdate)
#undef EGG_HOOK_DETECTOR
}  // namespace component_hooks

template <class T>
constexpr unsigned OverriddenHooks() {
  using namespace component_hooks;
  return (DeclaresStart<T>::value ? kHookStart : 0u) | (DeclaresUpdate<T>::value ? kHookUpdate : 0u) |
         (DeclaresLateUpdate<T>::value ? kHookLateUpdate : 0u) | (DeclaresFixedUpdate<T>::value ? kHookFixedUpdate : 0u);
}

namespace component_kinds {
// Whether a class (by TypeKey) derives from one T, found with dynamic_cast the first time the
// class is asked about and kept: a few slots chosen by the key's address, the answer checked
// against the key held in the slot, so a slot shared by two classes only costs a cast.
struct Answer {
  const void* key = nullptr;
  bool isA = false;
};
inline size_t SlotOf(const void* key) {
  // The keys are one-byte statics that may lie side by side: spread them over the slots.
  return static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 58);
}
}  // namespace component_kinds

template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T>) {
    return c->TypeKey() == T::StaticTypeKey() ? static_cast<T*>(c) : nullptr;
  } else if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);  // an interface beside Component: a cross cast
  } else {
    static component_kinds::Answer answers[64];
    const void* key = c->TypeKey();
    component_kinds::Answer& a = answers[component_kinds::SlotOf(key)];
    if (a.key == key) return a.isA ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    a = {key, t != nullptr};
    return t;
  }
}

}  // namespace egg
