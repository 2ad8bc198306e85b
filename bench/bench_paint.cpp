// Painting hot paths: one brush stamp into a 512 × 512 paint texture, and one frame of the
// spray step (a camera ray to a cover-mold-like shell, the nearest-surface search, a stamp).
// A stamp's texels are blended when the texture is next used, so these read the texture after
// each stamp to time the blend too; BM_SprayFrameUnread times what a frame costs when nobody
// looks at the texture (the headless runner). BM_PaintMeshBuild and BM_CanvasAwake time what a
// level's start costs a canvas: its mesh's paint data (once per mesh) and its fresh texture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/paint/paint_canvas.h"
#include "platform/camera/camera.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// A 2 × 2 quad facing -z, uv over the whole texture: two triangles.
std::shared_ptr<Mesh> Quad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
  mesh->RecalculateBounds();
  return mesh;
}

// The upper half of an egg shell (radius 1, 1.2 tall) turned about y: by default 40 segments
// around, 25 bands from the pole down to the rim, 1,960 triangles facing out. u runs around,
// v down.
std::shared_ptr<Mesh> HalfShell(int kSegments = 40, int kBands = 25) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "half shell";
  for (int i = 0; i <= kBands; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / kBands;  // 0 at the pole
    float r = std::sin(t), h = 1.2f * std::cos(t);
    for (int s = 0; s <= kSegments; ++s) {
      float around = 2 * kPi * static_cast<float>(s) / kSegments;
      mesh->vertices.push_back({r * std::cos(around), h, r * std::sin(around)});
      mesh->uv.push_back({static_cast<float>(s) / kSegments, 1 - static_cast<float>(i) / kBands});
    }
  }
  std::vector<uint32_t> triangles;
  const auto stride = static_cast<uint32_t>(kSegments + 1);
  for (uint32_t i = 0; i < static_cast<uint32_t>(kBands); ++i) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
      uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      if (i > 0) triangles.insert(triangles.end(), {a, b, c});  // none with two corners on the pole
      triangles.insert(triangles.end(), {b, d, c});
    }
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

PaintCanvas& AddCanvas(GameObject& g, std::shared_ptr<Mesh> mesh) {
  auto material = std::make_shared<Material>("CoverPlastic");
  g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = mesh; });
  g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterial(material); });
  return g.AddComponent<PaintCanvas>();  // 512 × 512
}

// One stamp of 32 texels' radius (0.125 world units on the quad), soft edged.
void BM_PaintStamp512(benchmark::State& state) {
  Engine engine;
  PaintCanvas& canvas = AddCanvas(engine.CreateGameObject("quad"), Quad());
  PaintBrush brush{{0.9f, 0.2f, 0.3f, 1}, 0.125f, 0.5f, 0.8f};
  const Vec3 points[4] = {{-0.4f, -0.3f, 0}, {0.2f, 0.1f, 0}, {0.5f, -0.6f, 0}, {-0.1f, 0.7f, 0}};
  std::shared_ptr<Texture2D> texture = canvas.texture();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(canvas.PaintAtPoint(brush, points[i++ & 3]));
    benchmark::DoNotOptimize(texture->data().data());  // the blend happens here
  }
  state.counters["version"] = static_cast<double>(canvas.texture()->version());
}
BENCHMARK(BM_PaintStamp512)->Unit(benchmark::kMicrosecond);

// The spray step's frame: a camera ray through a screen point to the shell's collider, the
// nearest surface to the hit, and a stamp of 0.1 world units. With a mesh collider the hit is
// on the surface; with the box the game's cover halves carry, the search starts off it.
// `read`: the texture is used after each stamp, as a renderer uploading it every frame would.
void SprayFrame(benchmark::State& state, bool boxCollider, bool read) {
  Engine engine;
  GameObject& shell = engine.CreateGameObject("cover");
  auto mesh = HalfShell();
  PaintCanvas& canvas = AddCanvas(shell, mesh);
  if (boxCollider) {
    shell.AddComponent<BoxCollider>([](BoxCollider& b) {
      b.center = {0, 0.6f, 0};
      b.size = {2.1f, 1.3f, 2.1f};
    });
  } else {
    shell.AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = mesh; });
  }
  GameObject& eye = engine.CreateGameObject("camera");
  eye.tag = "MainCamera";
  eye.transform().SetPosition({0, 0.6f, -4});
  Camera& camera = eye.AddComponent<Camera>();
  engine.Frame(1.0 / 60);

  // Screen points over the front of the shell, as a finger sweeping across it.
  std::vector<Vec3> screen;
  for (int k = 0; k < 64; ++k) {
    float around = kPi * (1.2f + 0.6f * static_cast<float>(k % 8) / 7);  // the side facing the camera
    float t = 0.15f + 0.3f * static_cast<float>(k / 8) / 7;
    Vec3 p{std::sin(t * kPi) * std::cos(around), 1.2f * std::cos(t * kPi), std::sin(t * kPi) * std::sin(around)};
    screen.push_back(camera.WorldToScreenPoint(p));
  }
  PaintBrush brush{{0.2f, 0.6f, 0.9f, 1}, 0.1f, 0.6f, 1};
  std::shared_ptr<Texture2D> texture = canvas.texture();
  size_t i = 0;
  int64_t painted = 0;
  for (auto _ : state) {
    RaycastHit hit;
    if (Physics::Raycast(camera.ScreenPointToRay(screen[i++ & 63]), hit)) {
      painted += canvas.PaintAtNearestSurface(brush, hit.point) ? 1 : 0;
    }
    if (read) benchmark::DoNotOptimize(texture->data().data());
  }
  state.counters["painted"] = benchmark::Counter(static_cast<double>(painted), benchmark::Counter::kAvgIterations);
  state.counters["triangles"] = mesh->triangleCount();
}
void BM_SprayFrameMeshCollider(benchmark::State& state) { SprayFrame(state, false, true); }
void BM_SprayFrameBoxCollider(benchmark::State& state) { SprayFrame(state, true, true); }
void BM_SprayFrameUnread(benchmark::State& state) { SprayFrame(state, true, false); }
BENCHMARK(BM_SprayFrameMeshCollider)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayFrameBoxCollider)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayFrameUnread)->Unit(benchmark::kMicrosecond);

// A cover-sized shell's paint data (7,990 triangles, as the game's cover halves): the tree, the
// uv and the chart borders, built from scratch each time.
void BM_PaintMeshBuild(benchmark::State& state) {
  auto mesh = HalfShell(160, 25);
  for (auto _ : state) benchmark::DoNotOptimize(PaintMesh::Build(*mesh).get());
  state.counters["triangles"] = mesh->triangleCount();
}
BENCHMARK(BM_PaintMeshBuild)->Unit(benchmark::kMicrosecond);

// A canvas waking on a mesh whose paint data is built already, as a level's second cover of a
// kind: the fresh 512 × 512 texture and its fill, never read (the headless runner).
void BM_CanvasAwake(benchmark::State& state) {
  Engine engine;
  auto mesh = HalfShell();
  AddCanvas(engine.CreateGameObject("first"), mesh).texture();
  for (auto _ : state) {
    GameObject& g = engine.CreateGameObject("cover");
    benchmark::DoNotOptimize(&AddCanvas(g, mesh));
    engine.DestroyImmediate(g);
  }
}
BENCHMARK(BM_CanvasAwake)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace egg

BENCHMARK_MAIN();
