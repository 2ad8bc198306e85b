// The GPU copies of meshes: one vertex array per Mesh, uploaded on first use and again when
// the mesh's version() moves on; entries of meshes that no longer exist, or that nothing drew
// during the scene load that is up or the one before it, go in Collect().
// Meshes without normals or texture coordinates get computed normals and (0, 0).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/render/mesh.h"

namespace egg {

// Where the vertex attributes of the renderer's programs live.
enum GlAttribute : GLuint {
  kAttributePosition = 0,  // vec3, local (meshes) or world (quads) units
  kAttributeNormal = 1,    // vec3
  kAttributeUv = 2,        // vec2
  kAttributeColor = 3,     // vec4 (quads only; mesh programs have no vertex colour)
};

class GlMeshCache {
 public:
  struct SubMeshRange {
    GLsizei firstIndex = 0;  // into the mesh's index buffer
    GLsizei indexCount = 0;  // a multiple of 3
  };
  struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::vector<SubMeshRange> subMeshes;  // one per sub-mesh of the Mesh
    // Around the vertices, local units (computed here, so a mesh that never called
    // RecalculateBounds is still culled correctly).
    Vec3 boundsCenter;
    float boundsRadius = 0;
    Vec3 boundsMin, boundsMax;  // the box around the vertices, local units
    // A closed surface wound outward (every edge shared by two triangles running opposite
    // ways, positive volume): seen from outside its back faces are always hidden, so the
    // renderer may skip them.
    bool closed = false;
  };

  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // The GPU copy of `mesh` as it is now (uploaded when new or changed), or null for a null
  // mesh or one without vertices.
  const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
  // Mesh uploads since the cache was made.
  uint64_t uploads() const { return uploads_; }
  // Drops the copies of meshes that were destroyed, and of meshes not drawn since the scene
  // load before `scene` (Engine::sceneLoadCount()): the templates keep every level's meshes
  // for the run, the GPU only what the last two levels drew; a later draw uploads them again
  // (call once a frame).
  void Collect(int scene);
  // Deletes every GL object (context current).
  void Release();

 private:
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    uint64_t version = 0;
    GpuMesh gpu;
    bool warned = false;  // bad indices or attribute sizes reported once while the copy is kept
    int scene = 0;        // the scene load during which it was last drawn
  };
  void Upload(const Mesh& mesh, Entry& entry);
  static bool IsClosed(const Mesh& mesh, const std::vector<uint32_t>& indices);
  static void Delete(GpuMesh& gpu);

  std::unordered_map<const Mesh*, Entry> entries_;
  uint64_t uploads_ = 0;
  int scene_ = 0;  // as the last Collect() was told
};

}  // namespace egg
