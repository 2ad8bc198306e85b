// Mesh uploads: positions, normals and texture coordinates interleaved in one buffer, every
// sub-mesh's triangles in one index buffer, re-sent when the mesh's version moves on.
#include "platform/gl/gl_mesh_cache.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/gl/gl_vertex_array.h"

namespace egg {
namespace {

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
// Eight floats of 4 bytes. The size is passed on as the stride and the offsets come from offsetof,
// so padding would waste memory in every vertex sent.
static_assert(sizeof(MeshVertex) == 32, "vertex layout must stay packed");

}  // namespace

GlMeshCache::~GlMeshCache() { Release(); }

// Safe to call on a mesh that was never uploaded. Resetting the struct puts the array name back to
// 0, which Get reads as not uploaded.
void GlMeshCache::Delete(GpuMesh& gpu) {
  if (gpu.vertexArray != 0) glDeleteVertexArrays(1, &gpu.vertexArray);
  if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
  if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
  gpu = GpuMesh{};
}

// Returns the GPU copy, uploading it first when there is none or the mesh's version differs from
// the one last sent. The pointer leads into the cache's own entry, so it must not be kept past a
// Collect or Release that removes the entry.
const GlMeshCache::GpuMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  // Turned away before an entry is made; Upload relies on there being at least one vertex.
  if (!mesh || mesh->vertices.empty()) return nullptr;
  Entry& entry = entries_[mesh.get()];
  // Marks the entry as used in the current scene, which is what keeps it through Collect.
  entry.scene = scene_;
  // A new mesh may have been made at the address of one that died since the last Collect().
  if (entry.gpu.vertexArray != 0 && entry.mesh.lock() != mesh) {
    entry.version = 0;
    // The warning belongs to the mesh and not to the address, so a new mesh here may log its own
    // problems.
    entry.warned = false;
  }
  if (entry.gpu.vertexArray == 0 || entry.version != mesh->version()) {
    entry.mesh = mesh;
    Upload(*mesh, entry);
    entry.version = mesh->version();
    ++uploads_;
  }
  return &entry.gpu;
}

void GlMeshCache::Upload(const Mesh& mesh, Entry& entry) {
  const size_t count = mesh.vertices.size();
  std::string problems;

  // Indices first: a triangle naming a missing vertex is dropped, so the GPU never reads
  // past the vertex buffer.
  std::vector<uint32_t> indices;
  indices.reserve(static_cast<size_t>(mesh.triangleCount()) * 3);
  // One range for each sub-mesh, in the mesh's order, so a sub-mesh that loses all its triangles
  // still keeps its place with a count of 0.
  entry.gpu.subMeshes.assign(mesh.subMeshes.size(), SubMeshRange{});
  size_t dropped = 0;
  for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    const auto& list = mesh.subMeshes[s];
    const size_t first = indices.size();
    // One or two indices left over at the end are ignored: a list of 7 gives the triangles at 0
    // and 3 and stops at 6. An empty list gives none.
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
      if (list[i] >= count || list[i + 1] >= count || list[i + 2] >= count) {
        ++dropped;
        continue;
      }
      indices.insert(indices.end(), {list[i], list[i + 1], list[i + 2]});
    }
    // Start and count are in indices, not bytes: sub-meshes of two triangles and one become {0, 6}
    // and {6, 3}.
    entry.gpu.subMeshes[s] = {static_cast<GLsizei>(first), static_cast<GLsizei>(indices.size() - first)};
  }
  if (dropped > 0) problems += std::to_string(dropped) + " triangles name vertices it does not have (not drawn); ";

  // Normals: the mesh's own when there is one per vertex, otherwise smooth ones from the
  // faces (outward: Cross(b - a, c - a)), the same rule as Mesh::RecalculateNormals.
  std::vector<Vec3> normals;
  const std::vector<Vec3>* useNormals = &mesh.normals;
  if (mesh.normals.size() != count) {
    if (!mesh.normals.empty()) problems += "normals do not match the vertices (computed instead); ";
    normals.assign(count, Vec3{});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      Vec3 a = mesh.vertices[indices[i]], b = mesh.vertices[indices[i + 1]], c = mesh.vertices[indices[i + 2]];
      // Left at its full length, which is twice the triangle's area, so larger faces weigh more in
      // the smooth normal.
      Vec3 n = Cross(b - a, c - a);
      normals[indices[i]] += n;
      normals[indices[i + 1]] += n;
      normals[indices[i + 2]] += n;
    }
    // A vertex that no kept triangle uses, or whose face normals cancel out, has no direction to
    // normalise and gets straight up.
    for (Vec3& n : normals) n = n.SqrLength() > 0 ? n.Normalized() : Vec3{0, 1, 0};
    useNormals = &normals;
  }
  const bool hasUv = mesh.uv.size() == count;
  if (!hasUv && !mesh.uv.empty()) problems += "texture coordinates do not match the vertices (using 0, 0); ";

  std::vector<MeshVertex> vertices(count);
  // Starting from a real vertex keeps the box right for meshes far from the origin.
  Vec3 lo = mesh.vertices[0], hi = mesh.vertices[0];
  for (size_t i = 0; i < count; ++i) {
    const Vec3 p = mesh.vertices[i];
    const Vec3 n = (*useNormals)[i];
    const Vec2 t = hasUv ? mesh.uv[i] : Vec2{};
    vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}};
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  entry.gpu.boundsCenter = (lo + hi) * 0.5f;
  entry.gpu.boundsMin = lo;
  entry.gpu.boundsMax = hi;
  float radius = 0;
  // Compares squared distances and takes one root at the end. The sphere is centred on the box, so
  // it holds every vertex but need not be the smallest possible.
  for (const Vec3& p : mesh.vertices) radius = std::max(radius, (p - entry.gpu.boundsCenter).SqrLength());
  entry.gpu.boundsRadius = std::sqrt(radius);

  entry.gpu.closed = IsClosed(mesh, indices);

  // Logged once per mesh, so one that changes often does not repeat its warning with each upload.
  if (!problems.empty() && !entry.warned) {
    entry.warned = true;
    // Each problem ends in "; ", and this cuts off the last of these.
    problems.resize(problems.size() - 2);
    Debug::LogWarning("GL: mesh '" + mesh.name + "': " + problems);
  }

  GpuMesh& gpu = entry.gpu;
  // The array and buffers are made on the first upload and refilled afterwards, so their names
  // stay the same while the entry lives. The uploads below need the vertex array and vertex buffer
  // bound in either case.
  if (gpu.vertexArray == 0) {
    const GlVertexArray made = MakeVertexArray(sizeof(MeshVertex),
                                               {{kAttributePosition, 3, GL_FLOAT, offsetof(MeshVertex, position)},
                                                {kAttributeNormal, 3, GL_FLOAT, offsetof(MeshVertex, normal)},
                                                {kAttributeUv, 2, GL_FLOAT, offsetof(MeshVertex, uv)}},
                                               {kAttributeColor});
    gpu.vertexArray = made.array;
    gpu.vertexBuffer = made.vertices;
    gpu.indexBuffer = made.indices;
  } else {
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  // The element buffer binding is part of the vertex array, bound above.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
  // Unbound so that a later element buffer binding does not replace the one stored in this array.
  glBindVertexArray(0);
}

