// Layout of UI elements: rectangles from anchors, pivots and offsets, matrices to screen
// pixels through the canvas, and the mirror of the layout in each element's Transform.
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"

namespace egg {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

Mat4 WorldFromScreenOf(const Canvas* canvas) { return canvas != nullptr ? canvas->worldFromScreen() : Mat4{}; }

}  // namespace

// The UI is flat on the screen, so the x and y columns and the translation are all that a
// screen point depends on: a 2×2 inverse does.
bool UiPlacement::ScreenToLocal(Vec2 screen, Vec2& local) const {
  const auto& m = localToScreen.m;
  const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  const float det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12f)) return false;  // squashed to a line or a point (or NaN)
  const float px = screen.x - m[3][0], py = screen.y - m[3][1];
  local = {(d * px - c * py) / det, (a * py - b * px) / det};
  return true;
}

bool UiPlacement::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return ScreenToLocal(screen, local) && rect.Contains(local);
}

RectTransform::RectTransform() { SetReceivesCallbacks(false); }

Vec2 RectTransform::AnchorReferenceIn(const UiRect& parentRect) const {
  const Vec2 size = parentRect.size();
  const Vec2 low = parentRect.min + Mul(anchorMin_, size);
  const Vec2 high = parentRect.min + Mul(anchorMax_, size);
  return low + Mul(high - low, pivot_);
}

Vec2 RectTransform::PivotIn(const UiRect& parentRect) const {
  return AnchorReferenceIn(parentRect) + anchoredPosition_;
}

UiPlacement RectTransform::PlaceIn(const UiPlacement& parent, const RectTransform& child) {
  const Vec2 size = Mul(child.anchorMax_ - child.anchorMin_, parent.rect.size()) + child.sizeDelta_;
  const Vec2 at = child.PivotIn(parent.rect);
  UiPlacement out;
  out.rect.min = {-child.pivot_.x * size.x, -child.pivot_.y * size.y};
  out.rect.max = out.rect.min + size;
  const Transform& t = child.transform();
  out.localToScreen = parent.localToScreen * Mat4::TRS({at.x, at.y, 0}, t.localRotation(), t.localScale());
  return out;
}

UiPlacement RectTransform::ParentPlacement(bool* directChild) const {
  const Transform* first = transform().parent();
  for (const Transform* p = first; p != nullptr; p = p->parent()) {
    const GameObject& g = p->gameObject();
    const Canvas* c = g.GetComponent<Canvas>();
    if (c != nullptr && c->isRootCanvas()) {
      if (directChild != nullptr) *directChild = p == first;
      return c->placement();
    }
    if (const RectTransform* r = g.GetComponent<RectTransform>()) {
      if (directChild != nullptr) *directChild = p == first;
      return r->placement();
    }
  }
  // An element under no canvas is laid out on the whole screen; its Transform takes the
  // pivot in pixels, so it is never a direct child in canvas units.
  if (directChild != nullptr) *directChild = false;
  return Canvas::DefaultPlacement();
}

UiPlacement RectTransform::placement() const {
  // A root canvas's own rectangle is the canvas: its fields are not used.
  if (const Canvas* own = GetComponent<Canvas>(); own != nullptr && own->isRootCanvas()) return own->placement();
  return PlaceIn(ParentPlacement(nullptr), *this);
}

UiRect RectTransform::rect() const { return placement().rect; }

void RectTransform::Write(Vec2& field, Vec2 value) {
  if (std::memcmp(&field, &value, sizeof value) == 0) return;
  field = value;
  ++layoutCounter_;
  if (watched_.on) transform().NoteWatchedWrite();
}

void RectTransform::SetOffsetMin(Vec2 value) {
  const Vec2 shift = value - offsetMin();
  Write(sizeDelta_, sizeDelta_ - shift);
  Write(anchoredPosition_, anchoredPosition_ + Mul(shift, Vec2{1 - pivot_.x, 1 - pivot_.y}));
}

void RectTransform::SetOffsetMax(Vec2 value) {
  const Vec2 shift = value - offsetMax();
  Write(sizeDelta_, sizeDelta_ + shift);
  Write(anchoredPosition_, anchoredPosition_ + Mul(shift, pivot_));
}

