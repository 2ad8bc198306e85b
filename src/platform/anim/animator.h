// The animation controller component: plays the clip of its controller's current state on
// its object and named children, and moves between states on named triggers or when a
// one-shot clip ends. Stepped once per frame in game time by AnimatorSystem.
//
//   auto& anim = customer.AddComponent<Animator>([&](Animator& a) { a.controller = walkIn; });
//   anim.SetTrigger("start");   // "idle" -> "enter" in this frame's animation phase
//
// Rules:
// - Each frame, in FramePhase::animation (after tweens and timed sequences, before LateUpdate), every
//   active and enabled Animator, in the order they were enabled: a set trigger that a
//   transition of the current state names fires that transition and is used up, and the
//   new state poses its clip at time 0 in the same frame; otherwise the state's time
//   advances by Time::deltaTime() × speed × the state's speed. One transition per frame.
// - A trigger stays set until a transition uses it or ResetTrigger clears it, so a trigger
//   set during a state that does not listen for it fires in the first later state that does.
// - Only the properties a clip has tracks for are written; everything else is left alone.
//   A one-shot clip that has ended keeps writing its last pose.
// - Instantiate copies the controller (shared), the state, its time and the set triggers;
//   the copy animates its own objects.
// - Bad data (a track path with no object, unsorted or missing keys, a transition to a
//   state that does not exist, a trigger no transition uses) logs one warning and is skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg {

class Animator final : public Component {
  EGG_COMPONENT(Animator)

  std::shared_ptr<const AnimatorController> controller;  // states, clips and transitions; shared by copies
  float speed = 1;                                       // multiplies every state's speed

  Animator() { SetReceivesCallbacks(false); }
  Animator(const Animator& other);

  // Sets the trigger `name` until a transition uses it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // True while `name` is set and not yet used.
  bool GetTrigger(std::string_view name) const;

  // Enters state `stateName` at once, at `timeSeconds` into its clip, and poses it.
  void Play(std::string_view stateName, float timeSeconds = 0);

  // The state under way; empty before the animator first runs.
  const std::string& currentStateName() const { return stateName_; }
  bool IsInState(std::string_view stateName) const { return stateName_ == stateName; }
  // Seconds into the current state's clip (within [0, length) for a looping clip).
  float stateTime() const { return stateTime_; }

  // One frame of the animator: transitions, time, pose. AnimatorSystem calls it.
  void Step(float deltaSeconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  // A clip track and the transform it writes (null when the path found nothing).
  struct Binding {
    const AnimationTrack* track = nullptr;
    Ref<Transform> target;
  };

  // Enters the controller's default state when no state is under way yet.
  bool EnsureState();
  // Makes `state` current at `timeSeconds` and binds its tracks.
  void Enter(const AnimatorState& state, float timeSeconds);
  // Follows `next` of ended one-shots, wrapping looping clips.
  void SettleTime();
  void Bind();
  // Poses the current state's clip at the state's time.
  void Pose();
  // Writes every bound track at `time` seconds of the bound clip.
  void PoseBound(float time);
  const AnimatorState* CurrentState() const;
  void Warn(const std::string& text) const;

  std::string stateName_;
  float stateTime_ = 0;                 // seconds into the current clip
  std::vector<std::string> triggers_;   // set and not yet used
  std::vector<Binding> bindings_;       // of boundClip_; rebuilt on entering a state
  std::shared_ptr<const AnimationClip> boundClip_;  // keeps the bound tracks alive if the controller is replaced
  bool bound_ = false;
  mutable std::vector<std::string> warned_;  // warnings already written, once each
};

// The engine service that steps every active Animator once per frame (animation phase).
class AnimatorSystem final : public EngineSystem {
 public:
  void RunPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  int animatorCount() const { return static_cast<int>(animators_.size()); }

 private:
  std::vector<Ref<Animator>> animators_;  // in the order they were enabled
};

}  // namespace egg
