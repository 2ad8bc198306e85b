// Physics queries (raycasts, sphere overlaps) and the physics step (rigidbody motion and
// trigger events). The PhysicsSystem keeps the engine's live colliders and bodies; game code
// goes through the Physics facade.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/vec.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace egg {

class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest hit along the ray within maxDistance (world units) among colliders whose layer
  // bit (1 << layer) is in layerMask. Allocation-free. A zero direction logs and misses.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::collide);
  // Every collider the ray hits (its nearest hit each), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kAllLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::collide);
  // RaycastAll into `results` (cleared first), reusing its storage; returns the count.
  static int RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance = kInfinity,
                             int layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::collide);
  // Colliders touching the sphere (world centre, radius in world units), in registration order.
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::collide);
  static int OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results,
                                   int layerMask = kAllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::collide);

  // World units per second squared; (0, -9.81, 0) unless changed.
  static Vec3 gravity();
  static void SetGravity(Vec3 value);
  // Whether mesh colliders are hit from behind their faces; false unless changed.
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool value);
};

class PhysicsSystem final : public EngineSystem {
 public:
  Vec3 gravity{0, -9.81f, 0};       // world units per second squared
  bool queriesHitBackfaces = false;  // mesh colliders hit from behind too

  PhysicsSystem() = default;
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void RunPhase(FramePhase phase) override;

  // The queries behind the Physics facade; `ray.direction` must be unit length.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers) const;
  int RaycastAll(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers) const;
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results, int layerMask,
                    QueryTriggerInteraction triggers) const;

  // A run of queries during which no collider moves, changes, or comes or goes (the particle
  // step casts one ray per particle with nothing else running in between). Raycasts inside
  // read one snapshot of the colliders' world bounds, taken at the first of them, instead of
  // asking each collider again for every ray; their answers are the same. Batches nest; the
  // snapshot is dropped when the outermost ends. QueryBatch opens one for a scope.
  void BeginQueryBatch() { ++batchDepth_; }
  void EndQueryBatch();
  // Inside a batch: the rays to come start and end (origin, and origin + direction ×
  // maxDistance) inside [min, max] (world units), so colliders well apart from that box can be
  // passed over for them without a test. A ray that leaves the box is tested against every
  // collider as usual. Outside a batch this does nothing.
  void NarrowQueryBatch(Vec3 min, Vec3 max);
  // Inside a batch: for each of `count` rays (origins, unit directions and maxDistances in
  // columns of floats, world units), whether Raycast could hit anything. It says no only where
  // Raycast's own first test (made the same way, bit for bit) would turn every collider down,
  // so a caller may leave those rays out. Outside a batch every ray may hit.
  void MarkRaysThatMayHit(const float* originX, const float* originY, const float* originZ, const float* directionX,
                          const float* directionY, const float* directionZ, const float* maxDistance, size_t count,
                          int layerMask, QueryTriggerInteraction triggers, uint8_t* mayHit) const;
  class QueryBatch {
   public:
    explicit QueryBatch(PhysicsSystem& system) : system_(system) { system_.BeginQueryBatch(); }
    ~QueryBatch() { system_.EndQueryBatch(); }
    QueryBatch(const QueryBatch&) = delete;
    QueryBatch& operator=(const QueryBatch&) = delete;

   private:
    PhysicsSystem& system_;
  };

  // Colliders that count now (active and enabled), in no particular order.
  const std::vector<Collider*>& colliders() const { return colliders_; }
  // Pairs overlapping since their OnTriggerEnter, for tests and dumps.
  size_t triggerPairCount() const { return pairs_.size(); }

  // Called by the components as they start and stop counting.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);

 private:
  struct Pair {
    uint64_t key;
    Collider* a;    // the one with the lower id index
    Collider* b;
    uint8_t told;   // bit 0: a's object got OnTriggerEnter; bit 1: b's did
  };
  struct Event {
    Ref<Collider> a, b;
    uint64_t key;
    uint8_t told;  // exits: the sides that must hear of it
    bool enter;
  };

  // The colliders of a batch, in registration order, a column per number so that one ray
  // is tested against all of them in a few straight loops.
  struct Snapshot {
    std::vector<Collider*> colliders;
    std::vector<Vec3> min, max;  // world bounds
    // The bounds widened by a margin far above rounding (see RaycastSnapshot), per axis, in
    // columns padded to a multiple of four with boxes that are apart from everything.
    std::vector<float> padMinX, padMinY, padMinZ, padMaxX, padMaxY, padMaxZ;
    std::vector<uint32_t> layerBit;
    std::vector<uint8_t> isTrigger;
    // Bit i: collider i passes the layer mask and trigger rule last asked for.
    std::vector<uint64_t> passing;
    int passingMask = 0;
    int passingTriggers = -1;  // QueryTriggerInteraction as int; -1: none worked out yet
    std::vector<uint64_t> candidate;  // scratch of one ray, bit per collider
    // NarrowQueryBatch's box, and the colliders (passing the mask and rule below) not apart
    // from it, in order.
    bool narrowed = false;
    Vec3 narrowMin, narrowMax;
    std::vector<uint32_t> near;
    bool nearKnown = false;
    int nearMask = 0;
    int nearTriggers = -1;
    void Clear();  // all but the narrowed box, which lasts to the end of the batch
    // True when collider i's widened box misses the box lo..hi on some axis.
    bool ApartFrom(size_t i, Vec3 lo, Vec3 hi) const {
      return (padMinX[i] > hi.x) || (padMaxX[i] < lo.x) || (padMinY[i] > hi.y) || (padMaxY[i] < lo.y) ||
             (padMinZ[i] > hi.z) || (padMaxZ[i] < lo.z);
    }
  };
  void TakeSnapshot() const;
  struct NearestHit;  // one ray's nearest hit so far (physics.cpp)
  // The snapshot's bits of colliders passing the mask and trigger rule, and its colliders near
  // the narrowed box, for these.
  void PreparePassing(int layerMask, QueryTriggerInteraction triggers) const;
  void PrepareNear(int layerMask, QueryTriggerInteraction triggers) const;
  bool RaycastSnapshot(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                       QueryTriggerInteraction triggers) const;
  bool RaycastNear(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                   Vec3 lo, Vec3 hi) const;

  void Integrate(float deltaSeconds);
  void UpdateTriggers();
  Rigidbody* BodyOf(Collider& collider);
  Pair* FindPair(uint64_t key);
  void DispatchEvents();
  void SendExit(const Event& event);

  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  // Whether some body carries a collider below it, with the stamps it was worked out at: the
  // answer moves only when a body comes or goes, a tree changes shape (a collider added or
  // removed) or something is switched on or off.
  struct BodiesCollideAnswer {
    bool known = false;
    bool answer = false;
    uint64_t structure = 0;
    uint64_t activity = 0;
  };
  BodiesCollideAnswer bodiesCollide_;
  bool BodiesCollide();
  int batchDepth_ = 0;
  mutable bool snapshotTaken_ = false;
  mutable Snapshot snapshot_;
  uint64_t step_ = 0;

  // Trigger pairs, sorted by key; scratch lists reused by every step.
  std::vector<Pair> pairs_;
  std::vector<Pair> current_;
  std::vector<Bounds> bounds_;
  std::vector<size_t> triggers_;
  std::vector<Event> events_;
};

}  // namespace egg
