// The left mouse button as the finger: window events queued as pointer samples until the
// engine's input phase polls them.
#include "platform/glfw/glfw_input_backend.h"

#include "platform/glfw/glfw_window.h"

namespace egg {

GlfwInputBackend::GlfwInputBackend(GlfwWindow& window) : window_(&window) { window.AttachInput(this); }

GlfwInputBackend::~GlfwInputBackend() {
  if (window_ != nullptr && window_->attachedInput() == this) window_->AttachInput(nullptr);
}

void GlfwInputBackend::OnLeftButton(bool down, Vec2 position) {
  if (down == down_) {
    OnCursorMoved(position);
    return;
  }
  down_ = down;
  position_ = position;
  pending_.push_back({down, position});
  lastIsMove_ = false;
}

void GlfwInputBackend::OnCursorMoved(Vec2 position) {
  if (position == position_) return;
  position_ = position;
  if (lastIsMove_ && !pending_.empty()) {
    pending_.back().position = position;
    return;
  }
  pending_.push_back({down_, position});
  lastIsMove_ = true;
}

void GlfwInputBackend::OnFocusLost() {
  if (down_) OnLeftButton(false, position_);
}

void GlfwInputBackend::Detach() {
  OnFocusLost();
  window_ = nullptr;
}

void GlfwInputBackend::Poll(std::vector<PointerSample>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  lastIsMove_ = false;
}

}  // namespace egg
