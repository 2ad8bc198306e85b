// The id table behind Ref<T>.
#include "platform/scene/object.h"

namespace egg {

// Hands out ids made of a slot index and a generation, and keeps the table that leads from an id
// back to its object. Constructing an Object binds it to an id and destroying it retires that id,
// so old handles stop matching. While a RefRemap is in scope, copied objects take the ids reserved
// for them.
const std::unordered_map<ObjectId, ObjectId, ObjectIdHash>* RefRemap::active_ = nullptr;

std::vector<uint32_t>& ObjectRegistry::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

ObjectId ObjectRegistry::Reserve() {
  auto& s = slots();
  uint32_t index;
  if (!freeList().empty()) {
    index = freeList().back();
    freeList().pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  return {index, s[index].generation};
}

ObjectId ObjectRegistry::Add(Object* object) {
  ObjectId id = Reserve();
  Bind(id, object);
  return id;
}

void ObjectRegistry::Bind(ObjectId id, Object* object) { slots()[id.index].object = object; }

void ObjectRegistry::Remove(ObjectId id) {
  auto& s = slots();
  if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
  // Removing {5, 1} moves slot 5 to generation 2, so the old id stops resolving and the next
  // Reserve returns {5, 2}.
  s[id.index].object = nullptr;
  // Skip 0 on wrap-around: generation 0 means null.
  if (++s[id.index].generation == 0) s[id.index].generation = 1;
  freeList().push_back(id.index);
}

// Ids that are reserved but not yet bound count as well.
size_t ObjectRegistry::LiveCount() { return slots().size() - 1 - freeList().size(); }

RefRemap::RefRemap(const std::unordered_map<ObjectId, ObjectId, ObjectIdHash>& map) : previous_(active_) {
  active_ = &map;
}
RefRemap::~RefRemap() { active_ = previous_; }

Object::Object() : id_(ObjectRegistry::Add(this)) {}

Object::Object(ObjectId reserved) : id_(reserved) { ObjectRegistry::Bind(id_, this); }

Object::Object(const Object& other) {
  ObjectId reserved = RefRemap::Apply(other.id_);
  // Apply returns the id unchanged when no mapping covers it; a reserved id that is already bound
  // is not taken twice.
  if (reserved != other.id_ && ObjectRegistry::Resolve(reserved) == nullptr) {
    id_ = reserved;
    ObjectRegistry::Bind(id_, this);
  } else {
    id_ = ObjectRegistry::Add(this);
  }
}

Object::~Object() { ObjectRegistry::Remove(id_); }

}  // namespace egg
