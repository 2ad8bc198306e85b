// The small helpers the decorating steps share: a log line under the step's name, a sound
// played by name and the tutorial hand, each saying in the log when its manager is missing.
//   constexpr StepSupport kStep{"SpraySecondStep"};
//   kStep.Log("the egg is missing");   // "SpraySecondStep: the egg is missing"
#pragma once

#include <string>

namespace egg {

class SwipeHintImage;

class StepSupport {
 public:
  explicit constexpr StepSupport(const char* step) : step_(step) {}

  // Writes "<step>: <what>" to the log.
  void Log(const std::string& what) const;
  // Plays sound `name` through the audio manager.
  void PlaySound(const char* name) const;
  // The scene's tutorial hand; null, with a log line, when there is none.
  SwipeHintImage* Hand() const;
  // Stops the hand's hint, when there is a hand.
  void StopHand() const;

 private:
  const char* step_;
};

}  // namespace egg
