// Tests of the paint mesh's searches against trying every triangle: the triangles near a point,
// the first nearest of them and the nearest surface point must come out exactly as a search of
// the whole mesh gives them, under turned, stretched, sheared and far-off placements, although
// the searches rule most triangles out without the exact test.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paint/paint_mesh.h"
#include "platform/physics/geometry.h"

namespace egg {
namespace {

// A cover-like half shell: 40 segments around, 25 bands, 1,960 triangles of 0.03 to 0.15 units.
std::shared_ptr<Mesh> HalfShell() {
  constexpr int kSegments = 40, kBands = 25;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "half shell";
  for (int i = 0; i <= kBands; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / kBands;
    float r = std::sin(t), h = 1.2f * std::cos(t);
    for (int s = 0; s <= kSegments; ++s) {
      float around = 2 * kPi * static_cast<float>(s) / kSegments;
      mesh->vertices.push_back({r * std::cos(around), h, r * std::sin(around)});
      mesh->uv.push_back({static_cast<float>(s) / kSegments, 1 - static_cast<float>(i) / kBands});
    }
  }
  std::vector<uint32_t> triangles;
  const uint32_t stride = kSegments + 1;
  for (uint32_t i = 0; i < kBands; ++i) {
    for (uint32_t s = 0; s < kSegments; ++s) {
      uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      if (i > 0) triangles.insert(triangles.end(), {a, b, c});
      triangles.insert(triangles.end(), {b, d, c});
    }
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateBounds();
  return mesh;
}

// What every triangle gives, in the tree's order: world corners and distance as the searches
// work them out.
std::vector<PaintMesh::WorldTriangle> EveryTriangle(const PaintMesh& paint, const Mat4& toWorld, Vec3 point,
                                                    int triangleLimit) {
  std::vector<PaintMesh::WorldTriangle> all;
  for (const MeshBvh::Triangle& t : paint.tree().triangles()) {
    if (t.index >= triangleLimit) continue;
    PaintMesh::WorldTriangle w;
    w.triangle = &t;
    w.a = toWorld.MultiplyPoint(t.a);
    w.b = toWorld.MultiplyPoint(t.a + t.e1);
    w.c = toWorld.MultiplyPoint(t.a + t.e2);
    w.closest = geometry::ClosestPointOnTriangle(point, w.a, w.b, w.c);
    w.sqrDistance = (w.closest - point).SqrLength();
    all.push_back(w);
  }
  return all;
}

TEST(PaintMeshSearch, NearTrianglesAndNearestPointsMatchASearchOfEveryTriangle) {
  auto mesh = HalfShell();
  auto paint = PaintMesh::Build(*mesh);
  struct Placement {
    const char* what;
    Mat4 toWorld;
  };
  const Placement placements[] = {
      {"as authored", Mat4::Identity()},
      {"turned and doubled", Mat4::TRS({0.5f, -1, 2}, Quat::Euler(20, 130, -35), {2, 2, 2})},
      {"stretched unevenly", Mat4::TRS({0, 3, 0}, Quat::Euler(0, 45, 10), {1, 3, 0.4f})},
      {"sheared by a turned, stretched parent",
       Mat4::TRS({1, 0, 0}, Quat::Euler(30, 0, 60), {2.5f, 0.5f, 1}) *
           Mat4::TRS({0, 0, 0}, Quat::Euler(0, 70, 0), {1, 1.5f, 1})},
      {"far from the origin", Mat4::TRS({900, -450, 2000}, Quat::Euler(0, 90, 0), {1, 1, 1})},
  };
  const int limits[] = {1 << 30, 900};  // every triangle; those of a first sub-mesh
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.what);
    const Mat4 toLocal = p.toWorld.Inverse();
    int onSurface = 0;
    for (int k = 0; k < 150; ++k) {
      const int limit = limits[k % 2];
      // Points on the shell, and off it by up to 0.3 (mesh units, before the placement).
      const float around = 2 * kPi * next(), t = 0.5f * kPi * next(), off = k % 3 == 0 ? 0 : 0.6f * next() - 0.3f;
      const Vec3 local{std::sin(t) * std::cos(around), 1.2f * std::cos(t), std::sin(t) * std::sin(around)};
      Vec3 point = p.toWorld.MultiplyPoint(local * (1 + off));
      const float radius = 0.02f + 0.4f * next() * next();
      const std::vector<PaintMesh::WorldTriangle> all = EveryTriangle(*paint, p.toWorld, point, limit);

      // The nearest surface point within reach: the least distance, the lower index on a tie.
      const float reach = 0.5f * next();
      const PaintMesh::WorldTriangle* best = nullptr;
      for (const auto& w : all) {
        if (!(w.sqrDistance <= reach * reach)) continue;
        if (best == nullptr || w.sqrDistance < best->sqrDistance ||
            (w.sqrDistance == best->sqrDistance && w.triangle->index < best->triangle->index)) {
          best = &w;
        }
      }
      PaintMesh::WorldTriangle found;
      ASSERT_EQ(paint->FindNearest(p.toWorld, toLocal, point, reach, limit, found), best != nullptr) << "point " << k;
      if (best != nullptr) {
        EXPECT_EQ(found.triangle, best->triangle) << "point " << k;
        EXPECT_EQ(found.sqrDistance, best->sqrDistance) << "point " << k;
        if (k % 3 == 0) {
          point = found.closest;  // stamps land on the surface: test the searches from there too
          ++onSurface;
        }
      }

      // The triangles within the radius, in the tree's order, and the first nearest of them.
      const std::vector<PaintMesh::WorldTriangle> every = EveryTriangle(*paint, p.toWorld, point, limit);
      std::vector<const MeshBvh::Triangle*> expected;
      const PaintMesh::WorldTriangle* first = nullptr;
      for (const auto& w : every) {
        if (!(w.sqrDistance < radius * radius)) continue;
        expected.push_back(w.triangle);
        if (first == nullptr || w.sqrDistance < first->sqrDistance) first = &w;
      }
      std::vector<PaintMesh::WorldTriangle> near;
      paint->CollectNear(p.toWorld, toLocal, point, radius, limit, near);
      std::vector<const MeshBvh::Triangle*> got;
      for (const auto& w : near) got.push_back(w.triangle);
      EXPECT_EQ(got, expected) << "point " << k << ", radius " << radius;

      PaintMesh::WorldTriangle nearest;
      ASSERT_EQ(paint->FirstNearestWithin(p.toWorld, toLocal, point, radius, limit, nearest), first != nullptr)
          << "point " << k;
      if (first != nullptr) {
        EXPECT_EQ(nearest.triangle, first->triangle) << "point " << k;
        EXPECT_EQ(nearest.closest, first->closest) << "point " << k;
      }
    }
    EXPECT_GT(onSurface, 30);
  }
}

}  // namespace
}  // namespace egg
