// PaintCanvas: installing the paint texture on the renderer's own materials, and stamping a
// brush into the texels of the triangles around a world point.
#include "platform/paint/paint_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/log.h"
#include "platform/paint/texel_raster.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

// Triangles facing further than this from the one nearest the stamp (cosine of 120°) are
// the other side of a thin part, not the surface being painted.
constexpr float kFacingLimit = -0.5f;

std::string Number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

float Channel(float v) { return std::isnan(v) ? 0.0f : Clamp01(v); }

// ceil(v) and floor(v) as indices kept inside [lo, hi], whatever v's size (NaN gives lo).
// The tests against the bounds are the ones ceil and floor would pass, as lo and hi are whole;
// inside them, rounding through int is exact. Without SSE4.1 std::ceil and std::floor are
// calls, and these run for every row of every stamp.
int CeilIndex(float v, int lo, int hi) {
  if (!(v > static_cast<float>(lo))) return lo;       // ceil(v) > lo exactly when v > lo
  if (v > static_cast<float>(hi - 1)) return hi;      // ceil(v) >= hi exactly when v > hi - 1
  int i = static_cast<int>(v);
  if (static_cast<float>(i) < v) ++i;
  return i;
}
int FloorIndex(float v, int lo, int hi) {
  if (!(v >= static_cast<float>(lo + 1))) return lo;  // floor(v) > lo exactly when v >= lo + 1
  if (v >= static_cast<float>(hi)) return hi;         // floor(v) >= hi exactly when v >= hi
  int i = static_cast<int>(v);
  if (static_cast<float>(i) > v) --i;
  return i;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void PutTexel(uint8_t* texel, Color c) {
  const float channels[4] = {c.r, c.g, c.b, c.a};
  for (int k = 0; k < 4; ++k) {
    float v = Channel(channels[k]);
    texel[k] = static_cast<uint8_t>(v * 255.0f + 0.5f);
  }
}

// What a material slot looks like, to be baked into the paint texture.
struct Look {
  std::shared_ptr<Texture2D> texture;
  Vec2 scale{1, 1}, offset{0, 0};
  Color color = Color::White();

  Look() = default;
  explicit Look(const Material& m)
      : texture(m.mainTexture), scale(m.mainTextureScale), offset(m.mainTextureOffset), color(m.color) {}
  Color At(float u, float v) const {
    Color c = texture ? texture->GetPixelBilinear(u * scale.x + offset.x, v * scale.y + offset.y) : Color::White();
    return Multiply(c, color);
  }
};

// Texture2D::Fill's bytes for a colour (its rounding, not PutTexel's), written a word at a
// time over width × height texels. The caller keeps Fill's one version step.
void FillPlain(uint8_t* px, int width, int height, Color c) {
  auto byte = [](float v) -> uint8_t {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
  };
  const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  uint32_t word;
  std::memcpy(&word, rgba, sizeof word);
  const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < texels; ++i) std::memcpy(px + i * 4, &word, sizeof word);
}

void FillPlain(Texture2D& out, Color c) {
  FillPlain(WritablePixels(out), out.width(), out.height(), c);
  out.MarkChanged();
}

