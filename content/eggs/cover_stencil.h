// Where a cover's pattern falls on an egg body's paint texture: for every texel, the body's
// sub-mesh that owns it and the pattern's shape over it. The reference pictures paint the
// spray colour from it, and the sprayed look keeps paint only inside it, so the finished egg
// and its picture show the same crisp shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "content/eggs/cover_patterns.h"
#include "platform/render/mesh.h"

namespace egg::content::eggs {

struct CoverStencil {
  static constexpr uint8_t kNoSlot = 255;
  int size = 0;                // texels a side
  int shapeCount = 0;          // one more than the largest shape index
  std::vector<uint8_t> slot;   // size × size, row by row: the owning sub-mesh, or kNoSlot
  std::vector<int16_t> shape;  // size × size: CoverShapeAt of the texel's surface point, or -1
  int Index(int x, int y) const { return y * size + x; }
};

// The stencil of `cut` on `mesh`'s texture at `size` × `size` texels. Built once per mesh,
// version, cut and size and kept (a few milliseconds at 256); texels no triangle owns take
// their neighbour's entry for three texels out, so filtered lookups at a chart's rim see the
// chart's own colour.
const CoverStencil& StencilOf(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size);
// Builds the same stencil for about `budgetSeconds` of wall time and keeps what it did, so
// that a long build can be spread over frames; true once it is complete (StencilOf then
// returns it at once).
bool PrepareStencil(const std::shared_ptr<Mesh>& mesh, CoverCut cut, int size, double budgetSeconds);

}  // namespace egg::content::eggs
