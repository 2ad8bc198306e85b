// Canvases: the screen rectangle in canvas units, the scale rule for other screens, the
// camera plane of the camera-space mode, and the nesting rules of canvas groups.
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/ui_system.h"

namespace egg {
namespace {

constexpr float kDefaultPlaneDistance = 100;  // world units

// Comparing with > also turns away NaN, and isfinite turns away infinity, so a value that passes
// can be divided by or given to log2.
bool Positive(float v) { return v > 0 && std::isfinite(v); }

// Clamp to [0, 1] that also maps NaN to 0.
float SafeFraction(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

// Canvas origin is the screen's centre, and scale must already be above 0 since it divides. For
// 1920x1080 at scale 0.5625 the half size is 1706.7x960 units, and the corner (-1706.7, -960) maps
// back to pixel (0, 0).
UiPlacement ScreenPlacement(float scale) {
  const Engine& engine = Engine::Current();
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  UiPlacement p;
  p.localToScreen = Mat4::Translate({w * 0.5f, h * 0.5f, 0}) * Mat4::ScaleBy({scale, scale, scale});
  const Vec2 half{w * 0.5f / scale, h * 0.5f / scale};
  p.rect = {Vec2{} - half, half};
  return p;
}

std::string SizeText(float w, float h) { return std::to_string(w) + "x" + std::to_string(h); }

// Compares bit patterns, so a NaN setting still matches itself and does not defeat a cache on each
// call. 0 and -0 count as different, which costs only one extra recalculation.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Canvas

Canvas::Canvas() { SetReceivesCallbacks(false); }

const CanvasScaler* Canvas::Scaler() const {
  // A null result is remembered too, so a canvas without a scaler does not search again until the
  // structure version moves. The enabled state is not part of this and is read afresh by
  // ScaleFactorInUse.
  if (!scalerKnown_ || scalerStructure_ != Transform::structureVersion()) {
    scaler_ = GetComponent<CanvasScaler>();
    scalerStructure_ = Transform::structureVersion();
    scalerKnown_ = true;
  }
  return scaler_;
}

float Canvas::ScaleFactorInUse() const {
  if (const CanvasScaler* scaler = Scaler(); scaler != nullptr && scaler->enabled()) {
    const Engine& engine = Engine::Current();
    return scaler->ScaleFactorFor(static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight()));
  }
  if (Positive(scaleFactor)) return scaleFactor;
  if (!warnedScale_) {
    warnedScale_ = true;
    Debug::LogWarning("Canvas '" + name() + "': scaleFactor " + std::to_string(scaleFactor) +
                      " must be above 0; using 1");
  }
  return 1;
}

Vec2 Canvas::canvasSize() const { return placement().rect.size(); }

UiPlacement Canvas::placement() const {
  uint64_t stamp;
  return CachedPlacement(stamp);
}

// The reference points into this canvas's own cache, so a later call that recalculates overwrites
// what it shows; placement() hands out a copy instead.
const UiPlacement& Canvas::CachedPlacement(uint64_t& stamp, const float* scaleInUse) const {
  // One counter serves all canvases, so two of them don't share a stamp, and the first stamp given
  // is 1, not 0.
  static uint64_t stamps = 0;
  const float scale = scaleInUse != nullptr ? *scaleInUse : ScaleFactorInUse();
  const Engine& engine = Engine::Current();
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  PlacementCache& c = placementCache_;
  if (!c.valid || !SameBits(c.scale, scale) || !SameBits(c.width, w) || !SameBits(c.height, h)) {
    c.placement = ScreenPlacement(scale);
    c.scale = scale;
    c.width = w;
    c.height = h;
    c.stamp = ++stamps;
    c.valid = true;
  }
  stamp = c.stamp;
  return c.placement;
}

UiPlacement Canvas::DefaultPlacement() { return ScreenPlacement(1); }

bool Canvas::usesCamera() const {
  return renderMode == CanvasRenderMode::screenSpaceCamera && worldCamera.get() != nullptr;
}

Mat4 Canvas::worldFromScreen() const {
  if (!usesCamera()) return {};
  float distance = planeDistance;
  if (!Positive(distance)) {
    if (!warnedPlane_) {
      warnedPlane_ = true;
      Debug::LogWarning("Canvas '" + name() + "': planeDistance " + std::to_string(planeDistance) +
                        " must be above 0; using " + std::to_string(kDefaultPlaneDistance));
    }
    // Replaced before the cache test, so the cache is keyed by the distance really used.
    distance = kDefaultPlaneDistance;
  }
  // The plane at that depth is an affine image of the screen: three points fix it. They are
  // taken at the screen's corners, since the plane can be tiny (0.1 world units away) next to
  // the camera's coordinates and one pixel apart would lose most digits.
  const Camera& camera = *worldCamera;
  const Engine& engine = Engine::Current();
  PlaneCache& cache = planeCache_;
  // Stands in for the camera's pose in the cache key; the lens settings and the screen size are
  // compared one by one.
  const uint64_t cameraWorld = camera.transform().worldVersion();
  if (cache.valid && cache.camera == &camera && cache.cameraWorld == cameraWorld &&
      SameBits(cache.fieldOfView, camera.fieldOfView) &&
      SameBits(cache.minHorizontalFieldOfView, camera.minHorizontalFieldOfView) && SameBits(cache.nearClipPlane, camera.nearClipPlane) &&
      SameBits(cache.farClipPlane, camera.farClipPlane) && SameBits(cache.planeDistance, distance) &&
      SameBits(cache.lensShift.x, camera.lensShift.x) && SameBits(cache.lensShift.y, camera.lensShift.y) &&
      cache.width == engine.screenWidth() && cache.height == engine.screenHeight()) {
    return cache.worldFromScreen;
  }
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  const Vec3 origin = camera.ScreenToWorldPoint({0, 0, distance});
  // Dividing the span of the whole screen by its pixels gives the world step of one pixel: a plane
  // 16 units wide on a 1920 pixel screen steps about 0.0083 units.
  const Vec3 xAxis = (camera.ScreenToWorldPoint({w, 0, distance}) - origin) / w;
  const Vec3 yAxis = (camera.ScreenToWorldPoint({0, h, distance}) - origin) / h;
  // Given the length of the x axis so that depth has the same scale as a horizontal pixel. Points
  // with z = 0 don't depend on it.
  const Vec3 zAxis = camera.transform().forward() * xAxis.Length();
  Mat4 m;
  const Vec3 columns[4] = {xAxis, yAxis, zAxis, origin};
  // The first index of m is the column, and origin goes last as the translation. The bottom row
  // keeps what Mat4 starts with.
  for (int c = 0; c < 4; ++c) {
    m.m[c][0] = columns[c].x;
    m.m[c][1] = columns[c].y;
    m.m[c][2] = columns[c].z;
  }
  // The values follow the declaration order of PlaneCache. Many neighbours are floats, so a
  // swapped pair would still compile and make the cache compare the wrong settings.
  cache = {&camera, cameraWorld, camera.fieldOfView, camera.nearClipPlane, camera.farClipPlane, distance,
           camera.minHorizontalFieldOfView, camera.lensShift, engine.screenWidth(), engine.screenHeight(), m, true};
  return m;
}

bool Canvas::isRootCanvas() const {
  if (rootKnown_ && rootStructure_ == Transform::structureVersion()) return isRoot_;
  isRoot_ = true;
  // Any Canvas component above counts, enabled or not, and the first one found ends the walk.
  for (const Transform* p = transform().parent(); p != nullptr && isRoot_; p = p->parent()) {
    if (p->gameObject().GetComponent<Canvas>() != nullptr) isRoot_ = false;
  }
  rootStructure_ = Transform::structureVersion();
  rootKnown_ = true;
  return isRoot_;
}

// Keeps overwriting top on the way up, so the highest canvas wins over nearer ones; the object's
// own canvas is returned only when none is above it.
Canvas* Canvas::RootCanvasOf(const GameObject& object) {
  Canvas* top = nullptr;
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) top = c;
  }
  return top;
}

