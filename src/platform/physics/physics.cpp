// The physics system: the registry of live colliders and bodies, the queries over it (a
// bounds test first, then the exact shape), and the step that moves bodies and reports
// trigger pairs as they start and stop overlapping.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {
namespace {

uint32_t LayerBit(const Collider& c) {
  int layer = c.gameObject().layer;
  return layer >= 0 && layer < 32 ? 1u << layer : 1u;  // an out-of-range layer reads as layer 0
}

bool Passes(const Collider& c, int layerMask, QueryTriggerInteraction triggers) {
  if (triggers == QueryTriggerInteraction::ignore && c.isTrigger) return false;
  return (static_cast<uint32_t>(layerMask) & LayerBit(c)) != 0;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

PhysicsSystem* SystemFor(const char* query) {
  if (!Engine::Exists()) {
    Debug::LogWarning(std::string(query) + ": no engine exists; create an egg::Engine first");
    return nullptr;
  }
  return &Engine::Current().System<PhysicsSystem>();
}

// The ray with a unit direction, or false (with a warning) when it cannot hit anything.
bool UnitRay(const Ray& ray, float maxDistance, const char* query, Ray& unit) {
  unit = Ray(ray.origin, ray.direction);
  if (!Finite(ray.origin) || !Finite(unit.direction) || unit.direction.SqrLength() == 0) {
    Debug::LogWarning(std::string(query) + ": the ray needs a finite origin and a non-zero direction; nothing is hit");
    return false;
  }
  if (!(maxDistance >= 0)) {
    Debug::LogWarning(std::string(query) + ": maxDistance must be 0 or more (world units), got " +
                      std::to_string(maxDistance) + "; nothing is hit");
    return false;
  }
  return true;
}

bool SphereQueryValid(Vec3 center, float radius, const char* query) {
  if (!Finite(center) || !(radius >= 0)) {
    Debug::LogWarning(std::string(query) + ": the sphere needs a finite centre and a radius of 0 or more, got " +
                      std::to_string(radius) + "; nothing overlaps");
    return false;
  }
  return true;
}

// Calls f(SweptSphere) for each round piece of a sphere, capsule or edge; true when f did.
template <class F>
bool AnySwept(const Collider& c, F&& f) {
  switch (c.shape()) {
    case ColliderShape::sphere: {
      const auto& s = static_cast<const SphereCollider&>(c);
      Vec3 w = s.worldCenter();
      return f(SweptSphere{w, w, s.worldRadius()});
    }
    case ColliderShape::capsule:
      return f(static_cast<const CapsuleCollider&>(c).worldCapsule());
    case ColliderShape::edge2D: {
      const auto& e = static_cast<const EdgeCollider2D&>(c);
      for (int i = 0; i < e.segmentCount(); ++i) {
        if (f(e.worldSegment(i))) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Exact overlap of two shapes whose bounds already meet. A mesh against anything but a
// sphere goes by the bounds alone.
bool ShapesOverlap(const Collider& a, const Collider& b) {
  ColliderShape sa = a.shape(), sb = b.shape();
  if (sa == ColliderShape::mesh && sb == ColliderShape::sphere) {
    const auto& s = static_cast<const SphereCollider&>(b);
    return a.OverlapsSphere(s.worldCenter(), s.worldRadius());
  }
  if (sb == ColliderShape::mesh && sa == ColliderShape::sphere) return ShapesOverlap(b, a);
  if (sa == ColliderShape::mesh || sb == ColliderShape::mesh) return true;
  if (sa == ColliderShape::box && sb == ColliderShape::box) {
    return geometry::BoxesOverlap(static_cast<const BoxCollider&>(a).worldBox(),
                                  static_cast<const BoxCollider&>(b).worldBox());
  }
  if (sb == ColliderShape::box) return ShapesOverlap(b, a);
  if (sa == ColliderShape::box) {
    OrientedBox box = static_cast<const BoxCollider&>(a).worldBox();
    return AnySwept(b, [&](const SweptSphere& s) { return geometry::SweptSphereBoxOverlap(s, box); });
  }
  return AnySwept(a, [&](const SweptSphere& s) {
    return AnySwept(b, [&](const SweptSphere& t) { return geometry::SweptSpheresOverlap(s, t); });
  });
}

// Trigger messages go to the collider's object and, like common engines, also to the object
// of its rigidbody when that is an ancestor. Only active and enabled components hear them.
void SendToSide(Collider& self, Collider& other, bool enter) {
  // Nobody is told of pairs that end because the whole engine is going away.
  if (Engine::Current().isShuttingDown()) return;
  GameObject* targets[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* body = self.attachedRigidbody(); body != nullptr && &body->gameObject() != targets[0]) {
    targets[1] = &body->gameObject();
  }
  Ref<Collider> selfRef(self), otherRef(other);
  for (GameObject* g : targets) {
    // While an object is being switched off its components are told one by one; the
    // object's own flag is already down, so none of them hears of the pair ending.
    if (g == nullptr || !g->activeInHierarchy()) continue;
    // By index: a handler may add components.
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component* c = g->components()[i].get();
      if (!c->isActiveAndEnabled() || !c->receivesCallbacks()) continue;
      if (enter) {
        c->OnTriggerEnter(other);
      } else {
        c->OnTriggerExit(other);
      }
      if (!selfRef || !otherRef) return;
    }
  }
}

// Rounding in a slab test is a few float steps of the coordinates involved; a margin of 1e-4
// of their size (plus 1e-4 for points near the origin) is two orders of magnitude more. A box
// that misses a segment's box by more than that cannot pass the slab test.
constexpr float kMarginScale = 1e-4f;

float Margin(float a, float b) { return kMarginScale * (1 + std::max(std::fabs(a), std::fabs(b))); }

uint64_t PairKey(const Collider& a, const Collider& b) {
  uint64_t x = a.id().index, y = b.id().index;
  return x < y ? (x << 32) | y : (y << 32) | x;
}

}  // namespace

// ---------------------------------------------------------------------------
// Facade

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsSystem* system = SystemFor("Physics.Raycast");
  Ray unit;
  if (system == nullptr || !UnitRay(ray, maxDistance, "Physics.Raycast", unit)) return false;
  return system->Raycast(unit, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  RaycastNonAlloc(ray, hits, maxDistance, layerMask, triggers);
  return hits;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
  results.clear();
  PhysicsSystem* system = SystemFor("Physics.RaycastAll");
  Ray unit;
  if (system == nullptr || !UnitRay(ray, maxDistance, "Physics.RaycastAll", unit)) return 0;
  return system->RaycastAll(unit, results, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  OverlapSphereNonAlloc(center, radius, out, layerMask, triggers);
  return out;
}

int Physics::OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results, int layerMask,
                                   QueryTriggerInteraction triggers) {
  results.clear();
  PhysicsSystem* system = SystemFor("Physics.OverlapSphere");
  if (system == nullptr || !SphereQueryValid(center, radius, "Physics.OverlapSphere")) return 0;
  return system->OverlapSphere(center, radius, results, layerMask, triggers);
}

Vec3 Physics::gravity() {
  PhysicsSystem* system = SystemFor("Physics.gravity");
  return system != nullptr ? system->gravity : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(Vec3 value) {
  if (PhysicsSystem* system = SystemFor("Physics.SetGravity")) system->gravity = value;
}

bool Physics::queriesHitBackfaces() {
  PhysicsSystem* system = SystemFor("Physics.queriesHitBackfaces");
  return system != nullptr && system->queriesHitBackfaces;
}

void Physics::SetQueriesHitBackfaces(bool value) {
  if (PhysicsSystem* system = SystemFor("Physics.SetQueriesHitBackfaces")) system->queriesHitBackfaces = value;
}

// ---------------------------------------------------------------------------
// Queries

PhysicsSystem::~PhysicsSystem() {
  // Normally empty by now (the engine destroys objects first); never leave a dangling slot.
  for (Collider* c : colliders_) c->slot_.index = Collider::Slot::kNone;
  for (Rigidbody* b : bodies_) b->slot_.index = Rigidbody::Slot::kNone;
}

void PhysicsSystem::Snapshot::Clear() {
  for (auto* column : {&padMinX, &padMinY, &padMinZ, &padMaxX, &padMaxY, &padMaxZ}) column->clear();
  colliders.clear();
  min.clear();
  max.clear();
  layerBit.clear();
  isTrigger.clear();
  passing.clear();
  passingTriggers = -1;
  near.clear();
  nearKnown = false;
}

void PhysicsSystem::NarrowQueryBatch(Vec3 min, Vec3 max) {
  if (batchDepth_ == 0) return;
  snapshot_.narrowed = true;
  snapshot_.narrowMin = min;
  snapshot_.narrowMax = max;
  snapshot_.nearKnown = false;
}

void PhysicsSystem::EndQueryBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) {
    snapshotTaken_ = false;
    snapshot_.Clear();
    snapshot_.narrowed = false;
  }
}

void PhysicsSystem::TakeSnapshot() const {
  Snapshot& s = snapshot_;
  s.Clear();
  for (Collider* c : colliders_) {
    const Bounds b = c->bounds();
    const Vec3 lo = b.min(), hi = b.max();
    const Vec3 pad{Margin(lo.x, hi.x), Margin(lo.y, hi.y), Margin(lo.z, hi.z)};
    s.colliders.push_back(c);
    s.min.push_back(lo);
    s.max.push_back(hi);
    s.padMinX.push_back(lo.x - pad.x);
    s.padMinY.push_back(lo.y - pad.y);
    s.padMinZ.push_back(lo.z - pad.z);
    s.padMaxX.push_back(hi.x + pad.x);
    s.padMaxY.push_back(hi.y + pad.y);
    s.padMaxZ.push_back(hi.z + pad.z);
    s.layerBit.push_back(LayerBit(*c));
    s.isTrigger.push_back(c->isTrigger ? 1 : 0);
  }
  while (s.padMinX.size() % 4 != 0) {
    for (auto* column : {&s.padMinX, &s.padMinY, &s.padMinZ}) column->push_back(geometry::kInfinity);
    for (auto* column : {&s.padMaxX, &s.padMaxY, &s.padMaxZ}) column->push_back(-geometry::kInfinity);
  }
  const size_t words = (s.colliders.size() + 63) / 64;
  s.passing.assign(words, 0);
  s.candidate.assign(words, 0);
  snapshotTaken_ = true;
}

namespace {

// Bit i of `bits` set when box i (of the padded columns) is apart from [lo, hi] on some axis.
// Four boxes at a time where SSE2 is there; the comparisons are the same either way, and a
// NaN compares false, so it sets no bit.
void MarkApart(const float* minX, const float* minY, const float* minZ, const float* maxX, const float* maxY,
               const float* maxZ, size_t count, Vec3 lo, Vec3 hi, uint64_t* bits) {
#if defined(__SSE2__)
  const __m128 loX = _mm_set1_ps(lo.x), loY = _mm_set1_ps(lo.y), loZ = _mm_set1_ps(lo.z);
  const __m128 hiX = _mm_set1_ps(hi.x), hiY = _mm_set1_ps(hi.y), hiZ = _mm_set1_ps(hi.z);
  for (size_t i = 0; i < count; i += 4) {
    __m128 apart = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(minX + i), hiX), _mm_cmplt_ps(_mm_loadu_ps(maxX + i), loX));
    apart = _mm_or_ps(apart, _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(minY + i), hiY), _mm_cmplt_ps(_mm_loadu_ps(maxY + i), loY)));
    apart = _mm_or_ps(apart, _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(minZ + i), hiZ), _mm_cmplt_ps(_mm_loadu_ps(maxZ + i), loZ)));
    bits[i / 64] |= static_cast<uint64_t>(_mm_movemask_ps(apart)) << (i % 64);
  }
