// Position, rotation and scale of a GameObject, and its place in the hierarchy.
// Positions in world units, angles in degrees; the world placement is cached and
// recomputed only after the object or one of its ancestors moved.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

enum class Space { world, self };

class Transform final : public Component {
  EGG_COMPONENT(Transform)
  Transform();
  Transform(const Transform& other);
  ~Transform() override;

  // --- Local placement (relative to the parent) ---
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  // --- World placement ---
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  // World scale, ignoring any skew from rotated non-uniform parents.
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }

  const Mat4& localToWorldMatrix() const;
  // The inverse of localToWorldMatrix(), kept until the world matrix is worked out again.
  const Mat4& worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
  // Directions are rotated only; vectors are rotated and scaled.
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  void Translate(Vec3 delta, Space relativeTo = Space::self);
  void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::self);
  // Turns so that forward points at `target`.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());

  // --- Hierarchy ---
  Transform* parent() const { return parent_; }
  // With worldPositionStays the object keeps its world placement; otherwise it keeps its
  // local values, which are now relative to the new parent. nullptr makes it a root.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a path of names separated by '/'; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

  // --- Change stamps, for caches of values worked out from placements ---
  // Stamps are drawn from one process-wide counter, so two different states never share one.
  // Renewed whenever the local position, rotation or scale is set (even to the same value)
  // or the parent changes.
  uint64_t localVersion() const { return localVersion_; }
  // Renewed whenever the world matrix is worked out again, which happens after this
  // Transform or an ancestor changed: equal stamps mean the same world placement.
  uint64_t worldVersion() const {
    localToWorldMatrix();
    return worldStamp_;
  }
  // Grows with every change to the shape of any object tree: a parent or a child order
  // changed, an object or a component was added or removed. A cache built by walking trees
  // is stale once this has moved on.
  static uint64_t structureVersion();
  // --- Watched writes, for the UI's passes ---
  // The UI watches its elements' Transforms, so that it can pass over what nobody touched. A
  // watched Transform moves watchedLocalVersion() on whenever its local position, rotation or
  // scale is set (even to the same value), its parent changes or NoteWatchedWrite() is
  // called (a RectTransform's fields changed), and at the first of these after
  // ClearWatchedWrites() it is put on the list WatchedWrites() returns.
  static uint64_t watchedLocalVersion();
  void WatchLocalWrites(uint64_t tag) {
    watched_ = true;
    watchTag_ = tag;
  }
  uint64_t watchTag() const { return watchTag_; }  // the watcher's, as given
  void NoteWatchedWrite();
  // The list is read only while WatchedWritesIntact(): no tree changed shape since it was
  // cleared, so no Transform on it can have been freed. Otherwise it may hold freed ones.
  static const std::vector<Transform*>& WatchedWrites();
  static bool WatchedWritesIntact();
  static void ClearWatchedWrites();

 private:
  friend class Engine;
  friend class GameObject;
  void MarkDirty();
  void DetachFromParent();
  static void NoteStructureChanged();

  uint64_t localVersion_ = 0;  // first, so that it shares a cache line with the object's start
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 world_;
  mutable bool dirty_ = true;
  bool watched_ = false;  // a copy starts unwatched
  uint64_t watchTag_ = 0;
  uint64_t listedRound_ = 0;  // the round of WatchedWrites() it was put on
  mutable uint64_t worldStamp_ = 0;
  mutable Quat worldRotation_;         // rotation(), kept while clean
  mutable uint64_t rotationStamp_ = 0;  // the worldStamp_ it was worked out at; 0: none yet
  mutable Mat4 inverse_;
  mutable uint64_t inverseStamp_ = 0;  // the worldStamp_ inverse_ was worked out at; 0: none yet
};

}  // namespace egg