void Canvas::OnEnable() {
  UiSystem& ui = Engine::Current().System<UiSystem>();
  // Each enabling takes a new serial, so switching a canvas off and on moves it above others of
  // equal sortingOrder. It is set before Register so that the UI system sees the new value.
  enableSerial_ = ui.NextCanvasSerial();
  ui.Register(*this);
}

void Canvas::OnDisable() {
  // Looked up by pointer because the UI system may not exist at this point; then there is nothing
  // to leave.
  if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->Unregister(*this);
}

// ---------------------------------------------------------------------------
// CanvasScaler

CanvasScaler::CanvasScaler() { SetReceivesCallbacks(false); }

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
  // The same inputs give the same answer (and any warning about them has been given).
  ScaleCache& c = cache_;
  if (c.valid && SameBits(c.screenWidth, screenWidth) && SameBits(c.screenHeight, screenHeight) &&
      SameBits(c.referenceWidth, referenceResolution.x) && SameBits(c.referenceHeight, referenceResolution.y) &&
      SameBits(c.match, matchWidthOrHeight) && c.mode == screenMatchMode &&
      c.keepReferenceVisible == keepReferenceVisible) {
    return c.scale;
  }
  if (!Positive(screenWidth) || !Positive(screenHeight)) {
    // The same flag guards the referenceResolution warning below, so one scaler logs at most one
    // of the two.
    if (!warned_) {
      warned_ = true;
      Debug::LogWarning("CanvasScaler on '" + name() + "': the screen is " + SizeText(screenWidth, screenHeight) +
                        " pixels; using scale 1");
    }
    // Returns without filling the cache, so the last good answer stays stored for when the screen
    // has a size again.
    return 1;
  }
  Vec2 reference = referenceResolution;
  if (!Positive(reference.x) || !Positive(reference.y)) {
    if (!warned_) {
      warned_ = true;
      Debug::LogWarning("CanvasScaler on '" + name() + "': referenceResolution " +
                        SizeText(reference.x, reference.y) + " must be above 0 both ways; using 1080x1920");
    }
    // Only the local copy changes. The cache below is keyed by the field as set, so the same bad
    // setting hits it next time.
    reference = {1080, 1920};
  }
  const float wr = screenWidth / reference.x;
  const float hr = screenHeight / reference.y;
  const float fits = std::min(wr, hr);
  float scale = 1;
  switch (screenMatchMode) {
    case ScreenMatchMode::matchWidthOrHeight: {
      // Geometric blend: halfway between a 2× wide and a 0.5× high ratio is 1, not 1.25.
      const float t = SafeFraction(matchWidthOrHeight);
      // Both ratios are above 0 here, as the logarithms need. A 1920x1080 screen with a 1080x1920
      // reference has ratios 1.778 and 0.5625, and t = 0.5 gives 1.
      scale = std::exp2(std::log2(wr) * (1 - t) + std::log2(hr) * t);
      break;
    }
    case ScreenMatchMode::expand: scale = fits; break;
    case ScreenMatchMode::shrink: scale = std::max(wr, hr); break;
  }
  // In that example t = 0 gives 1.778, which the cap lowers to 0.5625. Expand is unchanged by the
  // cap, while shrink under it gives the same result as expand.
  const float result = keepReferenceVisible ? std::min(scale, fits) : scale;
  c = {screenWidth, screenHeight, referenceResolution.x, referenceResolution.y, matchWidthOrHeight, screenMatchMode,
       keepReferenceVisible, result, true};
  return result;
}

