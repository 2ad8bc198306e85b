// The interface of restartable UI effects: bound at design time to a button or an animation
// to stop (PauseEffect) or restart (StartEffect) the effect.
#pragma once

namespace egg {

class IUiEffect {
 public:
  virtual ~IUiEffect() = default;
  virtual void PauseEffect() = 0;
  virtual void StartEffect() = 0;
};

}  // namespace egg
