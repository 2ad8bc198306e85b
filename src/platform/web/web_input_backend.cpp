// Touch and mouse events of the page turned into pointer samples.
#include "platform/web/web_input_backend.h"

#include <emscripten/html5.h>

#include "platform/web/web_canvas.h"

namespace egg {
namespace {

// The changed touch that is the finger: the followed one, or on a start with no finger yet,
// the first that changed. Null when this event is about other fingers.
const EmscriptenTouchPoint* FingerOf(const EmscriptenTouchEvent& event, WebInputBackend& input, bool starting) {
  for (int i = 0; i < event.numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event.touches[i];
    if (!touch.isChanged) continue;
    if (input.fingerTouch() == touch.identifier) return &touch;
    if (starting && input.fingerTouch() < 0) {
      input.SetFingerTouch(touch.identifier);
      return &touch;
    }
  }
  return nullptr;
}

Vec2 ScreenOf(const WebInputBackend& input, long clientX, long clientY) {
  return input.canvas().ScreenFromClient(static_cast<double>(clientX), static_cast<double>(clientY));
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
  auto& input = *static_cast<WebInputBackend*>(user);
  const bool starting = type == EMSCRIPTEN_EVENT_TOUCHSTART;
  if (const EmscriptenTouchPoint* touch = FingerOf(*event, input, starting)) {
    const Vec2 at = ScreenOf(input, touch->clientX, touch->clientY);
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: input.OnPress(at); break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: input.OnMove(at); break;
      default:  // end, cancel
        input.OnRelease(at);
        input.SetFingerTouch(-1);
        break;
    }
  }
  // Taken either way: a second finger must not zoom or scroll the page either.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
  auto& input = *static_cast<WebInputBackend*>(user);
  if (input.fingerTouch() >= 0) return EM_FALSE;  // a finger is down: it is the pointer
  const Vec2 at = ScreenOf(input, event->clientX, event->clientY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (event->button != 0) return EM_FALSE;
      input.OnPress(at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (event->button != 0 || !input.isDown()) return EM_FALSE;
      input.OnRelease(at);
      return EM_TRUE;
    default:
      if (input.isDown()) input.OnMove(at);
      return EM_FALSE;
  }
}

EM_BOOL OnBlur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* user) {
  static_cast<WebInputBackend*>(user)->LiftFinger();
  return EM_FALSE;
}

void Listen(const char* canvas, void* user, bool on) {
  // The mouse's moves and releases are followed on the window, so a drag that leaves the
  // canvas still ends.
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_touchstart_callback(canvas, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(canvas, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(canvas, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(canvas, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_mousedown_callback(canvas, user, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mousemove_callback(window, user, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(window, user, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_blur_callback(window, user, EM_FALSE, on ? OnBlur : nullptr);
}

}  // namespace

WebInputBackend::WebInputBackend(const WebCanvas& canvas) : canvas_(canvas) {
  Listen(canvas_.selector().c_str(), this, true);
}

WebInputBackend::~WebInputBackend() { Listen(canvas_.selector().c_str(), this, false); }

void WebInputBackend::OnPress(Vec2 position) { samples_.Button(true, position); }

void WebInputBackend::OnMove(Vec2 position) { samples_.Move(position); }

void WebInputBackend::OnRelease(Vec2 position) { samples_.Button(false, position); }

void WebInputBackend::LiftFinger() {
  finger_ = -1;
  if (samples_.isDown()) samples_.Button(false, samples_.position());
}

void WebInputBackend::Poll(std::vector<PointerSample>& out) { samples_.Drain(out); }

}  // namespace egg