void FillFromLook(Texture2D& out, const Look& look) {
  if (!look.texture) {
    FillPlain(out, look.color);
    return;
  }
  const int w = out.width(), h = out.height();
  const Texture2D& src = *look.texture;
  bool sameTexels = src.width() == w && src.height() == h && look.scale == Vec2{1, 1} && look.offset == Vec2{0, 0};
  uint8_t* px = WritablePixels(out);
  if (sameTexels && look.color == Color::White()) {
    std::memcpy(px, src.data().data(), src.data().size());
    return;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color c = sameTexels ? Multiply(src.GetPixel(x, y), look.color)
                           : look.At((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                     (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
      PutTexel(px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4, c);
    }
  }
}

// The texels of sub-mesh `subMesh`'s triangles take that slot's look. A look without a
// texture is one colour (White × colour is the colour, bit for bit), so its bytes are worked
// out once.
void RasterLook(uint8_t* px, int w, int h, const PaintMesh& geometry, int subMesh, const Look& look) {
  const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
  uint8_t plain[4];
  if (!look.texture) PutTexel(plain, look.At(0, 0));
  for (const MeshBvh::Triangle& t : geometry.tree().triangles()) {
    if (geometry.SubMeshOf(t.index) != subMesh) continue;
    const PaintMesh::OwnedRows rows = geometry.RowsOf(t, w, h);
    if (!rows.any) continue;
    for (int y = rows.yMin; y <= rows.yMax; ++y) {
      const PaintMesh::RowRun& run = rows.runs[y - rows.yMin];
      const float cy = static_cast<float>(y) + 0.5f;
      uint8_t* texel = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(run.lo)) * 4;
      for (int x = run.lo; x <= run.hi; ++x, texel += 4) {
        if (look.texture) {
          PutTexel(texel, look.At((static_cast<float>(x) + 0.5f) / size.x, cy / size.y));
        } else {
          std::memcpy(texel, plain, sizeof plain);
        }
      }
    }
  }
}

constexpr int kCoverSteps = 256;

// Entry k of a stamp's cover table: the cover at squared distance k / kCoverSteps of the squared
// radius. `strength` is colour alpha × opacity. The stamp and its reach test both take their
// cover from here, so they agree to the bit.
inline float CoverEntry(int k, float strength, float hardness, bool hard) {
  if (hard) return strength;
  if (k >= kCoverSteps) return 0;
  return strength * BrushFalloff(std::sqrt(static_cast<float>(k) / kCoverSteps), hardness);
}

// A brush ready to stamp: its cover by squared distance (as a fraction of the squared
// radius), tabulated once per stamp so that texels need no square root.
struct StampBrush {
  static constexpr bool kReachOnly = false;
  static constexpr int kSteps = kCoverSteps;

  Vec3 center;     // world units
  float radius;    // world units
  float rgb[3];
  float rgb255[4];  // rgb × 255, as BlendTexel works it out, then 255 (see BlendScaled)
  bool hard;       // the same cover everywhere inside the radius
  // The opaque texel that every blend leaves as it is, if the colour has one (see Settled).
  bool hasSettled = false;
  uint32_t settled = 0;
  float cover[kSteps + 2];

  StampBrush(const PaintBrush& brush, Vec3 point)
      : center(point), radius(brush.radius), rgb{brush.color.r, brush.color.g, brush.color.b},
        rgb255{brush.color.r * 255.0f, brush.color.g * 255.0f, brush.color.b * 255.0f, 255.0f},
        hard(brush.hardness >= 1) {
    const float strength = brush.color.a * brush.opacity;
    for (int k = 0; k <= kSteps + 1; ++k) cover[k] = CoverEntry(k, strength, brush.hardness, hard);
    // A channel at d = round(t) for a target t = colour × 255 with |t - d| <= 0.49 stays at d
    // under any cover a in (0, 1]: t - d is exact (Sterbenz), |(t - d)·a| <= 0.49, so
    // d + (t - d)·a + 0.5 lies in [d + 0.009, d + 0.991] after rounding and truncates to d.
    // Alpha 255 stays 255. So a texel holding these bytes is left alone by this stamp.
    uint8_t bytes[4] = {0, 0, 0, 255};
    hasSettled = true;
    for (int c = 0; c < 3; ++c) {
      const float d = std::floor(rgb255[c] + 0.5f);
      if (!(std::fabs(rgb255[c] - d) <= 0.49f) || !(d >= 0 && d <= 255)) hasSettled = false;
      bytes[c] = hasSettled ? static_cast<uint8_t>(d) : 0;
    }
    std::memcpy(&settled, bytes, sizeof settled);
  }
  // True for a texel this stamp cannot change (see above).
  bool Settled(const uint8_t* texel) const {
    uint32_t word;
    std::memcpy(&word, texel, sizeof word);
    return hasSettled && word == settled;
  }
  // `q` = squared distance / squared radius, in [0, 1).
  float CoverAt(float q) const {
    if (hard) return cover[0];
    float t = q * kSteps;
    int k = static_cast<int>(t);
    return cover[k] + (cover[k + 1] - cover[k]) * (t - static_cast<float>(k));
  }
};

// The same brush for telling whether a stamp reaches a texel at all: no colour and no table,
// the two cover entries a texel needs worked out when it is looked at (usually one texel).
struct ReachBrush {
  static constexpr bool kReachOnly = true;

  Vec3 center;    // world units
  float radius;   // world units
  float strength;
  float hardness;
  bool hard;

  ReachBrush(const PaintBrush& brush, Vec3 point)
      : center(point), radius(brush.radius), strength(brush.color.a * brush.opacity), hardness(brush.hardness),
        hard(brush.hardness >= 1) {}
  float CoverAt(float q) const {
    if (hard) return strength;
    float t = q * kCoverSteps;
    int k = static_cast<int>(t);
    const float here = CoverEntry(k, strength, hardness, false), next = CoverEntry(k + 1, strength, hardness, false);
    return here + (next - here) * (t - static_cast<float>(k));
  }
};

// BlendTexel with the brush colour already scaled to 0..255: the same arithmetic step for
// step, so the same bytes, without multiplying the colour again for every texel. Where SSE2
// is there the opaque case blends the three channels side by side: each lane does the scalar
// steps in the same order, and the alpha lane (255 towards 255) gives 255 back.
inline void BlendScaled(uint8_t* texel, const float rgb255[4], float alpha) {
  constexpr float kInv255 = 1.0f / 255.0f;
  if (!(alpha > 0)) return;
  const float a = alpha < 1 ? alpha : 1;
  if (texel[3] == 255) {
#if defined(__SSE2__)
    uint32_t word;
    std::memcpy(&word, texel, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero), zero);
    const __m128 d = _mm_cvtepi32_ps(ints);
    const __m128 target = _mm_loadu_ps(rgb255);
    const __m128 blended =
        _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(_mm_sub_ps(target, d), _mm_set1_ps(a))), _mm_set1_ps(0.5f));
    __m128i out = _mm_cvttps_epi32(blended);
    out = _mm_packs_epi32(out, out);
    out = _mm_packus_epi16(out, out);
    word = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
    std::memcpy(texel, &word, sizeof word);