#else
  for (size_t i = 0; i < count; ++i) {
    const bool apart = (minX[i] > hi.x) || (maxX[i] < lo.x) || (minY[i] > hi.y) || (maxY[i] < lo.y) || (minZ[i] > hi.z) ||
                       (maxZ[i] < lo.z);
    bits[i / 64] |= static_cast<uint64_t>(apart) << (i % 64);
  }
#endif
}

// The index of the lowest set bit of a non-zero word (both compilers have the builtin).
int LowestBit(uint64_t v) { return __builtin_ctzll(v); }

}  // namespace

// The nearest hit of one ray over colliders tried in registration order: each box is tested
// against the distance found so far, and of equal distances the first collider tried stays.
struct PhysicsSystem::NearestHit {
  NearestHit(const Ray& r, float maxDistance, bool hitBackfaces) : ray(r), best(maxDistance), backfaces(hitBackfaces) {}

  // Tries `c`, whose world box is min..max; on a nearer hit writes it to `hit`.
  void Try(Collider* c, Vec3 min, Vec3 max, RaycastHit& hit) {
    if (!slab) slab.emplace(ray.origin, ray.direction);
    float enter;
    if (!geometry::RayAabb(*slab, min, max, best, enter)) return;
    if (!c->RaycastShape(ray, best, backfaces, h)) return;
    if (found && !(h.distance < best)) return;
    h.collider = c;
    hit = h;
    best = h.distance;
    found = true;
  }

