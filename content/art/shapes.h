// Signed distances to flat shapes, the building blocks of the drawn sprites and of the
// cover molds' cut-outs: negative inside, in the units of the point given.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math/vec.h"

namespace egg::content::art {

inline float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// The length of (x, y), worked in double and rounded once to float: the value std::hypot
// gives for finite floats on the desktop (glibc computes it the same way), without a library
// call per pixel, which the drawn sprites and the cover cut-outs would make by the million.
inline float Hypot(float x, float y) {
  return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

inline float SdCircle(Vec2 p, float r) { return p.Length() - r; }

// A box of half size `half` with corners rounded by `r` (r at most the smaller half side).
inline float SdRoundBox(Vec2 p, Vec2 half, float r) {
  const float qx = std::fabs(p.x) - half.x + r, qy = std::fabs(p.y) - half.y + r;
  return Hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A stroke of radius `r` from a to b (a capsule).
inline float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = Clamp(Dot2(pa, ba) / std::max(Dot2(ba, ba), 1e-9f), 0.0f, 1.0f);
  return (pa - ba * h).Length() - r;
}

// An ellipse of half axes `half` (an approximate distance, exact on the axes).
inline float SdEllipse(Vec2 p, Vec2 half) {
  const float k0 = Hypot(p.x / half.x, p.y / half.y);
  const float k1 = Hypot(p.x / (half.x * half.x), p.y / (half.y * half.y));
  return k1 > 1e-9f ? k0 * (k0 - 1) / k1 : -std::min(half.x, half.y);
}

// A heart with its tip at (0, 0) and its lobes reaching y = 1, about as wide as it is tall.
inline float SdHeart(Vec2 p) {
  p.x = std::fabs(p.x);
  if (p.y + p.x > 1) return (p - Vec2{0.25f, 0.75f}).Length() - std::sqrt(2.0f) / 4;
  const Vec2 top = p - Vec2{0, 1};
  const Vec2 side = p - Vec2{1, 1} * (0.5f * std::max(p.x + p.y, 0.0f));
  return std::sqrt(std::min(Dot2(top, top), Dot2(side, side))) * (p.x - p.y < 0 ? -1.0f : 1.0f);
}

// A five-pointed star of outer radius `r`, its inner corners at `inner` of it, a point up.
inline float SdStar5(Vec2 p, float r, float inner) {
  const Vec2 k1{0.809016994f, -0.587785252f};
  const Vec2 k2{-k1.x, k1.y};
  p.x = std::fabs(p.x);
  p = p - k1 * (2 * std::max(Dot2(k1, p), 0.0f));
  p = p - k2 * (2 * std::max(Dot2(k2, p), 0.0f));
  p.x = std::fabs(p.x);
  p.y -= r;
  const Vec2 ba = Vec2{-k1.y, k1.x} * inner - Vec2{0, 1};
  const float h = Clamp(Dot2(p, ba) / Dot2(ba, ba), 0.0f, r);
  return (p - ba * h).Length() * (p.y * ba.x - p.x * ba.y < 0 ? -1.0f : 1.0f);
}

// Approximate signed distance (in units of the half-height) from (x, y) to an upright egg
// whose top is narrower than its bottom: an ellipse whose width shrinks with height.
inline float EggDistance(float x, float y) {
  const float halfWidth = 0.72f * (1 - 0.12f * y);
  const float k = std::sqrt((x / halfWidth) * (x / halfWidth) + y * y);
  return (k - 1) * std::min(halfWidth, 1.0f);
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
// A union that melts the two shapes together over `k` units.
inline float SmoothUnion(float a, float b, float k) {
  const float h = Clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1 - h);
}

}  // namespace egg::content::art
