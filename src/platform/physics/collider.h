// Colliders: shapes attached to a GameObject that raycasts, overlap queries and triggers see.
// Sizes are in the object's local units and follow its world position, rotation and scale.
// A collider counts only while it is active and enabled (so never on a template).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/physics/geometry.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace egg {

class Rigidbody;
class MeshBvh;

// A half-line in world space.
struct Ray {
  Vec3 origin;     // world units
  Vec3 direction;  // unit length (the constructor normalises it)
  Ray() = default;
  Ray(Vec3 origin_, Vec3 direction_) : origin(origin_), direction(direction_.Normalized()) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
  Vec3 point;           // world units
  Vec3 normal;          // world space, unit length, pointing out of the surface towards the ray
  float distance = 0;   // world units from the ray's origin
  // The collider hit. Valid during the frame of the query only: it may be destroyed at the
  // end of the frame, so keep a Ref<Collider> to hold on to it longer.
  Collider* collider = nullptr;
  int triangleIndex = -1;  // mesh colliders: triangle index across sub-meshes; else -1
  Vec2 textureCoord;       // mesh colliders with uv: interpolated uv at the point; else (0, 0)
};

// Whether queries see trigger colliders. Like common engines, they do unless told not to.
enum class QueryTriggerInteraction { collide, ignore };

enum class ColliderShape { box, sphere, capsule, mesh, edge2D };

class Collider : public Component {
 public:
  // Triggers report OnTriggerEnter / OnTriggerExit instead of blocking; raycasts still hit
  // them unless the query says QueryTriggerInteraction::ignore.
  bool isTrigger = false;

  ~Collider() override;

  virtual ColliderShape shape() const = 0;
  // World-space box around the collider (axis aligned), world units.
  virtual Bounds bounds() const = 0;

  // Casts against this collider alone, whatever its layer or trigger flag; false while it
  // does not count (inactive, disabled, template). maxDistance in world units.
  bool Raycast(const Ray& ray, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity()) const;
  // True when the sphere (world centre, radius in world units) touches this collider's shape.
  virtual bool OverlapsSphere(Vec3 center, float radius) const = 0;

  // The Rigidbody on this object or the nearest ancestor with one, or nullptr.
  Rigidbody* attachedRigidbody() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() { SetReceivesCallbacks(false); }
  Collider(const Collider&) = default;

  // Queries ask for a collider's bounds and its world-to-local matrix over and over while it
  // stays put. Each is kept with what it was worked out from: the Transform's worldVersion()
  // and the shape's own numbers, compared bit for bit.
  static constexpr int kShapeKeySize = 10;
  struct ShapeKey {
    uint32_t words[kShapeKeySize] = {};
    bool operator==(const ShapeKey& other) const;
  };
  struct BoundsCache {
    uint64_t world = 0;
    ShapeKey key;
    Bounds bounds;
    bool valid = false;
  };
  // The cached bounds when `key` and the Transform are as they were, or nullptr; Store keeps
  // new ones.
  const Bounds* CachedBounds(uint64_t world, const ShapeKey& key) const;
  const Bounds& StoreBounds(uint64_t world, const ShapeKey& key, const Bounds& bounds) const;
  // transform().localToWorldMatrix().Inverse(), kept until the Transform moves.
  const Mat4& WorldToLocal() const;

  // The shape's own cast: `ray.direction` is unit length, maxDistance >= 0. Rays starting
  // inside a box, sphere or capsule do not hit it (as in common engines); mesh colliders are
  // hit on their front faces only unless `hitBackfaces`.
  virtual bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const = 0;
  // Logs one warning per bad field when the collider wakes; the shapes use safe values.
  virtual void Validate() const {}

 private:
  friend class PhysicsSystem;
  // Per-collider bookkeeping of the physics system; a copy starts unregistered.
  struct Slot {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t index = kNone;        // place in the system's collider list
    uint64_t bodyStep = 0;       // physics step that `body` was looked up in
    Rigidbody* body = nullptr;
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
  };
  Slot slot_;
  mutable BoundsCache boundsCache_;
  mutable uint64_t inverseWorld_ = 0;  // worldVersion() that inverse_ belongs to; 0: none
  mutable Mat4 inverse_;
};

