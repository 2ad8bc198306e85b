// Animator: state changes on triggers and at the end of one-shot clips, clip time in game
// seconds, and posing the bound transforms; AnimatorSystem steps every enabled animator.
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg {

namespace {

// A chain of states that all end at once (zero-length one-shots pointing at each other)
// is cut after this many hops in one frame.
constexpr int kMaxHopsPerStep = 16;

// Seconds; a negative or NaN length counts as 0.
float ClipLength(const AnimationClip& clip) { return clip.length > 0 ? clip.length : 0.0f; }

// Equal times pass, since only a step backwards fails: keys at 0, 1, 1, 2 count as sorted and make
// a jump at 1. NaN is refused on its own because it compares false with everything and would slip
// through the order test.
bool KeysSorted(const std::vector<AnimationKey>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::isnan(keys[i].time)) return false;
    if (i > 0 && keys[i].time < keys[i - 1].time) return false;
  }
  return true;
}

}  // namespace

// --- Data ------------------------------------------------------------------------------

Vec3 AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return {};
  // Written as a negation so that a NaN time also lands on the first key's value.
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two returns above leave a time strictly inside the key range, so the search finds neither
  // the first key nor the end, and the key before it exists. Of several keys at exactly this time,
  // the last becomes the left one.
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const AnimationKey& key) { return t < key.time; });
  const AnimationKey& b = *after;
  const AnimationKey& a = *(after - 1);
  const float span = b.time - a.time;
  float f = span > 0 ? (time - a.time) / span : 1.0f;
  switch (interpolation) {
    case KeyInterpolation::constant:
      return a.value;
    case KeyInterpolation::smooth:
      // For example, a quarter of the way (0.25) becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays
      // 0.5.
      f = f * f * (3 - 2 * f);
      break;
    case KeyInterpolation::linear:
      break;
  }
  return LerpUnclamped(a.value, b.value, f);
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  for (const AnimatorState& s : states) {
    if (s.name == stateName) return &s;
  }
  return nullptr;
}

bool AnimatorController::UsesTrigger(std::string_view trigger) const {
  for (const AnimatorState& s : states) {
    for (const AnimatorTransition& t : s.transitions) {
      if (t.trigger == trigger) return true;
    }
  }
  return false;
}

// --- Animator --------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      speed(other.speed),
      stateName_(other.stateName_),
      stateTime_(other.stateTime_),
      triggers_(other.triggers_) {
  // The copy binds its own objects when it first poses.
  SetReceivesCallbacks(false);
}

