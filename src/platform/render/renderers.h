// The components that say what an object looks like: its mesh, the materials it is drawn
// with, and sprites. Plain data for the renderer backend; nothing here draws.
//
// Materials and copies, as the game expects of a component engine:
// - sharedMaterials() are the materials as assigned; several renderers may share them.
// - material() / materials() give this renderer its own copies ("Name (Instance)") the first
//   time they are asked for, store them in place of the shared ones and return the same
//   copies afterwards; the shared materials are never changed.
// - SetMaterial / SetMaterials store the given materials as this renderer's own (no further
//   copy); SetSharedMaterial / SetSharedMaterials store them as shared.
// - Instantiate copies a renderer with the same material pointers, own copies included, and
//   with none of them marked as the copy's own: the original and the copy share an instance
//   until the copy calls material(), which then makes "Name (Instance) (Instance)".
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"

namespace egg {

class MeshFilter final : public Component {
  EGG_COMPONENT(MeshFilter)
  MeshFilter() { SetReceivesCallbacks(false); }

  std::shared_ptr<Mesh> sharedMesh;  // shared with every copy of this object
};

class Renderer : public Component {
 public:
  int sortingOrder = 0;  // among blended surfaces of one queue: higher draws later, on top

  // --- Shared materials (as assigned) ---
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
  // The first slot, or null when there is none.
  std::shared_ptr<Material> sharedMaterial() const;
  // Replaces the first slot (adds it when the list is empty); other slots are kept.
  void SetSharedMaterial(std::shared_ptr<Material> m);

  // --- This renderer's own materials ---
  // The first slot as this renderer's own copy, made on the first call. A renderer without a
  // material gets a new default one with a warning, so the result is never null.
  std::shared_ptr<Material> material();
  // material() for every slot, in order.
  std::vector<std::shared_ptr<Material>> materials();
  // Stores `m` in the first slot as this renderer's own: material() returns it as it is.
  void SetMaterial(std::shared_ptr<Material> m);
  void SetMaterials(std::vector<std::shared_ptr<Material>> list);

  int materialCount() const { return static_cast<int>(materials_.size()); }
  // True when slot `index` holds a copy this renderer owns (made by material() or given to
  // SetMaterial), for tests and dumps.
  bool OwnsMaterial(int index) const;

  // Where the drawn surface is, world units.
  virtual Bounds bounds() const;
  // The same in the object's own units.
  virtual Bounds localBounds() const = 0;

 protected:
  Renderer() { SetReceivesCallbacks(false); }
  Renderer(const Renderer& other);

 private:
  std::shared_ptr<Material> OwnCopy(size_t slot);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // one per slot
};

// One draw of a mesh renderer: a sub-mesh with the material of its slot.
struct SubMeshDraw {
  int subMesh = 0;
  std::shared_ptr<Material> material;  // may be null: the backend's default material
};

class MeshRenderer final : public Renderer {
  EGG_COMPONENT(MeshRenderer)
  MeshRenderer() = default;

  // The mesh bounds of the MeshFilter on this object (empty at the origin without one).
  Bounds localBounds() const override;
  // Sub-mesh i is drawn with material slot i. Sub-meshes without a slot are not drawn;
  // slots beyond the last sub-mesh draw the last sub-mesh again (an extra pass, say an
  // outline). Either mismatch is reported once per renderer.
  std::vector<SubMeshDraw> DrawCalls() const;

 private:
  mutable bool warnedSlotMismatch_ = false;
};

// A sprite quad in the object's local x-y plane (local units): corners in the order
// bottom-left, bottom-right, top-right, top-left whatever the flips, which only mirror the
// footprint about the pivot and swap texture coordinates.
struct SpriteQuad {
  std::array<Vec3, 4> corners;
  std::array<Vec2, 4> uv;
  Color color;  // the renderer's tint
};

class SpriteRenderer final : public Renderer {
  EGG_COMPONENT(SpriteRenderer)
  SpriteRenderer() = default;

  std::shared_ptr<Sprite> sprite;  // null draws nothing
  Color color = Color::White();    // tint multiplied with the sprite's texels
  bool flipX = false;              // mirror across the pivot's vertical line
  bool flipY = false;              // mirror across the pivot's horizontal line

  Bounds localBounds() const override;
  // The quad to draw; false (and `out` untouched) without a sprite.
  bool GetQuad(SpriteQuad& out) const;
};

}  // namespace egg