// A box around `center` of `size`, in local units.
class BoxCollider final : public Collider {
  EGG_COMPONENT(BoxCollider)
  Vec3 center;            // local units
  Vec3 size{1, 1, 1};     // local units, full edge lengths (negative values count as positive)

  ColliderShape shape() const override { return ColliderShape::box; }
  Bounds bounds() const override;
  bool OverlapsSphere(Vec3 worldCenter, float radius) const override;
  // The box in world space (a skewing parent scale is ignored).
  OrientedBox worldBox() const;

 protected:
  bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const override;
  void Validate() const override;
};

class SphereCollider final : public Collider {
  EGG_COMPONENT(SphereCollider)
  Vec3 center;          // local units
  float radius = 0.5f;  // local units; scaled by the largest absolute axis of the world scale

  ColliderShape shape() const override { return ColliderShape::sphere; }
  Bounds bounds() const override;
  bool OverlapsSphere(Vec3 worldCenter, float otherRadius) const override;
  Vec3 worldCenter() const;
  float worldRadius() const;  // world units

 protected:
  bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const override;
  void Validate() const override;
};

// A cylinder with half-sphere ends, lying along local axis `direction`.
class CapsuleCollider final : public Collider {
  EGG_COMPONENT(CapsuleCollider)
  Vec3 center;          // local units
  float radius = 0.5f;  // local units; scaled by the larger of the two other axes' scale
  float height = 2;     // local units, end to end including the caps (never less than 2 × radius)
  int direction = 1;    // 0 = x, 1 = y, 2 = z

  ColliderShape shape() const override { return ColliderShape::capsule; }
  Bounds bounds() const override;
  bool OverlapsSphere(Vec3 worldCenter, float otherRadius) const override;
  // The inner segment and the radius, world units.
  SweptSphere worldCapsule() const;

 protected:
  bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const override;
  void Validate() const override;
};

// The triangles of a mesh. Raycasts use a tree built on first use and rebuilt when the mesh's
// version() changes and its positions or triangles differ, so call Mesh::MarkChanged() after
// editing them (bumping the version with the geometry unchanged costs one comparison).
class MeshCollider final : public Collider {
  EGG_COMPONENT(MeshCollider)
  std::shared_ptr<Mesh> sharedMesh;  // local units; nullptr collides with nothing

  ColliderShape shape() const override { return ColliderShape::mesh; }
  Bounds bounds() const override;
  bool OverlapsSphere(Vec3 worldCenter, float radius) const override;
  // The tree for the current mesh, rebuilt if the mesh changed; nullptr without a mesh.
  const MeshBvh* tree() const;

 protected:
  bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const override;
  void Validate() const override;

 private:
  // Copies share the tree (it never changes once built); the mesh it was built from is held
  // so that its address cannot be reused by another mesh while the tree refers to it.
  mutable std::shared_ptr<const MeshBvh> tree_;
  mutable std::shared_ptr<Mesh> treeMesh_;
  mutable uint64_t treeVersion_ = 0;  // the mesh version the tree was last checked against
};

// A line through `points` in the object's local x/y plane, thickened by `edgeRadius`: a thin
// strip, typically a trigger along the bottom of the play area. It is a 3D shape, so depth
// counts: it touches what comes within edgeRadius (world) of the line.
class EdgeCollider2D final : public Collider {
  EGG_COMPONENT(EdgeCollider2D)
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};  // local units, at least two
  float edgeRadius = 0;                             // local units; scaled like a sphere's radius

  ColliderShape shape() const override { return ColliderShape::edge2D; }
  Bounds bounds() const override;
  bool OverlapsSphere(Vec3 worldCenter, float radius) const override;
  int segmentCount() const { return points.size() < 2 ? 0 : static_cast<int>(points.size()) - 1; }
  // Segment `index` (0 .. segmentCount() - 1) in world units.
  SweptSphere worldSegment(int index) const;

 protected:
  bool RaycastShape(const Ray& ray, float maxDistance, bool hitBackfaces, RaycastHit& hit) const override;
  void Validate() const override;

 private:
  // The bounds with the Transform's worldVersion() and the points and radius, bit for bit,
  // they were worked out from (the points are more than a ShapeKey holds).
  struct EdgeBounds {
    uint64_t world = 0;
    std::vector<Vec2> points;
    float edgeRadius = 0;
    Bounds bounds;
  };
  mutable EdgeBounds kept_;
};

}  // namespace egg
