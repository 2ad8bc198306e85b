// Tests of the paint mesh's searches against trying every triangle: the triangles near a point,
// the first nearest of them and the nearest surface point must come out exactly as a search of
// the whole mesh gives them, under turned, stretched, sheared and far-off placements, although
// the searches rule most triangles out without the exact test. Also the build itself: chart
// borders against a count of every edge, the shared data reused until the mesh changes, and the
// kept texel rows against the texel rule, dropped when no canvas holds the data, and the data
// itself aged by scene loads where the window asks for it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paint/paint_mesh.h"
#include "platform/paint/texel_raster.h"
#include "platform/physics/geometry.h"
#include "platform/scene/engine.h"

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

// The shell with every other triangle on vertices of its own (same positions and uv), and
// the seam's u = 0 spelt -0 on some of them: edges meet in the texture by their uv, whatever
// vertices carry them.
std::shared_ptr<Mesh> UnweldedShell() {
  auto mesh = HalfShell();
  std::vector<uint32_t>& tri = mesh->subMeshes[0];
  for (size_t t = 0; t + 2 < tri.size(); t += 6) {
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t from = tri[t + k];
      Vec2 uv = mesh->uv[from];
      if (uv.x == 0 && (t / 6) % 2 == 0) uv.x = -0.0f;
      mesh->vertices.push_back(mesh->vertices[from]);
      mesh->uv.push_back(uv);
      tri[t + k] = static_cast<uint32_t>(mesh->vertices.size() - 1);
    }
  }
  return mesh;
}

TEST(PaintMeshBuild, ChartBordersAreTheEdgesNoOtherTriangleSharesInTheTexture) {
  const std::shared_ptr<Mesh> shells[] = {HalfShell(), UnweldedShell()};
  for (const auto& mesh : shells) {
    SCOPED_TRACE(mesh->vertices.size());
    auto paint = PaintMesh::Build(*mesh);
    // Every triangle's edges as uv end points, compared as numbers (so -0 meets 0).
    struct Edge {
      Vec2 p, q;
    };
    std::vector<Edge> edges;
    for (const MeshBvh::Triangle& t : paint->tree().triangles()) {
      const PaintMesh::TriangleUv& uv = paint->uvOf(t);
      for (int k = 0; k < 3; ++k) edges.push_back({uv.uv[k], uv.uv[(k + 1) % 3]});
    }
    auto same = [](const Edge& a, const Edge& b) {
      return (a.p == b.p && a.q == b.q) || (a.p == b.q && a.q == b.p);
    };
    size_t borders = 0, index = 0;
    for (const MeshBvh::Triangle& t : paint->tree().triangles()) {
      const uint8_t got = paint->uvOf(t).borderEdges;
      for (int k = 0; k < 3; ++k, ++index) {
        size_t sharing = 0;
        for (const Edge& e : edges) sharing += same(e, edges[index]) ? 1 : 0;
        const bool border = sharing == 1;
        borders += border ? 1 : 0;
        ASSERT_EQ((got >> k) & 1, border ? 1 : 0) << "triangle " << t.index << " edge " << k;
      }
    }
    // The rim (40 edges), the pole's fan (two of each of its 40 triangles' edges meet no
    // other triangle) and both sides of the u seam below it (24 each): the shell is one chart.
    EXPECT_EQ(borders, 40u + 80u + 2u * 24u);
  }
}

