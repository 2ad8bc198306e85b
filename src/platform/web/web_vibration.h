// The phone's motor from the browser: navigator.vibrate(milliseconds) where the browser has
// it (Android's); elsewhere (iOS Safari, computers) pulses go nowhere, silently.
//
//   desc.vibration = std::make_shared<WebVibrationBackend>();   // EngineDesc
#pragma once

#include "platform/haptics/vibration.h"

namespace egg {

class WebVibrationBackend final : public VibrationBackend {
 public:
  WebVibrationBackend();
  void Vibrate(int milliseconds) override;
  // The browser offers navigator.vibrate.
  bool available() const { return available_; }
  // Pulses handed to the browser so far (which may still drop them, e.g. before a tap).
  int sentCount() const { return sent_; }

 private:
  bool available_ = false;
  int sent_ = 0;
};

}  // namespace egg
