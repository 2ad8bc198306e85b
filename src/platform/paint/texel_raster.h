// Walking a mesh triangle's footprint in a texture: which texels a triangle owns (each texel
// of a chart once, however many triangles meet at it), how a stamp blends into an RGBA8 texel,
// and how much of a texture shows a colour. The painting canvas builds on these.
#pragma once

#include <cstdint>

#include "platform/math/vec.h"
#include "platform/render/texture.h"

namespace egg {

// A triangle in texel space: texture coordinates times the texture size, so that texel
// (i, j) has its centre at (i + 0.5, j + 0.5). Ownership of a texel centre:
// - inside the triangle: owned;
// - exactly on an edge shared with a neighbour: owned by one of the two only (a top-left
//   rule that both sides evaluate with the same arithmetic, so nothing is painted twice);
// - up to one texel outside a border edge (a chart's outline, `borderEdges`): owned too, so
//   that the gutter a bilinear lookup reads at the chart's rim takes the same paint.
class TexelTriangle {
 public:
  static constexpr float kGutter = 1;  // texels outside a border edge that still count

  // False (and nothing owned) when the triangle has no area in the texture.
  // Bit k of `borderEdges` marks the edge from corner k to corner (k + 1) % 3.
  bool Setup(Vec2 a, Vec2 b, Vec2 c, uint8_t borderEdges);

  // The texels whose centres may be owned: [xMin, xMax] × [yMin, yMax], clamped to a
  // width × height texture; false when that is empty.
  bool TexelRange(int width, int height, int& xMin, int& yMin, int& xMax, int& yMax) const;

  // Narrows [lo, hi] to the texels of row y (texels; row j has its centres at j + 0.5) whose
  // centres the triangle owns; false when none is. The owned centres of a row are one run, so
  // only its two ends are searched for.
  bool RowSpan(float y, int& lo, int& hi);

 private:
  void BeginRow(float y) {
    for (Edge& e : edges_) e.rowTerm = e.dx * (y - e.p.y);
  }

  struct Edge {
    Vec2 p;           // start of the edge in its canonical direction (texels)
    float dx, dy;     // canonical direction: dy > 0, or dy == 0 and dx > 0
    float inverseDy;  // 1 / dy, or 0 when the edge runs along a row
    float side;       // +1 when the triangle lies left of the canonical direction, else -1
    // A centre counts when side × (edge value) >= threshold: minus the gutter (texels × edge
    // length) on a border; 0 on a shared edge for the triangle left of it, which takes the
    // centres exactly on the edge; the smallest positive float for the one right of it.
    float threshold;
    float rowTerm;    // dx × (y - p.y) for the current row
  };
  Edge edges_[3];
  Vec2 min_, max_;  // texel-space bounds, widened by the gutter on a border
};

// Alpha-over of (r, g, b) (each in [0, 1]) at cover `alpha` onto the RGBA8 texel at `texel`.
// Inline: it runs per texel.
inline void BlendTexel(uint8_t* texel, const float rgb[3], float alpha) {
  constexpr float kInv255 = 1.0f / 255.0f;
  if (!(alpha > 0)) return;
  const float a = alpha < 1 ? alpha : 1;
  if (texel[3] == 255) {
    // Opaque below: a plain blend towards the brush colour, which stays within 0..255.
    for (int c = 0; c < 3; ++c) {
      float d = static_cast<float>(texel[c]);
      texel[c] = static_cast<uint8_t>(d + (rgb[c] * 255.0f - d) * a + 0.5f);
    }
    return;
  }
  const float below = static_cast<float>(texel[3]) * kInv255 * (1 - a);
  const float outAlpha = a + below;
  for (int c = 0; c < 3; ++c) {
    float d = static_cast<float>(texel[c]);
    texel[c] = static_cast<uint8_t>((rgb[c] * 255.0f * a + d * below) / outAlpha + 0.5f);
  }
  texel[3] = static_cast<uint8_t>(outAlpha * 255.0f + 0.5f);
}

// Fraction (0..1) of the texels of `texture` whose four channels each lie within `tolerance`
// of `color`'s. A tolerance of 0.5 / 255 demands the exact 8-bit value.
float PaintCoverage(const Texture2D& texture, Color color, float tolerance);

// The texture's pixels for writing. A texture offers them read-only; the canvas writes many
// texels per stamp and then calls MarkChanged() once, where SetPixel would bump the version
// for each texel. Only for textures the caller created (never a const object).
uint8_t* WritablePixels(Texture2D& texture);

}  // namespace egg
