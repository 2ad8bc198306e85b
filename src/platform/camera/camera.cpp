// Camera maths: the view is the inverse of the object's rotation and position; the projection
// is Mat4::Perspective. Screen conversions are worked out directly rather than through the
// inverted matrices, so round trips stay exact to float precision.
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

// Turns a camera's transform and lens settings into view and projection matrices and into point
// conversions between screen, viewport and world. Both the projection and the conversions take
// their settings from lens(), which replaces unusable values, so pictures and picking agree. The
// screen functions only scale between pixels and fractions and leave the geometry to the viewport
// ones; the ray is built on top of those. OnEnable and OnDisable keep a registry held by the
// engine, which main() and allCameras() read.
constexpr float kDefaultFov = 60;
constexpr float kDefaultNear = 0.3f;
constexpr float kDefaultFar = 1000;

// Active and enabled cameras in the order they became so.
class CameraRegistry final : public EngineSystem {
 public:
  std::vector<Camera*> cameras;
};

// Clamped to 1 pixel each way, so that aspect() and the pixel conversions never divide by zero.
Vec2 ScreenSize() {
  return {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
}

}  // namespace

Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  const auto* registry = Engine::Current().FindSystem<CameraRegistry>();
  if (registry == nullptr) return nullptr;
  for (Camera* c : registry->cameras) {
    if (c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!Engine::Exists()) return out;
  if (const auto* registry = Engine::Current().FindSystem<CameraRegistry>()) out = registry->cameras;
  // Sorts the copy only: the registry itself must stay in enabling order, which main() depends on.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::OnEnable() {
  auto& cameras = Engine::Current().System<CameraRegistry>().cameras;
  // A camera is listed once however often this runs; one enabled again after a disable joins at
  // the end.
  if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void Camera::OnDisable() {
  if (auto* registry = Engine::Current().FindSystem<CameraRegistry>()) {
    auto& cameras = registry->cameras;
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
  }
}

Camera::Lens Camera::lens() const {
  float fov = fieldOfView, nearPlane = nearClipPlane, farPlane = farClipPlane;
  std::string problem;
  // The tests are written negated so that NaN, which fails every comparison, also falls back to
  // the default.
  if (!(fov > 0 && fov < 180)) {
    problem = "fieldOfView " + std::to_string(fov) + " is outside (0, 180) degrees";
    fov = kDefaultFov;
  }
  if (!(nearPlane > 0) || !std::isfinite(nearPlane)) {
    problem = "nearClipPlane " + std::to_string(nearPlane) + " must be above 0";
    nearPlane = kDefaultNear;
  }
  // Checked after the near plane is settled. With near 800 and far 500, far becomes max(1000,
  // 1600) = 1600, still beyond near.
  if (!(farPlane > nearPlane) || !std::isfinite(farPlane)) {
    problem = "farClipPlane " + std::to_string(farPlane) + " must be beyond the near plane";
    farPlane = std::max(kDefaultFar, nearPlane * 2);
  }
  // Conversions call lens() each time, so without the flag one bad setting would log on every
  // call.
  if (!problem.empty() && !warned_) {
    warned_ = true;
    Debug::LogWarning("Camera on '" + gameObject().name + "': " + problem + "; using a default instead");
  }
  float tanHalf = std::tan(fov * kDeg2Rad * 0.5f);
  if (minHorizontalFieldOfView > 0 && minHorizontalFieldOfView < 180) {
    // The horizontal half-angle tangent is the vertical one times the aspect, hence the division.
    // A minimum of 60 degrees at aspect 0.5 wants 0.577 / 0.5 = 1.155, which widens a 60 degree
    // vertical view to about 98 degrees.
    const float wanted = std::tan(minHorizontalFieldOfView * kDeg2Rad * 0.5f) / aspect();
    if (std::isfinite(wanted) && wanted > tanHalf) {
      tanHalf = wanted;
      fov = 2 * std::atan(tanHalf) / kDeg2Rad;
    }
  }
  return {fov, tanHalf, nearPlane, farPlane};
}

float Camera::aspect() const {
  Vec2 size = ScreenSize();
  return size.x / size.y;
}

Mat4 Camera::projectionMatrix() const {
  Lens l = lens();
  Mat4 m = Mat4::Perspective(l.fovDegrees, aspect(), l.nearPlane, l.farPlane);
  // x and y in clip space move by twice the shift times w: the picture by the shift.
  for (int c = 0; c < 4; ++c) {
    // Clip space is 2 wide after the division by w, so a shift of 0.1 adds 0.2 there, a tenth of
    // the screen.
    m.m[c][0] += 2 * lensShift.x * m.m[c][3];
    m.m[c][1] += 2 * lensShift.y * m.m[c][3];
  }
  return m;
}

Mat4 Camera::worldToCameraMatrix() const {
  Quat inverse = transform().rotation().Normalized().Inverse();
  Mat4 m = Mat4::Rotate(inverse);
  // The position has to be turned into view axes before negating: an unrotated camera at (0, 0,
  // -10) gets t = (0, 0, 10), which puts the world origin 10 in front.
  Vec3 t = -(inverse * transform().position());
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  return m;
}

Mat4 Camera::cameraToWorldMatrix() const {
  return Mat4::TRS(transform().position(), transform().rotation().Normalized(), Vec3::One());
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  Lens l = lens();
  float z = viewport.z;
  // Takes the lens shift off first, undoing what WorldToViewportPoint adds last.
  const float x = viewport.x - lensShift.x, y = viewport.y - lensShift.y;
  Vec3 view{(x * 2 - 1) * z * l.tanHalfFov * aspect(), (y * 2 - 1) * z * l.tanHalfFov, z};
  return transform().position() + transform().rotation().Normalized() * view;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Lens l = lens();
  Vec3 view = transform().rotation().Normalized().Inverse() * (world - transform().position());
  // A point in the camera's own plane has no image; nudge it so the division stays finite.
  float z = std::fabs(view.z) < 1e-7f ? (view.z < 0 ? -1e-7f : 1e-7f) : view.z;
  return {(view.x / (z * l.tanHalfFov * aspect()) + 1) * 0.5f + lensShift.x,
          (view.y / (z * l.tanHalfFov) + 1) * 0.5f + lensShift.y, view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec2 size = ScreenSize();
  return ViewportToWorldPoint({screen.x / size.x, screen.y / size.y, screen.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec2 size = ScreenSize();
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * size.x, v.y * size.y, v.z};
}

Ray Camera::ScreenPointToRay(Vec3 screenPixels) const {
  // The near depth is above 0, so this point differs from the eye and the subtraction yields a
  // direction.
  Vec3 onNear = ScreenToWorldPoint({screenPixels.x, screenPixels.y, lens().nearPlane});
  return Ray(onNear, onNear - transform().position());
}

}  // namespace egg
