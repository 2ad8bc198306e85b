// The collider shapes: world placement, bounds, ray casts and sphere tests, plus the
// registration with the PhysicsSystem as a collider starts and stops counting.
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/mesh_bvh.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

namespace egg {
namespace {

// The largest scale factor whatever its sign, so mirrored objects keep a positive radius: (1, -4,
// 2) gives 4.
float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Normals go through the transpose of the inverse matrix, which is why this takes world-to-local
// and not local-to-world. Under uneven scale the plain matrix would tilt them off the surface. The
// product's length depends on the scale, hence the normalising.
Vec3 WorldNormal(const Mat4& worldToLocal, Vec3 localNormal) {
  return geometry::TransposeMultiplyVector(worldToLocal, localNormal).Normalized();
}

// The box around the two end spheres also holds everything swept between them, so only the ends
// need looking at. A zero-length segment gives the box of one sphere.
Bounds SweptBounds(const SweptSphere& s) {
  Vec3 r{s.radius, s.radius, s.radius};
  return geometry::FromMinMax(geometry::Min(s.a, s.b) - r, geometry::Max(s.a, s.b) + r);
}

// Fills a hit on a round shape whose surface normal at `point` leaves `core`.
void FillRoundHit(const Ray& ray, float t, Vec3 core, RaycastHit& hit) {
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  Vec3 n = (hit.point - core).Normalized();
  // A hit point lying on the core itself has no outward direction, so the normal points back along
  // the ray instead of being zero.
  hit.normal = n.SqrLength() > 0 ? n : -ray.direction;
  hit.triangleIndex = -1;
  hit.textureCoord = {};
}

std::string Where(const Collider& c) { return std::string(c.TypeName()) + " on '" + c.gameObject().name + "'"; }

// Fills a shape key with the bits of the numbers given, in order.
template <class Key>
class KeyWriter {
 public:
  // Keeps a reference to the key, which must outlive the writer. Words not written stay as the key
  // had them, zero for a fresh ShapeKey.
  explicit KeyWriter(Key& key) : key_(key) {}
  KeyWriter& Add(float v) {
    // Copies the raw bits, one word per number, and moves on. Nothing checks the end of the array,
    // so a shape may add at most kShapeKeySize (10) numbers; the fullest keys here use six.
    std::memcpy(&key_.words[next_++], &v, sizeof v);
    return *this;
  }
  KeyWriter& Add(Vec3 v) { return Add(v.x).Add(v.y).Add(v.z); }
  KeyWriter& Add(int v) {
    std::memcpy(&key_.words[next_++], &v, sizeof v);
    return *this;
  }

 private:
  Key& key_;
  int next_ = 0;
};

}  // namespace

bool Collider::ShapeKey::operator==(const ShapeKey& other) const {
  // Comparing bits means a NaN field still matches itself and the cache keeps working. 0 and -0
  // count as different, which costs only one needless recomputation.
  return std::memcmp(words, other.words, sizeof words) == 0;
}

// The pointer leads into the collider's own cache, and the next StoreBounds overwrites what it
// points to; callers here copy the box at once.
const Bounds* Collider::CachedBounds(uint64_t world, const ShapeKey& key) const {
  const BoundsCache& c = boundsCache_;
  return c.valid && c.world == world && c.key == key ? &c.bounds : nullptr;
}

const Bounds& Collider::StoreBounds(uint64_t world, const ShapeKey& key, const Bounds& bounds) const {
  boundsCache_ = {world, key, bounds, true};
  return boundsCache_.bounds;
}

const Mat4& Collider::WorldToLocal() const {
  const Transform& t = transform();
  const uint64_t world = t.worldVersion();
  // The inverse is worked out again only when the Transform's version has moved on, so repeated
  // casts against a still collider share one inversion. The returned reference changes its
  // contents after such a move.
  if (inverseWorld_ != world) {
    inverse_ = t.localToWorldMatrix().Inverse();
    inverseWorld_ = world;
  }
  return inverse_;
}

// ---------------------------------------------------------------------------
// Collider

Collider::~Collider() = default;

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // Written as a negated comparison so that a NaN maxDistance is refused along with negative ones.
  if (!isActiveAndEnabled() || !(maxDistance >= 0)) return false;
  // Ray's fields are public and its default constructor normalises nothing, so the direction is
  // normalised again here. The shapes rely on unit length to read the ray parameter as a world
  // distance.
  Ray unit(ray.origin, ray.direction);
  if (unit.direction.SqrLength() == 0) {
    Debug::LogWarning("Collider.Raycast: the ray's direction is zero; nothing is hit");
    return false;
  }
  bool backfaces = false;
  // Without a physics system the cast still works and back faces are ignored.
  if (const auto* system = Engine::Current().FindSystem<PhysicsSystem>()) backfaces = system->queriesHitBackfaces;
  // The shape writes into a local hit, so the caller's `hit` is untouched when this returns false.
  RaycastHit h;
  if (!RaycastShape(unit, maxDistance, backfaces, h)) return false;
  // The shapes leave `collider` unset; it is filled in here. RaycastHit holds a non-const pointer,
  // hence the cast in this const method.
  h.collider = const_cast<Collider*>(this);
  hit = h;
  return true;
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object and climbs, so the nearest body wins over one further up.
  for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) return body;
  }
  return nullptr;
}

