// The input backend that tests and the headless runner drive: presses, moves and releases
// queued by code, delivered to the InputSystem at the next frame's input phase.
#pragma once

#include <vector>

#include "platform/input/input.h"

namespace egg {

class ScriptedInput final : public InputBackend {
 public:
  // Made before the engine and handed to it: EngineDesc::input.
  // Puts the pointer down at (x, y) pixels, origin bottom-left. Pressing while already down
  // logs a warning and only moves the pointer.
  void Press(float x, float y);
  void MoveTo(float x, float y);
  // Lifts the pointer where it is. Releasing while up logs a warning and does nothing.
  void Release();

  // The state after everything queued so far (not what the game has seen yet).
  bool isDown() const { return down_; }
  Vec2 position() const { return position_; }

  void Poll(std::vector<PointerSample>& out) override;

 private:
  std::vector<PointerSample> pending_;
  bool down_ = false;
  Vec2 position_;
};

}  // namespace egg
