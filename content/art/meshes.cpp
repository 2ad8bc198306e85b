// Surfaces of revolution, boxes, spheres and merged parts.
#include "content/art/meshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace egg::content::art {
namespace {

// A profile point with the normal it is shaded with, in the (radius, height) plane.
struct ShadedPoint {
  ProfilePoint at;
  float nr = 0, ny = 0;
};

// The normal of profile point i: the slope between its neighbours turned a quarter
// outwards; poles point straight along y.
void ProfileNormal(const std::vector<ProfilePoint>& profile, size_t i, float& nr, float& ny) {
  const ProfilePoint before = profile[i == 0 ? 0 : i - 1];
  const ProfilePoint after = profile[i + 1 == profile.size() ? i : i + 1];
  nr = before.height - after.height;
  ny = after.radius - before.radius;
  const float len = std::sqrt(nr * nr + ny * ny);
  if (len > 1e-9f) {
    nr /= len;
    ny /= len;
  }
  if (profile[i].radius <= 1e-6f) {
    nr = 0;
    ny = ny < 0 ? -1.0f : 1.0f;
  }
}

// The profile with a point added wherever a segment crosses a cut height. Normals come from
// the profile as it was given, and a cut point's is blended from its segment's ends: the cut
// changes which sub-mesh a band belongs to, never how the surface is shaded, so the bands on
// both sides of a cut meet without a crease (a one-colour egg shows no line at its middle).
std::vector<ShadedPoint> WithCutPoints(const std::vector<ProfilePoint>& profile, const std::vector<float>& cuts) {
  std::vector<ShadedPoint> out;
  for (size_t i = 0; i < profile.size(); ++i) {
    ShadedPoint a{profile[i]};
    ProfileNormal(profile, i, a.nr, a.ny);
    out.push_back(a);
    if (i + 1 == profile.size()) break;
    ShadedPoint b{profile[i + 1]};
    ProfileNormal(profile, i + 1, b.nr, b.ny);
    // Cuts are listed from the highest down, which is the order we meet them going down.
    for (float cut : cuts) {
      if (cut < a.at.height && cut > b.at.height) {
        const float t = (a.at.height - cut) / (a.at.height - b.at.height);
        ShadedPoint c{{a.at.radius + (b.at.radius - a.at.radius) * t, cut}};
        c.nr = a.nr + (b.nr - a.nr) * t;
        c.ny = a.ny + (b.ny - a.ny) * t;
        const float len = std::sqrt(c.nr * c.nr + c.ny * c.ny);
        if (len > 1e-9f) {
          c.nr /= len;
          c.ny /= len;
        }
        out.push_back(c);
      }
    }
  }
  return out;
}

// Counts the cuts above the band's middle. With cuts 2 and 1, middles 2.5, 1.5 and 0.5 give 0, 1
// and 2. A flat band exactly at a cut counts as above it, and the result never exceeds
// cuts.size(), so it can index subMeshes.
int SubMeshOfBand(float midHeight, const std::vector<float>& cuts) {
  int index = 0;
  for (float cut : cuts) index += midHeight < cut ? 1 : 0;
  return index;
}

// Covers only the 3×3 part that turns and scales, not the translation; Append needs just its sign.
float Determinant3(const Mat4& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
         m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
         m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

}  // namespace

std::shared_ptr<Mesh> Revolve(const RevolveDesc& desc) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = desc.name;
  const std::vector<ShadedPoint> points = WithCutPoints(desc.profile, desc.cuts);
  const int segments = std::max(3, desc.segments);
  if (points.size() < 2) {
    mesh->RecalculateBounds();
    return mesh;
  }

  float top = points.front().at.height, bottom = points.back().at.height;
  const float span = top - bottom > 1e-6f ? top - bottom : 1.0f;
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (size_t i = 0; i < points.size(); ++i) {
    const float nr = points[i].nr, ny = points[i].ny;
    for (int s = 0; s <= segments; ++s) {
      const float around = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(around), sn = std::sin(around);
      mesh->vertices.push_back({points[i].at.radius * c, points[i].at.height, points[i].at.radius * sn});
      mesh->normals.push_back(Vec3{nr * c, ny, nr * sn}.Normalized());
      mesh->uv.push_back({static_cast<float>(s) / static_cast<float>(segments), (points[i].at.height - bottom) / span});
    }
  }