// Validate only logs. The shapes correct bad values on every use, so a field spoilt after waking
// is still handled, just without a warning.
void Collider::Awake() { Validate(); }

void Collider::OnEnable() { Engine::Current().System<PhysicsSystem>().Register(*this); }

void Collider::OnDisable() {
  // Uses FindSystem and checks for null, since a collider may be disabled when there is no physics
  // system to unregister from.
  if (auto* system = Engine::Current().FindSystem<PhysicsSystem>()) system->Unregister(*this);
}

// ---------------------------------------------------------------------------
// BoxCollider

OrientedBox BoxCollider::worldBox() const {
  const Mat4& m = transform().localToWorldMatrix();
  OrientedBox box;
  box.center = m.MultiplyPoint(center);
  Vec3 half = Abs(size) * 0.5f;
  Vec3 fallback[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float h[3] = {half.x, half.y, half.z};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    // Row i of this array is the matrix's column i: the world image of local axis i, whose length
    // is the scale along it.
    Vec3 column{m.m[i][0], m.m[i][1], m.m[i][2]};
    float len = column.Length();
    // An axis scaled to nothing has no direction to normalise, so a unit axis stands in for it.
    // The half extent below still shrinks to about zero.
    box.axis[i] = len > 1e-12f ? column / len : fallback[i];
    // Half the local size times the axis scale: an edge of 2 under scale 3 gives 1 * 3 = 3.
    out[i] = h[i] * len;
  }
  box.halfExtents = {out[0], out[1], out[2]};
  return box;
}

Bounds BoxCollider::bounds() const {
  const uint64_t world = transform().worldVersion();
  ShapeKey key;
  // Every field that shapes the box must go into the key, or an edit to it would keep returning
  // the old bounds.
  KeyWriter<ShapeKey>(key).Add(center).Add(size);
  if (const Bounds* cached = CachedBounds(world, key)) return *cached;
  return StoreBounds(world, key,
                     geometry::TransformBounds(transform().localToWorldMatrix(), {center, Abs(size) * 0.5f}));
}

bool BoxCollider::OverlapsSphere(Vec3 worldCenter, float radius) const {
  Vec3 q = geometry::ClosestPointOnBox(worldBox(), worldCenter);
  // Squared lengths avoid a square root, and `<=` makes a bare touch count as an overlap.
  return (q - worldCenter).SqrLength() <= radius * radius;
}