#else
    for (int c = 0; c < 3; ++c) {
      float d = static_cast<float>(texel[c]);
      texel[c] = static_cast<uint8_t>(d + (rgb255[c] - d) * a + 0.5f);
    }
#endif
    return;
  }
  const float below = static_cast<float>(texel[3]) * kInv255 * (1 - a);
  const float outAlpha = a + below;
  for (int c = 0; c < 3; ++c) {
    float d = static_cast<float>(texel[c]);
    texel[c] = static_cast<uint8_t>((rgb255[c] * a + d * below) / outAlpha + 0.5f);
  }
  texel[3] = static_cast<uint8_t>(outAlpha * 255.0f + 0.5f);
}

// Where the brush disc crosses four texel rows y0 .. y0 + 3 of a triangle (see StampTriangle):
// for each, the vector from the centre to the row's texel 0, the discriminant of the row's
// quadratic and the two ends of its solution in texels.
struct RowBlock {
  float rowX[4], rowY[4], rowZ[4];
  float disc[4];
  float low[4], high[4];
};

// The rows' numbers as StampTriangle's scalar steps give them, in the same order; with SSE2
// four rows at a time (a lane rounds as a scalar does, square root included).
void FourRows(int y0, Vec3 start, Vec3 wx, Vec3 wy, float taY, float r2, float gxx, float invGxx, RowBlock& out) {
#if defined(__SSE2__)
  const __m128 fy = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y0), _mm_set_epi32(3, 2, 1, 0))),
                               _mm_set1_ps(0.5f));
  const __m128 t = _mm_sub_ps(fy, _mm_set1_ps(taY));
  const __m128 rx = _mm_add_ps(_mm_set1_ps(start.x), _mm_mul_ps(_mm_set1_ps(wy.x), t));
  const __m128 ry = _mm_add_ps(_mm_set1_ps(start.y), _mm_mul_ps(_mm_set1_ps(wy.y), t));
  const __m128 rz = _mm_add_ps(_mm_set1_ps(start.z), _mm_mul_ps(_mm_set1_ps(wy.z), t));
  const __m128 b = _mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, _mm_set1_ps(wx.x)), _mm_mul_ps(ry, _mm_set1_ps(wx.y))),
                              _mm_mul_ps(rz, _mm_set1_ps(wx.z)));
  const __m128 c = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, rx), _mm_mul_ps(ry, ry)), _mm_mul_ps(rz, rz)),
                              _mm_set1_ps(r2));
  const __m128 disc = _mm_sub_ps(_mm_mul_ps(b, b), _mm_mul_ps(_mm_set1_ps(gxx), c));
  const __m128 root = _mm_sqrt_ps(disc);
  const __m128 minusB = _mm_xor_ps(b, _mm_set1_ps(-0.0f));
  _mm_storeu_ps(out.rowX, rx);
  _mm_storeu_ps(out.rowY, ry);
  _mm_storeu_ps(out.rowZ, rz);
  _mm_storeu_ps(out.disc, disc);
  _mm_storeu_ps(out.low, _mm_mul_ps(_mm_sub_ps(minusB, root), _mm_set1_ps(invGxx)));
  _mm_storeu_ps(out.high, _mm_mul_ps(_mm_add_ps(minusB, root), _mm_set1_ps(invGxx)));
#else
  for (int k = 0; k < 4; ++k) {
    const float fy = static_cast<float>(y0 + k) + 0.5f;
    const Vec3 row = start + wy * (fy - taY);
    const float b = Dot(row, wx), c = row.SqrLength() - r2;
    const float disc = b * b - gxx * c;
    const float root = disc > 0 ? std::sqrt(disc) : 0.0f;
    out.rowX[k] = row.x;
    out.rowY[k] = row.y;
    out.rowZ[k] = row.z;
    out.disc[k] = disc;
    out.low[k] = (-b - root) * invGxx;
    out.high[k] = (-b + root) * invGxx;
  }
