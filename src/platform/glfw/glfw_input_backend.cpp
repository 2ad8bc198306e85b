// The left mouse button as the finger: window events queued as pointer samples until the
// engine's input phase polls them.
#include "platform/glfw/glfw_input_backend.h"

#include "platform/glfw/glfw_window.h"

namespace egg {

GlfwInputBackend::GlfwInputBackend(GlfwWindow& window) : window_(&window) { window.AttachInput(this); }

GlfwInputBackend::~GlfwInputBackend() {
  if (window_ != nullptr && window_->attachedInput() == this) window_->AttachInput(nullptr);
}

void GlfwInputBackend::OnLeftButton(bool down, Vec2 position) { samples_.Button(down, position); }

void GlfwInputBackend::OnCursorMoved(Vec2 position) { samples_.Move(position); }

void GlfwInputBackend::OnFocusLost() {
  if (samples_.isDown()) samples_.Button(false, samples_.position());
}

void GlfwInputBackend::Detach() {
  OnFocusLost();
  window_ = nullptr;
}

void GlfwInputBackend::Poll(std::vector<PointerSample>& out) { samples_.Drain(out); }

}  // namespace egg