// True when the triangles form a surface without holes that faces outward. Each directed edge must
// occur exactly once, with its reverse also occurring once, and the signed volume must be
// positive. It is given the filtered indices, so a dropped triangle counts as missing.
bool GlMeshCache::IsClosed(const Mesh& mesh, const std::vector<uint32_t>& indices) {
  if (indices.empty()) return false;
  // Flat-shaded and seamed meshes repeat a position once per face or chart: weld by position
  // (to a ten-thousandth of a unit) before looking at the edges.
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  auto quantise = [](float v) {
    // Rounding to whole ten-thousandths: 1.00004 becomes 10000 and 1.00006 becomes 10001.
    // Non-finite values become 0 and the rest are limited to ±1e9, so the product, at most 1e13,
    // fits the integer.
    return static_cast<int64_t>(std::llround(static_cast<double>(std::isfinite(v) ? Clamp(v, -1e9f, 1e9f) : 0.0f) * 1e4));
  };
  std::unordered_map<Key, uint32_t, KeyHash> welded;
  welded.reserve(mesh.vertices.size());
  std::vector<uint32_t> id(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 p = mesh.vertices[i];
    // emplace keeps an existing entry, so a repeated position gets the number of its first
    // occurrence and a new one gets the next free number.
    id[i] = welded.emplace(Key{quantise(p.x), quantise(p.y), quantise(p.z)}, static_cast<uint32_t>(welded.size()))
                .first->second;
  }
  std::unordered_map<uint64_t, int> edges;  // directed edge (from << 32 | to) → uses
  edges.reserve(indices.size());
  double volume = 0;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t v[3] = {id[indices[t]], id[indices[t + 1]], id[indices[t + 2]]};
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) continue;  // a degenerate triangle (a pole) has no area
    for (int e = 0; e < 3; ++e) ++edges[(static_cast<uint64_t>(v[e]) << 32) | v[(e + 1) % 3]];
    const Vec3 a = mesh.vertices[indices[t]], b = mesh.vertices[indices[t + 1]], c = mesh.vertices[indices[t + 2]];
    // Six times the signed volume of the tetrahedron from the origin to the triangle. For (1,0,0),
    // (0,1,0), (0,0,1) it is 1, and swapping two corners makes it -1, so a closed mesh wound
    // inward sums below zero.
    volume += static_cast<double>(Dot(a, Cross(b, c)));
  }
  // Written as a negated comparison so that a NaN volume is refused as well.
  if (edges.empty() || !(volume > 0)) return false;
  for (const auto& [edge, uses] : edges) {
    if (uses != 1) return false;
    // Swaps the two halves of the key: edge 2 → 5 becomes 5 → 2, the direction in which the
    // neighbouring triangle has to run along it.
    const uint64_t reverse = (edge << 32) | (edge >> 32);
    const auto other = edges.find(reverse);
    if (other == edges.end() || other->second != 1) return false;
  }
  return true;
}

void GlMeshCache::Collect(int scene) {
  // Set first, so that the Get calls that follow stamp their entries with this scene.
  scene_ = scene;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Entries get one scene of grace: one last used in scene 4 survives Collect(5), as 4 + 1 is
    // not below 5, and goes at Collect(6). One whose mesh has died goes at once.
    if (it->second.mesh.expired() || it->second.scene + 1 < scene) {
      Delete(it->second.gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Also run by the destructor. The deletions go to the current GL context, so the one that owns
// these objects has to be current. The cache can be filled again afterwards.
void GlMeshCache::Release() {
  for (auto& [key, entry] : entries_) Delete(entry.gpu);
  entries_.clear();
}

}  // namespace egg
