// Building the paint data of a mesh (chart borders from shared texture-space edges) and the
// nearest-surface and near-triangle searches over its tree.
#include "platform/paint/paint_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/paint/texel_raster.h"
#include "platform/physics/geometry.h"

namespace egg {
namespace {

// A texture coordinate as bits; -0 counts as 0 so that both spellings meet.
uint64_t UvKey(Vec2 uv) {
  float x = uv.x + 0.0f, y = uv.y + 0.0f;
  uint32_t bx, by;
  std::memcpy(&bx, &x, sizeof bx);
  std::memcpy(&by, &y, sizeof by);
  return (static_cast<uint64_t>(bx) << 32) | by;
}

// A value per 64-bit key in an open-addressed table, at most 3/4 full for `keys` keys; a
// value of 0 marks a free slot, so callers store values from 1. Finding the chart borders
// this way takes one pass over the edges, where sorting them took most of a build.
class KeyTable {
 public:
  explicit KeyTable(size_t keys) {
    size_t size = 16;
    while (size * 3 < keys * 4) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
  }
  // The value of `key`: 0 when it is new (the slot is then the key's, once set non-zero).
  uint32_t& At(uint64_t key) {
    // splitmix64's finaliser: float bits of grid points differ in few places.
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    for (size_t at = static_cast<size_t>(h) & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.value == 0) {
        slot.key = key;
        return slot.value;
      }
      if (slot.key == key) return slot.value;
    }
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

float Gap(float v, float a, float b) { return v < a ? a - v : (v > b ? v - b : 0.0f); }

float SqrDistanceToBox(Vec3 p, const Bounds& box) {
  Vec3 lo = box.min(), hi = box.max();
  float dx = Gap(p.x, lo.x, hi.x), dy = Gap(p.y, lo.y, hi.y), dz = Gap(p.z, lo.z, hi.z);
  return dx * dx + dy * dy + dz * dz;
}

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// How near a triangle can come to a world point at best, worked out from its corners in mesh
// units, so that the searches skip the exact world test (three corners taken to the world and
// the closest point) for triangles that cannot pass it: most of those a search visits.
//
// The world distance from the point to a triangle is at least s × the mesh-unit distance from
// the point's preimage to the triangle's box, for s the smallest stretch of the transform's
// linear part L (its least singular value): s² is at least the least Gershgorin bound of LᵀL.
// The bound is shaded down by far more than the rounding of the exact test and of the preimage
// (a thousand float steps of the magnitudes involved), so a skipped triangle would have failed.
class NearBound {
 public:
  NearBound(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, const Bounds& meshBounds)
      : local_(toLocal.MultiplyPoint(point)) {
    double gram[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        gram[i][j] = 0;
        for (int r = 0; r < 3; ++r) gram[i][j] += static_cast<double>(toWorld.m[i][r]) * toWorld.m[j][r];
      }
    }
    double lowest = 1e300, highest = 0;
    for (int i = 0; i < 3; ++i) {
      double off = 0;
      for (int j = 0; j < 3; ++j) off += j != i ? std::fabs(gram[i][j]) : 0.0;
      lowest = std::min(lowest, gram[i][i] - off);
      highest = std::max(highest, gram[i][i] + off);
    }
    const double stretch = lowest > 0 ? std::sqrt(lowest) : 0.0;
    const double most = std::sqrt(highest);
    const Vec3 translation{toWorld.m[3][0], toWorld.m[3][1], toWorld.m[3][2]};
    const double magnitude = 1.0 + MaxAbs(point) + MaxAbs(translation) +
                             most * std::sqrt(3.0) *
                                 (std::max(MaxAbs(meshBounds.min()), MaxAbs(meshBounds.max())) + MaxAbs(local_));
    scale_ = static_cast<float>(stretch * 0.999);
    slack_ = static_cast<float>(1e-4 * magnitude);
    // NaN anywhere (a broken transform): no triangle is skipped.
    if (!(scale_ > 0) || !(slack_ < 1e30f)) scale_ = 0;
  }

