// Pre-built copies of short-lived effects, handed out in strict rotation by pool index, so
// that a level never instantiates or destroys an effect while it is played. A copy handed out
// goes straight to the back of its ring and comes round again whatever it is doing by then.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg {

class MyObjectPool : public Component {
  EGG_COMPONENT(MyObjectPool)

  // One ring of copies of one template (set at design time).
  struct Pool {
    int32_t indexTag = 0;     // the index callers reach the pool by; unique within `pools`
    Ref<GameObject> prefap;   // the template that is copied
    int32_t size = 0;         // how many copies are made; the ring never grows or shrinks
  };

  bool makeBoolsAuto = true;  // design-time: build the pools on creation
  std::vector<Pool> pools;    // design-time: the pools to build, in build order
  // The rings by indexTag, front = next to hand out; made anew by each build.
  std::map<int32_t, std::deque<Ref<GameObject>>> poolDictionary;
  static Ref<MyObjectPool> instance;  // the registered pool of this scene
  bool creatingObjectsDone = false;   // a build has run to its end

  void Awake() override;

  // Every spawn activates the copy at the front of ring `id`, places it at `position` (world
  // units), does its own extra steps and puts the copy at the back of the ring. A spawn never
  // deactivates or restarts the copy first. On a failure (no such ring, an empty ring, a
  // copy that lacks what the spawn needs) it logs one line, changes nothing and hands out
  // nothing (nullptr where it returns the copy); a copy that someone else destroyed is
  // dropped from its ring with a log line, and that spawn hands out nothing.
  void SpawnFromPool(int id, Vec3 position);
  // ...then sets the copy's world rotation.
  void SpawnFromPool(int id, Vec3 position, Quat rotation);
  // ...then makes the copy a child of `parent` (nullptr: a root), keeping its world placement.
  void SpawnFromPool(int id, Vec3 position, Transform* parent);
  GameObject* SpawnFromPoolAndReturn(int id, Vec3 position);
  GameObject* SpawnFromPoolAndReturn(int id, Vec3 position, Quat rotation);
  // The resettable spawns call the copy's IObjectPoolObjects (on its root object).
  void SpawnResetableFromPool(int id, Vec3 position);
  // ...ResetBeforeRespawn(), then the world rotation.
  void SpawnResetableFromPool(int id, Vec3 position, Quat rotation);
  // ...ResetBeforeRespawn(target) (world units), then the world rotation.
  void SpawnResetableFromPool(int id, Vec3 position, Quat rotation, Vec3 target);
  void SpawnResetableFromPool(int id, Vec3 position, Vec3 target);
  // ...then plays the ParticleSystem on the copy's root.
  void SpawnParticleFromPool(int id, Vec3 position);
  // Activates the next copy where it last was (the template's place if never handed out).
  GameObject* ReturnFromPool(int id);

  // Builds the pools, for scenes whose pool does not build on creation.
  void MakePoolsCall();
  // Every copy, ring by ring (increasing index) in ring order: deactivated and put back
  // under the pool, keeping its world placement. The rings' order is unchanged.
  void ResetPool();
  // Passes each copy of ring `id` once through the ring, which leaves it as it was;
  // `spriteID` has no effect yet.
  void ChangeSpriteFromPool(int id, int spriteID);

 private:
  enum class Needs { nothing, resetter, particles };
  // Takes the copy at the front of ring `id` off the ring, or logs why not and returns null.
  GameObject* TakeFront(int id, Needs needs);
  // Puts a copy taken by TakeFront at the back of ring `id`.
  void PutBack(int id, GameObject& copy);
  void CreatePools();
};

}  // namespace egg
