// Tweens: a value of a scene object (position, rotation, scale, field of view, a UI
// rectangle's anchored position, or anything reachable through a getter and a setter)
// moved to an end value over a duration of game time, in the frame's tween phase.
//
//   DOMove(coin.transform(), slotPosition, 0.4f).OnComplete([this] { AddCoin(); });
//   DOScale(egg.transform(), 1.2f, 0.15f).SetDelay(0.5f).SetEase(Ease::Linear);
//   DOKill(egg.transform());                         // stop whatever moves it
//
// Rules every tween follows (durations and delays are game seconds):
// - It advances by Time::deltaTime() (game seconds, scaled) in FramePhase::tweens (after
//   Update and the delayed calls, before the timed sequences), tweens in creation order. Its
//   clock starts at the time of the frame that made it: one made before the phase takes a
//   step of 0 there (reading its start values) and first moves in the next frame, as does one
//   made later in the frame. A tween of D seconds made at time t so ends on the first frame
//   whose time reaches t + D, the frame a Wait(D) begun with it resumes on.
// - Start values are read when the tween starts: at its first update after creation, or
//   after its delay has run out. Not when it is created, so a tween queued behind a delay
//   picks up wherever an earlier tween left the object.
// - The eased fraction is Ease(elapsed / duration) with the fraction clamped to [0, 1]; the
//   last update sets the end value exactly. A duration <= 0 jumps to the end at the first
//   update. Every tween uses OutQuad unless SetEase says otherwise.
// - A tween dies with its target: once the target object or component is destroyed, the
//   tween is dropped silently, without its OnComplete. An inactive target still animates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg {

class RectTransform;

enum class Ease : uint8_t {
  Linear,   // t
  OutQuad,  // 1 - (1 - t)^2: fast start, gentle landing; the default
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of fraction `t`, clamped to [0, 1] first.
float EaseValue(Ease ease, float t);

// Handle of a tween. Copies name the same tween; a default-constructed handle names none.
// Every call is safe on a tween that has finished or been killed (it does nothing).
class Tween {
 public:
  Tween() = default;

  // Stops the tween. With `complete`, the target first jumps to the end value and the
  // OnComplete callback runs (unless the target is already destroyed).
  void Kill(bool complete = false) const;
  // True until the tween finishes, is killed or its target is destroyed.
  bool IsActive() const;
  // Runs `callback` once, right after the update that sets the end value (or from
  // Kill(true)). Replaces any earlier callback of this tween.
  Tween OnComplete(std::function<void()> callback) const;
  // Waits `seconds` of game time before starting; only before the tween has started.
  Tween SetDelay(float seconds) const;
  Tween SetEase(Ease ease) const;

  // Game seconds played since the start, delay excluded (0 once dead).
  float elapsed() const;
  // Seconds from start to end value as given at creation (0 once dead).
  float duration() const;
  // Identity of the tween, unique within its TweenSystem; 0 for none.
  uint32_t id() const { return id_; }
  bool operator==(const Tween&) const = default;