// ---------------------------------------------------------------------------
// CanvasGroup

CanvasGroup::CanvasGroup() { SetReceivesCallbacks(false); }

namespace {
// Walks the groups on `object` and its ancestors, up to the first that ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    // A disabled group is passed over whole, so its ignoreParentGroups does not stop the walk
    // either.
    if (g == nullptr || !g->enabled()) continue;
    // The group is visited before its ignoreParentGroups is read, so it still counts itself. A
    // visitor returning false ends the walk early.
    if (!visit(*g) || g->ignoreParentGroups) return;
  }
}
}  // namespace

// Each alpha is clamped before multiplying, so a parent at 2 cannot brighten a child: 0.5 under 2
// stays 0.5, and 0.5 under 0.5 gives 0.25. Without groups the result is 1.
float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float a = 1;
  ForEachGroup(object, [&a](const CanvasGroup& g) {
    a *= SafeFraction(g.alpha);
    return true;
  });
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&allowed](const CanvasGroup& g) {
    // Assigning is enough because the walk stops at the first false; if it went on, a parent that
    // allows interaction would overwrite the refusal.
    allowed = g.interactable;
    return allowed;
  });
  return allowed;
}

// Walks as AllowsInteraction does but reads its own flag, so a group can refuse input and still be
// hit by the pointer. With no enabled group the answer is true.
bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&allowed](const CanvasGroup& g) {
    allowed = g.blocksRaycasts;
    return allowed;
  });
  return allowed;
}

}  // namespace egg
