// Setting up a triangle's texel ownership in texture space, and the coverage count.
#include "platform/paint/texel_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>

#include "platform/core/log.h"

namespace egg {
namespace {

// A float texel coordinate as an index, kept inside [lo, hi] whatever its size (or NaN).
int ClampedIndex(float v, int lo, int hi) {
  if (!(v > static_cast<float>(lo))) return lo;
  if (v > static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

}  // namespace

bool TexelTriangle::Setup(Vec2 a, Vec2 b, Vec2 c, uint8_t borderEdges) {
  const Vec2 v[3] = {a, b, c};
  float area2 = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(std::fabs(area2) > 1e-9f)) return false;  // no area, or NaN corners
  bool anyBorder = false;
  for (int k = 0; k < 3; ++k) {
    Vec2 p = v[k], q = v[(k + 1) % 3], r = v[(k + 2) % 3];
    bool forward = q.y > p.y || (q.y == p.y && q.x > p.x);
    Edge& e = edges_[k];
    e.p = forward ? p : q;
    Vec2 end = forward ? q : p;
    e.dx = end.x - e.p.x;
    e.dy = end.y - e.p.y;
    e.inverseDy = e.dy != 0 ? 1 / e.dy : 0;
    float third = e.dx * (r.y - e.p.y) - e.dy * (r.x - e.p.x);
    e.side = third > 0 ? 1.0f : -1.0f;
    bool border = (borderEdges >> k) & 1;
    if (border) {
      e.threshold = -kGutter * std::sqrt(e.dx * e.dx + e.dy * e.dy);
    } else {
      // The same direction whichever triangle asks, so a centre exactly on a shared edge
      // (value 0) is taken by the triangle left of it and refused by the one right of it.
      e.threshold = e.side > 0 ? 0.0f : std::numeric_limits<float>::min();
    }
    e.rowTerm = 0;
    anyBorder = anyBorder || border;
  }
  min_ = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
  max_ = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
  if (anyBorder) {
    min_ = min_ - Vec2{kGutter, kGutter};
    max_ = max_ + Vec2{kGutter, kGutter};
  }
  return true;
}

bool TexelTriangle::TexelRange(int width, int height, int& xMin, int& yMin, int& xMax, int& yMax) const {
  // Texel i is a candidate when its centre i + 0.5 lies within the bounds.
  xMin = ClampedIndex(std::ceil(min_.x - 0.5f), 0, width);
  yMin = ClampedIndex(std::ceil(min_.y - 0.5f), 0, height);
  xMax = ClampedIndex(std::floor(max_.x - 0.5f), -1, width - 1);
  yMax = ClampedIndex(std::floor(max_.y - 0.5f), -1, height - 1);
  return xMin <= xMax && yMin <= yMax;
}

bool TexelTriangle::RowSpan(float y, int& lo, int& hi) {
  BeginRow(y);
  for (const Edge& e : edges_) {
    // Along the row the edge's test is side × (rowTerm - dy·(x - p.x)) >= threshold, monotone
    // in x; start from the solved crossing and step to where the exact test flips. This one
    // test serves every triangle, so both sides of a shared edge see bit-identical values.
    const float slope = -e.side * e.dy;
    auto passes = [&e](int i) {
      return e.side * (e.rowTerm - e.dy * ((static_cast<float>(i) + 0.5f) - e.p.x)) >= e.threshold;
    };
    if (slope == 0) {
      if (!passes(lo)) return false;
      continue;
    }
    // Only a starting guess: the steps below settle the exact end.
    float crossing = e.p.x + (e.rowTerm - e.threshold * e.side) * e.inverseDy - 0.5f;
    int i = ClampedIndex(std::floor(crossing + 0.5f), lo, hi);
    if (slope > 0) {  // passes from some i on
      if (passes(i)) {
        while (i > lo && passes(i - 1)) --i;
      } else {
        while (i <= hi && !passes(i)) ++i;
      }
      lo = i;
    } else {  // passes up to some i
      if (passes(i)) {
        while (i < hi && passes(i + 1)) ++i;
      } else {
        while (i >= lo && !passes(i)) --i;
      }
      hi = i;
    }
    if (lo > hi) return false;
  }
  return true;
}

float PaintCoverage(const Texture2D& texture, Color color, float tolerance) {
  if (std::isnan(tolerance) || tolerance < 0) {
    std::ostringstream text;
    text << "PaintCoverage: tolerance " << tolerance << " is not a number >= 0; using 0";
    Debug::LogWarning(text.str());
    tolerance = 0;
  }
  // Each channel's accepted 8-bit values, so the loop below compares bytes only.
  const float target[4] = {color.r, color.g, color.b, color.a};
  int lo[4], hi[4];
  for (int c = 0; c < 4; ++c) {
    double t = std::isnan(target[c]) ? 0.0 : static_cast<double>(target[c]);
    lo[c] = static_cast<int>(std::ceil(255.0 * (t - tolerance) - 1e-4));
    hi[c] = static_cast<int>(std::floor(255.0 * (t + tolerance) + 1e-4));
  }
  const std::vector<uint8_t>& px = texture.data();
  size_t matching = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    bool inside = true;
    for (int c = 0; c < 4 && inside; ++c) inside = px[i + c] >= lo[c] && px[i + c] <= hi[c];
    matching += inside ? 1 : 0;
  }
  size_t texels = px.size() / 4;
  return texels == 0 ? 0.0f : static_cast<float>(static_cast<double>(matching) / static_cast<double>(texels));
}

uint8_t* WritablePixels(Texture2D& texture) { return texture.MutablePixels(); }

}  // namespace egg