  // True when the triangle's squared world distance, as the exact test works it out, exceeds
  // `sqrLimit` for certain.
  bool Beyond(const MeshBvh::Triangle& t, float sqrLimit) const {
    if (scale_ == 0) return false;
    const Vec3 b = t.a + t.e1, c = t.a + t.e2;
    const float dx = Gap(local_.x, std::min({t.a.x, b.x, c.x}), std::max({t.a.x, b.x, c.x}));
    const float dy = Gap(local_.y, std::min({t.a.y, b.y, c.y}), std::max({t.a.y, b.y, c.y}));
    const float dz = Gap(local_.z, std::min({t.a.z, b.z, c.z}), std::max({t.a.z, b.z, c.z}));
    const float lower = scale_ * std::sqrt(dx * dx + dy * dy + dz * dz) - slack_;
    return lower > 0 && lower * lower > sqrLimit;
  }

 private:
  Vec3 local_;        // the point in mesh units
  float scale_ = 0;   // world units per mesh unit at least; 0: no bound
  float slack_ = 0;   // world units taken off every bound
};

}  // namespace

std::shared_ptr<const PaintMesh> PaintMesh::Build(const Mesh& mesh) { return BuildOn(mesh, MeshBvh::Build(mesh)); }

std::shared_ptr<const PaintMesh> PaintMesh::Shared(const std::shared_ptr<Mesh>& mesh) {
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    const Mesh* address;
    std::shared_ptr<const PaintMesh> data;
    int scene;  // the scene load during which it was last handed out
  };
  static std::vector<Entry> kept;
  const int scene = SharedMeshDataScene();
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [scene](const Entry& e) {
                              return e.mesh.expired() || !SharedMeshDataKept(e.data.use_count(), e.scene, scene);
                            }),
             kept.end());
  // The texel rows are the largest part and only a canvas uses them: data that no canvas
  // holds now keeps its tree and uv for a level that comes back to it, not its rows.
  for (const Entry& e : kept) {
    if (e.data.use_count() == 1) e.data->DropRows();
  }
  if (!mesh) return nullptr;
  auto sameUv = [&mesh](const PaintMesh& data) {
    return data.sourceUv_.size() == mesh->uv.size() &&
           (mesh->uv.empty() || std::memcmp(data.sourceUv_.data(), mesh->uv.data(), mesh->uv.size() * sizeof(Vec2)) == 0);
  };
  Entry* entry = nullptr;
  for (Entry& e : kept) {
    if (e.address == mesh.get()) entry = &e;
  }
  if (entry != nullptr) entry->scene = scene;
  if (entry != nullptr && entry->data->tree_->SameGeometry(*mesh) && sameUv(*entry->data)) return entry->data;
  // The tree comes from the same place as the colliders', so a mesh collider and a canvas on
  // one mesh share it too.
  std::shared_ptr<const PaintMesh> data = BuildOn(*mesh, MeshBvh::Shared(mesh));
  // A mesh with bad indices is built (and reported) for each canvas, as Build does.
  if (data->tree_->leftOutTriangles()) {
    if (entry != nullptr) entry->mesh.reset();
    return data;
  }
  if (entry != nullptr) {
    entry->data = data;
  } else {
    kept.push_back({mesh, mesh.get(), data, scene});
  }
  return data;
}

