// Shape math for the colliders: ray entry tests, closest points and overlap tests.
// Rays that start inside a convex shape report no hit, so callers never see t < 0.
#include "platform/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace egg::geometry {

// Extents are half sizes: corners at 1 and 5 on an axis give centre 3 and extent 2.
Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

// The boxes are apart as soon as one axis has the centres further away than both half sizes
// together. Boxes that only touch count as overlapping.
bool Overlap(const Bounds& a, const Bounds& b) {
  Vec3 d = a.center - b.center;
  Vec3 e = a.extents + b.extents;
  return std::fabs(d.x) <= e.x && std::fabs(d.y) <= e.y && std::fabs(d.z) <= e.z;
}

Bounds TransformBounds(const Mat4& m, const Bounds& local) {
  Bounds out;
  out.center = m.MultiplyPoint(local.center);
  Vec3 e = local.extents;
  // Each world extent sums the absolute contributions of the three local axes, so no corner can
  // stick out whatever the signs in the matrix. Translation enters through the centre alone. A
  // unit box turned 45 degrees about z grows to about 1.414 in x and y.
  out.extents = {std::fabs(m.m[0][0]) * e.x + std::fabs(m.m[1][0]) * e.y + std::fabs(m.m[2][0]) * e.z,
                 std::fabs(m.m[0][1]) * e.x + std::fabs(m.m[1][1]) * e.y + std::fabs(m.m[2][1]) * e.z,
                 std::fabs(m.m[0][2]) * e.x + std::fabs(m.m[1][2]) * e.y + std::fabs(m.m[2][2]) * e.z};
  return out;
}

// Dots `v` with the three columns of the linear part. The result is not normalised, so scale in
// `m` changes its length.
Vec3 TransposeMultiplyVector(const Mat4& m, Vec3 v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
          m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

namespace {
// Below this a direction component counts as parallel to the slab (1/d would overflow or NaN).
constexpr float kParallel = 1e-20f;
}  // namespace

bool RayAabb(Vec3 o, Vec3 d, Vec3 min, Vec3 max, float maxT, float& tEnter) {
  float t0 = 0, t1 = maxT;
  // `lo` keeps the entry unclamped while t0 is held at 0 or more. From 0 along +1 into the slab
  // [-1, 3], t0 stays 0 but tEnter becomes -1. If all axes are parallel it stays -infinity.
  float lo = -kInfinity;
  for (int i = 0; i < 3; ++i) {
    float oi = Component(o, i), di = Component(d, i);
    float mn = Component(min, i), mx = Component(max, i);
    if (std::fabs(di) < kParallel) {
      // A parallel ray never crosses these planes, so it must already lie between them; lying
      // exactly on one counts.
      if (oi < mn || oi > mx) return false;
      continue;
    }
    float inv = 1.0f / di;
    float a = (mn - oi) * inv, b = (mx - oi) * inv;
    // A negative direction meets the max plane first: from 5 along -1, the slab [0, 2] gives 5 and
    // 3, swapped to enter at 3 and leave at 5.
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  tEnter = lo;
  return true;
}

SlabRay::SlabRay(Vec3 o, Vec3 d) {
  for (int i = 0; i < 3; ++i) {
    const float di = Component(d, i);
    origin[i] = Component(o, i);
    // Uses the same threshold and reciprocal as the plain RayAabb, which is what keeps the two
    // overloads in agreement. The 0 stored for a parallel axis is a filler that must not be
    // multiplied in.
    parallel[i] = std::fabs(di) < kParallel;
    inverse[i] = parallel[i] ? 0.0f : 1.0f / di;
  }
}

bool RayAabbEntry(Vec3 o, Vec3 d, Vec3 min, Vec3 max, float& t, int& normalAxis, float& normalSign) {
  float tNear = -kInfinity, tFar = kInfinity;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    float oi = Component(o, i), di = Component(d, i);
    float mn = Component(min, i), mx = Component(max, i);
    if (std::fabs(di) < kParallel) {
      if (oi < mn || oi > mx) return false;
      continue;
    }
    float enter = di > 0 ? (mn - oi) / di : (mx - oi) / di;
    float exit = di > 0 ? (mx - oi) / di : (mn - oi) / di;
    // The last slab entered decides the face. The strict comparison means a ray through an edge or
    // corner keeps the lower axis.
    if (enter > tNear) {
      tNear = enter;
      axis = i;
      // The normal points against the ray: moving along +x enters through the -x face.
      sign = di > 0 ? -1.0f : 1.0f;
    }
    tFar = std::min(tFar, exit);
  }
  // axis < 0: a zero direction. tNear < 0: the ray starts inside (or the box is behind it).
  if (axis < 0 || tNear < 0 || tNear > tFar) return false;
  t = tNear;
  normalAxis = axis;
  normalSign = sign;
  return true;
}

// Solves t² + 2bt + c = 0, which takes the t² factor as 1 and so needs a unit `d`. From 5 away and
// heading for the centre of a sphere of radius 2, b = -5 and c = 21, so disc = 4 and t = 5 - 2 =
// 3.
bool RaySphere(Vec3 o, Vec3 d, Vec3 center, float radius, float& t) {
  Vec3 m = o - center;
  float b = Dot(m, d);
  float c = Dot(m, m) - radius * radius;
  if (c < 0) return false;  // inside
  if (b > 0) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0) return false;
  // The smaller root is the entry; the clamp stops rounding from giving a t below 0 for an origin
  // on the surface.
  t = std::max(0.0f, -b - std::sqrt(disc));
  return true;
}

Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  Vec3 ab = b - a;
  float len2 = Dot(ab, ab);
  // A segment of no length has no direction to project on, and dividing by len2 would give NaN.
  if (len2 <= 0) return a;
  return a + ab * Clamp01(Dot(p - a, ab) / len2);
}