  int subMeshCount = static_cast<int>(desc.cuts.size()) + 1;
  mesh->subMeshes.resize(static_cast<size_t>(subMeshCount));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    int sub = SubMeshOfBand((points[i].at.height + points[i + 1].at.height) / 2, desc.cuts);
    if (std::find(desc.skippedSubMeshes.begin(), desc.skippedSubMeshes.end(), sub) != desc.skippedSubMeshes.end()) {
      continue;
    }
    auto& triangles = mesh->subMeshes[static_cast<size_t>(sub)];
    const bool upperPole = points[i].at.radius <= 1e-6f, lowerPole = points[i + 1].at.radius <= 1e-6f;
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = static_cast<uint32_t>(i) * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // A triangle with two corners on a pole has no area; leave it out.
      if (!upperPole) triangles.insert(triangles.end(), {a, b, c});
      if (!lowerPole) triangles.insert(triangles.end(), {b, d, c});
    }
  }
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> RevolveProfile(std::string name, std::vector<ProfilePoint> profile, int segments) {
  RevolveDesc desc;
  desc.name = std::move(name);
  desc.profile = std::move(profile);
  desc.segments = segments;
  return Revolve(desc);
}

std::vector<ProfilePoint> EggProfile(float height, float maxRadius, float taper, int rings) {
  rings = std::max(3, rings);
  std::vector<ProfilePoint> profile;
  for (int i = 0; i < rings; ++i) {
    const float t = kPi * static_cast<float>(i) / static_cast<float>(rings - 1);  // 0 at the top pole
    // The taper term vanishes at mid-height, where the radius is maxRadius. With maxRadius 1 and
    // taper 0.2, the radius is about 0.78 at t = 60 degrees and 0.95 at 120.
    float radius = maxRadius * std::sin(t) * (1 - taper * std::cos(t));
    if (i == 0 || i == rings - 1) radius = 0;  // exact poles, whatever sin(pi) rounds to
    profile.push_back({radius, 0.5f * height * std::cos(t)});
  }
  return profile;
}

std::vector<ProfilePoint> SliceProfile(const std::vector<ProfilePoint>& profile, float top, float bottom) {
  std::vector<ProfilePoint> out;
  // Called only when h lies strictly between the two heights, so the divisor is positive.
  auto crossing = [](ProfilePoint a, ProfilePoint b, float h) {
    float t = (a.height - h) / (a.height - b.height);
    return ProfilePoint{a.radius + (b.radius - a.radius) * t, h};
  };
  for (size_t i = 0; i < profile.size(); ++i) {
    const ProfilePoint p = profile[i];
    // Points exactly on a limit are kept here, and the strict tests below then add no second copy.
    if (p.height <= top && p.height >= bottom) out.push_back(p);
    if (i + 1 == profile.size()) break;
    const ProfilePoint q = profile[i + 1];
    // The top crossing goes in before the bottom one, so a segment that spans both limits still
    // yields heights in falling order.
    if (p.height > top && q.height < top) out.push_back(crossing(p, q, top));
    if (p.height > bottom && q.height < bottom) out.push_back(crossing(p, q, bottom));
  }
  return out;
}

// Works on its own copy of the profile. A negative heightFactor would reverse the top-down order
// that Revolve relies on.
std::vector<ProfilePoint> ScaleProfile(std::vector<ProfilePoint> profile, float radiusFactor, float heightFactor) {
  for (auto& p : profile) {
    p.radius *= radiusFactor;
    p.height *= heightFactor;
  }
  return profile;
}