#endif
}

// Blends the brush into the texels `w` owns within the radius; returns `touched`, set when
// any took paint. With a ReachBrush nothing is written (`px` may be null): it returns true at
// the first texel that the StampBrush would blend, and `touched` as it was when there is none.
template <class Brush>
bool StampTriangle(uint8_t* px, int width, int height, const PaintMesh& geometry, const PaintMesh::WorldTriangle& w,
                   const Brush& brush, bool touched) {
  // The texels the triangle owns, row by row (no area in the texture, or none in range: none).
  const PaintMesh::OwnedRows owned = geometry.RowsOf(*w.triangle, width, height);
  if (!owned.any) return touched;
  int xMin = owned.xMin, yMin = owned.yMin, xMax = owned.xMax, yMax = owned.yMax;
  const Vec2 size{static_cast<float>(width), static_cast<float>(height)};
  const Vec2 ta{w.uv->uv[0].x * size.x, w.uv->uv[0].y * size.y};
  const Vec2 tb{w.uv->uv[1].x * size.x, w.uv->uv[1].y * size.y};
  const Vec2 tc{w.uv->uv[2].x * size.x, w.uv->uv[2].y * size.y};

  // The affine map from texel coordinates to world points on the triangle's plane:
  // world(x, y) = a + wx · (x - ta.x) + wy · (y - ta.y).
  const Vec2 e1{tb.x - ta.x, tb.y - ta.y}, e2{tc.x - ta.x, tc.y - ta.y};
  const float det = e1.x * e2.y - e2.x * e1.y;
  const Vec3 E1 = w.b - w.a, E2 = w.c - w.a;
  const Vec3 wx = (E1 * e2.y - E2 * e1.y) / det;
  const Vec3 wy = (E2 * e1.x - E1 * e2.x) / det;
  const float gxx = Dot(wx, wx), gxy = Dot(wx, wy), gyy = Dot(wy, wy);
  const float detG = gxx * gyy - gxy * gxy;
  if (!(detG > 1e-12f * gxx * gyy) || !(gxx > 0)) return touched;  // flattened by the transform

  // Where the brush sphere cuts the plane: an ellipse in texels around the foot of the centre.
  const Vec3 q0 = w.a - brush.center;  // from the centre to the world point at ta
  const float gx = -Dot(wx, q0), gy = -Dot(wy, q0);
  const float dx = (gyy * gx - gxy * gy) / detG, dy = (gxx * gy - gxy * gx) / detG;
  const Vec3 foot = q0 + wx * dx + wy * dy;
  const float r2 = brush.radius * brush.radius;
  const float rho2 = r2 - foot.SqrLength();
  if (!(rho2 > 0)) return touched;
  const float hx = std::sqrt(rho2 * gyy / detG), hy = std::sqrt(rho2 * gxx / detG);
  const float cx = ta.x + dx, cy = ta.y + dy;
  xMin = std::max(xMin, CeilIndex(cx - hx - 0.5f, -1, width));
  xMax = std::min(xMax, FloorIndex(cx + hx - 0.5f, -1, width));
  yMin = std::max(yMin, CeilIndex(cy - hy - 0.5f, -1, height));
  yMax = std::min(yMax, FloorIndex(cy + hy - 0.5f, -1, height));

  const float invR2 = 1 / r2, invGxx = 1 / gxx;
  // From the centre to texel (i, y) is row + wx · i, with row = start + wy · (y + 0.5 - ta.y);
  // the texels within the radius solve gxx·i² + 2b·i + c < 0 (b = row · wx, c = |row|² - r²).
  const Vec3 start = q0 + wx * (0.5f - ta.x);
  // A local copy: the texel stores could otherwise alias the flag.
  bool reached = touched;
  RowBlock block;
  for (int y = yMin; y <= yMax; ++y) {
    const int lane = (y - yMin) & 3;
    if (lane == 0) FourRows(y, start, wx, wy, ta.y, r2, gxx, invGxx, block);
    const PaintMesh::RowRun& run = owned.runs[y - owned.yMin];
    if constexpr (!Brush::kReachOnly) {
      // Once the stamp has reached a texel (so it reports paint either way), texels it cannot
      // change need no distance, cover or blend; a row of only those needs nothing at all.
      if (reached && brush.hasSettled) {
        const int from = std::max(xMin, run.lo), to = std::min(xMax, run.hi);
        const uint8_t* texel =
            px + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(from)) * 4;
        int x = from;
        while (x <= to && brush.Settled(texel)) {
          ++x;
          texel += 4;
        }
        if (x > to) continue;
      }
    }
    if (!(block.disc[lane] > 0)) continue;
    const Vec3 row{block.rowX[lane], block.rowY[lane], block.rowZ[lane]};
    int lo = std::max(xMin, CeilIndex(block.low[lane], -1, width));
    int hi = std::min(xMax, FloorIndex(block.high[lane], -1, width));
    if (lo > hi) continue;
    lo = std::max(lo, run.lo);
    hi = std::min(hi, run.hi);
    if (lo > hi) continue;
    Vec3 offset = row + wx * static_cast<float>(lo);
    if constexpr (Brush::kReachOnly) {
      for (int x = lo; x <= hi; ++x, offset += wx) {
        const float q = offset.SqrLength() * invR2;
        if (q < 1 && brush.CoverAt(q) > 0) return true;
      }
    } else {
      uint8_t* texel = px + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(lo)) * 4;
      for (int x = lo; x <= hi; ++x, texel += 4, offset += wx) {
        if (reached && brush.Settled(texel)) continue;
        const float q = offset.SqrLength() * invR2;
        if (!(q < 1)) continue;  // the row's ends, where rounding left the disc
        const float cover = brush.CoverAt(q);
        if (!(cover > 0)) continue;
        BlendScaled(texel, brush.rgb255, cover);
        reached = true;
      }
    }
  }
  return reached;
}

