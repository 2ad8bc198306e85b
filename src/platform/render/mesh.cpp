// Mesh helpers: bounds, normals, triangle lookup.
#include "platform/render/mesh.h"

#include <algorithm>

namespace egg {

bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Unpacks the box to corners, grows them and packs it again; it never shrinks, so the starting box
// matters.
void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = min(), hi = max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (const auto& s : subMeshes) n += s.size() / 3;
  return static_cast<int>(n);
}

void Mesh::TriangleVertices(int index, uint32_t& a, uint32_t& b, uint32_t& c) const {
  size_t at = static_cast<size_t>(index) * 3;
  for (const auto& s : subMeshes) {
    // Leftover indices that make no full triangle are skipped, matching triangleCount. With sizes
    // 7 and 3, index 2 gives at = 6, passes the first list's 6 and lands on the second's first
    // triangle.
    size_t usable = s.size() - s.size() % 3;
    if (at < usable) {
      a = s[at];
      b = s[at + 1];
      c = s[at + 2];
      return;
    }
    at -= usable;
  }
  // An index past the end, or a negative one turned huge by the cast, gives three zeros.
  a = b = c = 0;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  for (const auto& s : subMeshes) {
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      if (s[i] >= vertices.size() || s[i + 1] >= vertices.size() || s[i + 2] >= vertices.size()) continue;
      Vec3 a = vertices[s[i]], b = vertices[s[i + 1]], c = vertices[s[i + 2]];
      // Clockwise triangles face the viewer in a left-handed frame.
      Vec3 n = Cross(b - a, c - a);
      // Left unnormalised: its length is twice the triangle's area, so larger faces weigh more.
      normals[s[i]] += n;
      normals[s[i + 1]] += n;
      normals[s[i + 2]] += n;
    }
  }
  for (auto& n : normals) n = n.Normalized();
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starts at a real vertex, since a default box would pull in the origin: x of 4 and 6 must give
  // centre 5, not 3.
  bounds_ = {vertices[0], {}};
  for (Vec3 v : vertices) bounds_.Encapsulate(v);
}

}  // namespace egg
