// The authored tween: one engine tween per loop, chained from each loop's end.
#include "platform/tween/tween_animation.h"

#include "platform/scene/transform.h"

namespace egg {

// Animates one transform value as a chain of single tweens. Play fixes the start and target values
// once, PlayLoop creates one tween, and that tween's completion callback reaches OnLoopEnd, which
// counts the loop and either stops or starts the next. playing_ carries this state from loop to
// loop, so a new Play has to end the old chain before it overwrites the values.
void TweenAnimation::Start() {
  if (autoPlay) Play();
}

void TweenAnimation::Play() {
  Kill();
  playing_.completedLoops = 0;
  const Vec3 current = CurrentValue();
  if (isFrom) {
    playing_.startValue = endValue;
    playing_.targetValue = current;
    // Set at once because a delayed tween reads its start value after the delay; until then the
    // object would show its old value.
    SetValue(endValue);
  } else {
    playing_.startValue = current;
    playing_.targetValue = endValue;
  }
  PlayLoop(playing_.targetValue, delay > 0 ? delay : 0);
}

void TweenAnimation::Kill(bool complete) {
  Tween running = playing_.tween;
  playing_.tween = {};
  if (!running.IsActive()) return;
  // Must precede Kill(true), which runs the callback: OnLoopEnd would count this loop and could
  // start another.
  running.OnComplete(nullptr);  // the end of a killed loop starts no other
  running.Kill(complete);
}

bool TweenAnimation::isPlaying() const { return playing_.tween.IsActive(); }

void TweenAnimation::PlayLoop(Vec3 to, float loopDelay) {
  Transform& t = transform();
  Tween tween;
  switch (animationType) {
    case TweenAnimationType::move: tween = DOMove(t, to, duration); break;
    case TweenAnimationType::localMove: tween = DOLocalMove(t, to, duration); break;
    case TweenAnimationType::rotate: tween = DORotate(t, to, duration); break;
    case TweenAnimationType::localRotate: tween = DOLocalRotate(t, to, duration); break;
    case TweenAnimationType::scale: tween = DOScale(t, to, duration); break;
  }
  tween.SetEase(easeType);
  if (loopDelay > 0) tween.SetDelay(loopDelay);
  // The tween outlives nothing it points at: it dies with the transform, and so does this.
  Ref<TweenAnimation> self(*this);
  // If this component is gone while the transform lives on, the Ref yields null and the chain
  // ends.
  tween.OnComplete([self] {
    if (TweenAnimation* animation = self.get()) animation->OnLoopEnd();
  });
  playing_.tween = tween;
}

void TweenAnimation::OnLoopEnd() {
  playing_.tween = {};
  ++playing_.completedLoops;
  // With loops = 3 the third completion returns here; a negative count skips the test and goes on.
  if (loops >= 0 && playing_.completedLoops >= (loops == 0 ? 1 : loops)) return;
  // Odd counts run back: after loop 1 towards startValue, after loop 2 towards targetValue again.
  const bool backwards = loopType == TweenLoopType::yoyo && playing_.completedLoops % 2 == 1;
  if (backwards) {
    PlayLoop(playing_.startValue, 0);
  } else {
    SetValue(playing_.startValue);  // a restart jumps back; after a backward loop it is there already
    PlayLoop(playing_.targetValue, 0);
  }
}

Vec3 TweenAnimation::CurrentValue() const {
  const Transform& t = transform();
  switch (animationType) {
    case TweenAnimationType::move: return t.position();
    case TweenAnimationType::localMove: return t.localPosition();
    case TweenAnimationType::rotate: return t.eulerAngles();
    case TweenAnimationType::localRotate: return t.localEulerAngles();
    case TweenAnimationType::scale: return t.localScale();
  }
  return {};
}

void TweenAnimation::SetValue(Vec3 value) {
  Transform& t = transform();
  switch (animationType) {
    case TweenAnimationType::move: t.SetPosition(value); break;
    case TweenAnimationType::localMove: t.SetLocalPosition(value); break;
    case TweenAnimationType::rotate: t.SetEulerAngles(value); break;
    case TweenAnimationType::localRotate: t.SetLocalEulerAngles(value); break;
    case TweenAnimationType::scale: t.SetLocalScale(value); break;
  }
}

}  // namespace egg