std::shared_ptr<const PaintMesh> PaintMesh::BuildOn(const Mesh& mesh, std::shared_ptr<const MeshBvh> tree) {
  auto data = std::make_shared<PaintMesh>();
  data->tree_ = std::move(tree);
  data->sourceUv_ = mesh.uv;
  data->uvCount_ = mesh.uv.size();
  data->hasUv_ = !mesh.uv.empty() && mesh.uv.size() == mesh.vertices.size();

  int start = 0;
  for (const auto& sub : mesh.subMeshes) {
    data->subMeshStarts_.push_back(start);
    start += static_cast<int>(sub.size() / 3);
  }
  data->subMeshStarts_.push_back(start);
  if (!data->hasUv_) return data;

  const auto& triangles = data->tree_->triangles();
  data->uvs_.resize(triangles.size());
  // Each distinct texture point gets a number from 1 (for each vertex, as texture points
  // are per vertex), so that an edge is one key: its two ends' numbers.
  std::vector<uint32_t> point(mesh.uv.size());
  {
    KeyTable points(mesh.uv.size());
    uint32_t next = 0;
    for (size_t v = 0; v < mesh.uv.size(); ++v) {
      uint32_t& id = points.At(UvKey(mesh.uv[v]));
      if (id == 0) id = ++next;
      point[v] = id;
    }
  }
  auto edgeKey = [&point](uint32_t a, uint32_t b) {
    uint64_t p = point[a], q = point[b];
    return p < q ? (p << 32) | q : (q << 32) | p;
  };
  KeyTable edges(triangles.size() * 3);
  for (size_t i = 0; i < triangles.size(); ++i) {
    const MeshBvh::Triangle& t = triangles[i];
    TriangleUv& uv = data->uvs_[i];
    uv.uv[0] = mesh.uv[t.ia];
    uv.uv[1] = mesh.uv[t.ib];
    uv.uv[2] = mesh.uv[t.ic];
    uv.borderEdges = 0;
    ++edges.At(edgeKey(t.ia, t.ib));
    ++edges.At(edgeKey(t.ib, t.ic));
    ++edges.At(edgeKey(t.ic, t.ia));
  }
  // An edge that no other triangle has in the texture outlines a chart: the stamp runs a
  // texel past it into the gutter.
  for (size_t i = 0; i < triangles.size(); ++i) {
    const MeshBvh::Triangle& t = triangles[i];
    const uint32_t corner[3] = {t.ia, t.ib, t.ic};
    for (int k = 0; k < 3; ++k) {
      if (edges.At(edgeKey(corner[k], corner[(k + 1) % 3])) == 1) {
        data->uvs_[i].borderEdges |= static_cast<uint8_t>(1u << k);
      }
    }
  }
  return data;
}

int PaintMesh::FirstTriangleOf(int subMesh) const {
  int last = static_cast<int>(subMeshStarts_.size()) - 1;
  return subMeshStarts_[static_cast<size_t>(std::clamp(subMesh, 0, last))];
}

int PaintMesh::SubMeshOf(int triangleIndex) const {
  auto it = std::upper_bound(subMeshStarts_.begin(), subMeshStarts_.end(), triangleIndex);
  return static_cast<int>(it - subMeshStarts_.begin()) - 1;
}

template <class Visit>
void PaintMesh::VisitNear(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float reach, int triangleLimit,
                          const float& sqrLimit, Visit&& visit) const {
  Bounds local = geometry::TransformBounds(toLocal, {point, {reach, reach, reach}});
  const NearBound bound(toWorld, toLocal, point, tree_->bounds());
  tree_->VisitOverlapping(local.min(), local.max(), [&](const MeshBvh::Triangle& t) {
    if (t.index >= triangleLimit || bound.Beyond(t, sqrLimit)) return false;
    WorldTriangle w;
    w.triangle = &t;
    w.uv = hasUv_ ? &uvOf(t) : nullptr;
    w.a = toWorld.MultiplyPoint(t.a);
    w.b = toWorld.MultiplyPoint(t.a + t.e1);
    w.c = toWorld.MultiplyPoint(t.a + t.e2);
    w.closest = geometry::ClosestPointOnTriangle(point, w.a, w.b, w.c);
    w.sqrDistance = (w.closest - point).SqrLength();
    visit(w);
    return false;
  });
}

bool PaintMesh::FindNearest(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float maxDistance, int triangleLimit,
                            WorldTriangle& nearest) const {
  if (tree_->empty() || !(maxDistance >= 0)) return false;
  Bounds world = geometry::TransformBounds(toWorld, tree_->bounds());
  float toBox = std::sqrt(SqrDistanceToBox(point, world));
  if (toBox > maxDistance) return false;
  // Beyond toBox + the box's diagonal every triangle is in reach, so no search goes further.
  float diagonal = 2 * world.extents.Length();
  float limit = std::min(maxDistance, toBox + diagonal);
  // Grow the search cube from a small start: a triangle closer than the cube's half-size
  // overlaps it, so the first cube that yields a hit within its half-size holds the nearest.
  float reach = std::min(limit, std::max({toBox, diagonal / 64, 1e-6f}));
  for (;;) {
    float best = reach * reach;
    bool found = false;
    VisitNear(toWorld, toLocal, point, reach, triangleLimit, best, [&](const WorldTriangle& w) {
      if (w.sqrDistance > best) return;
      // Equal distances (a shared edge) keep the lower triangle index, so results are stable.
      if (found && w.sqrDistance == best && w.triangle->index > nearest.triangle->index) return;
      best = w.sqrDistance;
      nearest = w;
      found = true;
    });
    if (found) return true;
    if (reach >= limit) return false;
    reach = std::min(reach * 2, limit);
  }
}

