// A tween authored on a scene object: what it animates, to where, for how long, with loops,
// set at design time and played when the object starts (or on Play). Copies made with
// Instantiate carry the settings, not the running tween: each copy plays its own, so a
// copy whose duration is changed before its first frame plays with the new one.
//
//   egg.AddComponent<TweenAnimation>([](TweenAnimation& a) {
//     a.animationType = TweenAnimationType::scale;
//     a.endValue = {0, 0, 0};
//     a.isFrom = true;          // pops up from nothing to the authored scale
//     a.duration = 0.4f;
//   });
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace egg {

enum class TweenAnimationType {
  move,         // world position, world units
  localMove,    // position in the parent's space, world units
  rotate,       // world rotation, Euler degrees
  localRotate,  // local rotation, Euler degrees
  scale,        // local scale, a factor per axis
};

enum class TweenLoopType {
  restart,  // every loop starts again from the start value
  yoyo,     // every other loop plays backwards, from the end value to the start
};

class TweenAnimation final : public Component {
  EGG_COMPONENT(TweenAnimation)
  TweenAnimation() = default;

  TweenAnimationType animationType = TweenAnimationType::localMove;  // the value animated
  Vec3 endValue;             // where it goes (units of animationType)
  bool isFrom = false;       // jump to endValue when playing and animate back to the value it had
  float duration = 1;        // seconds of game time per loop; 0 or less jumps to the end
  float delay = 0;           // seconds of game time before the first loop
  Ease easeType = kDefaultEase;
  int loops = 1;             // loops to play; -1 (any negative) forever, 0 counts as 1
  TweenLoopType loopType = TweenLoopType::restart;
  bool autoPlay = true;      // play on Start

  void Start() override;
  // Plays from the values the object has now; a tween this component had running stops
  // where it is first.
  void Play();
  // Stops it; with `complete` the object first jumps to the end of the current loop.
  void Kill(bool complete = false);
  // True from Play until the last loop ends or Kill.
  bool isPlaying() const;
  // Loops finished since the last Play.
  int completedLoops() const { return playing_.completedLoops; }

 private:
  // What one Play set going. A copy of the component starts with none of it.
  struct Playing {
    Tween tween;         // the loop running now
    Vec3 startValue;     // the first loop's start
    Vec3 targetValue;    // the first loop's end
    int completedLoops = 0;
    Playing() = default;
    Playing(const Playing&) {}
    Playing& operator=(const Playing&) { return *this; }
  };

  // Starts one loop towards `to` from wherever the object is then.
  void PlayLoop(Vec3 to, float loopDelay);
  void OnLoopEnd();
  Vec3 CurrentValue() const;
  void SetValue(Vec3 value);

  Playing playing_;
};

}  // namespace egg
