// Building and walking the mesh tree: median splits on the longest axis of the triangle
// centres, four triangles a leaf, and a near-child-first walk that prunes by the best hit.
#include "platform/physics/mesh_bvh.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/geometry.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {
constexpr uint32_t kLeafSize = 4;
}  // namespace

std::shared_ptr<const MeshBvh> MeshBvh::Build(const Mesh& mesh) {
  auto bvh = std::make_shared<MeshBvh>();
  bvh->source_ = &mesh;
  bvh->sourceVertices_ = mesh.vertices;
  bvh->sourceSubMeshes_ = mesh.subMeshes;
  bvh->vertexCount_ = mesh.vertices.size();
  bvh->sourceTriangleCount_ = mesh.triangleCount();

  const size_t vertexCount = mesh.vertices.size();
  int badIndices = 0;
  int index = 0;
  for (const auto& sub : mesh.subMeshes) {
    for (size_t i = 0; i + 2 < sub.size(); i += 3, ++index) {
      uint32_t ia = sub[i], ib = sub[i + 1], ic = sub[i + 2];
      if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) {
        ++badIndices;
        continue;
      }
      Vec3 a = mesh.vertices[ia];
      Vec3 e1 = mesh.vertices[ib] - a, e2 = mesh.vertices[ic] - a;
      if (Cross(e1, e2).SqrLength() <= 0) continue;  // no area: nothing to hit
      bvh->triangles_.push_back({a, e1, e2, ia, ib, ic, index});
    }
  }
  bvh->badIndices_ = badIndices;
  if (badIndices > 0) {
    Debug::LogWarning("MeshCollider: mesh '" + mesh.name + "' has " + std::to_string(badIndices) +
                      " triangle(s) with vertex indices past its " + std::to_string(vertexCount) +
                      " vertices; they are left out of the collider");
  }
  if (bvh->triangles_.empty()) return bvh;

  std::vector<uint32_t> order(bvh->triangles_.size());
  std::vector<Vec3> centroids(bvh->triangles_.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    const Triangle& t = bvh->triangles_[i];
    order[i] = i;
    centroids[i] = t.a + (t.e1 + t.e2) * (1.0f / 3.0f);
  }
  bvh->nodes_.reserve(2 * order.size() / kLeafSize + 1);
  bvh->BuildNode(order, centroids, 0, static_cast<uint32_t>(order.size()), 0);

  // Store the triangles in leaf order so each leaf is one contiguous run.
  std::vector<Triangle> sorted;
  sorted.reserve(order.size());
  for (uint32_t i : order) sorted.push_back(bvh->triangles_[i]);
  bvh->triangles_ = std::move(sorted);
  const Node& root = bvh->nodes_[0];
  bvh->bounds_ = geometry::FromMinMax(root.min, root.max);
  return bvh;
}

std::shared_ptr<const MeshBvh> MeshBvh::Shared(const std::shared_ptr<Mesh>& mesh) {
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    const Mesh* address;
    std::shared_ptr<const MeshBvh> tree;
    int scene;  // the scene load during which it was last handed out
  };
  // Few meshes carry colliders or paint: a short list, pruned as meshes go (and as levels stop
  // asking for them, with SetSharedMeshDataScenes).
  static std::vector<Entry> kept;
  const int scene = SharedMeshDataScene();
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [scene](const Entry& e) {
                              return e.mesh.expired() || !SharedMeshDataKept(e.tree.use_count(), e.scene, scene);
                            }),
             kept.end());
  if (!mesh) return nullptr;
  for (Entry& e : kept) {
    if (e.address != mesh.get()) continue;
    e.scene = scene;
    if (e.tree->SameGeometry(*mesh)) return e.tree;
    e.tree = Build(*mesh);
    if (e.tree->badIndices_ > 0) {
      std::shared_ptr<const MeshBvh> own = e.tree;
      e.mesh.reset();  // pruned next time: nothing to share
      return own;
    }
    return e.tree;
  }
  std::shared_ptr<const MeshBvh> tree = Build(*mesh);
  if (tree->badIndices_ == 0) kept.push_back({mesh, mesh.get(), tree, scene});
  return tree;
}

namespace {
int sharedMeshDataScenes = 0;
}  // namespace

void SetSharedMeshDataScenes(int scenes) { sharedMeshDataScenes = scenes > 0 ? scenes : 0; }

int SharedMeshDataScene() { return Engine::Exists() ? Engine::Current().sceneLoadCount() : 0; }

bool SharedMeshDataKept(long users, int handedOut, int scene) {
  return users > 1 || sharedMeshDataScenes == 0 || handedOut + sharedMeshDataScenes > scene;
}