void PaintMesh::CollectNear(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float radius, int triangleLimit,
                            std::vector<WorldTriangle>& out) const {
  if (tree_->empty() || !(radius > 0)) return;
  const float r2 = radius * radius;
  VisitNear(toWorld, toLocal, point, radius, triangleLimit, r2, [&](const WorldTriangle& w) {
    if (w.sqrDistance < r2) out.push_back(w);
  });
}

bool PaintMesh::FirstNearestWithin(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float radius,
                                   int triangleLimit, WorldTriangle& nearest) const {
  if (tree_->empty() || !(radius > 0)) return false;
  // The tree visits any two triangles in one order whatever the cube (its walk is depth first
  // with a fixed child order, skipping what the cube misses), so a smaller cube meets a subset
  // of CollectNear's triangles in CollectNear's order. Every triangle at the least distance lies
  // within that distance of the point; when it is under half the cube's half-size, they all meet
  // the cube (by far more than rounding), and the first of them met is CollectNear's first. A
  // stamp point lies on the surface, so a cube of an eighth of the radius nearly always does.
  const float r2 = radius * radius;
  float reach = radius * 0.125f;
  for (;;) {
    reach = std::min(reach, radius);
    float best = r2;
    bool found = false;
    VisitNear(toWorld, toLocal, point, reach, triangleLimit, best, [&](const WorldTriangle& w) {
      if (!(w.sqrDistance < best)) return;  // a tie keeps the one met first, as CollectNear's list has it
      best = w.sqrDistance;
      nearest = w;
      found = true;
    });
    if (reach >= radius) return found;
    if (found && best < 0.25f * reach * reach) return true;
    reach *= 4;
  }
}

void PaintMesh::DropRows() const {
  // Swapped with empty ones: clear() would keep the memory.
  std::vector<RowIndex>().swap(rowIndex_);
  std::vector<RowRun>().swap(rowRuns_);
  rowWidth_ = rowHeight_ = 0;
}

PaintMesh::OwnedRows PaintMesh::RowsOf(const MeshBvh::Triangle& triangle, int width, int height) const {
  if (width != rowWidth_ || height != rowHeight_ || rowIndex_.size() != tree_->triangles().size()) {
    DropRows();
    rowIndex_.resize(tree_->triangles().size());
    rowWidth_ = width;
    rowHeight_ = height;
  }
  const size_t index = static_cast<size_t>(&triangle - tree_->triangles().data());
  RowIndex& rows = rowIndex_[index];
  if (rows.first == RowIndex::kNotYet) {
    rows.first = RowIndex::kNone;
    const TriangleUv& uv = uvs_[index];
    const Vec2 size{static_cast<float>(width), static_cast<float>(height)};
    auto inTexels = [&size](Vec2 p) { return Vec2{p.x * size.x, p.y * size.y}; };
    TexelTriangle tri;
    if (tri.Setup(inTexels(uv.uv[0]), inTexels(uv.uv[1]), inTexels(uv.uv[2]), uv.borderEdges) &&
        tri.TexelRange(width, height, rows.xMin, rows.yMin, rows.xMax, rows.yMax)) {
      rows.first = static_cast<int>(rowRuns_.size());
      for (int y = rows.yMin; y <= rows.yMax; ++y) {
        int lo = rows.xMin, hi = rows.xMax;
        if (!tri.RowSpan(static_cast<float>(y) + 0.5f, lo, hi)) {
          lo = 0;
          hi = -1;
        }
        rowRuns_.push_back({lo, hi});
      }
    }
  }
  OwnedRows out;
  if (rows.first < 0) return out;
  out.any = true;
  out.xMin = rows.xMin;
  out.yMin = rows.yMin;
  out.xMax = rows.xMax;
  out.yMax = rows.yMax;
  out.runs = rowRuns_.data() + rows.first;
  return out;
}

}  // namespace egg
