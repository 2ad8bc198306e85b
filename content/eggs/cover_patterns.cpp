// Cover cut-outs as signed distance shapes laid out on the sphere of directions around the
// egg's centre (azimuth around the y axis, polar angle from the top), and the shell meshes
// with those shapes cut out: vertices near a shape's edge are slid onto it, so a hole reads
// as a clean dot, heart or star rather than a staircase of grid cells.
#include "content/eggs/cover_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/art/meshes.h"
#include "content/art/shapes.h"
#include "content/eggs/parts.h"

namespace egg::content::eggs {
namespace {

constexpr float kTwoPi = 2 * kPi;

struct Polar {
  float azimuth = 0;  // radians around +y, from +x towards +z
  float polar = 0;    // radians from +y (0 at the top pole, pi at the bottom)
};

Polar PolarOf(Vec3 d) {
  const float length = d.Length();
  if (length < 1e-6f) return {};
  return {std::atan2(d.z, d.x), std::acos(Clamp(d.y / length, -1.0f, 1.0f))};
}

float WrapAngle(float a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

// Rows of shapes: polar angle of each row, radians. Two rows a half, clear of the equator
// where the halves meet and of the top, where the decoration sits.
constexpr float kRows[] = {0.78f, 1.25f, 1.89f, 2.36f};
constexpr int kRowCount = 4;
constexpr int kPerRow = 6;
// Every shape lies within this arc of its own centre (the heart, the largest, reaches about
// 0.26 from it); kept generous, since it only decides which shapes can be skipped.
constexpr float kShapeReach = 0.35f;

// Where each shape of the rows sits: its row's polar angle, the arc one radian of azimuth
// spans there, and its azimuth. Alternate rows are staggered by half a step so the shapes
// sit in a lattice.
struct RowShapes {
  float polar[kRowCount];
  float arcPerRadian[kRowCount];
  float azimuth[kRowCount][kPerRow];
  RowShapes() {
    for (int row = 0; row < kRowCount; ++row) {
      polar[row] = kRows[row];
      arcPerRadian[row] = std::sin(kRows[row]);
      const float offset = (row % 2 == 0 ? 0.0f : 0.5f) * kTwoPi / kPerRow;
      for (int i = 0; i < kPerRow; ++i) azimuth[row][i] = offset + kTwoPi * static_cast<float>(i) / kPerRow;
    }
  }
};

const RowShapes& Rows() {
  static const RowShapes rows;
  return rows;
}

// Distance (radians of arc, negative inside) from a direction to the nearest shape of a
// row pattern whose shape is `shape` (in the shape's own frame, arc units, +y up the egg).
// A shape cannot be nearer than its centre's distance less kShapeReach, so shapes whose
// centre is farther than that from the best distance so far are skipped: the minimum, and
// so every mesh built from it, is the same as with all 24 evaluated.
template <class Shape>
float RowsDistance(Polar at, Shape shape, int* nearestShape = nullptr) {
  const RowShapes& rows = Rows();
  float best = 1e9f;
  int bestShape = -1;
  // The row nearest in polar angle first, so that the bound prunes from the start.
  int nearest = 0;
  for (int row = 1; row < kRowCount; ++row) {
    if (std::fabs(rows.polar[row] - at.polar) < std::fabs(rows.polar[nearest] - at.polar)) nearest = row;
  }
  for (int pass = 0; pass < kRowCount; ++pass) {
    const int row = pass == 0 ? nearest : (pass <= nearest ? pass - 1 : pass);
    const float dy = rows.polar[row] - at.polar;
    if (std::fabs(dy) - kShapeReach > best) continue;
    for (int i = 0; i < kPerRow; ++i) {
      const Vec2 local{WrapAngle(at.azimuth - rows.azimuth[row][i]) * rows.arcPerRadian[row], dy};
      if (local.Length() - kShapeReach > best) continue;
      const float d = shape(local);
      if (d < best) {
        best = d;
        bestShape = row * kPerRow + i;
      }
    }
  }
  if (nearestShape != nullptr) *nearestShape = bestShape;
  return best;
}

// Speckles: small dots strewn evenly over the whole shell, each row a little turned against
// the last and each dot a little off its place and of its own size, like a speckled egg.
constexpr int kSpeckleRows = 9;
constexpr float kSpeckleFirst = 0.32f, kSpeckleLast = kPi - 0.32f;  // polar angles of the end rows
constexpr float kSpeckleSpacing = 0.34f;                            // radians of arc between dots
constexpr int kMaxSpecklesPerRow = 20;

float Hash01(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

struct SpeckleRows {
  float polar[kSpeckleRows];
  int count[kSpeckleRows];
  float azimuth[kSpeckleRows][kMaxSpecklesPerRow];
  float polarOffset[kSpeckleRows][kMaxSpecklesPerRow];
  float radius[kSpeckleRows][kMaxSpecklesPerRow];
  SpeckleRows() {
    for (int row = 0; row < kSpeckleRows; ++row) {
      polar[row] = kSpeckleFirst + (kSpeckleLast - kSpeckleFirst) * static_cast<float>(row) / (kSpeckleRows - 1);
      const float around = kTwoPi * std::sin(polar[row]);
      count[row] = std::clamp(static_cast<int>(std::lround(around / kSpeckleSpacing)), 3, kMaxSpecklesPerRow);
      for (int i = 0; i < count[row]; ++i) {
        const float step = kTwoPi / static_cast<float>(count[row]);
        azimuth[row][i] = 0.9f * static_cast<float>(row) + step * (static_cast<float>(i) + 0.6f * (Hash01(row, i) - 0.5f));
        polarOffset[row][i] = 0.08f * (Hash01(i, row + 31) - 0.5f);
        radius[row][i] = 0.045f + 0.03f * Hash01(row + 7, i + 3);
      }
    }
  }
};

float SpeckleDistance(Polar at, int* nearestShape) {
  static const SpeckleRows rows;
  float best = 1e9f;
  int bestShape = -1, first = 0;
  for (int row = 0; row < kSpeckleRows; ++row) {
    const float dy0 = rows.polar[row] - at.polar;
    if (std::fabs(dy0) < 0.3f) {
      for (int i = 0; i < rows.count[row]; ++i) {
        const float dy = dy0 + rows.polarOffset[row][i];
        const Vec2 local{WrapAngle(at.azimuth - rows.azimuth[row][i]) * std::sin(rows.polar[row]), dy};
        const float d = local.Length() - rows.radius[row][i];
        if (d < best) {
          best = d;
          bestShape = first + i;
        }
      }
    }
    first += rows.count[row];
  }
  if (nearestShape != nullptr) *nearestShape = bestShape;
  return best;
}

// Signed distance of `cut` at a direction: below 0 where the cover is open. `nearestShape`,
// when given, takes the index of the shape nearest to the direction (-1 for none).
float CutDistance(CoverCut cut, Polar at, int* nearestShape = nullptr) {
  if (nearestShape != nullptr) *nearestShape = -1;
  switch (cut) {
    case CoverCut::none:
      return 1;
    case CoverCut::speckles:
      return SpeckleDistance(at, nearestShape);
    case CoverCut::dots:
      return RowsDistance(at, [](Vec2 p) { return p.Length() - 0.19f; }, nearestShape);
    case CoverCut::hearts:
      return RowsDistance(
          at,
          [](Vec2 p) {
            constexpr float kSize = 0.36f;  // tip to lobes, radians
            return art::SdHeart(p / kSize + Vec2{0, 0.5f}) * kSize;
          },
          nearestShape);
    case CoverCut::stars:
      return RowsDistance(at, [](Vec2 p) { return art::SdStar5(p, 0.22f, 0.48f); }, nearestShape);
    case CoverCut::waves: {
      // Two wavy bands a half, five crests around.
      constexpr float kBands[] = {0.82f, 1.26f, 1.88f, 2.32f};
      constexpr float kHalfWidth = 0.085f;
      float best = 1e9f;
      for (int band = 0; band < 4; ++band) {
        const float centre = kBands[band] + 0.07f * std::sin(5 * at.azimuth + static_cast<float>(band) * 1.3f);
        const float d = std::fabs(at.polar - centre) - kHalfWidth;
        if (d < best) {
          best = d;
          if (nearestShape != nullptr) *nearestShape = band;
        }
      }
      return best;
    }
  }
  return 1;
}

// The half's outline as a curve from its top (t = 0) to its bottom (t = 1) by arc length.
struct Outline {
  std::vector<art::ProfilePoint> points;
  std::vector<float> at;  // arc length at each point, normalised to [0, 1]

  explicit Outline(std::vector<art::ProfilePoint> p) : points(std::move(p)) {
    float total = 0;
    at.push_back(0);
    for (size_t i = 1; i < points.size(); ++i) {
      total += art::Hypot(points[i].radius - points[i - 1].radius, points[i].height - points[i - 1].height);
      at.push_back(total);
    }
    for (float& a : at) a = total > 0 ? a / total : 0;
  }
  // Radius, height and the outward normal in the profile plane at `t`.
  void Sample(float t, float& radius, float& height, float& normalRadius, float& normalHeight) const {
    const size_t i = SamplePoint(t, radius, height);
    const art::ProfilePoint a = points[i], b = points[i + 1];
    float nr = a.height - b.height, ny = b.radius - a.radius;
    const float length = art::Hypot(nr, ny);
    normalRadius = length > 0 ? nr / length : 1;
    normalHeight = length > 0 ? ny / length : 0;
  }
  // Radius and height alone, for the many lookups that need no normal; returns the segment.
  size_t SamplePoint(float t, float& radius, float& height) const {
    t = Clamp01(t);
    size_t i = 0;
    while (i + 2 < at.size() && at[i + 1] < t) ++i;
    const float span = at[i + 1] - at[i];
    const float k = span > 0 ? (t - at[i]) / span : 0;
    const art::ProfilePoint a = points[i], b = points[i + 1];
    radius = a.radius + (b.radius - a.radius) * k;
    height = a.height + (b.height - a.height) * k;
    return i;
  }
  Vec3 Position(float azimuth, float t) const {
    float r = 0, h = 0;
    SamplePoint(t, r, h);
    return {r * std::cos(azimuth), h, r * std::sin(azimuth)};
  }
};

}  // namespace

CoverCut CoverCutOf(const std::string& coverTemplate) {
  if (coverTemplate == "CoverMold_Stripes") return CoverCut::waves;
  if (coverTemplate == "CoverMold_Dots") return CoverCut::dots;
  if (coverTemplate == "CoverMold_Hearts") return CoverCut::hearts;
  if (coverTemplate == "CoverMold_Stars") return CoverCut::stars;
  if (coverTemplate == "CoverMold_Plain") return CoverCut::speckles;
  return CoverCut::none;
}

bool CoverOpenAt(CoverCut cut, Vec3 direction) {
  return cut != CoverCut::none && CutDistance(cut, PolarOf(direction)) < 0;
}

int CoverShapeAt(CoverCut cut, Vec3 direction) {
  if (cut == CoverCut::none) return -1;
  int shape = -1;
  return CutDistance(cut, PolarOf(direction), &shape) < 0 ? shape : -1;
}

float CoverDistanceAt(CoverCut cut, Vec3 direction, int* nearestShape) {
  return CutDistance(cut, PolarOf(direction), nearestShape);
}

CoverCut ShellCut(CoverCut cut) { return cut == CoverCut::speckles ? CoverCut::none : cut; }

std::shared_ptr<Mesh> CoverShell(std::string name, bool upper, float growth, CoverCut cut) {
  cut = ShellCut(cut);
  constexpr float kBeyond = 10;  // a height past either pole, for slicing
  const auto egg = art::ScaleProfile(BaseEggProfile(), growth, growth);
  const Outline outline(upper ? art::SliceProfile(egg, kBeyond, 0) : art::SliceProfile(egg, 0, -kBeyond));
  constexpr int kAround = 96, kRings = 40;
  const float top = outline.points.front().height, bottom = outline.points.back().height;
  const float span = top - bottom > 1e-6f ? top - bottom : 1.0f;

  // Grid parameters (azimuth, t) of every vertex; those near a shape's edge slide onto it.
  struct Param {
    float azimuth, t;
  };
  std::vector<Param> grid;
  const float cell = std::max(kTwoPi / kAround, 1.0f / kRings) * 0.9f;
  auto distanceAt = [&](float azimuth, float t) { return CutDistance(cut, PolarOf(outline.Position(azimuth, t))); };
  for (int i = 0; i <= kRings; ++i) {
    for (int s = 0; s <= kAround; ++s) {
      Param p{kTwoPi * static_cast<float>(s) / kAround, static_cast<float>(i) / kRings};
      const bool movable = cut != CoverCut::none && i > 0 && i < kRings;
      if (movable && s < kAround) {
        for (int step = 0; step < 4; ++step) {
          const float d = distanceAt(p.azimuth, p.t);
          if (std::fabs(d) > 1.5f * cell || std::fabs(d) < 1e-4f) break;
          constexpr float e = 1e-3f;
          const float ga = (distanceAt(p.azimuth + e, p.t) - distanceAt(p.azimuth - e, p.t)) / (2 * e);
          const float gt = (distanceAt(p.azimuth, p.t + e) - distanceAt(p.azimuth, p.t - e)) / (2 * e);
          const float g2 = ga * ga + gt * gt;
          if (g2 < 1e-8f) break;
          // A Newton step towards the edge, kept short so neighbours never cross.
          float da = -d * ga / g2, dt = -d * gt / g2;
          const float stepLength = art::Hypot(da * kAround / kTwoPi, dt * kRings);
          if (stepLength > 0.45f) {
            da *= 0.45f / stepLength;
            dt *= 0.45f / stepLength;
          }
          p.azimuth += da;
          p.t = Clamp(p.t + dt, 0.5f / kRings, 1 - 0.5f / kRings);
        }
      }
      grid.push_back(p);
    }
    // The seam's last vertex is its first one, a turn later.
    grid.back() = {grid[grid.size() - kAround - 1].azimuth + kTwoPi, grid[grid.size() - kAround - 1].t};
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  for (const Param& p : grid) {
    float r = 0, h = 0, nr = 0, ny = 0;
    outline.Sample(p.t, r, h, nr, ny);
    const float c = std::cos(p.azimuth), sn = std::sin(p.azimuth);
    if (r < 1e-5f) {
      nr = 0;
      ny = upper ? 1.0f : -1.0f;
    }
    mesh->vertices.push_back({r * c, h, r * sn});
    mesh->normals.push_back(Vec3{nr * c, ny, nr * sn}.Normalized());
    mesh->uv.push_back({Clamp01(p.azimuth / kTwoPi), (h - bottom) / span});
  }
  std::vector<uint32_t> triangles;
  const uint32_t stride = kAround + 1;
  auto open = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (cut == CoverCut::none) return false;
    const Vec3 centroid = (mesh->vertices[a] + mesh->vertices[b] + mesh->vertices[c]) / 3;
    return CutDistance(cut, PolarOf(centroid)) < 0;
  };
  for (uint32_t i = 0; i < static_cast<uint32_t>(kRings); ++i) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(kAround); ++s) {
      const uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Same winding as art::Revolve: outward, rings counted from the top down.
      if (i > 0 || !upper) {
        if (!open(a, b, c)) triangles.insert(triangles.end(), {a, b, c});
      }
      if (i + 1 < static_cast<uint32_t>(kRings) || upper) {
        if (!open(b, d, c)) triangles.insert(triangles.end(), {b, d, c});
      }
    }
  }
  mesh->subMeshes = {std::move(triangles)};
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace egg::content::eggs