  const Ray& ray;
  float best;
  bool backfaces;
  bool found = false;
  // Made at the first box that needs the slab test: most rays of a batch need none.
  std::optional<geometry::SlabRay> slab;
  RaycastHit h;
};

// The same walk as Raycast below over the snapshot, with one more test first: a box that
// misses the segment's own box (both widened by the margins) is passed over without its slab
// test, which could only have failed. The margins are far above the rounding of the slab
// test (a few float steps of the coordinates), and a NaN anywhere rejects nothing.
bool PhysicsSystem::RaycastSnapshot(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                                    QueryTriggerInteraction triggers) const {
  if (!snapshotTaken_) TakeSnapshot();
  PreparePassing(layerMask, triggers);
  Snapshot& s = snapshot_;
  const size_t words = s.passing.size();
  uint64_t* candidate = s.candidate.data();
  if (std::isfinite(maxDistance)) {
    const Vec3 end = ray.origin + ray.direction * maxDistance;
    Vec3 lo = geometry::Min(ray.origin, end), hi = geometry::Max(ray.origin, end);
    // Inside the narrowed box, the widened segment box lies inside the widened narrowed box
    // (the margins grow with the coordinates, and rounding keeps the order), so a collider
    // apart from that is apart from this: only the near ones need looking at.
    if (s.narrowed && lo.x >= s.narrowMin.x && lo.y >= s.narrowMin.y && lo.z >= s.narrowMin.z &&
        hi.x <= s.narrowMax.x && hi.y <= s.narrowMax.y && hi.z <= s.narrowMax.z) {
      return RaycastNear(ray, hit, maxDistance, layerMask, triggers, lo, hi);
    }
    const Vec3 pad{Margin(lo.x, hi.x), Margin(lo.y, hi.y), Margin(lo.z, hi.z)};
    lo = lo - pad;
    hi = hi + pad;
    std::fill(candidate, candidate + words, 0);
    MarkApart(s.padMinX.data(), s.padMinY.data(), s.padMinZ.data(), s.padMaxX.data(), s.padMaxY.data(),
              s.padMaxZ.data(), s.padMinX.size(), lo, hi, candidate);
    for (size_t w = 0; w < words; ++w) candidate[w] = s.passing[w] & ~candidate[w];
  } else {
    std::copy(s.passing.begin(), s.passing.end(), candidate);
  }
  NearestHit nearest(ray, maxDistance, queriesHitBackfaces);
  for (size_t w = 0; w < words; ++w) {
    for (uint64_t bits = candidate[w]; bits != 0; bits &= bits - 1) {
      const size_t i = w * 64 + static_cast<size_t>(LowestBit(bits));
      nearest.Try(s.colliders[i], s.min[i], s.max[i], hit);
    }
  }
  return nearest.found;
}

