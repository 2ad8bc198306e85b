// Merging the moves between presses and releases, so a fast drag does not queue a sample
// per device event.
#include "platform/input/pointer_queue.h"

namespace egg {

void PointerSampleQueue::Button(bool down, Vec2 position) {
  if (down == down_) {
    Move(position);
    return;
  }
  down_ = down;
  position_ = position;
  pending_.push_back({down, position});
  lastIsMove_ = false;
}

void PointerSampleQueue::Move(Vec2 position) {
  if (position == position_) return;
  position_ = position;
  if (lastIsMove_ && !pending_.empty()) {
    pending_.back().position = position;
    return;
  }
  pending_.push_back({down_, position});
  lastIsMove_ = true;
}

void PointerSampleQueue::Drain(std::vector<PointerSample>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  lastIsMove_ = false;
}

}  // namespace egg
