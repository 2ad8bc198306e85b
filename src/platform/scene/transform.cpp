// Transform: cached world placement and hierarchy edits.
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {
uint64_t stampCounter = 0;
uint64_t structureCounter = 0;
uint64_t watchedCounter = 0;
std::vector<Transform*> watchedWrites;
uint64_t watchedRound = 1;
uint64_t watchedClearedAt = 0;  // structureCounter when the list was cleared
// The first stamp is 1, so no drawn stamp equals the 0 that worldStamp_ holds before the first
// matrix read.
uint64_t NextStamp() { return ++stampCounter; }
}  // namespace

uint64_t Transform::structureVersion() { return structureCounter; }
uint64_t Transform::watchedLocalVersion() { return watchedCounter; }
const std::vector<Transform*>& Transform::WatchedWrites() { return watchedWrites; }
bool Transform::WatchedWritesIntact() { return watchedClearedAt == structureCounter; }
void Transform::ClearWatchedWrites() {
  watchedWrites.clear();
  ++watchedRound;
  watchedClearedAt = structureCounter;
}

void Transform::NoteWatchedWrite() {
  if (!watched_) return;
  ++watchedCounter;
  if (listedRound_ != watchedRound) {
    listedRound_ = watchedRound;
    watchedWrites.push_back(this);
  }
}
void Transform::NoteStructureChanged() { ++structureCounter; }

Transform::Transform() : localVersion_(NextStamp()) { SetReceivesCallbacks(false); }

// A copy keeps the local placement; the engine rebuilds the hierarchy of a copied tree.
Transform::Transform(const Transform& other)
    : Component(other),
      localVersion_(NextStamp()),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

void Transform::MarkDirty() {
  // A clean node never has a dirty ancestor, so a dirty node's subtree is dirty already.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  localVersion_ = NextStamp();
  if (watched_) NoteWatchedWrite();
  MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  localVersion_ = NextStamp();
  if (watched_) NoteWatchedWrite();
  MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  localVersion_ = NextStamp();
  if (watched_) NoteWatchedWrite();
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    // Reading the parent's matrix also cleans the parent. That keeps the rule behind the early
    // return in MarkDirty: when this node becomes clean, all its ancestors are clean too.
    world_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
    worldStamp_ = NextStamp();
  }
  return world_;
}

const Mat4& Transform::worldToLocalMatrix() const {
  const Mat4& world = localToWorldMatrix();
  if (inverseStamp_ != worldStamp_) {
    inverse_ = world.Inverse();
    inverseStamp_ = worldStamp_;
  }
  return inverse_;
}

Vec3 Transform::position() const {
  if (dirty_) {
    // A moved Transform's own matrix waits until something needs all of it: its position is
    // the matrix's last column, parent × (localPosition, 1), summed as operator* sums it.
    if (parent_ == nullptr) return localPosition_;
    const Mat4& p = parent_->localToWorldMatrix();
    Vec3 out;
    float* axes[3] = {&out.x, &out.y, &out.z};
    for (int row = 0; row < 3; ++row) {
      float sum = 0;
      sum += p.m[0][row] * localPosition_.x;
      sum += p.m[1][row] * localPosition_.y;
      sum += p.m[2][row] * localPosition_.z;
      sum += p.m[3][row] * 1.0f;
      *axes[row] = sum;
    }
    return out;
  }
  return {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
  if (parent_ == nullptr) return localRotation_;
  // A clean Transform has no dirty ancestor, so while it stays clean at the same world stamp
  // the product below would come out the same, bit for bit.
  if (!dirty_ && rotationStamp_ == worldStamp_) return worldRotation_;
  const Quat r = (parent_->rotation() * localRotation_).Normalized();
  if (!dirty_) {
    worldRotation_ = r;
    rotationStamp_ = worldStamp_;
  }
  return r;
}

void Transform::SetRotation(Quat q) {
  // The local rotation is the one that gives q again when the parent's rotation is multiplied in
  // front of it.
  SetLocalRotation(parent_ != nullptr ? parent_->rotation().Inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
  return parent_ != nullptr ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
  // A self-relative delta is rotated but not scaled, so a delta of length 2 moves the object 2
  // world units even under a scaled parent.
  SetPosition(position() + (relativeTo == Space::self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
  Quat r = Quat::Euler(eulerDegrees);
  if (relativeTo == Space::self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left, about the world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::DetachFromParent() {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  NoteStructureChanged();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p != nullptr; p = p->parent_) {
    if (p == this) {
      Debug::LogWarning("SetParent: '" + gameObject().name + "' cannot become a child of its own descendant");
      return;
    }
  }
  if (newParent != nullptr && newParent->gameObject().isTemplate() != gameObject().isTemplate()) {
    Debug::LogWarning("SetParent: '" + gameObject().name +
                      "' cannot move between a template and the scene; use Instantiate");
    return;
  }
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (newParent != nullptr) newParent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_ != nullptr) {
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      localRotation_ = (parent_->rotation().Inverse() * worldRot).Normalized();
      Vec3 ps = parent_->lossyScale();
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  localVersion_ = NextStamp();
  if (watched_) NoteWatchedWrite();
  NoteStructureChanged();
  MarkDirty();
  if (Engine::Exists()) Engine::Current().OnHierarchyChanged(*this);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogWarning("GetChild: index " + std::to_string(index) + " is out of range for '" +
                      gameObject().name + "' with " + std::to_string(childCount()) + " children");
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  // A root has no sibling list here and reports 0.
  if (parent_ == nullptr) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the index counts positions among the other siblings: moving A to
  // 2 in A, B, C leaves B, C and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  NoteStructureChanged();
}

void Transform::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at != nullptr) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with a matching name wins, and the search does not come back to try a later
    // sibling of the same name if the rest of the path fails.
    for (Transform* c : at->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this node and yields nullptr, not the node itself.
  return const_cast<Transform*>(at == this ? nullptr : at);
}

bool Transform::IsChildOf(const Transform& other) const {
  // Starts at this node, so a Transform counts as a child of itself.
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

}  // namespace egg
