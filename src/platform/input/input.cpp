// The pointer's per-frame state and the Input facade over it.
#include "platform/input/input.h"

#include <string>

#include "platform/core/log.h"

namespace egg {
namespace {
// A backend that queues presses faster than frames consume them (one per frame) would grow
// the queue without end; past this many samples the backlog is collapsed to its last state.
constexpr size_t kMaxQueuedSamples = 512;

const InputSystem* FindInput() {
  return Engine::Exists() ? Engine::Current().FindSystem<InputSystem>() : nullptr;
}

// The input system when the game may see the pointer now, else null.
const InputSystem* GameInput() {
  const InputSystem* s = FindInput();
  return s != nullptr && !s->hiddenFromGame() ? s : nullptr;
}
}  // namespace

InputSystem::InputSystem() : backend_(Engine::Current().desc().input) {}

void InputSystem::RunPhase(FramePhase phase) {
  if (phase == FramePhase::input) Sample();
}

void InputSystem::Sample() {
  pressed_ = false;
  released_ = false;
  const Vec2 previous = position_;

  if (backend_) {
    polled_.clear();
    backend_->Poll(polled_);
    queue_.insert(queue_.end(), polled_.begin(), polled_.end());
  }
  if (queue_.size() > kMaxQueuedSamples) {
    Debug::LogWarning("Input: " + std::to_string(queue_.size()) +
                      " pointer samples queued; dropping all but the last");
    queue_.erase(queue_.begin(), queue_.end() - 1);
  }

  // Moves up to and including the first press or release; the rest waits for later frames.
  size_t used = 0;
  while (used < queue_.size()) {
    const PointerSample& s = queue_[used++];
    position_ = s.position;
    if (s.down != down_) {
      down_ = s.down;
      (down_ ? pressed_ : released_) = true;
      break;
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
  deltaPosition_ = pressed_ ? Vec2{} : position_ - previous;

  // A press the overlay saw is its own up to and including its release; a fresh press after
  // the capture ended is the game's again.
  if (captured_ || panelOpen_) {
    overlayPress_ = down_ || released_;
  } else if (pressed_ || (!down_ && !released_)) {
    overlayPress_ = false;
  }
}

void InputSystem::SetCapturedByOverlay(bool captured) {
  captured_ = captured;
  if (captured) overlayPress_ = down_ || released_;
}

void InputSystem::SetCapturedByPanel(bool open) {
  panelOpen_ = open;
  if (open) overlayPress_ = down_ || released_;
}

// ---------------------------------------------------------------------------

bool Input::GetMouseButtonDown(int button) {
  const InputSystem* s = GameInput();
  return button == 0 && s != nullptr && s->pressedThisFrame();
}

bool Input::GetMouseButton(int button) {
  const InputSystem* s = GameInput();
  return button == 0 && s != nullptr && s->held();
}

bool Input::GetMouseButtonUp(int button) {
  const InputSystem* s = GameInput();
  return button == 0 && s != nullptr && s->releasedThisFrame();
}

Vec3 Input::mousePosition() {
  const InputSystem* s = FindInput();
  if (s == nullptr) return {};
  return {s->position().x, s->position().y, 0};
}

int Input::touchCount() {
  const InputSystem* s = GameInput();
  return s != nullptr && (s->held() || s->releasedThisFrame()) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
  const int count = touchCount();
  if (index < 0 || index >= count) {
    Debug::LogWarning("Input::GetTouch(" + std::to_string(index) + "): no such touch (touchCount() is " +
                      std::to_string(count) + "); returning an ended touch");
    Touch none;
    if (const InputSystem* s = FindInput()) none.position = s->position();
    return none;
  }
  const InputSystem& s = *GameInput();
  Touch t;
  t.position = s.position();
  t.deltaPosition = s.deltaPosition();
  t.deltaTime = Engine::Current().time().unscaledDeltaTime;
  if (s.pressedThisFrame()) {
    t.phase = TouchPhase::began;
  } else if (s.releasedThisFrame()) {
    t.phase = TouchPhase::ended;
  } else if (s.deltaPosition() == Vec2{}) {
    t.phase = TouchPhase::stationary;
  } else {
    t.phase = TouchPhase::moved;
  }
  return t;
}

bool Input::IsPointerOverUI() {
  const InputSystem* s = FindInput();
  return s != nullptr && s->IsPointerOverUI();
}

void Input::SetPointerOverUIHook(std::function<bool()> hook) { System().SetPointerOverUIHook(std::move(hook)); }

InputSystem& Input::System() { return Engine::Current().System<InputSystem>(); }

}  // namespace egg