// The triangles a stamp at `point` takes paint on, in the tree's order: those below
// `triangleLimit` within the brush radius that face no more than 120° away from the nearest
// one (the first of the nearest, for ties). False (and `out` empty) when none is within reach.
bool GatherStampTriangles(const PaintMesh& geometry, const Mat4& toWorld, Vec3 point, float radius, int triangleLimit,
                          std::vector<PaintMesh::WorldTriangle>& out) {
  out.clear();
  geometry.CollectNear(toWorld, toWorld.Inverse(), point, radius, triangleLimit, out);
  if (out.empty()) return false;
  size_t closest = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i].sqrDistance < out[closest].sqrDistance) closest = i;
  }
  const Vec3 facing = Cross(out[closest].b - out[closest].a, out[closest].c - out[closest].a).Normalized();
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const PaintMesh::WorldTriangle& w = out[i];
    if (Dot(Cross(w.b - w.a, w.c - w.a).Normalized(), facing) < kFacingLimit) continue;
    out[kept++] = w;
  }
  out.resize(kept);
  return kept > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stamps put off until the texture's pixels are used

// A texture's stamps waiting for its pixels to be used, shared by the texture and the canvas
// that made them (the canvas only adds to it).
class PaintStampQueue final : public DeferredPixelWrites {
 public:
  // What one stamp needs to land later exactly as it would have landed when it was made: the
  // mesh data it was made on, where the object stood, the checked brush, the point and the
  // painted-triangle limit. Nothing refers back to the canvas, which may be gone by then.
  struct QueuedStamp {
    std::shared_ptr<const PaintMesh> geometry;
    Mat4 toWorld;
    PaintBrush brush;
    Vec3 point;  // world units
    int triangleLimit;
  };

  // A fresh texture's first write: every texel takes slot 0's colour, then the texels of
  // sub-meshes 1 .. of slot k take slot k's (on `geometry`, the mesh data as it was then).
  // Only plain colours are put off, as nothing they read can change before the texels do.
  struct BaseFill {
    std::vector<Color> colors;  // by slot
    std::shared_ptr<const PaintMesh> geometry;  // null: slot 0's colour everywhere
  };

  explicit PaintStampQueue(BaseFill base = {}) : base_(std::move(base)) {}
  void Push(QueuedStamp stamp) { stamps_.push_back(std::move(stamp)); }
  size_t size() const { return stamps_.size(); }

  void Apply(uint8_t* rgba, int width, int height) override {
    if (!base_.colors.empty()) {
      FillPlain(rgba, width, height, base_.colors[0]);
      if (base_.geometry) {
        for (size_t s = 1; s < base_.colors.size(); ++s) {
          Look look;
          look.color = base_.colors[s];
          RasterLook(rgba, width, height, *base_.geometry, static_cast<int>(s), look);
        }
      }
    }
    for (const QueuedStamp& s : stamps_) {
      if (!GatherStampTriangles(*s.geometry, s.toWorld, s.point, s.brush.radius, s.triangleLimit, nearby_)) continue;
      const StampBrush brush(s.brush, s.point);
      bool touched = false;
      for (const PaintMesh::WorldTriangle& w : nearby_) {
        touched = StampTriangle(rgba, width, height, *s.geometry, w, brush, touched);
      }
    }
    Discard();
  }
  void Discard() override {
    base_ = {};
    stamps_.clear();
  }
  // Everything a stamp lands with is held by value or is read-only mesh data, so a copy of the
  // queue lands the same texels.
  std::shared_ptr<DeferredPixelWrites> Copy() const override {
    auto copy = std::make_shared<PaintStampQueue>(base_);
    copy->stamps_ = stamps_;
    return copy;
  }

