// The engine's services, started with the engine from its description and kept for its whole
// life: the one place the scene module reaches the service modules.
#include "platform/ads/ad_sdk.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/haptics/vibration.h"
#include "platform/input/input.h"
#include "platform/prefs/preferences.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/engine.h"
#include "platform/share/share_sheet.h"

namespace egg {

void Engine::StartServices() {
  // Those with frame phases run them in the order they are made: the pointer is sampled
  // before the sounds move on and before the ad callbacks arrive. The stored preferences
  // are read now, so a damaged file is reported at start.
  System<InputSystem>();
  System<AudioSystem>();
  System<AdSystem>();
  System<ScreenCapture>();
  System<VibrationSystem>();
  System<AnalyticsSystem>();
  System<ShareSystem>();
  System<PreferenceSystem>();
}

}  // namespace egg
