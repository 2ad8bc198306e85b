// StepFraming: one turn per level, when the stage first reads spray. HudScaleFit: the
// scaler's reference by the screen's orientation.
#include "content/scene/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "game/decorating/spray_second_step.h"
#include "game/progress/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace egg::content {

// Adapts the camera and HUD to the screen by polling every frame, with no resize event.
// StepFraming latches its turn and its zoom, so neither starts twice. BannerFit and SafeAreaFit
// divide pixels by the canvas scale in use, which is how a reference resolution changed by
// HudScaleFit can reach them. Screen margins pass through one static value shared by all
// instances.
void StepFraming::NarrowTo(Camera& camera, float degrees, float seconds) {
  // Zero means no limit; the negated test also turns away NaN.
  if (!(degrees > 0 && degrees < 180)) return;
  constexpr float kDegrees = 180.0f / 3.14159265f;
  // The limit is across but the camera's field is vertical, so the half-angle's tangent is divided
  // by the aspect: 60 degrees at aspect 2 gives 0.577 / 2 = 0.289, a vertical field of about 32.2
  // degrees.
  const float tanHalf = std::tan(0.5f * degrees / kDegrees) / camera.aspect();
  const float fieldOfView = 2 * std::atan(tanHalf) * kDegrees;
  // Only ever narrows: at aspect 0.5 the same 60 degrees would need about 98 vertically, so a
  // camera at 60 is left alone.
  if (std::isfinite(fieldOfView) && fieldOfView < camera.fieldOfView) DOFieldOfView(camera, fieldOfView, seconds);
}

void StepFraming::LateUpdate() {
  if (turned_ && zoomed_) return;
  const LevelManager* level = LevelManager::instance.get();
  if (level == nullptr || level->currentStage != GameStages::spray) return;
  Camera* camera = GetComponent<Camera>();
  if (!turned_) {
    turned_ = true;
    DORotate(transform(), sprayEuler, turnSeconds);
    if (camera != nullptr && sprayMinHorizontalFieldOfView > 0) {
      // The tween's callbacks hold a Ref and test it on each call, since the camera may go before
      // the tween ends.
      Ref<Camera> lens = *camera;
      DOTo(
          lens, [lens] { return lens ? lens->minHorizontalFieldOfView : 0.0f; },
          [lens](float v) { if (lens) lens->minHorizontalFieldOfView = v; }, sprayMinHorizontalFieldOfView, turnSeconds);
    }
    if (camera != nullptr) NarrowTo(*camera, sprayMaxHorizontalFieldOfView, turnSeconds);
  }
  const SpraySecondStep* spray = level->spraySecondStep.get();
  if (!zoomed_ && spray != nullptr && spray->moldCovered) {
    zoomed_ = true;
    if (camera != nullptr) NarrowTo(*camera, coveredMaxHorizontalFieldOfView, coveredZoomSeconds);
  }
}

void BannerFit::Apply() {
  const Engine& engine = Engine::Current();
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  if (!(w > 0 && h > 0)) return;
  // The smaller ratio keeps the strip in proportion on either orientation: 150 pixels at 1080 ×
  // 1920, 84.375 at 1920 × 1080.
  const float strip = bannerHeight * std::min(w / 1080, h / 1920);
  if (Camera* c = camera.get(); c != nullptr && (c->lensShift.x != 0 || c->lensShift.y != strip / h)) {
    c->lensShift = {0, strip / h};
  }
  const Canvas* hud = canvas.get();
  RectTransform* frame = hintFrame.get();
  if (hud == nullptr || frame == nullptr || !(hud->ScaleFactorInUse() > 0)) return;
  const Vec2 lifted{0, strip / hud->ScaleFactorInUse()};
  frame->SetAnchoredPosition(lifted);
}

void HudScaleFit::Start() {
  // Portrait places must be read before the first Update, which may overwrite them with landscape
  // ones.
  for (Placement& p : placements) {
    if (RectTransform* r = p.rect.get()) {
      p.portraitAnchor = r->anchorMin();
      p.portraitPosition = r->anchoredPosition();
    }
  }
  Update();
}

void HudScaleFit::Update() {
  const Engine& engine = Engine::Current();
  const bool landscape = engine.screenWidth() > engine.screenHeight();
  if (CanvasScaler* s = scaler.get()) {
    const Vec2 wanted = landscape ? landscapeReference : portraitReference;
    if (s->referenceResolution.x != wanted.x || s->referenceResolution.y != wanted.y) s->referenceResolution = wanted;
  }
  // Placements are written only when the orientation flips; a square screen counts as portrait.
  if (landscape_ == (landscape ? 1 : 0)) return;
  landscape_ = landscape ? 1 : 0;
  for (const Placement& p : placements) {
    RectTransform* r = p.rect.get();
    if (r == nullptr) continue;
    const Vec2 anchor = landscape ? p.landscapeAnchor : p.portraitAnchor;
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetAnchoredPosition(landscape ? p.landscapePosition : p.portraitPosition);
  }
}

namespace {

Vec4& SafeInsets() {
  static Vec4 insets;
  return insets;
}

float Margin(float pixels) { return pixels > 0 && std::isfinite(pixels) ? pixels : 0; }

}  // namespace

void SafeAreaFit::SetInsets(float top, float right, float bottom, float left) {
  SafeInsets() = {Margin(top), Margin(right), Margin(bottom), Margin(left)};
}

Vec4 SafeAreaFit::Insets() { return SafeInsets(); }

void SafeAreaFit::Update() {
  const Canvas* c = canvas.get();
  if (c == nullptr) return;
  const Vec4 insets = SafeInsets();
  const float scale = c->ScaleFactorInUse();
  // Margins are never negative, so the initial -1 values guarantee a first pass.
  if (insets.x == applied_.x && insets.y == applied_.y && insets.z == applied_.z && insets.w == applied_.w &&
      scale == appliedScale_) {
    return;
  }
  applied_ = insets;
  appliedScale_ = scale;
  const float top = insets.x / scale, right = insets.y / scale, bottom = insets.z / scale, left = insets.w / scale;
  for (const Ref<RectTransform>& root : roots) {
    RectTransform* r = root.get();
    if (r == nullptr) continue;
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 0.5f});
    // With anchors at the parent's corners, the size delta is the change from its full size.
    // Margins of left 40, top 60 and bottom 20 at scale 1 give (-40, -80), and the centre moves by
    // (20, -20).
    r->SetSizeDelta({-(left + right), -(top + bottom)});
    r->SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
  }
}

}  // namespace egg::content