 private:
  friend class TweenSystem;
  friend struct TweenFactory;
  explicit Tween(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

// --- Position, in world units ---
Tween DOMove(Transform& transform, Vec3 worldPosition, float duration);
Tween DOLocalMove(Transform& transform, Vec3 localPosition, float duration);
// One coordinate only; the other two follow whatever else moves the object meanwhile.
Tween DOMoveX(Transform& transform, float worldX, float duration);
Tween DOMoveY(Transform& transform, float worldY, float duration);
Tween DOMoveZ(Transform& transform, float worldZ, float duration);
Tween DOLocalMoveX(Transform& transform, float localX, float duration);
Tween DOLocalMoveY(Transform& transform, float localY, float duration);
Tween DOLocalMoveZ(Transform& transform, float localZ, float duration);

// Hops from the start to `endPosition` (world, or parent space for the local flavour):
// x and z move with the eased fraction e, y = lerp(start.y, end.y, e) +
// jumpPower * |sin(pi * numJumps * e)|, so there are `numJumps` (>= 1) hops each peaking
// `jumpPower` world units above the line from start to end, landing exactly on the end.
Tween DOJump(Transform& transform, Vec3 endPosition, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform& transform, Vec3 endPosition, float jumpPower, int numJumps, float duration);

// --- Local scale (a factor per axis) ---
Tween DOScale(Transform& transform, Vec3 scale, float duration);
Tween DOScale(Transform& transform, float uniformScale, float duration);

// --- Rotation, Euler angles in degrees ---
// Each angle turns from the start's Euler angle (as the Transform reports it, in [0, 360))
// the shortest way to the target: 0 -> -125 turns by -125, 350 -> 10 by +20. The rotation
// is set with Quat::Euler every update; the last update sets Quat::Euler(target).
Tween DORotate(Transform& transform, Vec3 worldEulerDegrees, float duration);
Tween DOLocalRotate(Transform& transform, Vec3 localEulerDegrees, float duration);

// --- Paths: straight segments from the start position through `points` in order ---
// Constant speed along the whole length; the easing applies to the fraction of length.
// DOPath takes world points, DOLocalPath points in the parent's space.
Tween DOPath(Transform& transform, std::vector<Vec3> points, float duration);
Tween DOLocalPath(Transform& transform, std::vector<Vec3> points, float duration);

// --- UI: anchored position in canvas units ---
Tween DOAnchorPos(RectTransform& rect, Vec2 anchoredPosition, float duration);

// --- Any value, through a getter and a setter ---
// `target` is the object the value belongs to: the tween dies with it, and get / set are
// only called while it exists. `get` is called once, when the tween starts.
Tween DOTo(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float end,
           float duration);
Tween DOTo(Ref<Object> target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
           float duration);
Tween DOTo(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
           float duration);

// A camera's vertical field of view, in degrees. Works with any component that has a
// `float fieldOfView` member, or `fieldOfView()` and `SetFieldOfView(float)`.
template <class CameraT>
Tween DOFieldOfView(CameraT& camera, float fovDegrees, float duration);

// --- Stopping ---
// Kills every live tween whose target is `target`; returns how many. With `complete` each
// one first jumps to its end and runs its OnComplete, in creation order.
int DOKill(const Object& target, bool complete = false);
// For an object: its own tweens and those of all its components (Transform, RectTransform…).
int DOKill(const GameObject& target, bool complete = false);

// Live tweens (not finished, not killed, target not destroyed), for dumps and tests.
size_t LiveTweenCount();
// Whether a live tween animates `target` now (or is waiting out its delay).
bool IsTweening(const Object& target);

// ---------------------------------------------------------------------------

// The engine service that owns and runs every tween. Game code goes through the functions
// above; Engine::Current().System<TweenSystem>() creates it on first use.
class TweenSystem final : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  void RunPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

  size_t liveCount() const;
  int Kill(const Object& target, bool complete, bool includeComponents);
  bool HasTweensOn(const Object& target) const;

  struct Record;  // one tween's state; defined in tween.cpp

 private:
  friend class Tween;
  friend struct TweenFactory;

  Record* Find(uint32_t id);
  Record& Add(uint8_t kind, const Object& target, float duration);
  void Step(size_t index, float deltaTime);
  // Sets the end value and runs the callback; the record may move during the callback.
  void Complete(size_t index);
  void KillAt(size_t index, bool complete);
  void MarkDead(Record& record);
  void Compact();

  std::vector<Record> tweens_;  // creation order, so sorted by id; dead ones until compacted
  uint32_t nextId_ = 1;
  size_t live_ = 0;
  size_t dead_ = 0;
  bool running_ = false;
};

// ---------------------------------------------------------------------------

template <class CameraT>
Tween DOFieldOfView(CameraT& camera, float fovDegrees, float duration) {
  static_assert(std::is_base_of_v<Object, CameraT>, "DOFieldOfView needs a scene component");
  // The tween checks that the target exists before each call, so the id resolves.
  ObjectId id = camera.id();
  auto self = [id] { return static_cast<CameraT*>(ObjectRegistry::Resolve(id)); };
  if constexpr (requires { camera.fieldOfView = 1.0f; }) {
    return DOTo(Ref<Object>(camera), [self] { return static_cast<float>(self()->fieldOfView); },
                [self](float v) { self()->fieldOfView = v; }, fovDegrees, duration);
  } else {
    return DOTo(Ref<Object>(camera), [self] { return static_cast<float>(self()->fieldOfView()); },
                [self](float v) { self()->SetFieldOfView(v); }, fovDegrees, duration);
  }
}

}  // namespace egg
