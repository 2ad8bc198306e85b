// Shape math shared by the colliders, the queries and the trigger tests: ray casts against
// boxes, spheres, capsules and triangles, and distances between segments and boxes.
// All functions work in whatever frame the caller gives them; lengths are in that frame's units.
#pragma once

#include <limits>

#include "platform/math/vec.h"
#include "platform/render/mesh.h"

namespace egg {

// A segment swept by a sphere: a capsule, or a sphere when a == b.
struct SweptSphere {
  Vec3 a, b;
  float radius = 0;
};

// An oriented box: centre, three unit axes and the half size along each.
struct OrientedBox {
  Vec3 center;
  Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 halfExtents;
};

namespace geometry {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline Vec3 Min(Vec3 a, Vec3 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z}; }
inline float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Bounds from corners.
Bounds FromMinMax(Vec3 min, Vec3 max);
bool Overlap(const Bounds& a, const Bounds& b);
// Axis-aligned bounds of the local box `local` under the affine matrix `m`.
Bounds TransformBounds(const Mat4& m, const Bounds& local);
// Transposed linear part of `m` applied to `v`: turns a local normal into a world one when
// `m` is the world-to-local matrix.
Vec3 TransposeMultiplyVector(const Mat4& m, Vec3 v);

// Slab test of the ray o + t·d against [min, max]; true when the ray reaches the box with
// some t in [0, maxT]. tEnter is the entry (negative when o is inside).
bool RayAabb(Vec3 o, Vec3 d, Vec3 min, Vec3 max, float maxT, float& tEnter);

// A ray made ready for many slab tests: the reciprocal of each direction component worked
// out once. RayAabb on it gives exactly what RayAabb(o, d, ...) gives.
struct SlabRay {
  float origin[3];
  float inverse[3];   // 1 / d per axis; unused where `parallel`
  bool parallel[3];   // |d| too small to divide by on that axis
  SlabRay(Vec3 o, Vec3 d);
};
// Inline: tree walks run it for every node they reach.
inline bool RayAabb(const SlabRay& ray, Vec3 min, Vec3 max, float maxT, float& tEnter) {
  float t0 = 0, t1 = maxT;
  float lo = -kInfinity;
  const float mins[3] = {min.x, min.y, min.z}, maxs[3] = {max.x, max.y, max.z};
  for (int i = 0; i < 3; ++i) {
    const float oi = ray.origin[i];
    const float mn = mins[i], mx = maxs[i];
    if (ray.parallel[i]) {
      if (oi < mn || oi > mx) return false;
      continue;
    }
    const float inv = ray.inverse[i];
    float a = (mn - oi) * inv, b = (mx - oi) * inv;
    if (a > b) {
      const float swap = a;
      a = b;
      b = swap;
    }
    lo = lo < a ? a : lo;  // std::max(lo, a): the first when they compare equal or a is NaN
    t0 = t0 < a ? a : t0;
    t1 = b < t1 ? b : t1;  // std::min(t1, b)
    if (t0 > t1) return false;
  }
  tEnter = lo;
  return true;
}
// Entry of the ray into the box, from outside only; `normalAxis` 0..2 and `normalSign` ±1
// name the face entered.
bool RayAabbEntry(Vec3 o, Vec3 d, Vec3 min, Vec3 max, float& t, int& normalAxis, float& normalSign);
// Entry into a sphere / capsule for a unit direction d; false from inside.
bool RaySphere(Vec3 o, Vec3 d, Vec3 center, float radius, float& t);
bool RayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float radius, float& t);
// Möller–Trumbore against (a, a + e1, a + e2); u, v weigh the second and third corners.
// `twoSided` false accepts only the side facing Cross(e1, e2).
bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 e1, Vec3 e2, bool twoSided, float& t, float& u, float& v);

Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b);
float SegmentSegmentSqrDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
Vec3 ClosestPointOnBox(const OrientedBox& box, Vec3 p);
Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
float SegmentBoxSqrDistance(Vec3 a, Vec3 b, const OrientedBox& box);
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b);
bool SweptSpheresOverlap(const SweptSphere& a, const SweptSphere& b);
bool SweptSphereBoxOverlap(const SweptSphere& s, const OrientedBox& box);

}  // namespace geometry
}  // namespace egg