bool BoxCollider::RaycastShape(const Ray& ray, float maxDistance, bool /*hitBackfaces*/, RaycastHit& hit) const {
  // In local space the box is axis aligned; the ray parameter stays the world distance
  // because the transform is affine and the world direction has unit length.
  const Mat4& toLocal = WorldToLocal();
  // `d` must not be normalised again. With the box scaled by 2, a face 4 world units away is 2
  // local units away, but `d` has length 0.5, so t is still 4.
  Vec3 o = toLocal.MultiplyPoint(ray.origin), d = toLocal.MultiplyVector(ray.direction);
  Vec3 half = Abs(size) * 0.5f;
  float t, sign;
  int axis;
  if (!geometry::RayAabbEntry(o, d, center - half, center + half, t, axis, sign) || t > maxDistance) return false;
  // Only the entry axis is non-zero, giving the local normal of the face the ray came in through.
  Vec3 n{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = WorldNormal(toLocal, n);
  hit.triangleIndex = -1;
  hit.textureCoord = {};
  return true;
}

void BoxCollider::Validate() const {
  if (size.x < 0 || size.y < 0 || size.z < 0) {
    Debug::LogWarning(Where(*this) + " has a negative size; its absolute value is used");
  }
}

// ---------------------------------------------------------------------------
// SphereCollider

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const { return std::fabs(radius) * MaxAbs(transform().lossyScale()); }

Bounds SphereCollider::bounds() const {
  const uint64_t world = transform().worldVersion();
  ShapeKey key;
  KeyWriter<ShapeKey>(key).Add(center).Add(radius);
  if (const Bounds* cached = CachedBounds(world, key)) return *cached;
  // The cached box is a cube of half side r around the centre; rotation matters only through where
  // it carries the centre.
  float r = worldRadius();
  return StoreBounds(world, key, {worldCenter(), {r, r, r}});
}

bool SphereCollider::OverlapsSphere(Vec3 otherCenter, float otherRadius) const {
  // Two spheres touch when their centres are no further apart than the sum of their radii.
  float r = worldRadius() + otherRadius;
  return (worldCenter() - otherCenter).SqrLength() <= r * r;
}

bool SphereCollider::RaycastShape(const Ray& ray, float maxDistance, bool /*hitBackfaces*/,
                                  RaycastHit& hit) const {
  Vec3 c = worldCenter();
  float t;
  if (!geometry::RaySphere(ray.origin, ray.direction, c, worldRadius(), t) || t > maxDistance) return false;
  FillRoundHit(ray, t, c, hit);
  return true;
}

void SphereCollider::Validate() const {
  if (radius < 0) Debug::LogWarning(Where(*this) + " has a negative radius; its absolute value is used");
}

// ---------------------------------------------------------------------------
// CapsuleCollider

SweptSphere CapsuleCollider::worldCapsule() const {
  // Any direction outside 0..2 falls back to y, matching the warning in Validate.
  int axis = direction >= 0 && direction <= 2 ? direction : 1;
  Vec3 s = Abs(transform().lossyScale());
  float along = geometry::Component(s, axis);
  // The radius takes the larger scale of the two axes across the capsule, so the cross-section
  // stays round under uneven scale.
  float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
  float r = std::fabs(radius) * across;
  // The caps are part of the height, so r comes off each end. Radius 0.5 and height 2 under y
  // scale 3 give 2 * 3 * 0.5 - 0.5 = 2.5. A height below twice the radius would go negative;
  // clamping to 0 leaves a sphere.
  float halfSegment = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
  Vec3 localAxis{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
  Vec3 c = transform().TransformPoint(center);
  Vec3 w = transform().TransformDirection(localAxis) * halfSegment;
  return {c - w, c + w, r};
}

Bounds CapsuleCollider::bounds() const {
  const uint64_t world = transform().worldVersion();
  ShapeKey key;
  // The raw direction goes in, not the corrected axis, so changing 1 to 7 recomputes the same box
  // once.
  KeyWriter<ShapeKey>(key).Add(center).Add(radius).Add(height).Add(direction);
  if (const Bounds* cached = CachedBounds(world, key)) return *cached;
  return StoreBounds(world, key, SweptBounds(worldCapsule()));
}

bool CapsuleCollider::OverlapsSphere(Vec3 worldCenter, float otherRadius) const {
  // The sphere is passed as a capsule whose two ends coincide.
  return geometry::SweptSpheresOverlap(worldCapsule(), {worldCenter, worldCenter, otherRadius});
}

bool CapsuleCollider::RaycastShape(const Ray& ray, float maxDistance, bool /*hitBackfaces*/,
                                   RaycastHit& hit) const {
  SweptSphere s = worldCapsule();
  float t;
  if (!geometry::RayCapsule(ray.origin, ray.direction, s.a, s.b, s.radius, t) || t > maxDistance) return false;
  // The nearest point of the inner segment serves as the core, so the normal is square to the axis
  // along the side and radial on the caps.
  FillRoundHit(ray, t, geometry::ClosestPointOnSegment(ray.GetPoint(t), s.a, s.b), hit);
  return true;
}

void CapsuleCollider::Validate() const {
  if (radius < 0 || height < 0) {
    Debug::LogWarning(Where(*this) + " has a negative radius or height; absolute values are used");
  }
  if (direction < 0 || direction > 2) {
    Debug::LogWarning(Where(*this) + " has direction " + std::to_string(direction) +
                      " (0 = x, 1 = y, 2 = z); it lies along y");
  }
}

// ---------------------------------------------------------------------------
// MeshCollider

const MeshBvh* MeshCollider::tree() const {
  // Clearing the mesh also lets go of the tree and of the old mesh that treeMesh_ was keeping
  // alive.
  if (!sharedMesh) {
    tree_.reset();
    treeMesh_.reset();
    return nullptr;
  }
  const Mesh& mesh = *sharedMesh;
  // The counts catch edits made without MarkChanged() that would leave the tree pointing
  // past the mesh's arrays; a new version with the same geometry keeps the tree.
  bool rebuild = !tree_ || treeMesh_ != sharedMesh || tree_->vertexCount() != mesh.vertices.size() ||
                 tree_->sourceTriangleCount() != mesh.triangleCount();
  // The full geometry comparison runs only when the cheap checks pass but the version has moved.
  if (!rebuild && treeVersion_ != mesh.version()) rebuild = !tree_->SameGeometry(mesh);
  if (rebuild) {
    tree_ = MeshBvh::Shared(sharedMesh);
    treeMesh_ = sharedMesh;
  }
  // Recorded even when the tree was kept, so one version bump costs one comparison and not one per
  // query.
  treeVersion_ = mesh.version();
  return tree_.get();
}

Bounds MeshCollider::bounds() const {
  const MeshBvh* t = tree();
  // With no triangles the bounds shrink to a point at the object's position, and the cache is left
  // alone.
  if (t == nullptr || t->empty()) return {transform().position(), {}};
  // The world box follows from the tree's own box and the matrix alone.
  const uint64_t world = transform().worldVersion();
  ShapeKey key;
  // The tree's own box is the key, so a rebuilt tree with a different box misses the cache even if
  // the object has not moved.
  KeyWriter<ShapeKey>(key).Add(t->bounds().center).Add(t->bounds().extents);
  if (const Bounds* cached = CachedBounds(world, key)) return *cached;
  return StoreBounds(world, key, geometry::TransformBounds(transform().localToWorldMatrix(), t->bounds()));
}

bool MeshCollider::OverlapsSphere(Vec3 worldCenter, float radius) const {
  const MeshBvh* t = tree();
  if (t == nullptr || t->empty()) return false;
  const Mat4& toWorld = transform().localToWorldMatrix();
  // Under uneven scale the sphere becomes an ellipsoid in local space, so the tree is searched
  // with a box around it. That may bring in triangles that don't touch; the world-space test below
  // decides.
  Bounds local = geometry::TransformBounds(WorldToLocal(), {worldCenter, {radius, radius, radius}});
  float r2 = radius * radius;
  return t->VisitOverlapping(local.min(), local.max(), [&](const MeshBvh::Triangle& tri) {
    Vec3 a = toWorld.MultiplyPoint(tri.a);
    // The triangle stores one corner and two edges, so the corners are rebuilt before the
    // transform; e1 and e2 alone would miss the translation.
    Vec3 b = toWorld.MultiplyPoint(tri.a + tri.e1);
    Vec3 c = toWorld.MultiplyPoint(tri.a + tri.e2);
    return (geometry::ClosestPointOnTriangle(worldCenter, a, b, c) - worldCenter).SqrLength() <= r2;
  });
}

bool MeshCollider::RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const {
  const MeshBvh* t = tree();
  if (t == nullptr || t->empty()) return false;
  const Mat4& toLocal = WorldToLocal();
  // As for the box, `d` keeps its scaled length so that h.t is a world distance and can be
  // compared with maxDistance.
  Vec3 o = toLocal.MultiplyPoint(ray.origin), d = toLocal.MultiplyVector(ray.direction);
  MeshBvh::Hit h;
  if (!t->Raycast(o, d, maxDistance, hitBackfaces, h)) return false;

  const MeshBvh::Triangle& tri = *h.triangle;
  const Mesh& mesh = *sharedMesh;
  // Weight of the first corner; u and v belong to the second and third. u = 0.25 and v = 0.25
  // leave 0.5.
  float w0 = 1 - h.u - h.v;
  Vec3 face = Cross(tri.e1, tri.e2);
  Vec3 n = face;
  // Normals are used only when there is one per vertex, which keeps the indices below within the
  // array; otherwise the flat face normal stands.
  if (mesh.normals.size() == mesh.vertices.size()) {
    Vec3 smooth = mesh.normals[tri.ia] * w0 + mesh.normals[tri.ib] * h.u + mesh.normals[tri.ic] * h.v;
    // Opposed vertex normals can cancel out to nearly nothing, and normalising that would give no
    // usable direction.
    if (smooth.SqrLength() > 1e-12f) n = smooth;
  }
  // A back face (only with hitBackfaces) reports the side the ray came from.
  if (Dot(d, face) > 0) n = -n;

  hit.distance = h.t;
  hit.point = ray.GetPoint(h.t);
  hit.normal = WorldNormal(toLocal, n);
  hit.triangleIndex = tri.index;
  hit.textureCoord = {};
  // The same one-per-vertex rule as for normals; otherwise the coordinate stays (0, 0).
  if (mesh.uv.size() == mesh.vertices.size()) {
    hit.textureCoord = mesh.uv[tri.ia] * w0 + mesh.uv[tri.ib] * h.u + mesh.uv[tri.ic] * h.v;
  }
  return true;
}

void MeshCollider::Validate() const {
  if (!sharedMesh) Debug::LogWarning(Where(*this) + " has no mesh; nothing will hit it until one is set");
}

// ---------------------------------------------------------------------------
// EdgeCollider2D

SweptSphere EdgeCollider2D::worldSegment(int index) const {
  // An index out of range gives a point of zero radius at the object's position instead of reading
  // past `points`.
  if (index < 0 || index >= segmentCount()) return {transform().position(), transform().position(), 0};
  const Mat4& m = transform().localToWorldMatrix();
  // Neighbouring points form a segment, so the last valid index is points.size() - 2.
  Vec2 p = points[static_cast<size_t>(index)], q = points[static_cast<size_t>(index) + 1];
  float r = std::fabs(edgeRadius) * MaxAbs(transform().lossyScale());
  return {m.MultiplyPoint({p.x, p.y, 0}), m.MultiplyPoint({q.x, q.y, 0}), r};
}

Bounds EdgeCollider2D::bounds() const {
  int n = segmentCount();
  if (n == 0) return {transform().position(), {}};
  const uint64_t world = transform().worldVersion();
  // No valid flag is needed: kept_ starts with no points, while at least two are present here, so
  // the first call always misses. The size is compared before the bytes so that memcmp stays
  // within both arrays.
  if (kept_.world == world && kept_.points.size() == points.size() &&
      std::memcmp(kept_.points.data(), points.data(), points.size() * sizeof(Vec2)) == 0 &&
      std::memcmp(&kept_.edgeRadius, &edgeRadius, sizeof edgeRadius) == 0) {
    return kept_.bounds;
  }
  // Starts from the first segment's box, because an empty Bounds would pull the world origin into
  // the result.
  Bounds b = SweptBounds(worldSegment(0));
  for (int i = 1; i < n; ++i) {
    Bounds s = SweptBounds(worldSegment(i));
    b = geometry::FromMinMax(geometry::Min(b.min(), s.min()), geometry::Max(b.max(), s.max()));
  }
  // Keeps a copy of the points, so edits made directly to the public vector are noticed at the
  // next call.
  kept_ = {world, points, edgeRadius, b};
  return b;
}

bool EdgeCollider2D::OverlapsSphere(Vec3 worldCenter, float radius) const {
  for (int i = 0; i < segmentCount(); ++i) {
    if (geometry::SweptSpheresOverlap(worldSegment(i), {worldCenter, worldCenter, radius})) return true;
  }
  return false;
}

bool EdgeCollider2D::RaycastShape(const Ray& ray, float maxDistance, bool /*hitBackfaces*/,
                                  RaycastHit& hit) const {
  // With edgeRadius 0 the strip has no thickness and rays pass it.
  float best = maxDistance;
  // `best` shrinks with each hit, so the nearest segment wins whatever the order of points. With
  // maxDistance 10, a hit at 6 lowers it to 6 and a later one at 8 is passed over; on a tie the
  // later segment replaces the earlier.
  bool found = false;
  for (int i = 0; i < segmentCount(); ++i) {
    SweptSphere s = worldSegment(i);
    float t;
    if (s.radius > 0 && geometry::RayCapsule(ray.origin, ray.direction, s.a, s.b, s.radius, t) && t <= best) {
      best = t;
      FillRoundHit(ray, t, geometry::ClosestPointOnSegment(ray.GetPoint(t), s.a, s.b), hit);
      found = true;
    }
  }
  return found;
}

void EdgeCollider2D::Validate() const {
  // Matches segmentCount, which is 0 below two points, so the loops above do nothing.
  if (points.size() < 2) {
    Debug::LogWarning(Where(*this) + " has " + std::to_string(points.size()) +
                      " point(s); it needs two or more and touches nothing until then");
  }
  if (edgeRadius < 0) Debug::LogWarning(Where(*this) + " has a negative edgeRadius; its absolute value is used");
}

}  // namespace egg
