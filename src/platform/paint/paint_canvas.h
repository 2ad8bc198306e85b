// A paintable surface: gives the mesh renderer on its object a paint texture of its own and
// stamps brushes into it where world points, nearest-surface points or raycast hits fall.
// CPU side only; the renderer uploads the texture again whenever its version() moves on.
//
// How it sits on the renderer:
// - On Awake (and again whenever the renderer's materials were replaced since, checked before
//   each paint and by texture()) the canvas makes a texture of textureWidth × textureHeight
//   and fills it with the look of the renderer's materials: each material's main texture
//   (with its tiling and offset) times its main colour, sub-mesh i from material slot i.
//   It then installs the texture as the main texture of the renderer's own material copies
//   (Renderer::materials(); a material the renderer was handed as its own through
//   SetMaterial(s) may be shared, so it gets a further copy) and sets their colour to white
//   and their tiling to none, so that the texture alone shows the surface.
// - Shared materials are never changed: two canvases that share a material paint apart.
//   An Instantiate copy makes its own texture on its Awake, starting from the paint the
//   original had when it was copied.
// - Only sub-meshes that have a material slot are painted (slots past the last sub-mesh draw
//   it again, such as an outline, and keep their look). Their texture coordinates must lie
//   in [0, 1] and, across sub-meshes, not overlap.
//
// How a stamp lands: every triangle within the brush radius of the point (measured in world
// units, in 3D) takes the brush in the texels it owns in the texture, each texel blended once
// by its own distance to the point. So the stamp is a round disc on the surface however the
// texture is stretched, and it crosses texture seams: the triangles beyond a seam take their
// share in their own chart. Surfaces turned more than 120° away from the one nearest the point
// (the far side of a thin wall) are left alone. A brush smaller than a texel may reach no
// texel centre and then paints nothing.
//
// When a stamp lands: at once as far as anyone can tell, but the texel work waits until the
// texture's pixels are next read or written (Texture2D::DeferWrites). So does the fill of a
// fresh texture when every painted slot's look is a plain colour (no main texture); a look
// with a texture, which may change later, is baked at once. Whether a stamp paints
// is worked out when it is made; each queued stamp keeps the mesh data, the object's placement
// and the brush it was made with, so the texels come out byte for byte as if blended then, in
// order, even if the object moved or the canvas is gone. A texture nobody reads (the headless
// runner has no renderer) never pays for its paint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/paint/paint_brush.h"
#include "platform/paint/paint_mesh.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"

namespace egg {

class PaintStampQueue;

class PaintCanvas final : public Component {
  EGG_COMPONENT(PaintCanvas)
  // How far PaintAtNearestSurface looks for the surface unless told, world units.
  static constexpr float kDefaultSearchDistance = 1;
  // Stamps a texture holds unapplied at most; at this many they are applied at once. About
  // 130 bytes each: half a megabyte at most, against 1 MiB for a 512 × 512 texture.
  static constexpr size_t kMaxQueuedStamps = 4096;

  int textureWidth = 512;   // pixels of the paint texture, 1 .. Texture2D::kMaxSize
  int textureHeight = 512;  // pixels

  PaintCanvas() { SetReceivesCallbacks(false); }
  PaintCanvas(const PaintCanvas& other);

  // Makes and installs the texture. Add the canvas after the MeshFilter and MeshRenderer.
  void Awake() override;

  // --- Painting ---
  // Each returns true when the stamp reached at least one texel; the texture's version then
  // grows by exactly one. Bad input (a non-finite point, a brush radius that is not a
  // positive number, a mesh without uv) logs a warning once per canvas and paints nothing.

  // Stamps at `worldPoint`, a point on the surface (world units).
  bool PaintAtPoint(const PaintBrush& brush, Vec3 worldPoint);
  // Stamps at the point of the surface nearest to `worldPoint`; false (nothing painted)
  // when no triangle comes within `maxDistance` world units of it.
  bool PaintAtNearestSurface(const PaintBrush& brush, Vec3 worldPoint, float maxDistance = kDefaultSearchDistance);
  // Stamps at a raycast hit's point. A hit on a MeshCollider of this object with the same
  // mesh is on the surface; a hit on any other collider (a box around the mesh) paints at the
  // nearest surface within kDefaultSearchDistance instead.
  bool PaintAtHit(const PaintBrush& brush, const RaycastHit& hit);

  // The point of the painted surface nearest to `worldPoint` within `maxDistance` (world
  // units), without painting.
  bool FindNearestSurfacePoint(Vec3 worldPoint, float maxDistance, Vec3& surfacePoint);

  // --- Reading back ---
  // The texture painted into now (made first if the canvas has not woken yet, or made again
  // if the renderer's materials were replaced). Never null.
  std::shared_ptr<Texture2D> texture();
  // PaintCoverage of texture(): the fraction (0..1) of texels within `tolerance` of `color`
  // on every channel.
  float Coverage(Color color, float tolerance = 0.02f);
  // The material copies the texture is installed in, by slot (empty without a renderer).
  const std::vector<std::shared_ptr<Material>>& paintedMaterials() const { return materials_; }

 private:
  enum Warning : uint32_t {
    kNoMesh = 1, kNoUv = 2, kBadSize = 4, kBadBrush = 8, kBrushRange = 16, kBadPoint = 32, kBadDistance = 64,
    kNoRenderer = 128,
  };

  // The mesh's paint data, built on first use and again when the mesh changed; nullptr (with
  // a warning once) without a mesh or uv.
  const PaintMesh* Geometry();
  // False, with a warning once per mesh and version, when `mesh` is null or lacks uv.
  bool Paintable(const std::shared_ptr<Mesh>& mesh);
  // Makes and installs the texture when there is none or the renderer no longer shows it.
  void Sync();
  bool ShownBy(const MeshRenderer* renderer, int slots) const;
  void Install(MeshRenderer* renderer, int width, int height);
  // Triangles below this index are painted: those of sub-meshes with a material slot.
  int PaintedTriangleLimit(const PaintMesh& geometry) const;
  bool CheckBrush(const PaintBrush& brush, PaintBrush& checked);
  bool CheckPoint(Vec3 point);
  // Queues the checked brush at `point` on geometry_ for texture_; true when it reaches a texel.
  bool Stamp(const PaintBrush& brush, Vec3 point);
  void WarnOnce(Warning which, const std::string& text);
  std::string Where() const;

  std::shared_ptr<Texture2D> texture_;
  std::vector<std::shared_ptr<Material>> materials_;  // the copies showing texture_, by slot
  std::shared_ptr<const PaintMesh> geometry_;  // shared with copies; never changes once built
  std::shared_ptr<Mesh> geometryMesh_;         // what geometry_ was built from (kept alive)
  uint64_t geometryVersion_ = 0;
  std::shared_ptr<Mesh> reportedMesh_;  // what the kNoMesh / kNoUv warnings were about
  uint64_t reportedVersion_ = 0;
  // texture_'s queued writes: its fill (when it can wait) and stamps; made on Install or on
  // the first stamp.
  std::shared_ptr<PaintStampQueue> queue_;
  std::vector<PaintMesh::WorldTriangle> nearby_;  // scratch of Stamp, reused
  uint32_t warned_ = 0;
};

}  // namespace egg
