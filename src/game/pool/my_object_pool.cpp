// MyObjectPool: the build at scene load and the spawn family. Every spawn takes the front
// copy off its ring and puts that same copy at the back before it returns, so spawn k of a
// ring hands out the copy made as number k mod size.
#include "game/pool/my_object_pool.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/particles/particles.h"
#include "game/pool/i_object_pool_objects.h"

namespace egg {

// Builds a fixed set of inactive copies for each configured pool and lends them out in rotation,
// so that a spawn instantiates nothing. Each spawn gets its copy from TakeFront, which does the
// checking, then activates it and ends with PutBack. A copy is therefore back in its ring while it
// is still in use, and a ring too small for the demand takes it away from its earlier user. The
// pools have to be built, by Awake or MakePoolsCall, before a spawn can find its index.
Ref<MyObjectPool> MyObjectPool::instance;

namespace {

std::string PoolName(int id) { return "pool " + std::to_string(id); }

}  // namespace

void MyObjectPool::Awake() {
  if (!instance) {
    instance = this;
  } else {
    // The doomed duplicate still builds: its copies go with it at the end of the frame.
    Engine::Current().Destroy(gameObject());
  }
  // With makeBoolsAuto off, spawns find no index until MakePoolsCall has run.
  if (makeBoolsAuto) CreatePools();
}

void MyObjectPool::MakePoolsCall() { CreatePools(); }

void MyObjectPool::CreatePools() {
  // A previous set of copies stays in the scene as it is; only the new set is handed out.
  poolDictionary = {};
  for (const Pool& pool : pools) {
    std::deque<Ref<GameObject>> objectPool;
    // A pool without a template still gets an entry with an empty ring, so a later spawn reports
    // missing copies rather than an unknown index. A size of 0 or less ends the same way, but
    // without this log line.
    if (pool.size > 0 && !pool.prefap) {
      Debug::Log("MyObjectPool: " + PoolName(pool.indexTag) + " has no template, so it gets no copies");
    } else {
      for (int32_t i = 0; i < pool.size; ++i) {
        GameObject& obj = Engine::Current().Instantiate(*pool.prefap);
        obj.SetActive(false);
        obj.transform().SetParent(&transform(), true);
        objectPool.push_back(obj);
      }
    }
    if (poolDictionary.count(pool.indexTag) != 0) {
      // The copies just made stay inactive under the pool; nothing after this entry is built.
      Debug::Log("MyObjectPool: two pools share index " + std::to_string(pool.indexTag) +
                 "; the build stops at the second");
      // The pools stored before this entry stay usable, but creatingObjectsDone keeps the value it
      // had before this build.
      return;
    }
    poolDictionary.emplace(pool.indexTag, std::move(objectPool));
  }
  creatingObjectsDone = true;
}

// The copy is popped only after every check has passed. One that lacks the needed component stays
// at the front, so the next spawn with the same need meets it again. Whoever receives a copy must
// hand it to PutBack with the same id, or the ring ends up one shorter.
GameObject* MyObjectPool::TakeFront(int id, Needs needs) {
  auto found = poolDictionary.find(id);
  if (found == poolDictionary.end()) {
    Debug::Log("MyObjectPool: no pool with index " + std::to_string(id));
    return nullptr;
  }
  std::deque<Ref<GameObject>>& ring = found->second;
  if (ring.empty()) {
    Debug::Log("MyObjectPool: " + PoolName(id) + " has no copies to hand out");
    return nullptr;
  }
  GameObject* copy = ring.front().get();
  // A destroyed copy costs one spawn: the next copy is not tried in its place. A ring of 3 with a
  // dead front copy returns null once and then goes on with 2.
  if (copy == nullptr) {
    ring.pop_front();
    Debug::Log("MyObjectPool: a copy of " + PoolName(id) + " was destroyed elsewhere; it leaves the pool");
    return nullptr;
  }
  // This test and the one for particles are why the spawns below use the result of GetComponent
  // without checking it for null.
  if (needs == Needs::resetter && copy->GetComponent<IObjectPoolObjects>() == nullptr) {
    Debug::Log("MyObjectPool: the copy '" + copy->name + "' of " + PoolName(id) +
               " has no IObjectPoolObjects component to reset");
    return nullptr;
  }
  if (needs == Needs::particles && copy->GetComponent<ParticleSystem>() == nullptr) {
    Debug::Log("MyObjectPool: the copy '" + copy->name + "' of " + PoolName(id) +
               " has no ParticleSystem to play");
    return nullptr;
  }
  ring.pop_front();
  return copy;
}

void MyObjectPool::PutBack(int id, GameObject& copy) {
  // Looked up again: the caller's reset code may have rebuilt the pools meanwhile.
  auto found = poolDictionary.find(id);
  if (found == poolDictionary.end()) {
    Debug::Log("MyObjectPool: " + PoolName(id) + " was rebuilt without this index while '" + copy.name +
               "' was out; it leaves the pool");
    return;
  }
  // After a rebuild that has the same index, a copy from the old set joins the new ring here,
  // which then holds one more than the configured size.
  found->second.push_back(copy);
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return;
  // Activation comes before the move, so code that runs on activation still sees the position the
  // copy had before this spawn.
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position, Quat rotation) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  objectToSpawn->transform().SetRotation(rotation);
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnFromPool(int id, Vec3 position, Transform* parent) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  // The copy keeps this parent when it goes back to the ring. The spawns that take no parent leave
  // it there; ResetPool brings it back under the pool.
  objectToSpawn->transform().SetParent(parent, true);
  PutBack(id, *objectToSpawn);
}

