// The finger on the desktop: the left mouse button of the GLFW window pressed, dragged and
// released, in framebuffer pixels from the bottom-left corner (the engine's Screen space).
//
//   desc.input = std::make_shared<GlfwInputBackend>(window);   // EngineDesc
#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/input/pointer_queue.h"

namespace egg {

class GlfwWindow;

class GlfwInputBackend final : public InputBackend {
 public:
  // Fed by nothing but the On* calls below.
  GlfwInputBackend() = default;
  // Fed by `window`'s mouse; detaches itself when destroyed, and is left unfed (but usable)
  // when the window goes first.
  explicit GlfwInputBackend(GlfwWindow& window);
  ~GlfwInputBackend() override;
  GlfwInputBackend(const GlfwInputBackend&) = delete;
  GlfwInputBackend& operator=(const GlfwInputBackend&) = delete;

  // The window's events, positions already in framebuffer pixels (origin bottom-left).
  // A press while down or a release while up (a button the window saw change while the
  // game was not listening) only moves the pointer.
  void OnLeftButton(bool down, Vec2 position);
  void OnCursorMoved(Vec2 position);
  // The window lost the keyboard focus: a held button may never report its release, so the
  // finger is lifted where it is.
  void OnFocusLost();
  // The window went away: lift a held finger, stop listening.
  void Detach();

  // The samples since the last poll, as PointerSampleQueue gathers them.
  void Poll(std::vector<PointerSample>& out) override;

  bool isDown() const { return samples_.isDown(); }

 private:
  GlfwWindow* window_ = nullptr;
  PointerSampleQueue samples_;
};

}  // namespace egg