bool RayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float radius, float& t) {
  // Without this test, a ray starting in one end of the capsule could report the far end's sphere
  // as an entry.
  if ((o - ClosestPointOnSegment(o, a, b)).SqrLength() < radius * radius) return false;
  // A capsule is the union of its cylinder and two end spheres; from outside, the first
  // entry into any of them is the entry into the capsule.
  float best = kInfinity;
  float ts;
  if (RaySphere(o, d, a, radius, ts)) best = std::min(best, ts);
  if (RaySphere(o, d, b, radius, ts)) best = std::min(best, ts);
  Vec3 ba = b - a, oa = o - a;
  float baba = Dot(ba, ba);
  if (baba > 1e-12f) {
    float bard = Dot(ba, d), baoa = Dot(ba, oa), rdoa = Dot(d, oa), oaoa = Dot(oa, oa);
    // Quadratic for the endless cylinder around the axis, scaled by baba so that `ba` needs no
    // normalising. With a = 0, b = (0, 4, 0), radius 1 and a ray from (5, 2, 0) along -x: qa = 16,
    // qb = -80, qc = 384, h = 256 and tc = (80 - 16) / 16 = 4.
    float qa = baba - bard * bard;
    float qb = baba * rdoa - baoa * bard;
    float qc = baba * oaoa - baoa * baoa - radius * radius * baba;
    float h = qb * qb - qa * qc;
    // qa nears 0 when the ray runs along the axis; it can then enter only through an end sphere,
    // and the division would blow up.
    if (qa > 1e-12f * baba && h >= 0) {
      float tc = (-qb - std::sqrt(h)) / qa;
      float y = baoa + tc * bard;
      // y is the position along the axis times baba, so 0..baba lies between the ends. Hits beyond
      // that belong to the end spheres.
      if (tc >= 0 && y >= 0 && y <= baba) best = std::min(best, tc);
    }
  }
  if (best == kInfinity) return false;
  t = best;
  return true;
}

// t, u and v may be overwritten even when the result is false, so read them only after a hit. `d`
// need not be unit length; t counts in lengths of `d`.
bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 e1, Vec3 e2, bool twoSided, float& t, float& u, float& v) {
  Vec3 p = Cross(d, e2);
  float det = Dot(e1, p);
  // det > 0 when the ray meets the side that Cross(e1, e2) faces.
  if (twoSided ? std::fabs(det) < 1e-30f : det < 1e-30f) return false;
  float inv = 1.0f / det;
  Vec3 s = o - a;
  u = Dot(s, p) * inv;
  // Limits are inclusive, so a ray on a shared edge can hit both triangles; MeshBvh::Raycast
  // settles such ties by triangle index.
  if (u < 0 || u > 1) return false;
  Vec3 q = Cross(s, e1);
  v = Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = Dot(e2, q) * inv;
  return t >= 0;
}