// The returned copy is on loan, as it is already back in its ring. With 3 copies, the third later
// spawn from this id hands out the same object again, so a caller should not count on keeping it.
GameObject* MyObjectPool::SpawnFromPoolAndReturn(int id, Vec3 position) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return nullptr;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  PutBack(id, *objectToSpawn);
  return objectToSpawn;
}

GameObject* MyObjectPool::SpawnFromPoolAndReturn(int id, Vec3 position, Quat rotation) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return nullptr;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  objectToSpawn->transform().SetRotation(rotation);
  PutBack(id, *objectToSpawn);
  return objectToSpawn;
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position) {
  GameObject* objectToSpawn = TakeFront(id, Needs::resetter);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  // The reset runs on an active copy that is already in place, so it can work from the new
  // position.
  objectToSpawn->GetComponent<IObjectPoolObjects>()->ResetBeforeRespawn();
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Quat rotation) {
  GameObject* objectToSpawn = TakeFront(id, Needs::resetter);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  objectToSpawn->GetComponent<IObjectPoolObjects>()->ResetBeforeRespawn();
  // Set after the reset, so `rotation` wins over one the reset may have applied, whereas a
  // position changed by the reset stays.
  objectToSpawn->transform().SetRotation(rotation);
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Quat rotation, Vec3 target) {
  GameObject* objectToSpawn = TakeFront(id, Needs::resetter);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  // `target` goes only to the reset component; the copy itself starts at `position`.
  objectToSpawn->GetComponent<IObjectPoolObjects>()->ResetBeforeRespawn(target);
  objectToSpawn->transform().SetRotation(rotation);
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnResetableFromPool(int id, Vec3 position, Vec3 target) {
  GameObject* objectToSpawn = TakeFront(id, Needs::resetter);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  objectToSpawn->GetComponent<IObjectPoolObjects>()->ResetBeforeRespawn(target);
  PutBack(id, *objectToSpawn);
}

void MyObjectPool::SpawnParticleFromPool(int id, Vec3 position) {
  GameObject* objectToSpawn = TakeFront(id, Needs::particles);
  if (objectToSpawn == nullptr) return;
  objectToSpawn->SetActive(true);
  objectToSpawn->transform().SetPosition(position);
  // Play comes last so that the effect starts on an active copy at its new position.
  objectToSpawn->GetComponent<ParticleSystem>()->Play();
  PutBack(id, *objectToSpawn);
}

// The copy is only activated. Position, rotation and parent are whatever its last use left, so
// placing it is up to the caller.
GameObject* MyObjectPool::ReturnFromPool(int id) {
  GameObject* objectToSpawn = TakeFront(id, Needs::nothing);
  if (objectToSpawn == nullptr) return nullptr;
  objectToSpawn->SetActive(true);
  PutBack(id, *objectToSpawn);
  return objectToSpawn;
}

void MyObjectPool::ResetPool() {
  // A snapshot first: OnDisable of a copy may spawn or rebuild while we walk the rings.
  std::vector<std::pair<int32_t, std::vector<Ref<GameObject>>>> rings;
  for (const auto& [id, ring] : poolDictionary) {
    rings.emplace_back(id, std::vector<Ref<GameObject>>(ring.begin(), ring.end()));
  }
  for (const auto& [id, copies] : rings) {
    for (const Ref<GameObject>& copy : copies) {
      // Tested at each copy's turn, which also catches one destroyed by an earlier copy's
      // deactivation. The dead entry stays in its ring until TakeFront reaches it.
      if (!copy) {
        Debug::Log("MyObjectPool: a copy of " + PoolName(id) + " was destroyed elsewhere; nothing to reset");
        continue;
      }
      copy->SetActive(false);
      copy->transform().SetParent(&transform(), true);
    }
  }
}

void MyObjectPool::ChangeSpriteFromPool(int id, int /*spriteID*/) {
  auto found = poolDictionary.find(id);
  if (found == poolDictionary.end()) {
    Debug::Log("MyObjectPool: no pool with index " + std::to_string(id));
    return;
  }
  // Each copy once round the ring: the sprite change itself is not settled yet.
  std::deque<Ref<GameObject>>& ring = found->second;
  // Every pop is matched by a push, so the size stays constant and the order is restored: a b c
  // becomes b c a, c a b, then a b c.
  for (size_t i = 0; i < ring.size(); ++i) {
    Ref<GameObject> copy = ring.front();
    ring.pop_front();
    ring.push_back(copy);
  }
}

}  // namespace egg