// RaycastSnapshot for a ray inside the narrowed box: the same tests in the same order over
// the colliders near that box.
void PhysicsSystem::PreparePassing(int layerMask, QueryTriggerInteraction triggers) const {
  Snapshot& s = snapshot_;
  if (s.passingTriggers == static_cast<int>(triggers) && s.passingMask == layerMask) return;
  const bool skipTriggers = triggers == QueryTriggerInteraction::ignore;
  std::fill(s.passing.begin(), s.passing.end(), 0);
  for (size_t i = 0; i < s.colliders.size(); ++i) {
    if ((static_cast<uint32_t>(layerMask) & s.layerBit[i]) != 0 && !(skipTriggers && s.isTrigger[i] != 0)) {
      s.passing[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  s.passingMask = layerMask;
  s.passingTriggers = static_cast<int>(triggers);
}

void PhysicsSystem::PrepareNear(int layerMask, QueryTriggerInteraction triggers) const {
  Snapshot& s = snapshot_;
  if (s.nearKnown && s.nearMask == layerMask && s.nearTriggers == static_cast<int>(triggers)) return;
  PreparePassing(layerMask, triggers);
  const Vec3 pad{Margin(s.narrowMin.x, s.narrowMax.x), Margin(s.narrowMin.y, s.narrowMax.y),
                 Margin(s.narrowMin.z, s.narrowMax.z)};
  const Vec3 nlo = s.narrowMin - pad, nhi = s.narrowMax + pad;
  s.near.clear();
  for (size_t i = 0; i < s.colliders.size(); ++i) {
    if ((s.passing[i / 64] >> (i % 64) & 1) == 0) continue;
    if (!s.ApartFrom(i, nlo, nhi)) s.near.push_back(static_cast<uint32_t>(i));
  }
  s.nearKnown = true;
  s.nearMask = layerMask;
  s.nearTriggers = static_cast<int>(triggers);
}

void PhysicsSystem::MarkRaysThatMayHit(const float* originX, const float* originY, const float* originZ,
                                       const float* directionX, const float* directionY, const float* directionZ,
                                       const float* maxDistance, size_t count, int layerMask,
                                       QueryTriggerInteraction triggers, uint8_t* mayHit) const {
  if (batchDepth_ == 0) {
    std::fill(mayHit, mayHit + count, 1);
    return;
  }
  if (!snapshotTaken_) TakeSnapshot();
  PreparePassing(layerMask, triggers);
  const Snapshot& s = snapshot_;
  if (s.narrowed) PrepareNear(layerMask, triggers);
  auto markOne = [&](size_t r) {
    const float distance = maxDistance[r];
    if (!std::isfinite(distance)) {
      mayHit[r] = 1;
      return;
    }
    // RaycastSnapshot's first steps, in its order.
    const Vec3 origin{originX[r], originY[r], originZ[r]};
    const Vec3 end = origin + Vec3{directionX[r], directionY[r], directionZ[r]} * distance;
    Vec3 lo = geometry::Min(origin, end), hi = geometry::Max(origin, end);
    const bool inside = s.narrowed && lo.x >= s.narrowMin.x && lo.y >= s.narrowMin.y && lo.z >= s.narrowMin.z &&
                        hi.x <= s.narrowMax.x && hi.y <= s.narrowMax.y && hi.z <= s.narrowMax.z;
    const Vec3 pad{Margin(lo.x, hi.x), Margin(lo.y, hi.y), Margin(lo.z, hi.z)};
    lo = lo - pad;
    hi = hi + pad;
    bool any = false;
    if (inside) {
      for (const uint32_t i : s.near) {
        if (!s.ApartFrom(i, lo, hi)) {
          any = true;
          break;
        }
      }
    } else {
      for (size_t i = 0; i < s.colliders.size() && !any; ++i) {
        any = (s.passing[i / 64] >> (i % 64) & 1) != 0 && !s.ApartFrom(i, lo, hi);
      }
    }
    mayHit[r] = any ? 1 : 0;
  };
  size_t r = 0;
#if defined(__SSE2__)
  // Four rays at a time where all four lie inside the narrowed box (the particle step's rays
  // nearly always do): the same operations lane by lane, so the same bits and the same
  // answers. minps(a, b) is a < b ? a : b, as geometry::Min; maxps(a, b) is a > b ? a : b,
  // as geometry::Max; Margin's std::max(|a|, |b|) is maxps(|b|, |a|). Any other block of
  // four, or one with an endless ray, takes the one-ray path.
  if (s.narrowed) {
    const __m128 signBit = _mm_set1_ps(-0.0f), scale = _mm_set1_ps(kMarginScale), one = _mm_set1_ps(1.0f);
    const __m128 infinity = _mm_set1_ps(geometry::kInfinity);
    const __m128 nMinX = _mm_set1_ps(s.narrowMin.x), nMinY = _mm_set1_ps(s.narrowMin.y), nMinZ = _mm_set1_ps(s.narrowMin.z);
    const __m128 nMaxX = _mm_set1_ps(s.narrowMax.x), nMaxY = _mm_set1_ps(s.narrowMax.y), nMaxZ = _mm_set1_ps(s.narrowMax.z);
    auto margin = [&](__m128 a, __m128 b) {
      return _mm_mul_ps(scale, _mm_add_ps(one, _mm_max_ps(_mm_andnot_ps(signBit, b), _mm_andnot_ps(signBit, a))));
    };
    for (; r + 4 <= count; r += 4) {
      const __m128 distance = _mm_loadu_ps(maxDistance + r);
      // |d| < infinity is false for infinities and NaNs alike.
      const __m128 finite = _mm_cmplt_ps(_mm_andnot_ps(signBit, distance), infinity);
      const __m128 ox = _mm_loadu_ps(originX + r), oy = _mm_loadu_ps(originY + r), oz = _mm_loadu_ps(originZ + r);
      const __m128 ex = _mm_add_ps(ox, _mm_mul_ps(_mm_loadu_ps(directionX + r), distance));
      const __m128 ey = _mm_add_ps(oy, _mm_mul_ps(_mm_loadu_ps(directionY + r), distance));
      const __m128 ez = _mm_add_ps(oz, _mm_mul_ps(_mm_loadu_ps(directionZ + r), distance));
      __m128 loX = _mm_min_ps(ox, ex), loY = _mm_min_ps(oy, ey), loZ = _mm_min_ps(oz, ez);
      __m128 hiX = _mm_max_ps(ox, ex), hiY = _mm_max_ps(oy, ey), hiZ = _mm_max_ps(oz, ez);
      __m128 inside = _mm_and_ps(finite, _mm_and_ps(_mm_cmpge_ps(loX, nMinX), _mm_cmpge_ps(loY, nMinY)));
      inside = _mm_and_ps(inside, _mm_and_ps(_mm_cmpge_ps(loZ, nMinZ), _mm_cmple_ps(hiX, nMaxX)));
      inside = _mm_and_ps(inside, _mm_and_ps(_mm_cmple_ps(hiY, nMaxY), _mm_cmple_ps(hiZ, nMaxZ)));
      if (_mm_movemask_ps(inside) != 0xF) {
        for (size_t k = r; k < r + 4; ++k) markOne(k);
        continue;
      }
      const __m128 padX = margin(loX, hiX), padY = margin(loY, hiY), padZ = margin(loZ, hiZ);
      loX = _mm_sub_ps(loX, padX);
      loY = _mm_sub_ps(loY, padY);
      loZ = _mm_sub_ps(loZ, padZ);
      hiX = _mm_add_ps(hiX, padX);
      hiY = _mm_add_ps(hiY, padY);
      hiZ = _mm_add_ps(hiZ, padZ);
      int reach = 0;  // bit k: ray r + k is not apart from some near collider
      for (const uint32_t i : s.near) {
        __m128 apart = _mm_or_ps(_mm_cmpgt_ps(_mm_set1_ps(s.padMinX[i]), hiX), _mm_cmplt_ps(_mm_set1_ps(s.padMaxX[i]), loX));
        apart = _mm_or_ps(apart, _mm_or_ps(_mm_cmpgt_ps(_mm_set1_ps(s.padMinY[i]), hiY),
                                           _mm_cmplt_ps(_mm_set1_ps(s.padMaxY[i]), loY)));
        apart = _mm_or_ps(apart, _mm_or_ps(_mm_cmpgt_ps(_mm_set1_ps(s.padMinZ[i]), hiZ),
                                           _mm_cmplt_ps(_mm_set1_ps(s.padMaxZ[i]), loZ)));
        reach |= ~_mm_movemask_ps(apart) & 0xF;
        if (reach == 0xF) break;
      }
      for (size_t k = 0; k < 4; ++k) mayHit[r + k] = static_cast<uint8_t>((reach >> k) & 1);
    }
  }
#endif
  for (; r < count; ++r) markOne(r);
}

bool PhysicsSystem::RaycastNear(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers, Vec3 lo, Vec3 hi) const {
  Snapshot& s = snapshot_;
  PrepareNear(layerMask, triggers);
  const Vec3 pad{Margin(lo.x, hi.x), Margin(lo.y, hi.y), Margin(lo.z, hi.z)};
  lo = lo - pad;
  hi = hi + pad;
  NearestHit nearest(ray, maxDistance, queriesHitBackfaces);
  for (const uint32_t i : s.near) {
    if (!s.ApartFrom(i, lo, hi)) nearest.Try(s.colliders[i], s.min[i], s.max[i], hit);
  }
  return nearest.found;
}

bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                            QueryTriggerInteraction triggers) const {
  if (batchDepth_ > 0) return RaycastSnapshot(ray, hit, maxDistance, layerMask, triggers);
  NearestHit nearest(ray, maxDistance, queriesHitBackfaces);
  for (Collider* c : colliders_) {
    if (!Passes(*c, layerMask, triggers)) continue;
    const Bounds b = c->bounds();
    nearest.Try(c, b.min(), b.max(), hit);
  }
  return nearest.found;
}

int PhysicsSystem::RaycastAll(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers) const {
  results.clear();
  RaycastHit h;
  for (Collider* c : colliders_) {
    if (!Passes(*c, layerMask, triggers)) continue;
    Bounds b = c->bounds();
    float enter;
    if (!geometry::RayAabb(ray.origin, ray.direction, b.min(), b.max(), maxDistance, enter)) continue;
    if (!c->RaycastShape(ray, maxDistance, queriesHitBackfaces, h)) continue;
    h.collider = c;
    results.push_back(h);
  }
  std::sort(results.begin(), results.end(),
            [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return static_cast<int>(results.size());
}

int PhysicsSystem::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results, int layerMask,
                                 QueryTriggerInteraction triggers) const {
  results.clear();
  Bounds sphere{center, {radius, radius, radius}};
  for (Collider* c : colliders_) {
    if (!Passes(*c, layerMask, triggers)) continue;
    if (!geometry::Overlap(sphere, c->bounds())) continue;
    if (c->OverlapsSphere(center, radius)) results.push_back(c);
  }
  return static_cast<int>(results.size());
}

// ---------------------------------------------------------------------------
// Registry

void PhysicsSystem::Register(Collider& collider) {
  if (collider.slot_.index != Collider::Slot::kNone) return;
  collider.slot_.index = colliders_.size();
  collider.slot_.bodyStep = 0;
  colliders_.push_back(&collider);
  snapshotTaken_ = false;
}

void PhysicsSystem::Unregister(Collider& collider) {
  size_t at = collider.slot_.index;
  if (at == Collider::Slot::kNone || at >= colliders_.size() || colliders_[at] != &collider) return;
  colliders_[at] = colliders_.back();
  colliders_[at]->slot_.index = at;
  colliders_.pop_back();
  snapshotTaken_ = false;
  collider.slot_.index = Collider::Slot::kNone;
  collider.slot_.body = nullptr;

  // Its trigger pairs end now, while both colliders still exist to be named.
  std::vector<Event> ended;
  auto gone = std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
    if (p.a != &collider && p.b != &collider) return false;
    ended.push_back({Ref<Collider>(p.a), Ref<Collider>(p.b), p.key, p.told, false});
    return true;
  });
  pairs_.erase(gone, pairs_.end());
  for (const Event& e : ended) SendExit(e);
}

void PhysicsSystem::Register(Rigidbody& body) {
  if (body.slot_.index != Rigidbody::Slot::kNone) return;
  body.slot_.index = bodies_.size();
  bodies_.push_back(&body);
  bodiesCollide_.known = false;
}

void PhysicsSystem::Unregister(Rigidbody& body) {
  size_t at = body.slot_.index;
  if (at == Rigidbody::Slot::kNone || at >= bodies_.size() || bodies_[at] != &body) return;
  bodies_[at] = bodies_.back();
  bodies_[at]->slot_.index = at;
  bodies_.pop_back();
  body.slot_.index = Rigidbody::Slot::kNone;
  bodiesCollide_.known = false;
  // Pairs that needed this body end at the next step.
}

// ---------------------------------------------------------------------------
// The step

void PhysicsSystem::RunPhase(FramePhase phase) {
  if (phase != FramePhase::physicsStep) return;
  ++step_;
  Integrate(static_cast<float>(Engine::Current().time().fixedDeltaTime));
  UpdateTriggers();
}

void PhysicsSystem::Integrate(float dt) {
  for (Rigidbody* body : bodies_) {
    if (body->isKinematic) {
      body->force_ = {};
      continue;
    }
    if (body->useGravity) body->velocity += gravity * dt;
    if (body->force_ != Vec3{}) {
      body->velocity += body->force_ * (dt / body->massInUse());
      body->force_ = {};
    }
    if (body->velocity == Vec3{}) continue;
    Transform& t = body->transform();
    t.SetPosition(t.position() + body->velocity * dt);
  }
}

Rigidbody* PhysicsSystem::BodyOf(Collider& collider) {
  Collider::Slot& slot = collider.slot_;
  if (slot.bodyStep != step_) {
    slot.bodyStep = step_;
    slot.body = nullptr;
    for (Transform* t = &collider.transform(); t != nullptr; t = t->parent()) {
      Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
      if (body != nullptr && body->isActiveAndEnabled()) {
        slot.body = body;
        break;
      }
    }
  }
  return slot.body;
}

PhysicsSystem::Pair* PhysicsSystem::FindPair(uint64_t key) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

void PhysicsSystem::UpdateTriggers() {
  current_.clear();
  triggers_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i]->isTrigger) triggers_.push_back(i);
  }
  // A pair needs a body on one side, and a body's colliders lie under it: bodies that carry
  // none (a toy bobbing on a pond) cannot meet a trigger, and then no collider's box is needed.
  if (!triggers_.empty() && BodiesCollide()) {
    bounds_.resize(colliders_.size());
    for (size_t i = 0; i < colliders_.size(); ++i) bounds_[i] = colliders_[i]->bounds();
    for (size_t ti : triggers_) {
      Collider* trigger = colliders_[ti];
      for (size_t j = 0; j < colliders_.size(); ++j) {
        Collider* other = colliders_[j];
        // Two triggers meet once: from the earlier of the two in the list.
        if (j == ti || (other->isTrigger && j < ti)) continue;
        if (&other->gameObject() == &trigger->gameObject()) continue;
        if (!geometry::Overlap(bounds_[ti], bounds_[j])) continue;
        Rigidbody* bt = BodyOf(*trigger);
        Rigidbody* bo = BodyOf(*other);
        if (bt == bo) continue;  // no body at all, or two parts of one body
        if (!ShapesOverlap(*trigger, *other)) continue;
        bool triggerFirst = trigger->id().index < other->id().index;
        current_.push_back({PairKey(*trigger, *other), triggerFirst ? trigger : other,
                            triggerFirst ? other : trigger, 0});
      }
    }
    std::sort(current_.begin(), current_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  }

  // Pairs only in the old list ended; pairs only in the new one began.
  events_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
      const Pair& p = pairs_[i++];
      events_.push_back({Ref<Collider>(p.a), Ref<Collider>(p.b), p.key, p.told, false});
    } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
      const Pair& p = current_[j++];
      events_.push_back({Ref<Collider>(p.a), Ref<Collider>(p.b), p.key, 0, true});
    } else {
      current_[j++].told = pairs_[i++].told;
    }
  }
  pairs_.swap(current_);
  DispatchEvents();
}

