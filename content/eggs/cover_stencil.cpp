// Rasterising the body's triangles in texture space and asking the pattern about each texel's
// point on the surface.
#include "content/eggs/cover_stencil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace egg::content::eggs {
namespace {

struct Entry {
  std::shared_ptr<Mesh> mesh;  // kept alive so that its address is not reused
  uint64_t version = 0;
  CoverCut cut = CoverCut::none;
  int size = 0;
  CoverStencil stencil;
  bool complete = false;
  // Progress of the build: the next triangle, and the pattern at every vertex (how far its
  // direction is from a shape's edge, radians of arc, negative inside, and the nearest shape).
  size_t sub = 0, triangle = 0;
  std::vector<float> cornerDistance;
  std::vector<int> cornerShape;
};

constexpr size_t kKeptStencils = 24;  // more than the catalogue's bodies × covers

void Begin(Entry& e) {
  const Mesh& mesh = *e.mesh;
  CoverStencil& s = e.stencil;
  s.size = e.size;
  const size_t count = static_cast<size_t>(e.size) * static_cast<size_t>(e.size);
  s.slot.assign(count, CoverStencil::kNoSlot);
  s.shape.assign(count, -1);
  e.cornerDistance.assign(mesh.vertices.size(), 1);
  e.cornerShape.assign(mesh.vertices.size(), -1);
  if (e.cut != CoverCut::none) {
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      e.cornerDistance[v] = CoverDistanceAt(e.cut, mesh.vertices[v], &e.cornerShape[v]);
    }
  }
}

// Rasterises triangle `t` (its first index) of sub-mesh `sub`. A triangle whose corners all
// lie farther from any edge than the triangle is wide is closed, or open in that one shape,
// throughout; only the triangles an edge may cross ask about each texel.
void RasteriseTriangle(Entry& e, size_t sub, size_t t) {
  const Mesh& mesh = *e.mesh;
  CoverStencil& s = e.stencil;
  const CoverCut cut = e.cut;
  const int size = e.size;
  const float scale = static_cast<float>(size);
  const std::vector<float>& cornerDistance = e.cornerDistance;
  const std::vector<int>& cornerShape = e.cornerShape;
  const auto& triangles = mesh.subMeshes[sub];
  auto angle = [&](uint32_t a, uint32_t b) {
    const Vec3 p = mesh.vertices[a].Normalized(), q = mesh.vertices[b].Normalized();
    return std::acos(std::clamp(p.x * q.x + p.y * q.y + p.z * q.z, -1.0f, 1.0f));
  };
  const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
  if (std::max({i0, i1, i2}) >= mesh.uv.size() || std::max({i0, i1, i2}) >= mesh.vertices.size()) return;
  // -2: ask every texel; otherwise the shape of the whole triangle (-1 closed).
  int whole = cut == CoverCut::none ? -1 : -2;
  if (whole == -2) {
    const float margin = 1.5f * std::max({angle(i0, i1), angle(i1, i2), angle(i2, i0)}) + 0.02f;
    const float nearest = std::min({cornerDistance[i0], cornerDistance[i1], cornerDistance[i2]});
    const float farthest = std::max({cornerDistance[i0], cornerDistance[i1], cornerDistance[i2]});
    if (nearest > margin) {
      whole = -1;
    } else if (farthest < -margin && cornerShape[i0] == cornerShape[i1] && cornerShape[i1] == cornerShape[i2]) {
      whole = cornerShape[i0];
    }
  }
  const Vec2 p0 = mesh.uv[i0] * scale, p1 = mesh.uv[i1] * scale, p2 = mesh.uv[i2] * scale;
  const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (std::fabs(area) < 1e-9f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float a = ((p1.x - p.x) * (p2.y - p.y) - (p2.x - p.x) * (p1.y - p.y)) / area;
      const float b = ((p2.x - p.x) * (p0.y - p.y) - (p0.x - p.x) * (p2.y - p.y)) / area;
      const float c = 1 - a - b;
      // A little slack, so that texels on a shared edge belong to one side or both.
      if (a < -0.02f || b < -0.02f || c < -0.02f) continue;
      int shape = whole;
      if (shape == -2) shape = CoverShapeAt(cut, mesh.vertices[i0] * a + mesh.vertices[i1] * b + mesh.vertices[i2] * c);
      const int i = s.Index(x, y);
      s.slot[static_cast<size_t>(i)] = static_cast<uint8_t>(sub);
      s.shape[static_cast<size_t>(i)] = static_cast<int16_t>(shape);
      s.shapeCount = std::max(s.shapeCount, shape + 1);
    }
  }
}

// Texels no triangle owns take their neighbour's entry, three texels out.
void Dilate(CoverStencil& s) {
  const int size = s.size;
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<uint8_t> slot = s.slot;
    std::vector<int16_t> shape = s.shape;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const size_t i = static_cast<size_t>(s.Index(x, y));
        if (s.slot[i] != CoverStencil::kNoSlot) continue;
        for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const int nx = x + d.first, ny = y + d.second;
          if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
          const size_t n = static_cast<size_t>(s.Index(nx, ny));
          if (s.slot[n] == CoverStencil::kNoSlot) continue;
          slot[i] = s.slot[n];
          shape[i] = s.shape[n];
          break;
        }
      }
    }
    s.slot = std::move(slot);
    s.shape = std::move(shape);
  }
}

// Goes on with the build until `deadline`; true once it is complete.
bool Advance(Entry& e, std::chrono::steady_clock::time_point deadline) {
  if (e.complete) return true;
  const Mesh& mesh = *e.mesh;
  const size_t subMeshes = std::min<size_t>(mesh.subMeshes.size(), CoverStencil::kNoSlot);
  int sinceCheck = 0;
  while (e.sub < subMeshes) {
    const auto& triangles = mesh.subMeshes[e.sub];
    if (e.triangle + 2 >= triangles.size()) {
      ++e.sub;
      e.triangle = 0;
      continue;
    }
    RasteriseTriangle(e, e.sub, e.triangle);
    e.triangle += 3;
    if (++sinceCheck == 16) {
      sinceCheck = 0;
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
  }
  Dilate(e.stencil);
  e.cornerDistance = {};
  e.cornerShape = {};
  e.complete = true;
  return true;
}

Entry& EntryOf(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size) {
  static std::vector<std::unique_ptr<Entry>> kept;
  for (const auto& e : kept) {
    if (e->mesh == mesh && e->version == mesh->version() && e->cut == cut && e->size == size) return *e;
  }
  if (kept.size() >= kKeptStencils) kept.erase(kept.begin());
  auto entry = std::make_unique<Entry>();
  entry->mesh = mesh;
  entry->version = mesh->version();
  entry->cut = cut;
  entry->size = size;
  Begin(*entry);
  kept.push_back(std::move(entry));
  return *kept.back();
}

}  // namespace

const CoverStencil& StencilOf(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size) {
  static const CoverStencil empty;
  if (!mesh || size <= 0) return empty;
  Entry& e = EntryOf(mesh, cut, size);
  Advance(e, std::chrono::steady_clock::time_point::max());
  return e.stencil;
}

bool PrepareStencil(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size, double budgetSeconds) {
  if (!mesh || size <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(budgetSeconds));
  return Advance(EntryOf(mesh, cut, size), deadline);
}

}  // namespace egg::content::eggs
