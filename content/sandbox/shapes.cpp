// Cube and sphere meshes for the sandbox.
#include "content/sandbox/shapes.h"

#include <algorithm>
#include <cmath>

namespace egg::content::sandbox {

// Generates a cube and a sphere as lists of positions, normals and texture coordinates, plus one
// triangle list that indexes them. The triangle list is moved into the mesh once complete, and the
// bounds are recalculated last because they depend on the finished vertices.
std::shared_ptr<Mesh> MakeCube() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Cube";
  // Each face: its outward normal and two in-plane axes chosen so that every triangle's
  // Cross(b - a, c - a) points outwards, as the sphere's do (clockwise seen from outside).
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<uint32_t> triangles;
  for (const Vec3& n : normals) {
    // The helper axis must not be parallel to the normal, or the cross product below would be
    // zero. The top and bottom faces therefore use z instead of y.
    const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 right = Cross(n, up);
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    const Vec3 centre = n * 0.5f;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners) {
      mesh->vertices.push_back(centre + right * (0.5f * c[0]) + up * (0.5f * c[1]));
      mesh->normals.push_back(n);
      mesh->uv.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh->subMeshes.push_back(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> MakeSphere(int rings, int segments) {
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    // A ring has segments + 1 vertices: the last repeats the first one's position but has u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float around = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
      mesh->vertices.push_back(n * 0.5f);
      mesh->normals.push_back(n);
      mesh->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                          1 - static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  std::vector<uint32_t> triangles;
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // The corners of one grid cell, with c and d one ring further down. With 24 segments the
      // stride is 25, so r = 1, s = 2 gives a = 27, b = 28, c = 52, d = 53.
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      triangles.insert(triangles.end(), {a, b, c, b, d, c});
    }
  }
  mesh->subMeshes.push_back(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace egg::content::sandbox
