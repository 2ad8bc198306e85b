// Triangle meshes: positions, normals and texture coordinates, with sub-meshes that each
// take their own material. Shared between renderers and colliders through shared_ptr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace egg {

struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size on each axis, world or local units as the owner says
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(Vec3 p) const;
  void Encapsulate(Vec3 p);
};

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> vertices;  // local units
  std::vector<Vec3> normals;   // unit length, one per vertex (may be empty until computed)
  std::vector<Vec2> uv;        // texture coordinates in [0, 1], one per vertex (may be empty)
  // Each sub-mesh is a list of triangles: three vertex indices each.
  std::vector<std::vector<uint32_t>> subMeshes;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  int triangleCount() const;
  // Vertex indices of triangle `index`, counting across sub-meshes in order.
  void TriangleVertices(int index, uint32_t& a, uint32_t& b, uint32_t& c) const;

  // Smooth normals from the triangles' area-weighted face normals.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // Counts edits, so that a renderer knows when to upload again. Call after changing data.
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace egg
