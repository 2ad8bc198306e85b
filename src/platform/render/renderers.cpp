// Renderers: material slots and their per-renderer copies, mesh draw lists, sprite quads.
#include "platform/render/renderers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {
namespace {

// The axis-aligned box around `local` after the affine transform `m`.
Bounds TransformBox(const Mat4& m, const Bounds& local) {
  Bounds out;
  // The centre goes through the whole transform as a point, so it takes the translation; the
  // extents below use only the 3x3 part, because a size must not move with position.
  out.center = m.MultiplyPoint(local.center);
  // Each world half-extent is the sum of the local ones projected on that axis.
  const float e[3] = {local.extents.x, local.extents.y, local.extents.z};
  float w[3] = {0, 0, 0};
  for (int row = 0; row < 3; ++row) {
    // Absolute values keep the terms from cancelling. Turned 45 degrees about z, extents (1, 1, 0)
    // give 0.71 + 0.71 = 1.41 on x, where signed terms would give 0 and a box with no width.
    for (int col = 0; col < 3; ++col) w[row] += std::fabs(m.m[col][row]) * e[col];
  }
  out.extents = {w[0], w[1], w[2]};
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Renderer

// Same pointers, none of them this copy's own (see the top of renderers.h).
Renderer::Renderer(const Renderer& other)
    : Component(other), sortingOrder(other.sortingOrder), materials_(other.materials_),
      owned_(other.materials_.size(), false) {}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
  materials_ = std::move(list);
  // owned_ must stay as long as materials_, since OwnCopy indexes both without a check. Old flags
  // are overwritten too, so material() copies even a pointer that was this renderer's own before.
  owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(false);
    return;
  }
  materials_[0] = std::move(m);
  // With the flag cleared, the next material() copies `m` instead of handing out the shared object
  // for editing.
  owned_[0] = false;
}

std::shared_ptr<Material> Renderer::OwnCopy(size_t slot) {
  // Later calls end here, so edits made through an earlier result stay in the same instance.
  if (owned_[slot] && materials_[slot]) return materials_[slot];
  if (materials_[slot]) {
    // Only this renderer's pointer is replaced; others holding the shared material keep it. A slot
    // copied from another renderer arrives unflagged, so an instance can be copied again here.
    materials_[slot] = Material::CreateInstanceOf(*materials_[slot]);
  } else {
    Debug::LogWarning(std::string(TypeName()) + " on '" + name() + "': material slot " + std::to_string(slot) +
                      " is empty; giving it a new default material");
    materials_[slot] = Material::CreateInstanceOf(Material("Default-Material"));
  }
  owned_[slot] = true;
  return materials_[slot];
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) {
    // The null slot gives OwnCopy(0) something to index and sends it down its empty-slot path,
    // which warns and fills in the default.
    materials_.push_back(nullptr);
    owned_.push_back(false);
  }
  return OwnCopy(0);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  // Unlike material(), an empty list gains no slot here and comes back empty. The result is a copy
  // of the list, but its pointers are the stored ones.
  for (size_t i = 0; i < materials_.size(); ++i) OwnCopy(i);
  return materials_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  // Must be read before the move below, which leaves `m` null. A null is not flagged as owned, so
  // material() later replaces it with a default.
  bool own = m != nullptr;
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(own);
    return;
  }
  materials_[0] = std::move(m);
  owned_[0] = own;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> list) {
  materials_ = std::move(list);
  owned_.resize(materials_.size());
  // Each flag is set again, so the values resize() kept from the old list don't matter.
  for (size_t i = 0; i < materials_.size(); ++i) owned_[i] = materials_[i] != nullptr;
}

Bounds Renderer::bounds() const { return TransformBox(transform().localToWorldMatrix(), localBounds()); }

bool Renderer::OwnsMaterial(int index) const {
  return index >= 0 && static_cast<size_t>(index) < owned_.size() && owned_[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// MeshRenderer

Bounds MeshRenderer::localBounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (filter == nullptr || !filter->sharedMesh) return {};
  return filter->sharedMesh->bounds();
}

std::vector<SubMeshDraw> MeshRenderer::DrawCalls() const {
  std::vector<SubMeshDraw> draws;
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (filter == nullptr || !filter->sharedMesh) return draws;
  int subMeshes = filter->sharedMesh->subMeshCount();
  int slots = materialCount();
  // Besides having nothing to draw, zero sub-meshes would make the index below -1.
  if (subMeshes == 0) return draws;
  if (slots != subMeshes && !warnedSlotMismatch_) {
    // Never reset here, so a different mismatch later on the same renderer stays silent.
    warnedSlotMismatch_ = true;
    std::string what = slots < subMeshes ? "; the sub-meshes without a material are not drawn"
                                         : "; the extra materials draw the last sub-mesh again";
    Debug::LogWarning("MeshRenderer on '" + name() + "': mesh '" + filter->sharedMesh->name + "' has " +
                      std::to_string(subMeshes) + " sub-meshes but " + std::to_string(slots) + " materials" + what);
  }
  const auto& list = sharedMaterials();
  for (int i = 0; i < slots; ++i) {
    // Three slots on two sub-meshes give draws 0, 1, 1; one slot on two gives only draw 0.
    draws.push_back({std::min(i, subMeshes - 1), list[static_cast<size_t>(i)]});
  }
  return draws;
}

// ---------------------------------------------------------------------------
// SpriteRenderer

bool SpriteRenderer::GetQuad(SpriteQuad& out) const {
  if (!sprite) return false;
  Vec2 s = sprite->size();
  // Flipping mirrors the footprint about the pivot, so the pivot stays put.
  float px = flipX ? 1 - sprite->pivot.x : sprite->pivot.x;
  float py = flipY ? 1 - sprite->pivot.y : sprite->pivot.y;
  // With width 2 and pivot.x 0.25 the quad spans -0.5 to 1.5; flipX makes px 0.75 and the span
  // -1.5 to 0.5.
  float left = -px * s.x, right = (1 - px) * s.x;
  float bottom = -py * s.y, top = (1 - py) * s.y;
  out.corners = {Vec3{left, bottom, 0}, Vec3{right, bottom, 0}, Vec3{right, top, 0}, Vec3{left, top, 0}};
  Vec2 lo, hi;
  sprite->UvRect(lo, hi);
  if (flipX) std::swap(lo.x, hi.x);
  if (flipY) std::swap(lo.y, hi.y);
  out.uv = {Vec2{lo.x, lo.y}, Vec2{hi.x, lo.y}, Vec2{hi.x, hi.y}, Vec2{lo.x, hi.y}};
  out.color = color;
  return true;
}

Bounds SpriteRenderer::localBounds() const {
  SpriteQuad q;
  if (!GetQuad(q)) return {};
  // Starting from a corner rather than a default box keeps the origin out when the pivot was set
  // outside [0, 1]. The corners come from GetQuad, so the bounds follow the flips.
  Bounds b{q.corners[0], {}};
  for (const Vec3& c : q.corners) b.Encapsulate(c);
  return b;
}

}  // namespace egg
