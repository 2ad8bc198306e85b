// A bounding-volume tree over a mesh's triangles, in the mesh's local units, so that a ray
// against a mesh of thousands of triangles tests a few dozen. Built from a snapshot of the
// mesh; a MeshCollider rebuilds it when Mesh::version() moves on and the geometry differs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/mesh.h"

namespace egg {

class MeshBvh {
 public:
  struct Triangle {
    Vec3 a, e1, e2;            // corner a and the edges to b and c (local units)
    uint32_t ia, ib, ic;       // vertex indices into the mesh
    int index;                 // triangle index across sub-meshes, as Mesh::TriangleVertices counts
  };
  struct Node {
    Vec3 min, max;
    uint32_t first;  // leaf: first triangle; inner node: index of the second child
    uint32_t count;  // triangles in a leaf, 0 for an inner node (its first child follows it)
  };
  struct Hit {
    float t = 0;  // ray parameter: distance in units of the ray direction's length
    float u = 0, v = 0;  // weights of corners b and c
    const Triangle* triangle = nullptr;
  };

  // Skips triangles with vertex indices out of range (with one warning naming the mesh) and
  // triangles of zero area.
  static std::shared_ptr<const MeshBvh> Build(const Mesh& mesh);
  // The tree of `mesh` as it is now, shared by every user of that mesh: built once and kept
  // while the mesh lives (or as SetSharedMeshDataScenes says), and built again when its positions or triangles differ from what
  // the kept tree was built from (compared in full, whatever the version says). A mesh with
  // out-of-range indices gets a tree (and its warning) of its own each time.
  static std::shared_ptr<const MeshBvh> Shared(const std::shared_ptr<Mesh>& mesh);

  // Nearest triangle hit by o + t·d with t in [0, maxT]; with twoSided false only triangles
  // whose front (Cross(b - a, c - a)) faces the ray count. Allocation-free.
  bool Raycast(Vec3 o, Vec3 d, float maxT, bool twoSided, Hit& hit) const;

  // Calls visit(const Triangle&) for each triangle whose bounds meet [min, max];
  // visit returns true to stop early. Returns true when it was stopped.
  template <class Visit>
  bool VisitOverlapping(Vec3 min, Vec3 max, Visit&& visit) const;

  // True when `mesh` has exactly the positions and triangles this tree was built from, so a
  // version bump that changed nothing the collider sees needs no rebuild.
  bool SameGeometry(const Mesh& mesh) const;

  bool empty() const { return triangles_.empty(); }
  // Some triangles had vertex indices past the mesh's vertices and were left out.
  bool leftOutTriangles() const { return badIndices_ > 0; }
  const Bounds& bounds() const { return bounds_; }  // local units; zero when empty
  const Mesh* source() const { return source_; }
  size_t vertexCount() const { return vertexCount_; }
  int sourceTriangleCount() const { return sourceTriangleCount_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }

 private:
  static constexpr int kMaxDepth = 64;
  uint32_t BuildNode(std::vector<uint32_t>& order, std::vector<Vec3>& centroids, uint32_t begin, uint32_t end,
                     int depth);

  std::vector<Triangle> triangles_;
  std::vector<Node> nodes_;
  // What the tree was built from, for SameGeometry.
  std::vector<Vec3> sourceVertices_;
  std::vector<std::vector<uint32_t>> sourceSubMeshes_;
  Bounds bounds_;
  const Mesh* source_ = nullptr;
  int badIndices_ = 0;
  size_t vertexCount_ = 0;
  int sourceTriangleCount_ = 0;
};

// How long the per-process caches of data built from a mesh (these trees, the paint data of
// PaintMesh::Shared) keep data that nothing else holds. 0, the default: while the mesh lives,
// so the headless bot, which plays the catalogue round and round, builds each mesh's once.
// N > 0 (the desktop window: 2): until N scene loads (Engine::sceneLoadCount()) went by
// without anyone asking for it, so the window's memory follows the level it plays rather than
// every level it has played; a level coming back to a mesh builds its data again.
void SetSharedMeshDataScenes(int scenes);
int SharedMeshDataScene();  // the engine's scene load count, 0 without an engine
bool SharedMeshDataKept(long users, int handedOut, int scene);

// ---------------------------------------------------------------------------

template <class Visit>
bool MeshBvh::VisitOverlapping(Vec3 min, Vec3 max, Visit&& visit) const {
  if (nodes_.empty()) return false;
  uint32_t stack[kMaxDepth + 2];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (n.max.x < min.x || n.min.x > max.x || n.max.y < min.y || n.min.y > max.y || n.max.z < min.z ||
        n.min.z > max.z) {
      continue;
    }
    if (n.count > 0) {
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        if (visit(triangles_[i])) return true;
      }
      continue;
    }
    uint32_t self = static_cast<uint32_t>(&n - nodes_.data());
    stack[top++] = n.first;
    stack[top++] = self + 1;
  }
  return false;
}

}  // namespace egg