 private:
  BaseFill base_;
  std::vector<QueuedStamp> stamps_;
  std::vector<PaintMesh::WorldTriangle> nearby_;  // scratch, reused
};

namespace {

// Material slots the canvas paints: one per sub-mesh that has a slot, at least one.
int PaintedSlots(const MeshRenderer& renderer, const Mesh* mesh) {
  int slots = std::max(1, renderer.materialCount());
  int subMeshes = mesh != nullptr ? mesh->subMeshCount() : 0;
  return subMeshes > 0 ? std::min(slots, subMeshes) : 1;
}

const Mesh* MeshOf(const Component& c) {
  const MeshFilter* filter = c.GetComponent<MeshFilter>();
  return filter != nullptr ? filter->sharedMesh.get() : nullptr;
}

}  // namespace

PaintCanvas::PaintCanvas(const PaintCanvas& other)
    : Component(other),
      textureWidth(other.textureWidth),
      textureHeight(other.textureHeight),
      geometry_(other.geometry_),
      geometryMesh_(other.geometryMesh_),
      geometryVersion_(other.geometryVersion_) {}

void PaintCanvas::Awake() {
  // A mesh the canvas cannot paint is reported when the scene loads; the paint data itself
  // waits for the first paint or search, so a canvas nobody paints never builds it.
  const MeshFilter* filter = GetComponent<MeshFilter>();
  Paintable(filter != nullptr ? filter->sharedMesh : nullptr);
  Sync();
}

std::string PaintCanvas::Where() const { return "PaintCanvas on '" + name() + "'"; }

void PaintCanvas::WarnOnce(Warning which, const std::string& text) {
  if ((warned_ & which) != 0) return;
  warned_ |= which;
  Debug::LogWarning(text);
}

// ---------------------------------------------------------------------------
// The texture on the renderer

bool PaintCanvas::Paintable(const std::shared_ptr<Mesh>& mesh) {
  // A new mesh, or the mesh edited, is worth a new report.
  if (mesh != reportedMesh_ || (mesh && mesh->version() != reportedVersion_)) {
    warned_ &= ~static_cast<uint32_t>(kNoMesh | kNoUv);
    reportedMesh_ = mesh;
    reportedVersion_ = mesh ? mesh->version() : 0;
  }
  if (!mesh) {
    WarnOnce(kNoMesh, Where() + ": no MeshFilter with a mesh on the object; nothing is painted");
    return false;
  }
  if (mesh->uv.empty() || mesh->uv.size() != mesh->vertices.size()) {
    WarnOnce(kNoUv, Where() + ": mesh '" + mesh->name + "' has no texture coordinates (it needs one uv per vertex; it has " +
                        std::to_string(mesh->uv.size()) + " for " + std::to_string(mesh->vertices.size()) +
                        " vertices); nothing is painted on it");
    return false;
  }
  return true;
}

const PaintMesh* PaintCanvas::Geometry() {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  std::shared_ptr<Mesh> mesh = filter != nullptr ? filter->sharedMesh : nullptr;
  if (!Paintable(mesh)) return nullptr;
  bool rebuild = !geometry_ || geometryMesh_ != mesh || geometryVersion_ != mesh->version() ||
                 geometry_->vertexCount() != mesh->vertices.size() || geometry_->uvCount() != mesh->uv.size() ||
                 geometry_->triangleCount() != mesh->triangleCount();
  if (rebuild) {
    geometry_ = PaintMesh::Shared(mesh);
    geometryMesh_ = mesh;
    geometryVersion_ = mesh->version();
  }
  // Built from the mesh as it is now, which has one uv per vertex.
  return geometry_->hasUv() ? geometry_.get() : nullptr;
}

void PaintCanvas::Sync() {
  int w = std::clamp(textureWidth, 1, Texture2D::kMaxSize), h = std::clamp(textureHeight, 1, Texture2D::kMaxSize);
  if (w != textureWidth || h != textureHeight) {
    WarnOnce(kBadSize, Where() + ": texture size " + std::to_string(textureWidth) + "x" + std::to_string(textureHeight) +
                           " is outside 1.." + std::to_string(Texture2D::kMaxSize) + " pixels; using " +
                           std::to_string(w) + "x" + std::to_string(h));
  }
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  if (texture_ && texture_->width() == w && texture_->height() == h &&
      (renderer == nullptr || ShownBy(renderer, PaintedSlots(*renderer, MeshOf(*this))))) {
    return;
  }
  Install(renderer, w, h);
}

