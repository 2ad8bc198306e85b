// Event<Args...>: a list of listeners to call, in the order they were added. Listeners are
// plain functions, or a component's method bound through a weak handle (skipped once the
// component is destroyed), which a copy of the tree (Instantiate) redirects to the copied
// component. Buttons' onClick and the ad SDK's callbacks are built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/object.h"

namespace egg {

template <class... Args>
class Event {
 public:
  using ListenerId = uint32_t;

  // Adds a listener; the id lets RemoveListener take it off again. A copied event (a copied
  // button) keeps its function listeners as they are, with whatever they captured.
  ListenerId AddListener(std::function<void(Args...)> listener) {
    Listener l;
    l.id = ++lastId_;
    l.function = std::move(listener);
    listeners_.push_back(std::move(l));
    return lastId_;
  }
  // Calls `method` on `target` while it lives; skipped once it is destroyed. In a copy of the
  // tree that holds `target`, the copy's listener calls the copied component.
  template <class T>
  ListenerId AddListener(T& target, void (T::*method)(Args...)) {
    Listener l;
    l.id = ++lastId_;
    l.target = Ref<Object>(static_cast<Object&>(target));
    l.method = [method](Object& o, Args... args) { (static_cast<T&>(o).*method)(args...); };
    listeners_.push_back(std::move(l));
    return lastId_;
  }
  void RemoveListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return;
      }
    }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Calls the listeners in the order they were added. Listeners added or removed by a
  // listener take effect from the next Invoke.
  void Invoke(Args... args) const {
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) {
      if (l.function) {
        l.function(args...);
      } else if (l.method) {
        if (Object* o = l.target.get()) l.method(*o, args...);
      }
    }
  }

 private:
  struct Listener {
    ListenerId id = 0;
    std::function<void(Args...)> function;
    Ref<Object> target;
    std::function<void(Object&, Args...)> method;
  };
  std::vector<Listener> listeners_;
  ListenerId lastId_ = 0;
};

}  // namespace egg