TEST(PaintMeshBuild, SharedDataIsReusedUntilTheMeshReallyChanges) {
  auto mesh = HalfShell();
  auto first = PaintMesh::Shared(mesh);
  EXPECT_EQ(PaintMesh::Shared(mesh), first) << "the same mesh again";
  mesh->MarkChanged();
  EXPECT_EQ(PaintMesh::Shared(mesh), first) << "a version step that changed nothing";

  struct Case {
    const char* what;
    std::function<void(Mesh&)> edit;
  };
  const Case cases[] = {
      {"a texture coordinate moved", [](Mesh& m) { m.uv[7].x += 0.01f; }},
      {"a vertex moved", [](Mesh& m) { m.vertices[50].y += 0.1f; }},
      {"a triangle dropped", [](Mesh& m) { m.subMeshes[0].resize(m.subMeshes[0].size() - 3); }},
      {"the uv taken away", [](Mesh& m) { m.uv.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = PaintMesh::Shared(mesh);
    c.edit(*mesh);
    mesh->MarkChanged();
    auto after = PaintMesh::Shared(mesh);
    EXPECT_NE(after, before);
    // What it gives is what a build from scratch gives now.
    auto fresh = PaintMesh::Build(*mesh);
    EXPECT_EQ(after->hasUv(), fresh->hasUv());
    EXPECT_EQ(after->uvCount(), mesh->uv.size());
    EXPECT_EQ(after->vertexCount(), mesh->vertices.size());
    EXPECT_EQ(after->triangleCount(), fresh->triangleCount());
    ASSERT_EQ(after->tree().triangles().size(), fresh->tree().triangles().size());
    for (size_t i = 0; i < fresh->tree().triangles().size() && fresh->hasUv(); ++i) {
      const auto& a = after->tree().triangles()[i];
      const auto& b = fresh->tree().triangles()[i];
      ASSERT_EQ(a.index, b.index);
      ASSERT_EQ(after->uvOf(a).uv[0], fresh->uvOf(b).uv[0]);
      ASSERT_EQ(after->uvOf(a).borderEdges, fresh->uvOf(b).borderEdges);
    }
    EXPECT_EQ(PaintMesh::Shared(mesh), after) << "and is kept for the next canvas";
  }
}

// What RowsOf must give: TexelTriangle's RowSpan over the triangle's whole TexelRange, one
// entry a row ({0, -1} for a row it owns nothing of); empty when it owns nothing.
std::vector<PaintMesh::RowRun> RuleRows(const PaintMesh& paint, const MeshBvh::Triangle& t, int w, int h, int& yMin) {
  const PaintMesh::TriangleUv& uv = paint.uvOf(t);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  TexelTriangle tri;
  int xMin = 0, xMax = -1, yMax = -1;
  std::vector<PaintMesh::RowRun> runs;
  if (!tri.Setup({uv.uv[0].x * fw, uv.uv[0].y * fh}, {uv.uv[1].x * fw, uv.uv[1].y * fh},
                 {uv.uv[2].x * fw, uv.uv[2].y * fh}, uv.borderEdges) ||
      !tri.TexelRange(w, h, xMin, yMin, xMax, yMax)) {
    return runs;
  }
  for (int y = yMin; y <= yMax; ++y) {
    int lo = xMin, hi = xMax;
    if (!tri.RowSpan(static_cast<float>(y) + 0.5f, lo, hi)) {
      lo = 0;
      hi = -1;
    }
    runs.push_back({lo, hi});
  }
  return runs;
}

// Every triangle's kept rows against the rule, asked for in an order that interleaves first
// uses and cached ones.
void ExpectRowsFollowTheRule(const PaintMesh& paint, int w, int h) {
  const auto& triangles = paint.tree().triangles();
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < triangles.size(); ++k) {
      const MeshBvh::Triangle& t = triangles[(k * 7 + pass * 3) % triangles.size()];
      int yMin = 0;
      const std::vector<PaintMesh::RowRun> want = RuleRows(paint, t, w, h, yMin);
      const PaintMesh::OwnedRows got = paint.RowsOf(t, w, h);
      ASSERT_EQ(got.any, !want.empty()) << "triangle " << t.index << " at " << w << "x" << h;
      if (want.empty()) continue;
      ASSERT_EQ(got.yMin, yMin);
      ASSERT_EQ(got.yMax - got.yMin + 1, static_cast<int>(want.size())) << "triangle " << t.index;
      for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got.runs[r].lo, want[r].lo) << "triangle " << t.index << " row " << r;
        ASSERT_EQ(got.runs[r].hi, want[r].hi) << "triangle " << t.index << " row " << r;
      }
    }
  }
}

TEST(PaintMeshRows, KeptRowsFollowTheTexelRuleAndGoWhenNoCanvasHoldsTheData) {
  auto mesh = HalfShell();
  std::shared_ptr<const PaintMesh> held = PaintMesh::Shared(mesh);
  const PaintMesh* data = held.get();
  EXPECT_EQ(data->rowBytes(), 0u) << "rows are worked out on use";
  struct Size {
    int w, h;
  };
  // A size change starts the rows again; the last size comes back to the first.
  for (const Size size : {Size{512, 512}, Size{96, 40}, Size{3, 700}, Size{512, 512}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    ExpectRowsFollowTheRule(*data, size.w, size.h);
  }
  const size_t kept = data->rowBytes();
  EXPECT_GT(kept, 0u);

  auto other = HalfShell();
  PaintMesh::Shared(other);
  EXPECT_EQ(data->rowBytes(), kept) << "a canvas still holds the data: its rows stay";
  held.reset();
  PaintMesh::Shared(other);
  EXPECT_EQ(data->rowBytes(), 0u) << "nothing but the cache holds the data: its rows go";
  held = PaintMesh::Shared(mesh);
  EXPECT_EQ(held.get(), data) << "the data itself is kept for the mesh";
  ExpectRowsFollowTheRule(*held, 512, 512);
}

// The window's rule (SetSharedMeshDataScenes): the paint data and the tree of a mesh that
// nothing holds go once that many scene loads passed without anyone asking for them.
TEST(SharedMeshData, WhatNothingHoldsGoesAfterTheGivenSceneLoads) {
  struct Case {
    const char* what;
    int scenes;  // SetSharedMeshDataScenes
    int loads;   // scene loads after the data was handed out
    bool held;   // a canvas still holds it
    bool kept;
  };
  const Case cases[] = {
      {"no limit: kept while the mesh lives", 0, 5, false, true},
      {"one load of two", 2, 1, false, true},
      {"two loads of two", 2, 2, false, false},
      {"held: kept whatever the loads", 2, 4, true, true},
  };
  struct Reset {
    ~Reset() { SetSharedMeshDataScenes(0); }
  } reset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.RegisterScene("Level", [] {});
    SetSharedMeshDataScenes(c.scenes);
    auto mesh = HalfShell();
    std::shared_ptr<const PaintMesh> data = PaintMesh::Shared(mesh);
    std::shared_ptr<const MeshBvh> tree = MeshBvh::Shared(mesh);
    ASSERT_EQ(&data->tree(), tree.get()) << "the paint data shares the colliders' tree";
    const std::weak_ptr<const PaintMesh> weakData = data;
    const std::weak_ptr<const MeshBvh> weakTree = tree;
    tree.reset();
    if (!c.held) data.reset();
    for (int i = 0; i < c.loads; ++i) engine.LoadSceneImmediate("Level");
    auto other = HalfShell();  // what the next level asks for prunes the caches
    PaintMesh::Shared(other);
    MeshBvh::Shared(other);
    EXPECT_EQ(!weakData.expired(), c.kept);
    EXPECT_EQ(!weakTree.expired(), c.kept);
    if (c.kept) {
      EXPECT_EQ(PaintMesh::Shared(mesh), weakData.lock()) << "handed out again, not rebuilt";
    }
  }
}

}  // namespace
}  // namespace egg