bool PhysicsSystem::BodiesCollide() {
  BodiesCollideAnswer& c = bodiesCollide_;
  const uint64_t structure = Transform::structureVersion();
  const uint64_t activity = Engine::Current().activityVersion();
  if (c.known && c.structure == structure && c.activity == activity) return c.answer;
  c.answer = false;
  for (const Rigidbody* body : bodies_) {
    if (body->gameObject().GetComponentInChildren<Collider>() != nullptr) {
      c.answer = true;
      break;
    }
  }
  c = {true, c.answer, structure, activity};
  return c.answer;
}

void PhysicsSystem::DispatchEvents() {
  // Handlers may disable colliders (ending pairs at once) or start new steps of nothing: each
  // event checks that its pair still stands before every message.
  for (size_t k = 0; k < events_.size(); ++k) {
    Event e = events_[k];
    if (!e.enter) {
      SendExit(e);
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      Pair* pair = FindPair(e.key);
      if (a == nullptr || b == nullptr || pair == nullptr) break;
      pair->told = static_cast<uint8_t>(pair->told | (1u << side));
      if (side == 0) {
        SendToSide(*a, *b, true);
      } else {
        SendToSide(*b, *a, true);
      }
    }
  }
  events_.clear();
}

void PhysicsSystem::SendExit(const Event& e) {
  for (int side = 0; side < 2; ++side) {
    if ((e.told & (1u << side)) == 0) continue;
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (a == nullptr || b == nullptr) return;
    if (side == 0) {
      SendToSide(*a, *b, false);
    } else {
      SendToSide(*b, *a, false);
    }
  }
}

}  // namespace egg
