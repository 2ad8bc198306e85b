// The camera rig: a shake that jolts the camera and always puts it back (CameraShake), a
// follower that keeps an object at a fixed offset from a target (CameraFollow), a switch for
// the camera's depth texture (CameraDepthEnable) and a billboard that faces the camera after
// every frame's updates (BillBoard). docs/visual-feedback.md tells each one's frames.
#pragma once

#include "platform/camera/camera.h"
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/sequence/sequence.h"

namespace egg {

// Shakes `mainCamera` by a random walk of steps of up to ±magnitude on x and y (z is never
// touched), and returns it exactly to where it was when the shake started. The steps and the
// stops are this component's methods called by name: "StartCameraShaking" every 0.005 s (as
// often within a frame as they are due), "StopCameraShaking" when the shake ends, and the
// same pair "StartEndCameraShaking" / "StopEndCameraShaking" for the end shake. Stopping
// cancels every pending step of its name.
class CameraShake : public Component {
  EGG_COMPONENT(CameraShake)
  static Ref<CameraShake> instance;  // the registered shake; a second one destroys its object

  // "positional Shake"
  float shakeTime = 0.5f;         // seconds
  float shakeMagnetude = 0.05f;   // world units, largest step per axis
  Ref<Camera> mainCamera;         // unset: the camera of this object, taken on the first frame
  // "End Shake"
  float endshakeTime = 0.5f;
  float endshakeMagnetude = 0.1f;

  void Awake() override;
  void Start() override;
  void RegisterMethods(MethodTable& table) override;

  // A positional shake for shakeTime by repeating call.
  void ShakeIt();
  // The same as ShakeIt.
  void WeakShake();
  // An end shake of endshakeMagnetude for endshakeTime by repeating call.
  void ShakeItDeath();
  // A positional shake for shakeTime by a per-frame sequence (one step a frame).
  void ShakeItIEnumerator();
  // An open-ended positional shake, until StopShaking.
  void StartShaking();
  // Ends a positional shake 0.1 s later.
  void StopShaking();

  Vec3 restPosition() const { return cameraInitialPosition; }

 private:
  Vec3 cameraInitialPosition;  // world position captured when a shake starts

  void StartCameraShaking();
  void StopCameraShaking();
  void StartEndCameraShaking();
  void StopEndCameraShaking();
  void Step(float magnitude);
  bool CaptureRest();
  Sequence Shake();
};

// Keeps this object at the offset it had from `target`, every physics step: x rigidly, y and
// z through critically damped smoothing (SmoothTime), so a target that jumps is followed
// smoothly up and down and in depth but at once sideways.
class CameraFollow : public Component {
  EGG_COMPONENT(CameraFollow)
  Ref<GameObject> target;  // what is followed; unset: nothing happens
  float SmoothTime = 0.1f;  // seconds, of the y and z smoothing

  void Start() override;
  void FixedUpdate() override;
  // Follows `trans` from now on, keeping this object's current offset from it.
  void SetTarget(GameObject& trans);
  Vec3 followOffset() const { return offset; }

 private:
  Vec3 offset;
  float yVelocity = 0;
  float zVelocity = 0;
};

// Sets `mainCamera`'s depth-texture mode (DepthTextureMode flags) on its first frame; call
// OnValidate after editing the settings to apply them again.
class CameraDepthEnable : public Component {
  EGG_COMPONENT(CameraDepthEnable)
  Ref<Camera> mainCamera;  // unset: the camera of this object, taken and stored on the first frame
  int depthTextureMode = kDepthTextureNone;

  void Start() override;
  void OnValidate();
};

// Turns its object so that its forward axis points at the main camera, after every frame's
// updates (world up as the up hint).
class BillBoard : public Component {
  EGG_COMPONENT(BillBoard)
  void Start() override;
  void LateUpdate() override;

 private:
  Ref<GameObject> mainCAmera;  // the main camera's object, taken on the first frame
};

}  // namespace egg
