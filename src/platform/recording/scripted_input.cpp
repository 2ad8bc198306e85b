// Scripted pointer input for tests and headless runs.
#include "platform/recording/scripted_input.h"

#include <memory>

#include "platform/core/log.h"

namespace egg {

void ScriptedInput::Press(float x, float y) {
  if (down_) {
    Debug::LogWarning("ScriptedInput: Press while the pointer is already down; only moving it");
  }
  down_ = true;
  position_ = {x, y};
  pending_.push_back({down_, position_});
}

// The sample carries the current down state, so the same call is a drag while pressed and a plain
// move while up.
void ScriptedInput::MoveTo(float x, float y) {
  position_ = {x, y};
  pending_.push_back({down_, position_});
}

void ScriptedInput::Release() {
  if (!down_) {
    Debug::LogWarning("ScriptedInput: Release while the pointer is up; ignored");
    return;
  }
  down_ = false;
  pending_.push_back({down_, position_});
}

// Appends after whatever out already holds, then empties the queue so each sample is delivered
// once. down_ and position_ stay as they are.
void ScriptedInput::Poll(std::vector<PointerSample>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace egg