// A trigger is accepted if any state uses it, not just the current one. It then stays set until
// Step spends it or ResetTrigger removes it.
void Animator::SetTrigger(std::string_view name) {
  if (!controller) {
    Warn("has no controller, so the trigger \"" + std::string(name) + "\" does nothing");
    return;
  }
  if (!controller->UsesTrigger(name)) {
    Warn("no transition of controller \"" + controller->name + "\" fires on \"" + std::string(name) +
         "\"; the trigger is ignored");
    return;
  }
  // Stored once however often it is set, so the single erase in Step uses it up.
  if (!GetTrigger(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::GetTrigger(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// Jumps without looking at transitions or clearing triggers, so a trigger still set can fire on
// the next Step. A start time past the end of a one-shot runs on into its next state.
void Animator::Play(std::string_view stateName, float timeSeconds) {
  if (!controller) {
    Warn("has no controller, so it cannot play \"" + std::string(stateName) + "\"");
    return;
  }
  const AnimatorState* state = controller->FindState(stateName);
  if (state == nullptr) {
    Warn("controller \"" + controller->name + "\" has no state \"" + std::string(stateName) + "\" to play");
    return;
  }
  // NaN fails the comparisons in SettleTime and would pass for a time beyond a one-shot's end.
  Enter(*state, std::isnan(timeSeconds) ? 0.0f : timeSeconds);
  Pose();
}

void Animator::Step(float deltaSeconds) {
  // Must be read before EnsureState, which may enter the default state and so hide that nothing
  // was playing.
  const bool entered = stateName_.empty() || CurrentState() == nullptr;
  if (!EnsureState()) return;
  const AnimatorState& state = *CurrentState();
  // The order of the state's transitions decides, not the order in which triggers were set. At
  // most one is taken per step, so other set triggers wait.
  for (const AnimatorTransition& t : state.transitions) {
    auto set = std::find(triggers_.begin(), triggers_.end(), t.trigger);
    if (set == triggers_.end()) continue;
    // Spent before the destination is looked up, so a transition leading nowhere does not try
    // again every frame.
    triggers_.erase(set);
    const AnimatorState* destination = controller->FindState(t.destination);
    if (destination == nullptr) {
      Warn("the transition on \"" + t.trigger + "\" from \"" + state.name + "\" leads to \"" + t.destination +
           "\", which controller \"" + controller->name + "\" does not have; the state stays");
      break;
    }
    Enter(*destination, 0);
    Pose();
    return;
  }
  // A state entered in this step poses its first frame; time runs from the next step on.
  if (!entered) {
    // With a delta of 0.5, an animator speed of 2 and a state speed of 0.25, the clip advances
    // 0.25 seconds. Negative speeds run it backwards.
    const float step = deltaSeconds * speed * state.speed;
    if (std::isfinite(step)) stateTime_ += step;
    SettleTime();
  }
  Pose();
}

void Animator::OnEnable() { Engine::Current().System<AnimatorSystem>().Add(*this); }

void Animator::OnDisable() {
  if (AnimatorSystem* system = Engine::Current().FindSystem<AnimatorSystem>()) system->Remove(*this);
}

// True promises that CurrentState() is not null, which Step relies on when it dereferences it.
bool Animator::EnsureState() {
  if (!controller) {
    Warn("has no controller, so it animates nothing");
    return false;
  }
  if (controller->states.empty()) {
    Warn("controller \"" + controller->name + "\" has no states, so it animates nothing");
    return false;
  }
  if (CurrentState() != nullptr) return true;
  // An empty name means nothing was entered yet, which is no reason to warn. A name that is not
  // found can come from a controller swapped during play.
  if (!stateName_.empty()) {
    Warn("state \"" + stateName_ + "\" is not in controller \"" + controller->name +
         "\"; starting again from its default state");
  }
  const AnimatorState* first = controller->FindState(controller->defaultState);
  if (first == nullptr) {
    if (!controller->defaultState.empty()) {
      Warn("controller \"" + controller->name + "\" has no default state \"" + controller->defaultState +
           "\"; its first state is used");
    }
    first = &controller->states.front();
  }
  Enter(*first, 0);
  return true;
}

// Clearing bound_ forces the paths to be looked up again even when both states share a clip.
// SettleTime may move on at once, so the current state afterwards need not be the one passed in.
void Animator::Enter(const AnimatorState& state, float timeSeconds) {
  stateName_ = state.name;
  stateTime_ = timeSeconds;
  bound_ = false;
  SettleTime();
}

// Brings stateTime_ into the current clip's range, following next links as needed. A state without
// a clip returns at once, so it never ends by itself.
void Animator::SettleTime() {
  for (int hop = 0; hop < kMaxHopsPerStep; ++hop) {
    const AnimatorState* state = CurrentState();
    if (state == nullptr || !state->clip) return;
    const float length = ClipLength(*state->clip);
    if (state->clip->loop) {
      if (length > 0) {
        stateTime_ = std::fmod(stateTime_, length);
        // fmod keeps the sign: with length 2, a time of -0.5 stays -0.5 and becomes 1.5 here.
        if (stateTime_ < 0) stateTime_ += length;
      } else {
        // fmod by zero would give NaN.
        stateTime_ = 0;
      }
      return;
    }
    if (stateTime_ < 0) stateTime_ = 0;
    if (stateTime_ < length) return;
    if (state->next.empty()) {
      stateTime_ = length;  // ended: holds the last pose
      return;
    }
    const AnimatorState* next = controller->FindState(state->next);
    if (next == nullptr) {
      Warn("state \"" + state->name + "\" ends into \"" + state->next + "\", which controller \"" +
           controller->name + "\" does not have; it holds its last pose");
      stateTime_ = length;
      return;
    }
    // The ending clip's last pose lands before the next state takes over, so values the
    // next clip does not animate end exactly where this one left them.
    if (!bound_ || boundClip_ != state->clip) Bind();
    // Posed at the clip's length, not at stateTime_, which may already lie beyond it.
    PoseBound(length);
    stateName_ = next->name;
    // A time of 1.25 in a one-second clip enters the next state at 0.25. The remainder is not
    // rescaled by that state's speed.
    stateTime_ -= length;
    bound_ = false;
  }
  Warn("states of controller \"" + controller->name + "\" keep ending at once; stopped in \"" + stateName_ + "\"");
}

// Looks up each track's target once, so posing needs no path search. The bindings point into the
// clip's tracks, and boundClip_ shares ownership of the clip to keep them alive.
void Animator::Bind() {
  bindings_.clear();
  boundClip_ = nullptr;
  bound_ = true;
  const AnimatorState* state = CurrentState();
  if (state == nullptr || !state->clip) return;
  boundClip_ = state->clip;
  const AnimationClip& clip = *boundClip_;
  for (const AnimationTrack& track : clip.tracks) {
    const std::string where = "track \"" + track.path + "\" of clip \"" + clip.name + "\"";
    // Evaluate would return zeros for such a track, collapsing a scale or moving the object to its
    // parent's origin.
    if (track.keys.empty()) {
      Warn(where + " has no keys; skipped");
      continue;
    }
    // Evaluate's binary search depends on this order.
    if (!KeysSorted(track.keys)) {
      Warn(where + " has keys out of time order; skipped");
      continue;
    }
    Transform* target = track.path.empty() ? &transform() : transform().Find(track.path);
    if (target == nullptr) {
      Warn(where + " names no child of '" + name() + "'; skipped");
      continue;
    }
    bindings_.push_back({&track, Ref<Transform>(target)});
  }
}

void Animator::Pose() {
  const AnimatorState* state = CurrentState();
  if (state == nullptr || !state->clip) return;
  if (!bound_ || boundClip_ != state->clip) Bind();
  // When SettleTime stops at its hop limit, the time can still exceed the clip's length.
  PoseBound(std::min(stateTime_, ClipLength(*state->clip)));
}

// Tracks are written in clip order, so of two on the same property of one object the later wins.
void Animator::PoseBound(float time) {
  for (const Binding& b : bindings_) {
    Transform* target = b.target.get();
    if (target == nullptr) continue;
    const Vec3 value = b.track->Evaluate(time);
    switch (b.track->property) {
      case AnimatedProperty::localPosition:
        target->SetLocalPosition(value);
        break;
      case AnimatedProperty::localEulerAngles:
        target->SetLocalRotation(Quat::Euler(value));
        break;
      case AnimatedProperty::localScale:
        target->SetLocalScale(value);
        break;
    }
  }
}

// Looked up by name on each call, so no state pointer outlives a controller change.
const AnimatorState* Animator::CurrentState() const {
  return controller ? controller->FindState(stateName_) : nullptr;
}

// Each distinct text is logged once per animator; otherwise a missing controller would be reported
// every frame.
void Animator::Warn(const std::string& text) const {
  if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
  warned_.push_back(text);
  Debug::LogWarning("Animator on '" + name() + "': " + text);
}

// --- AnimatorSystem --------------------------------------------------------------------

void AnimatorSystem::RunPhase(FramePhase phase) {
  if (phase != FramePhase::animation) return;
  const float dt = Time::deltaTime();
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& a) { return !a; }),
                   animators_.end());
  // A snapshot: nothing an animator does enables or disables another today, but a pose may
  // one day move an object whose callbacks do.
  const std::vector<Ref<Animator>> snapshot = animators_;
  for (const Ref<Animator>& ref : snapshot) {
    Animator* animator = ref.get();
    if (animator != nullptr && animator->isActiveAndEnabled()) animator->Step(dt);
  }
}

void AnimatorSystem::OnSceneUnloaded() {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& a) { return !a; }),
                   animators_.end());
}

// Ignoring an animator already listed keeps it from being stepped twice per frame.
void AnimatorSystem::Add(Animator& animator) {
  for (const Ref<Animator>& a : animators_) {
    if (a.id() == animator.id()) return;
  }
  animators_.emplace_back(animator);
}

void AnimatorSystem::Remove(Animator& animator) {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [&](const Ref<Animator>& a) { return !a || a.id() == animator.id(); }),
                   animators_.end());
}

}  // namespace egg
