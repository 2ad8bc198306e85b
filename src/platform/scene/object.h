// Identity of scene objects and components, and weak handles to them.
// Every GameObject and Component gets an id with a generation; a Ref<T> holds that id
// and reads as null once the object is destroyed, so it never dangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace egg {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "no object"
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return generation != 0; }
};

struct ObjectIdHash {
  size_t operator()(ObjectId id) const {
    return std::hash<uint64_t>()((static_cast<uint64_t>(id.index) << 32) | id.generation);
  }
};

class Object;

// The table from ids to live objects. Engine-internal: game code goes through Ref<T>.
class ObjectRegistry {
 public:
  static ObjectId Add(Object* object);
  // Reserves an id for an object that will be constructed later (used while copying trees).
  static ObjectId Reserve();
  static void Bind(ObjectId id, Object* object);
  static void Remove(ObjectId id);
  static Object* Resolve(ObjectId id) {
    const std::vector<Slot>& all = slots();
    if (id.index >= all.size()) return nullptr;
    const Slot& s = all[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  static size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Inline: every Ref<T> read comes through here.
  static std::vector<Slot>& slots() {
    static std::vector<Slot> s(1);  // slot 0 is never used, so index 0 is always null
    return s;
  }
  static std::vector<uint32_t>& freeList();
};

// While a tree is being copied, handles copied along with it are redirected from the
// originals to their copies. Outside a copy this does nothing.
class RefRemap {
 public:
  explicit RefRemap(const std::unordered_map<ObjectId, ObjectId, ObjectIdHash>& map);
  ~RefRemap();
  RefRemap(const RefRemap&) = delete;
  RefRemap& operator=(const RefRemap&) = delete;
  static ObjectId Apply(ObjectId id) {
    if (active_ == nullptr || !id) return id;
    auto it = active_->find(id);
    return it == active_->end() ? id : it->second;
  }

 private:
  static const std::unordered_map<ObjectId, ObjectId, ObjectIdHash>* active_;
  const std::unordered_map<ObjectId, ObjectId, ObjectIdHash>* previous_;
};

class Object {
 public:
  virtual ~Object();
  ObjectId id() const { return id_; }

 protected:
  Object();
  // Takes an id reserved earlier with ObjectRegistry::Reserve (used while copying trees).
  explicit Object(ObjectId reserved);
  // A copy takes the id reserved for it by the current tree copy, or a fresh one.
  Object(const Object& other);
  Object& operator=(const Object&) { return *this; }  // identity never changes

 private:
  ObjectId id_;
};

// Weak handle to a GameObject or a Component (or anything derived from Object).
template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly, as with pointers
  Ref(T* object) : id_(object != nullptr ? object->id() : ObjectId{}) {}  // NOLINT
  Ref(T& object) : id_(object.id()) {}                                   // NOLINT
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(RefRemap::Apply(other.id())) {}  // NOLINT
  Ref(const Ref& other) : id_(RefRemap::Apply(other.id_)) {}
  Ref& operator=(const Ref& other) {
    id_ = RefRemap::Apply(other.id_);
    return *this;
  }

  T* get() const { return static_cast<T*>(ObjectRegistry::Resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return get() == other.get();
  }
  bool operator==(const T* other) const { return get() == other; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace egg
