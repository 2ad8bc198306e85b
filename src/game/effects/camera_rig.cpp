// The camera rig: shake steps and stops, the follow step, the depth-texture switch and the
// billboard.
#include "game/effects/camera_rig.h"

#include "platform/core/log.h"
#include "platform/math/smooth_damp.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "game/effects/effect_random.h"

namespace egg {

namespace {

// Shakes a camera, moves a follower, sets a depth mode and turns a billboard, each component
// keeping its own state. A shake begins with CaptureRest, which records the camera's world
// position; steps then displace the camera, and the matching stop writes that position back. The
// steps come either from repeating calls by name or from the Shake sequence, and both paths use
// Step and the same recorded position.
constexpr float kStepInterval = 0.005f;   // seconds between shake steps
constexpr float kStopShakingDelay = 0.1f;  // StopShaking's grace, seconds

}  // namespace

// ---------------------------------------------------------------------------
// CameraShake

Ref<CameraShake> CameraShake::instance;

void CameraShake::Awake() {
  if (instance && instance.get() != this) {
    Engine::Current().Destroy(gameObject());
    return;
  }
  instance = this;
}

void CameraShake::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
}

// These strings are the keys that Invoke, InvokeRepeating and CancelInvoke use elsewhere in this
// class, so a renamed entry must change in those calls too.
void CameraShake::RegisterMethods(MethodTable& table) {
  table.Add("StartCameraShaking", &CameraShake::StartCameraShaking);
  table.Add("StopCameraShaking", &CameraShake::StopCameraShaking);
  table.Add("StartEndCameraShaking", &CameraShake::StartEndCameraShaking);
  table.Add("StopEndCameraShaking", &CameraShake::StopEndCameraShaking);
}

// Runs before a shake schedules anything, since the stops write this position back. It looks the
// camera up itself, so a shake asked for before Start still finds one, and false tells the caller
// to start nothing.
bool CameraShake::CaptureRest() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
  Camera* camera = mainCamera.get();
  if (camera == nullptr) {
    Debug::Log("CameraShake on '" + name() + "': no camera to shake");
    return false;
  }
  cameraInitialPosition = camera->transform().position();
  return true;
}

void CameraShake::ShakeIt() {
  if (!CaptureRest()) return;
  // The repeating call has no end of its own; the stop scheduled on the next line cancels it. With
  // the default shakeTime of 0.5 s and a step every 0.005 s, that is about 100 steps.
  InvokeRepeating("StartCameraShaking", 0, kStepInterval);
  Invoke("StopCameraShaking", shakeTime);
}

void CameraShake::WeakShake() { ShakeIt(); }

void CameraShake::ShakeItDeath() {
  if (!CaptureRest()) return;
  InvokeRepeating("StartEndCameraShaking", 0, kStepInterval);
  Invoke("StopEndCameraShaking", endshakeTime);
}

void CameraShake::ShakeItIEnumerator() {
  if (!CaptureRest()) return;
  StartCoroutine(Shake());
}

void CameraShake::StartShaking() {
  if (!CaptureRest()) return;
  InvokeRepeating("StartCameraShaking", 0, kStepInterval);
}

void CameraShake::StopShaking() { Invoke("StopCameraShaking", kStopShakingDelay); }

void CameraShake::Step(float magnitude) {
  Camera* camera = mainCamera.get();
  if (camera == nullptr) return;
  RandomStream& random = EffectRandom::Stream();
  const float r1 = random.value();
  const float r2 = random.value();
  Transform& t = camera->transform();
  const Vec3 p = t.position();
  t.SetPosition({p.x + 2 * r1 * magnitude - magnitude, p.y + 2 * r2 * magnitude - magnitude, p.z});
}

void CameraShake::StartCameraShaking() { Step(shakeMagnetude); }
void CameraShake::StartEndCameraShaking() { Step(endshakeMagnetude); }

void CameraShake::StopCameraShaking() {
  // Cancelling comes before restoring, so no pending step can push the camera off the restored
  // position.
  CancelInvoke("StartCameraShaking");
  if (Camera* camera = mainCamera.get()) camera->transform().SetPosition(cameraInitialPosition);
}

void CameraShake::StopEndCameraShaking() {
  CancelInvoke("StartEndCameraShaking");
  if (Camera* camera = mainCamera.get()) camera->transform().SetPosition(cameraInitialPosition);
}

Sequence CameraShake::Shake() {
  for (float t = 0;;) {
    // Tested before stepping, so the restore happens on the first frame at which t has reached
    // shakeTime, and a shakeTime of zero or less restores without a single step.
    if (!(t < shakeTime)) {
      if (Camera* camera = mainCamera.get()) camera->transform().SetPosition(cameraInitialPosition);
      co_return;
    }
    Step(shakeMagnetude);
    t += Time::deltaTime();
    co_await NextFrame();
  }
}

// ---------------------------------------------------------------------------
// CameraFollow

void CameraFollow::Start() {
  if (GameObject* t = target.get()) offset = transform().position() - t->transform().position();
}

void CameraFollow::SetTarget(GameObject& trans) {
  target = &trans;
  offset = transform().position() - trans.transform().position();
}

void CameraFollow::FixedUpdate() {
  GameObject* t = target.get();
  if (t == nullptr) return;
  // With an offset of (0, 5, -10) and a target at (2, 0, 0), the goal is (2, 5, -10): x becomes 2
  // in this step, while y and z approach 5 and -10 over several.
  const Vec3 goal = t->transform().position() + offset;
  const Vec3 here = transform().position();
  const float dt = Time::deltaTime();
  // SmoothDamp updates the velocity passed to it, so y and z each need their own field, kept from
  // one step to the next.
  const float y = SmoothDamp(here.y, goal.y, yVelocity, SmoothTime, dt);
  const float z = SmoothDamp(here.z, goal.z, zVelocity, SmoothTime, dt);
  transform().SetPosition({goal.x, y, z});
}

// ---------------------------------------------------------------------------
// CameraDepthEnable

void CameraDepthEnable::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
  OnValidate();
}

// Uses mainCamera as it stands and looks none up; Start fills it in before calling here.
void CameraDepthEnable::OnValidate() {
  Camera* camera = mainCamera.get();
  if (camera == nullptr) {
    Debug::Log("CameraDepthEnable on '" + name() + "': no camera to set the depth-texture mode of");
    return;
  }
  camera->depthTextureMode = depthTextureMode;
}

// ---------------------------------------------------------------------------
// BillBoard

void BillBoard::Start() {
  if (Camera* camera = Camera::main()) mainCAmera = &camera->gameObject();
}

void BillBoard::LateUpdate() {
  GameObject* camera = mainCAmera.get();
  if (camera == nullptr) return;
  const Vec3 toCamera = camera->transform().position() - transform().position();
  // A billboard at the camera's own position has no direction to face, so it keeps its last
  // rotation.
  if (toCamera.Length() < 1e-6f) return;
  transform().SetRotation(Quat::LookRotation(toCamera, Vec3::Up()));
}

}  // namespace egg
