// Keyframed animation data: clips of local position / rotation / scale tracks on an object
// or its named children, and the controllers that say which clip plays in which state and
// which trigger leads from one state to another. Plain data, shared between copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"

namespace egg {

// Which value of a Transform a track writes.
enum class AnimatedProperty : uint8_t {
  localPosition,     // parent-space units
  localEulerAngles,  // degrees, applied through Quat::Euler (z, then x, then y)
  localScale,        // a factor per axis
};

// How a track goes from one key to the next.
enum class KeyInterpolation : uint8_t {
  linear,    // straight blend
  smooth,    // smoothstep: starts and lands gently on every key
  constant,  // holds each key's value until the next key
};

struct AnimationKey {
  float time = 0;  // seconds from the start of the clip
  Vec3 value;      // in the unit of the track's property
};

struct AnimationTrack {
  // The animated object: "" is the Animator's own object, otherwise a child path as
  // Transform::Find takes it ("ArmR", "Body/Head").
  std::string path;
  AnimatedProperty property = AnimatedProperty::localPosition;
  KeyInterpolation interpolation = KeyInterpolation::linear;
  std::vector<AnimationKey> keys;  // by increasing time; before the first key the first value holds, after the last the last

  // The value at `time` seconds. Needs at least one key and keys sorted by time.
  Vec3 Evaluate(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;   // seconds; a looping clip wraps at this time, a one-shot ends here
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

// Leaves the state it belongs to as soon as `trigger` is set.
struct AnimatorTransition {
  std::string trigger;
  std::string destination;  // name of the state entered
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // null: the state poses nothing
  float speed = 1;                            // clip seconds per second of game time
  std::vector<AnimatorTransition> transitions;  // checked in order; the first with a set trigger fires
  // Entered when a one-shot clip has played to its end, the time beyond the end carried
  // over; empty: the state stays and holds the clip's last pose.
  std::string next;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorState> states;
  std::string defaultState;  // entered first; empty: the first state

  // The state called `name`, or nullptr.
  const AnimatorState* FindState(std::string_view stateName) const;
  // True when any transition of any state fires on `trigger`.
  bool UsesTrigger(std::string_view trigger) const;
};

}  // namespace egg
