// A named object in the scene: tag, layer, active flag, a Transform and its components.
// Objects are created and destroyed only through the Engine; nobody deletes one by hand.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace egg {

class GameObject final : public Object {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31; layer masks test bit (1 << layer)

  Transform& transform() const { return *transform_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor active; templates are never active in the hierarchy.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  // A template lives outside the scene: no callbacks, no queries; Instantiate copies it.
  bool isTemplate() const { return isTemplate_; }

  // Adds a component. `setup` runs on it before its Awake, which comes at once when the
  // object is active (after the authoring function while a scene is being authored).
  template <class T, class Setup>
  T& AddComponent(Setup&& setup);
  template <class T>
  T& AddComponent() {
    return AddComponent<T>([](T&) {});
  }

  template <class T>
  T* GetComponent() const;
  // This object first, then its descendants depth-first; inactive ones only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  GameObject() = default;
  explicit GameObject(ObjectId reserved) : Object(reserved) {}
  Component& Attach(std::unique_ptr<Component> component);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // components_[0] is the Transform
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool dontDestroyOnLoad_ = false;
  bool destroyed_ = false;
  size_t slotIndex_ = 0;  // index in the engine's object list
};

// ---------------------------------------------------------------------------

template <class T, class Setup>
T& GameObject::AddComponent(Setup&& setup) {
  auto component = std::make_unique<T>();
  T& ref = *component;
  component->gameObject_ = this;
  setup(ref);
  Attach(std::move(component));
  return ref;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = ComponentAs<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  struct Walk {
    static void Run(const GameObject& g, bool inactive, std::vector<T*>& out) {
      if (!inactive && !g.activeInHierarchy_ && !g.isTemplate_) return;
      for (const auto& c : g.components_) {
        if (c->destroyed_) continue;
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
      }
      for (Transform* child : g.transform_->children()) Run(child->gameObject(), inactive, out);
    }
  };
  Walk::Run(*this, includeInactive, out);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t != nullptr; t = t->parent()) {
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace egg