bool PaintCanvas::ShownBy(const MeshRenderer* renderer, int slots) const {
  const auto& list = renderer->sharedMaterials();
  if (materials_.size() != static_cast<size_t>(slots) || list.size() < materials_.size()) return false;
  for (size_t s = 0; s < materials_.size(); ++s) {
    if (list[s] != materials_[s] || list[s]->mainTexture != texture_) return false;
  }
  return true;
}

void PaintCanvas::Install(MeshRenderer* renderer, int width, int height) {
  auto fresh = std::make_shared<Texture2D>(width, height, name() + " (Paint)");
  // Stamps still queued belong to the old texture and stay with it; the new one's queue
  // starts with its fill, when that can wait, so that later stamps land after it.
  queue_.reset();
  if (renderer == nullptr) {
    WarnOnce(kNoRenderer, Where() + ": no MeshRenderer on the object; the paint texture is not shown");
    queue_ = std::make_shared<PaintStampQueue>(PaintStampQueue::BaseFill{{Color::White()}, nullptr});
    fresh->DeferWrites(queue_);
    fresh->MarkChanged();  // Fill's step
    texture_ = fresh;
    materials_.clear();
    return;
  }
  const int slots = PaintedSlots(*renderer, MeshOf(*this));
  if (renderer->materialCount() == 0) renderer->material();  // a default one, with the renderer's warning

  // The renderer's own copies; one it was handed as its own may be shared with another
  // renderer (say the egg's copy given the egg's materials), so that one is copied again.
  std::vector<bool> owned;
  for (int s = 0; s < renderer->materialCount(); ++s) owned.push_back(renderer->OwnsMaterial(s));
  std::vector<std::shared_ptr<Material>> list = renderer->materials();
  bool replaced = false;
  for (size_t s = 0; s < static_cast<size_t>(slots); ++s) {
    bool ours = std::find(materials_.begin(), materials_.end(), list[s]) != materials_.end();
    if (owned[s] && !ours) {
      list[s] = Material::CreateInstanceOf(*list[s]);
      replaced = true;
    }
  }
  if (replaced) renderer->SetMaterials(list);

  // Bake the slots' looks (the old paint too, where a slot still shows it), then let the
  // texture alone show them.
  std::vector<Look> looks;
  for (size_t s = 0; s < static_cast<size_t>(slots); ++s) looks.emplace_back(*list[s]);
  const PaintMesh* geometry = slots > 1 ? Geometry() : nullptr;
  bool plain = true;
  for (const Look& look : looks) plain = plain && !look.texture;
  if (plain) {
    // Nothing a plain colour reads can change, so the fill waits with the stamps.
    PaintStampQueue::BaseFill base;
    for (const Look& look : looks) base.colors.push_back(look.color);
    if (geometry != nullptr) base.geometry = geometry_;
    queue_ = std::make_shared<PaintStampQueue>(std::move(base));
    fresh->DeferWrites(queue_);
    fresh->MarkChanged();  // Fill's step, as FillFromLook would have taken
  } else {
    // A texture read now may change before the texels are next used: bake it at once.
    FillFromLook(*fresh, looks[0]);
    if (geometry != nullptr) {
      for (int s = 1; s < slots; ++s) {
        RasterLook(WritablePixels(*fresh), width, height, *geometry, s, looks[static_cast<size_t>(s)]);
      }
    }
  }
  fresh->MarkChanged();
  for (size_t s = 0; s < static_cast<size_t>(slots); ++s) {
    Material& m = *list[s];
    m.mainTexture = fresh;
    m.color = Color::White();
    m.mainTextureScale = {1, 1};
    m.mainTextureOffset = {0, 0};
  }
  materials_.assign(list.begin(), list.begin() + slots);
  texture_ = fresh;
}

std::shared_ptr<Texture2D> PaintCanvas::texture() {
  Sync();
  return texture_;
}

float PaintCanvas::Coverage(Color color, float tolerance) { return PaintCoverage(*texture(), color, tolerance); }

int PaintCanvas::PaintedTriangleLimit(const PaintMesh& geometry) const {
  return geometry.FirstTriangleOf(materials_.empty() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(materials_.size()));
}

// ---------------------------------------------------------------------------
// Painting

bool PaintCanvas::CheckBrush(const PaintBrush& brush, PaintBrush& checked) {
  if (!(std::isfinite(brush.radius) && brush.radius > 0)) {
    WarnOnce(kBadBrush, Where() + ": brush radius " + Number(brush.radius) +
                            " is not a positive number of world units; nothing is painted");
    return false;
  }
  checked = brush;
  checked.color = {Channel(brush.color.r), Channel(brush.color.g), Channel(brush.color.b), Channel(brush.color.a)};
  auto fraction = [](float v) { return std::isnan(v) ? 1.0f : Clamp01(v); };
  checked.hardness = fraction(brush.hardness);
  checked.opacity = fraction(brush.opacity);
  if (checked.hardness != brush.hardness || checked.opacity != brush.opacity) {
    WarnOnce(kBrushRange, Where() + ": brush hardness " + Number(brush.hardness) + " and opacity " +
                              Number(brush.opacity) + " must lie in 0..1; using " + Number(checked.hardness) +
                              " and " + Number(checked.opacity));
  }
  return true;
}