// Finds the closest points p1 + d1·s and p2 + d2·t with both parameters in 0..1. Segments of no
// length are handled as points first, since a or e would otherwise be a zero divisor.
float SegmentSegmentSqrDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  constexpr float kEps = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  float s, t;
  if (a <= kEps && e <= kEps) return Dot(r, r);
  if (a <= kEps) {
    s = 0;
    t = Clamp01(f / e);
  } else {
    float c = Dot(d1, r);
    if (e <= kEps) {
      t = 0;
      s = Clamp01(-c / a);
    } else {
      float b = Dot(d1, d2);
      float denom = a * e - b * b;
      // For parallel segments denom vanishes and no single s is best, so s starts at 0 and the
      // steps below fit t to it.
      s = denom > kEps ? Clamp01((b * f - c * e) / denom) : 0.0f;
      // This t is best for the chosen s. If it falls outside 0..1 it is clamped, and s must then
      // be worked out again for that end point.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
  return (c1 - c2).SqrLength();
}

// Clamps the offset along each box axis separately, which relies on the axes being unit length and
// perpendicular. A point inside comes back as itself, up to rounding.
Vec3 ClosestPointOnBox(const OrientedBox& box, Vec3 p) {
  Vec3 d = p - box.center;
  Vec3 q = box.center;
  for (int i = 0; i < 3; ++i) {
    float h = Component(box.halfExtents, i);
    q += box.axis[i] * Clamp(Dot(d, box.axis[i]), -h, h);
  }
  return q;
}

Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  // Voronoi regions of the corners, then the edges, then the face.
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are unscaled weights of c, b and a; one at or below 0 puts the point on or
  // beyond the opposite edge.
  float vc = d1 * d4 - d3 * d2;
  // d1 and -d3 measure how far the projection lies from a and from b: d1 = 3 and d3 = -1 give 3/4
  // of the way along.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = va + vb + vc;
  if (std::fabs(denom) < 1e-30f) return a;  // degenerate triangle
  float v = vb / denom, w = vc / denom;
  return a + ab * v + ac * w;
}

float SegmentBoxSqrDistance(Vec3 a, Vec3 b, const OrientedBox& box) {
  // In the box's frame the segment either crosses the box (distance 0) or the squared
  // distance along it is convex, so a golden-section search finds its minimum.
  auto toLocal = [&](Vec3 p) {
    Vec3 d = p - box.center;
    return Vec3{Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
  };
  Vec3 la = toLocal(a), lb = toLocal(b);
  Vec3 h = box.halfExtents;
  float tEnter;
  // The direction is the whole segment, so maxT = 1 stops at its far end. A segment of no length
  // passes when its point is in the box.
  if (RayAabb(la, lb - la, -h, h, 1.0f, tEnter)) return 0;
  auto sqrDist = [&](float t) {
    Vec3 p = la + (lb - la) * t;
    Vec3 q{Clamp(p.x, -h.x, h.x), Clamp(p.y, -h.y, h.y), Clamp(p.z, -h.z, h.z)};
    return (p - q).SqrLength();
  };
  constexpr float kRatio = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = sqrDist(x1), f2 = sqrDist(x2);
  for (int i = 0; i < 32; ++i) {
    // The minimum lies left of x2 when f1 is smaller, otherwise right of x1. The golden ratio lets
    // one old probe serve again: 0.382 and 0.618 become 0.236 and 0.382, with only one new
    // distance to compute.
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = sqrDist(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = sqrDist(x2);
    }
  }
  // The probes never land on the ends themselves, so both are measured too. After 32 steps the
  // interval is about 2e-7 of the segment.
  return std::min({f1, f2, sqrDist(0), sqrDist(1)});
}

bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  // Separating axes: the 3 + 3 face normals and the 9 edge cross products.
  constexpr float kEps = 1e-6f;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Dot(a.axis[i], b.axis[j]);
      // For nearly parallel edges the cross product axis is almost zero and both sides of the test
      // are mostly rounding. The epsilon tips that case towards overlap instead of a false
      // separation.
      absR[i][j] = std::fabs(r[i][j]) + kEps;
    }
  }
  Vec3 d = b.center - a.center;
  float t[3] = {Dot(d, a.axis[0]), Dot(d, a.axis[1]), Dot(d, a.axis[2])};
  float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
  float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // On the axis a.axis[i] × b.axis[j], a's extent along i and b's along j project to nothing,
      // leaving two terms for each box.
      float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) > ra + rb) return false;
    }
  }
  // Two convex boxes with no separating axis among these 15 must meet.
  return true;
}

// Compares squares to avoid a root; capsules that just touch overlap.
bool SweptSpheresOverlap(const SweptSphere& a, const SweptSphere& b) {
  float r = a.radius + b.radius;
  return SegmentSegmentSqrDistance(a.a, a.b, b.a, b.b) <= r * r;
}

// A segment crossing the box has distance 0, so it overlaps even with radius 0.
bool SweptSphereBoxOverlap(const SweptSphere& s, const OrientedBox& box) {
  return SegmentBoxSqrDistance(s.a, s.b, box) <= s.radius * s.radius;
}

}  // namespace egg::geometry