bool MeshBvh::SameGeometry(const Mesh& mesh) const {
  // Byte comparison: -0 and 0 differ, and a NaN equals itself, unlike float ==.
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  if (!same(mesh.vertices, sourceVertices_) || mesh.subMeshes.size() != sourceSubMeshes_.size()) return false;
  for (size_t i = 0; i < mesh.subMeshes.size(); ++i) {
    if (!same(mesh.subMeshes[i], sourceSubMeshes_[i])) return false;
  }
  return true;
}

uint32_t MeshBvh::BuildNode(std::vector<uint32_t>& order, std::vector<Vec3>& centroids, uint32_t begin,
                            uint32_t end, int depth) {
  uint32_t self = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  Vec3 lo{geometry::kInfinity, geometry::kInfinity, geometry::kInfinity};
  Vec3 hi = -lo;
  Vec3 clo = lo, chi = hi;
  for (uint32_t i = begin; i < end; ++i) {
    const Triangle& t = triangles_[order[i]];
    Vec3 b = t.a + t.e1, c = t.a + t.e2;
    lo = geometry::Min(lo, geometry::Min(t.a, geometry::Min(b, c)));
    hi = geometry::Max(hi, geometry::Max(t.a, geometry::Max(b, c)));
    clo = geometry::Min(clo, centroids[order[i]]);
    chi = geometry::Max(chi, centroids[order[i]]);
  }
  uint32_t count = end - begin;
  Vec3 spread = chi - clo;
  if (count <= kLeafSize || depth >= kMaxDepth || spread.SqrLength() <= 0) {
    nodes_[self] = {lo, hi, begin, count};
    return self;
  }
  int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
  uint32_t mid = begin + count / 2;
  std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end, [&](uint32_t a, uint32_t b) {
    return geometry::Component(centroids[a], axis) < geometry::Component(centroids[b], axis);
  });
  BuildNode(order, centroids, begin, mid, depth + 1);
  uint32_t second = BuildNode(order, centroids, mid, end, depth + 1);
  nodes_[self] = {lo, hi, second, 0};
  return self;
}

bool MeshBvh::Raycast(Vec3 o, Vec3 d, float maxT, bool twoSided, Hit& hit) const {
  if (nodes_.empty()) return false;
  const geometry::SlabRay ray(o, d);
  float best = maxT;
  bool found = false;
  // Each node on the stack carries the entry its slab test gave when it was pushed. Tested
  // again later with the smaller `best`, a box the ray already reached within the old limit
  // fails exactly when that entry lies beyond the new one, so the entry is compared instead.
  struct Pending {
    uint32_t node;
    float enter;
  };
  Pending stack[kMaxDepth + 2];
  int top = 0;
  float enter;
  if (!geometry::RayAabb(ray, nodes_[0].min, nodes_[0].max, best, enter)) return false;
  stack[top++] = {0, enter};
  while (top > 0) {
    const Pending pending = stack[--top];
    if (pending.enter > best) continue;
    const uint32_t at = pending.node;
    const Node& n = nodes_[at];
    if (n.count > 0) {
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        const Triangle& tri = triangles_[i];
        float t, u, v;
        if (geometry::RayTriangle(o, d, tri.a, tri.e1, tri.e2, twoSided, t, u, v) && t <= best) {
          // Equal distances (a shared edge) keep the lower triangle index, so hits are stable.
          if (found && t == best && tri.index > hit.triangle->index) continue;
          best = t;
          hit.t = t;
          hit.u = u;
          hit.v = v;
          hit.triangle = &tri;
          found = true;
        }
      }
      continue;
    }
    uint32_t first = at + 1, second = n.first;
    float tFirst, tSecond;
    bool hitFirst = geometry::RayAabb(ray, nodes_[first].min, nodes_[first].max, best, tFirst);
    bool hitSecond = geometry::RayAabb(ray, nodes_[second].min, nodes_[second].max, best, tSecond);
    // The nearer child goes on top, so it is walked first and shrinks `best` for the other.
    if (hitFirst && hitSecond) {
      bool firstNearer = tFirst <= tSecond;
      stack[top++] = firstNearer ? Pending{second, tSecond} : Pending{first, tFirst};
      stack[top++] = firstNearer ? Pending{first, tFirst} : Pending{second, tSecond};
    } else if (hitFirst) {
      stack[top++] = {first, tFirst};
    } else if (hitSecond) {
      stack[top++] = {second, tSecond};
    }
  }
  return found;
}

}  // namespace egg
