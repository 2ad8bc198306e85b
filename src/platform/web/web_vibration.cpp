// navigator.vibrate, when the browser has it.
#include "platform/web/web_vibration.h"

#include <emscripten/emscripten.h>

#include "platform/core/log.h"

namespace egg {
namespace {

EM_JS(int, egg_web_can_vibrate, (), {
  return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});

// Browsers refuse a pulse before the page's first tap, with a console error; such a pulse
// is dropped here instead. 1 when the pulse was handed to the browser.
EM_JS(int, egg_web_vibrate, (int milliseconds), {
  var activation = navigator.userActivation;
  if (activation && !activation.hasBeenActive) return 0;
  try {
    navigator.vibrate(milliseconds);
    return 1;
  } catch (e) {
    return 0;
  }
});

}  // namespace

WebVibrationBackend::WebVibrationBackend() : available_(egg_web_can_vibrate() != 0) {
  if (!available_) Debug::Log("vibration: this browser has no navigator.vibrate; pulses are not felt");
}

void WebVibrationBackend::Vibrate(int milliseconds) {
  if (!available_ || milliseconds <= 0) return;
  if (egg_web_vibrate(milliseconds)) ++sent_;
}

}  // namespace egg
