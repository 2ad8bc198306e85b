// Rasterising the body's triangles in texture space and asking the pattern about each texel's
// point on the surface.
#include "content/eggs/cover_stencil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace egg::content::eggs {
namespace {

struct Entry {
  std::shared_ptr<Mesh> mesh;  // kept alive so that its address is not reused
  uint64_t version = 0;
  CoverCut cut = CoverCut::none;
  CoverStencil stencil;
};

constexpr size_t kKeptStencils = 24;  // more than the catalogue's bodies × covers

CoverStencil Build(const Mesh& mesh, CoverCut cut, int size) {
  CoverStencil s;
  s.size = size;
  const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
  s.slot.assign(count, CoverStencil::kNoSlot);
  s.shape.assign(count, -1);
  const float scale = static_cast<float>(size);
  for (size_t sub = 0; sub < mesh.subMeshes.size() && sub < CoverStencil::kNoSlot; ++sub) {
    const auto& triangles = mesh.subMeshes[sub];
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
      if (std::max({i0, i1, i2}) >= mesh.uv.size() || std::max({i0, i1, i2}) >= mesh.vertices.size()) continue;
      const Vec2 p0 = mesh.uv[i0] * scale, p1 = mesh.uv[i1] * scale, p2 = mesh.uv[i2] * scale;
      const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
      if (std::fabs(area) < 1e-9f) continue;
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
          int shape = -1;
          if (cut != CoverCut::none) {
            shape = CoverShapeAt(cut, mesh.vertices[i0] * a + mesh.vertices[i1] * b + mesh.vertices[i2] * c);
          }
          const int i = s.Index(x, y);
          s.slot[static_cast<size_t>(i)] = static_cast<uint8_t>(sub);
          s.shape[static_cast<size_t>(i)] = static_cast<int16_t>(shape);
          s.shapeCount = std::max(s.shapeCount, shape + 1);
        }
      }
    }
  }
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
  return s;
}

}  // namespace

const CoverStencil& StencilOf(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size) {
  static std::vector<std::unique_ptr<Entry>> kept;
  static const CoverStencil empty;
  if (!mesh || size <= 0) return empty;
  for (const auto& e : kept) {
    if (e->mesh == mesh && e->version == mesh->version() && e->cut == cut && e->stencil.size == size) return e->stencil;
  }
  if (kept.size() >= kKeptStencils) kept.erase(kept.begin());
  auto entry = std::make_unique<Entry>();
  entry->mesh = mesh;
  entry->version = mesh->version();
  entry->cut = cut;
  entry->stencil = Build(*mesh, cut, size);
  kept.push_back(std::move(entry));
  return kept.back()->stencil;
}

}  // namespace egg::content::eggs