bool PaintCanvas::CheckPoint(Vec3 p) {
  if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return true;
  WarnOnce(kBadPoint, Where() + ": paint point (" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) +
                          ") is not finite; nothing is painted");
  return false;
}

bool PaintCanvas::Stamp(const PaintBrush& brush, Vec3 point) {
  const PaintMesh& geometry = *geometry_;
  const Mat4& toWorld = transform().localToWorldMatrix();
  const Mat4 toLocal = toWorld.Inverse();
  const int limit = PaintedTriangleLimit(geometry);

  // Whether the stamp paints does not hang on what the texels hold, so it is known now; the
  // blending waits until the texture's pixels are used. The nearest triangle faces its own way
  // and nearly always reaches a texel, so it is asked first, and alone when it does.
  PaintMesh::WorldTriangle nearest;
  if (!geometry.FirstNearestWithin(toWorld, toLocal, point, brush.radius, limit, nearest)) return false;
  Texture2D& texture = *texture_;
  const ReachBrush reach(brush, point);
  bool reached = StampTriangle(nullptr, texture.width(), texture.height(), geometry, nearest, reach, false);
  if (!reached) {
    GatherStampTriangles(geometry, toWorld, point, brush.radius, limit, nearby_);
    for (size_t i = 0; i < nearby_.size() && !reached; ++i) {
      reached = StampTriangle(nullptr, texture.width(), texture.height(), geometry, nearby_[i], reach, false);
    }
  }
  if (!reached) return false;

  if (!queue_) queue_ = std::make_shared<PaintStampQueue>();
  queue_->Push({geometry_, toWorld, brush, point, limit});
  texture.DeferWrites(queue_);
  texture.MarkChanged();
  // However long nobody looks, the queue stays a small fraction of the texture's own size.
  if (queue_->size() >= kMaxQueuedStamps) texture.ApplyDeferredWrites();
  return true;
}

bool PaintCanvas::PaintAtPoint(const PaintBrush& brush, Vec3 worldPoint) {
  PaintBrush checked;
  if (!CheckPoint(worldPoint) || !CheckBrush(brush, checked)) return false;
  const PaintMesh* geometry = Geometry();
  if (geometry == nullptr) return false;
  Sync();
  return Stamp(checked, worldPoint);
}

bool PaintCanvas::FindNearestSurfacePoint(Vec3 worldPoint, float maxDistance, Vec3& surfacePoint) {
  if (!CheckPoint(worldPoint)) return false;
  if (std::isnan(maxDistance) || maxDistance < 0) {
    WarnOnce(kBadDistance, Where() + ": search distance " + Number(maxDistance) +
                               " is not a number of world units >= 0; nothing is found");
    return false;
  }
  const PaintMesh* geometry = Geometry();
  if (geometry == nullptr) return false;
  Sync();
  const Mat4& toWorld = transform().localToWorldMatrix();
  PaintMesh::WorldTriangle nearest;
  if (!geometry->FindNearest(toWorld, toWorld.Inverse(), worldPoint, maxDistance, PaintedTriangleLimit(*geometry),
                             nearest)) {
    return false;
  }
  surfacePoint = nearest.closest;
  return true;
}

bool PaintCanvas::PaintAtNearestSurface(const PaintBrush& brush, Vec3 worldPoint, float maxDistance) {
  PaintBrush checked;
  if (!CheckPoint(worldPoint) || !CheckBrush(brush, checked)) return false;
  Vec3 surface;
  if (!FindNearestSurfacePoint(worldPoint, maxDistance, surface)) return false;
  return Stamp(checked, surface);
}

bool PaintCanvas::PaintAtHit(const PaintBrush& brush, const RaycastHit& hit) {
  // A hit on this object's own mesh is on the surface already; any other collider (a box
  // around the mesh, a simpler collision mesh) only comes near it.
  const auto* meshCollider = dynamic_cast<const MeshCollider*>(hit.collider);
  const MeshFilter* filter = GetComponent<MeshFilter>();
  bool onSurface = meshCollider != nullptr && filter != nullptr && &meshCollider->gameObject() == &gameObject() &&
                   meshCollider->sharedMesh == filter->sharedMesh;
  return onSurface ? PaintAtPoint(brush, hit.point) : PaintAtNearestSurface(brush, hit.point);
}

}  // namespace egg