void RectTransform::StretchToParent() {
  Write(anchorMin_, {0, 0});
  Write(anchorMax_, {1, 1});
  Write(anchoredPosition_, {});
  Write(sizeDelta_, {});
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
  const UiRect r = rect();
  return {Vec3{r.min.x, r.min.y, 0}, Vec3{r.min.x, r.max.y, 0}, Vec3{r.max.x, r.max.y, 0},
          Vec3{r.max.x, r.min.y, 0}};
}

std::array<Vec2, 4> RectTransform::GetScreenCorners() const {
  const UiPlacement p = placement();
  const UiRect& r = p.rect;
  const Vec3 local[4] = {{r.min.x, r.min.y, 0}, {r.min.x, r.max.y, 0}, {r.max.x, r.max.y, 0}, {r.max.x, r.min.y, 0}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = XY(p.localToScreen.MultiplyPoint(local[i]));
  return out;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Mat4 world = WorldFromScreenOf(canvas());
  const std::array<Vec2, 4> screen = GetScreenCorners();
  std::array<Vec3, 4> out;
  for (size_t i = 0; i < 4; ++i) out[i] = world.MultiplyPoint({screen[i].x, screen[i].y, 0});
  return out;
}

Vec2 RectTransform::ScreenCenter() const {
  const UiPlacement p = placement();
  const Vec2 c = p.rect.center();
  return XY(p.localToScreen.MultiplyPoint({c.x, c.y, 0}));
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPixels, Vec2& local) const {
  return placement().ScreenToLocal(screenPixels, local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPixels) const {
  return placement().ContainsScreenPoint(screenPixels);
}

Vec3 RectTransform::position() const {
  const Vec3 screen = placement().localToScreen.MultiplyPoint({0, 0, 0});
  return WorldFromScreenOf(canvas()).MultiplyPoint({screen.x, screen.y, 0});
}

void RectTransform::SetPosition(Vec3 world) {
  if (const Canvas* own = GetComponent<Canvas>(); own != nullptr && own->isRootCanvas()) {
    Debug::LogWarning("RectTransform::SetPosition on '" + name() +
                      "': a root canvas is placed by the screen; nothing moved");
    return;
  }
  const Canvas* c = canvas();
  Vec2 screen = XY(world);
  if (c != nullptr && c->usesCamera()) screen = XY(c->worldCamera->WorldToScreenPoint(world));
  bool direct = false;
  const UiPlacement parent = ParentPlacement(&direct);
  Vec2 local;
  if (!parent.ScreenToLocal(screen, local)) {
    Debug::LogWarning("RectTransform::SetPosition on '" + name() +
                      "': the parent rectangle is scaled to nothing; nothing moved");
    return;
  }
  Write(anchoredPosition_, local - AnchorReferenceIn(parent.rect));
  synced_ = false;  // the layout wins over whatever the Transform holds now
  SyncTransform(parent, direct, WorldFromScreenOf(c));
}

Canvas* RectTransform::canvas() const { return Canvas::RootCanvasOf(gameObject()); }

void RectTransform::SyncTransform(const UiPlacement& parent, bool directChild, const Mat4& worldFromScreen) {
  Transform& t = transform();
  const Vec3 local = t.localPosition();
  if (!directChild) {
    // Through objects without a RectTransform the Transform's local units are not canvas
    // units: the world pivot is written, and moves of the Transform are not taken in.
    const Vec2 at = PivotIn(parent.rect);
    const Vec3 screen = parent.localToScreen.MultiplyPoint({at.x, at.y, 0});
    t.SetPosition(worldFromScreen.MultiplyPoint({screen.x, screen.y, 0}));
    synced_ = false;
    return;
  }
  if (synced_ && (local.x != syncedLocal_.x || local.y != syncedLocal_.y)) {
    Write(anchoredPosition_, Vec2{local.x, local.y} - AnchorReferenceIn(parent.rect));
  }
  const Vec2 at = PivotIn(parent.rect);
  if (at.x != local.x || at.y != local.y) t.SetLocalPosition({at.x, at.y, local.z});
  syncedLocal_ = at;
  synced_ = true;
}

}  // namespace egg
