// The pointer samples a device backend gathers between two input phases: each press and
// release its own sample, the moves between them merged into their last position, which is
// all the InputSystem applies of them. The window's mouse and the browser's finger share it.
#pragma once

#include <vector>

#include "platform/input/input.h"

namespace egg {

class PointerSampleQueue {
 public:
  // The button went down (true) or up at `position`, in screen pixels. Down while down or
  // up while up (a change the device reported twice, or one the game missed) only moves.
  void Button(bool down, Vec2 position);
  // The pointer moved to `position`, in screen pixels; a move to where it is adds nothing.
  void Move(Vec2 position);
  // Appends the samples gathered since the last call to `out`, oldest first, and forgets them.
  void Drain(std::vector<PointerSample>& out);

  bool isDown() const { return down_; }
  // Where the last event put the pointer, in screen pixels.
  Vec2 position() const { return position_; }

 private:
  std::vector<PointerSample> pending_;
  bool lastIsMove_ = false;  // the last pending sample is a move that the next may replace
  bool down_ = false;
  Vec2 position_;
};

}  // namespace egg
