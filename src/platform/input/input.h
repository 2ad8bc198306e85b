// Pointer input: one finger on a phone, the left mouse button on a desktop. A backend reports
// what the pointer did; the InputSystem turns that into per-frame state (pressed, held,
// released this frame) that game code reads through the Input facade.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg {

// The pointer at one instant. Positions are in pixels, origin at the bottom-left of the
// screen, y up (the same space as Camera::WorldToScreenPoint).
struct PointerSample {
  bool down = false;
  Vec2 position;
};

// Where pointer samples come from: a window's mouse, a browser's touches, a script.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Appends what the pointer did since the last call, oldest first: one sample per press,
  // release or move. Nothing appended means nothing happened. Each press and release must
  // be its own sample, even when both happened between two frames, so that no tap is lost.
  virtual void Poll(std::vector<PointerSample>& out) = 0;
};

enum class TouchPhase { began, moved, stationary, ended };

// The finger as the game sees it in this frame.
struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left
  Vec2 deltaPosition;  // pixels moved since the previous frame (zero when it began)
  float deltaTime = 0;  // seconds since the previous frame, unscaled
  TouchPhase phase = TouchPhase::ended;
};

// Samples the backend in FramePhase::input and keeps this frame's pointer state.
//
// At most one press or release takes effect per frame: samples after it wait for the next
// frame, so a tap that starts and ends between two frames still gives one frame where the
// pointer was pressed and a later one where it was released. Moves before that press or
// release are applied in the same frame.
class InputSystem final : public EngineSystem {
 public:
  // Samples come from the engine's description (EngineDesc::input; none: the pointer stays
  // where it is).
  InputSystem();
  InputBackend* backend() const { return backend_.get(); }

  void RunPhase(FramePhase phase) override;

  bool pressedThisFrame() const { return pressed_; }
  bool held() const { return down_; }  // down now, including the frame it was pressed
  bool releasedThisFrame() const { return released_; }
  Vec2 position() const { return position_; }          // pixels; last known when up
  Vec2 deltaPosition() const { return deltaPosition_; }  // pixels since the previous frame
  // Samples that arrived but take effect in later frames.
  size_t queuedSampleCount() const { return queue_.size(); }

  // "Is the pointer over a UI element?": answered by the UI module, which installs its test
  // here. Without one the answer is false.
  void SetPointerOverUIHook(std::function<bool()> hook) { overUI_ = std::move(hook); }
  bool IsPointerOverUI() const { return overUI_ ? overUI_() : false; }

  // A full-screen overlay (an ad screen) holding the pointer. While captured, the Input facade
  // tells the game of no press, hold, release or touch; this system's own state, which the UI
  // reads, goes on, so the overlay's buttons still work. A press that is down while captured
  // stays hidden until it is lifted, so the tap that closes the overlay never reaches the game.
  void SetCapturedByOverlay(bool captured);
  bool capturedByOverlay() const { return captured_; }
  // The same for a panel of the game's own UI open over the play (settings, level choice);
  // kept apart from the overlay's capture, so that neither ends the other.
  void SetCapturedByPanel(bool open);
  bool capturedByPanel() const { return panelOpen_; }
  // True when the facade reports nothing to the game in this frame.
  bool hiddenFromGame() const { return captured_ || panelOpen_ || overlayPress_; }

 private:
  void Sample();

  std::shared_ptr<InputBackend> backend_;
  std::vector<PointerSample> queue_;  // not yet applied, oldest first
  std::vector<PointerSample> polled_;
  bool down_ = false;
  bool pressed_ = false;
  bool released_ = false;
  Vec2 position_;
  Vec2 deltaPosition_;
  std::function<bool()> overUI_;
  bool captured_ = false;
  bool panelOpen_ = false;
  bool overlayPress_ = false;  // the current press (or this frame's release) belongs to the overlay
};

// The facade game code reads, after the engine's conventional input API. Button 0 is the
// finger (the left mouse button); any other button reports nothing. Without an engine, and
// while an overlay holds the pointer (InputSystem::hiddenFromGame), every query answers
// "nothing pressed"; mousePosition still follows the pointer.
class Input {
 public:
  // True in the one frame the pointer went down.
  static bool GetMouseButtonDown(int button);
  // True in every frame the pointer is down, including the one it went down in.
  static bool GetMouseButton(int button);
  // True in the one frame the pointer went up.
  static bool GetMouseButtonUp(int button);
  // The pointer's position in pixels (origin bottom-left, z = 0); the last known one while up.
  static Vec3 mousePosition();

  // 1 while the finger is down and in the frame it was lifted, else 0.
  static int touchCount();
  // Touch 0 is the finger. Any other index logs a warning and returns an ended touch.
  static Touch GetTouch(int index);

  static bool IsPointerOverUI();
  static void SetPointerOverUIHook(std::function<bool()> hook);

  // The current engine's input system (created on first use).
  static InputSystem& System();
};

}  // namespace egg