std::shared_ptr<Mesh> Box(std::string name, Vec3 size, Vec3 center) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Vec3 half = size * 0.5f;
  std::vector<uint32_t> triangles;
  for (const Vec3& n : normals) {
    // In-plane axes chosen so that each face's triangles wind outwards.
    const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 right = Cross(n, up);
    // Faces share no vertices: each adds its own four, so every corner can carry the flat normal
    // of its face.
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners) {
      const Vec3 unit = n + right * c[0] + up * c[1];  // a corner of the box of edge 2
      mesh->vertices.push_back(center + Scale(unit, half));
      mesh->normals.push_back(n);
      mesh->uv.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
    }
    // The corners run along up first and then along right, and Cross(up, right) is n again, so
    // both triangles face outwards.
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh->subMeshes.push_back(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> Sphere(std::string name, float radius, Vec3 center, int rings, int segments) {
  RevolveDesc desc;
  desc.name = std::move(name);
  desc.segments = segments;
  rings = std::max(2, rings);
  for (int i = 0; i <= rings; ++i) {
    const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);
    // Exact zeros let Revolve recognise the poles and drop the triangles without area there.
    const float r = (i == 0 || i == rings) ? 0.0f : radius * std::sin(t);
    desc.profile.push_back({r, radius * std::cos(t)});
  }
  auto mesh = Revolve(desc);
  // Revolve turns about the y axis, so the sphere is built at the origin and moved afterwards.
  // Normals don't change under a shift, but the bounds do.
  for (auto& v : mesh->vertices) v += center;
  mesh->RecalculateBounds();
  return mesh;
}

void MergeSubMeshes(Mesh& mesh) {
  std::vector<uint32_t> all;
  for (const auto& s : mesh.subMeshes) all.insert(all.end(), s.begin(), s.end());
  // Only index lists are joined; vertices stay put, so indices and bounds remain valid. A mesh
  // with no sub-meshes ends up with one empty one.
  mesh.subMeshes.assign(1, std::move(all));
  mesh.MarkChanged();
}

void Append(Mesh& into, const Mesh& part, const Mat4& placement, int subMesh) {
  subMesh = std::max(0, subMesh);
  // Gaps are filled with empty sub-meshes: index 3 in a mesh that has one also creates 1 and 2.
  if (static_cast<size_t>(subMesh) >= into.subMeshes.size()) into.subMeshes.resize(static_cast<size_t>(subMesh) + 1);
  // Normals go through the inverse transpose, so that squashed parts keep them perpendicular.
  const Mat4 inverse = placement.Inverse();
  // Taken before any vertex is added: the part's indices count from its own first vertex and must
  // be shifted by this much.
  const auto base = static_cast<uint32_t>(into.vertices.size());
  // Keep normals, uv and vertices the same length even when one side lacks them.
  into.normals.resize(into.vertices.size());
  into.uv.resize(into.vertices.size());
  // The part must be a different mesh from the target, or this loop's limit would grow with every
  // vertex added.
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    into.vertices.push_back(placement.MultiplyPoint(part.vertices[i]));
    const Vec3 n = i < part.normals.size() ? part.normals[i] : Vec3{};
    into.normals.push_back(Vec3{inverse.m[0][0] * n.x + inverse.m[0][1] * n.y + inverse.m[0][2] * n.z,
                                inverse.m[1][0] * n.x + inverse.m[1][1] * n.y + inverse.m[1][2] * n.z,
                                inverse.m[2][0] * n.x + inverse.m[2][1] * n.y + inverse.m[2][2] * n.z}
                               .Normalized());
    into.uv.push_back(i < part.uv.size() ? part.uv[i] : Vec2{});
  }
  // A mirroring placement turns triangles inside out; swap two corners to keep them facing out.
  const bool mirrored = Determinant3(placement) < 0;
  auto& triangles = into.subMeshes[static_cast<size_t>(subMesh)];
  // All of the part's sub-meshes go into the one target sub-mesh, so its own division is not kept.
  for (const auto& source : part.subMeshes) {
    // Adding 2 to i, rather than subtracting from the unsigned size, copes with empty lists and
    // ignores an incomplete last triangle.
    for (size_t i = 0; i + 2 < source.size(); i += 3) {
      const uint32_t a = base + source[i], b = base + source[i + 1], c = base + source[i + 2];
      if (mirrored) {
        triangles.insert(triangles.end(), {a, c, b});
      } else {
        triangles.insert(triangles.end(), {a, b, c});
      }
    }
  }
  into.RecalculateBounds();
  into.MarkChanged();
}

}  // namespace egg::content::art
