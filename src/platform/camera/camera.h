// The perspective camera: its view and projection matrices for the renderer (OpenGL clip
// space) and the conversions between screen pixels and world points that taps and aiming use.
// The camera looks along its object's +z (left-handed, +y up); screen points are pixels from
// the bottom-left corner, y up, with z the depth in world units in front of the camera.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/math/vec.h"
#include "platform/physics/collider.h"
#include "platform/scene/component.h"

namespace egg {

// Extra pictures a camera renders besides its view, as flags. The GL renderer draws `depth`:
// before the camera's colour pass, the opaque meshes it sees go into a depth texture of the
// camera's size, which blended materials with Material::depthFadeDistance sample. It does not
// draw `depthNormals` or `motionVectors` (it says so once per camera).
enum DepthTextureMode : int {
  kDepthTextureNone = 0,
  kDepthTextureDepth = 1,
  kDepthTextureDepthNormals = 2,
  kDepthTextureMotionVectors = 4,
};

class Camera final : public Component {
  EGG_COMPONENT(Camera)
  float fieldOfView = 60;      // vertical, degrees, in (0, 180)
  // The narrowest horizontal view, degrees (0: no limit; else in (0, 180)). On a screen so
  // narrow that fieldOfView would show less across, the vertical angle in use grows until
  // the view is this wide; fieldOfView itself is left as it is.
  float minHorizontalFieldOfView = 0;
  // Moves the picture across the screen without turning the camera, as a fraction of the
  // screen (x right, y up): the camera's axis is drawn at (0.5 + x, 0.5 + y) of the screen,
  // and what lay beyond the view's edge on the other side comes into sight. The screen
  // conversions and the projection matrix agree on it. Zero: the axis at the middle.
  Vec2 lensShift;
  float nearClipPlane = 0.3f;  // world units in front of the camera, above 0
  float farClipPlane = 1000;   // world units in front of the camera, beyond nearClipPlane
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  // what the renderer clears to
  int cullingMask = ~0;        // layers drawn: bit (1 << layer)
  float depth = 0;             // cameras draw in increasing depth
  int depthTextureMode = kDepthTextureNone;  // DepthTextureMode flags

  Camera() { SetReceivesCallbacks(false); }

  // The first active and enabled camera (in the order they became so) whose object is
  // tagged "MainCamera", or nullptr.
  static Camera* main();
  // Active and enabled cameras by increasing depth (ties in the order they became active).
  static std::vector<Camera*> allCameras();

  // Screen width / height.
  float aspect() const;
  // View space to GL clip space (x, y, z in [-w, w]; z = -w on the near plane).
  Mat4 projectionMatrix() const;
  // World to view space: the camera at the origin looking along +z, +y up, world units
  // (the object's scale is ignored).
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;

  // The ray from the eye through a screen point (pixels; z is ignored), starting on the
  // near plane.
  Ray ScreenPointToRay(Vec3 screenPixels) const;
  // The world point under screen point (x, y pixels) at depth z (world units in front).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // (x, y) in pixels and z the depth in world units in front of the camera; points behind
  // the camera get a negative z (and mirrored x, y).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // As the screen versions, with x and y from 0 to 1 across the screen.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Lens {
    float fovDegrees;
    float tanHalfFov;
    float nearPlane, farPlane;
  };
  // The settings in use: bad values (logged once per camera) fall back to the defaults.
  Lens lens() const;
  mutable bool warned_ = false;
};

}  // namespace egg
