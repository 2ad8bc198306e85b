// What a canvas needs of its mesh to paint it: the triangle tree for finding the surface
// near a world point, each triangle's texture coordinates, and which triangle edges outline
// a chart of the texture. Built once per mesh (and version); copies of a canvas share it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/physics/mesh_bvh.h"
#include "platform/render/mesh.h"

namespace egg {

class PaintMesh {
 public:
  struct TriangleUv {
    Vec2 uv[3];           // texture coordinates of corners a, b, c, in [0, 1]
    uint8_t borderEdges;  // bit k: edge k → (k + 1) % 3 has no other triangle beside it in the texture
  };

  // A triangle near a query point, in world units.
  struct WorldTriangle {
    const MeshBvh::Triangle* triangle = nullptr;
    const TriangleUv* uv = nullptr;
    Vec3 a, b, c;           // corners, world units
    Vec3 closest;           // the point of the triangle nearest to the query point
    float sqrDistance = 0;  // from the query point to `closest`, world units squared
  };

  // Triangles with vertex indices out of range or without area are left out (the tree warns
  // about the first kind). Without one uv per vertex, hasUv() is false and nothing paints.
  static std::shared_ptr<const PaintMesh> Build(const Mesh& mesh);
  // The paint data of `mesh` as it is now, shared by every canvas on that mesh: built once
  // and kept while the mesh lives (or as SetSharedMeshDataScenes says), built again when its positions, triangles or texture
  // coordinates differ from what the kept data came from (compared in full). Copies of a
  // level's objects then share it with the level before. Its texel rows (RowsOf) go at the
  // next call here once no canvas holds it, so a run keeps the rows of the meshes its level
  // paints, not of every mesh it has painted.
  static std::shared_ptr<const PaintMesh> Shared(const std::shared_ptr<Mesh>& mesh);

  bool hasUv() const { return hasUv_; }
  const MeshBvh& tree() const { return *tree_; }
  const TriangleUv& uvOf(const MeshBvh::Triangle& t) const {
    return uvs_[static_cast<size_t>(&t - tree_->triangles().data())];
  }
  // Triangles of sub-meshes 0 .. subMesh - 1 (indices below it belong to them), as
  // Mesh::TriangleVertices counts.
  int FirstTriangleOf(int subMesh) const;
  int SubMeshOf(int triangleIndex) const;
  // What the data was built from, to tell when the mesh changed.
  size_t vertexCount() const { return tree_->vertexCount(); }
  size_t uvCount() const { return uvCount_; }
  int triangleCount() const { return tree_->sourceTriangleCount(); }

  // The nearest point to `point` (world units) on the triangles with index below
  // `triangleLimit`, within `maxDistance` world units; false when there is none.
  bool FindNearest(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float maxDistance, int triangleLimit,
                   WorldTriangle& nearest) const;
  // Appends the triangles with index below `triangleLimit` that come closer than `radius`
  // (world units) to `point`.
  void CollectNear(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float radius, int triangleLimit,
                   std::vector<WorldTriangle>& out) const;
  // The first triangle of CollectNear's list with the least distance to `point`, without
  // making the list: most triangles are ruled out without the exact test. False when the list
  // would be empty.
  bool FirstNearestWithin(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float radius, int triangleLimit,
                          WorldTriangle& nearest) const;

  // The texels a triangle owns in a width × height texture (texels), row by row, by
  // TexelTriangle's rule: what TexelTriangle::RowSpan gives over the triangle's whole
  // TexelRange. The owned texels of a row are one run, so RowSpan over any part [lo, hi] of
  // that range is this run clipped to [lo, hi]. Worked out on a triangle's first use for the
  // size and kept (for one size at a time), so a stamp need not search the edges again.
  struct RowRun {
    int lo, hi;  // texel columns, both owned; lo > hi when the row owns none
  };
  struct OwnedRows {
    bool any = false;            // false: no area in the texture, or nothing in range
    int xMin = 0, yMin = 0, xMax = -1, yMax = -1;  // TexelTriangle::TexelRange
    const RowRun* runs = nullptr;  // rows yMin .. yMax; valid until the next call
  };
  OwnedRows RowsOf(const MeshBvh::Triangle& triangle, int width, int height) const;
  // Frees the kept rows; RowsOf works them out again as they are asked for.
  void DropRows() const;
  // Bytes the kept rows take (0 when none are kept).
  size_t rowBytes() const {
    return rowIndex_.capacity() * sizeof(RowIndex) + rowRuns_.capacity() * sizeof(RowRun);
  }

 private:
  // Calls visit(WorldTriangle&) for every triangle below the limit whose bounds meet the
  // world cube of half-size `reach` around `point`, except those certain to lie farther than
  // the square root of `sqrLimit` (world units squared; the visitor may lower it as it goes).
  template <class Visit>
  void VisitNear(const Mat4& toWorld, const Mat4& toLocal, Vec3 point, float reach, int triangleLimit,
                 const float& sqrLimit, Visit&& visit) const;

  // A triangle's rows: its TexelRange and where its runs start in rowRuns_.
  struct RowIndex {
    static constexpr int kNotYet = -1, kNone = -2;
    int first = kNotYet;  // into rowRuns_, or kNotYet / kNone (no area or nothing in range)
    int xMin = 0, yMin = 0, xMax = -1, yMax = -1;
  };
  mutable std::vector<RowIndex> rowIndex_;  // by the tree's triangle order
  mutable std::vector<RowRun> rowRuns_;     // every worked-out triangle's runs, one after another
  mutable int rowWidth_ = 0, rowHeight_ = 0;

  static std::shared_ptr<const PaintMesh> BuildOn(const Mesh& mesh, std::shared_ptr<const MeshBvh> tree);

  std::shared_ptr<const MeshBvh> tree_;
  std::vector<Vec2> sourceUv_;  // what the data was built from, for Shared
  std::vector<TriangleUv> uvs_;  // in the tree's triangle order
  std::vector<int> subMeshStarts_;  // first triangle index of each sub-mesh, then the total
  size_t uvCount_ = 0;
  bool hasUv_ = false;
};

}  // namespace egg
