// navigator.vibrate, when the browser has it.
#include "platform/web/web_vibration.h"

#include <emscripten/emscripten.h>

#include "platform/core/log.h"

namespace egg {
namespace {

EM_JS(int, egg_web_can_vibrate, (), {
  return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});

// Notes the player's first touch, click or key on this page in window.eggTouchedPage.
EM_JS(void, egg_web_watch_first_touch, (), {
  if (typeof window === 'undefined' || window.eggTouchedPage) return;
  var touched = function() { window.eggTouchedPage = true; };
  ['pointerdown', 'touchstart', 'keydown'].forEach(function(type) {
    window.addEventListener(type, touched, { capture: true, once: true, passive: true });
  });
});

// No pulse before the player has touched this page: the level's start would buzz the phone
// on a reload, which some browsers allow after a tap on an earlier page of the same site,
// and browsers refuse one before any tap at all, with a console error. Such a pulse is
// dropped here. 1 when the pulse was handed to the browser.
EM_JS(int, egg_web_vibrate, (int milliseconds), {
  if (typeof window !== 'undefined' && !window.eggTouchedPage) return 0;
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
  if (!available_) {
    Debug::Log("vibration: this browser has no navigator.vibrate; pulses are not felt");
    return;
  }
  egg_web_watch_first_touch();
}

void WebVibrationBackend::Vibrate(int milliseconds) {
  if (!available_ || milliseconds <= 0) return;
  if (egg_web_vibrate(milliseconds)) ++sent_;
}

}  // namespace egg
