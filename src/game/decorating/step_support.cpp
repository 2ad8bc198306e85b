// The decorating steps' shared helpers.
#include "game/decorating/step_support.h"

#include "game/hud/swipe_hint_image.h"
#include "game/sound/audio_manager_main.h"
#include "platform/core/log.h"

namespace egg {

// Builds each log line as step name, colon, message, and looks up the audio manager and tutorial
// hand afresh on each call, so a missing one leads to a log line and nothing more.
void StepSupport::Log(const std::string& what) const { Debug::Log(std::string(step_) + ": " + what); }

void StepSupport::PlaySound(const char* name) const {
  if (AudioManagerMain* audio = AudioManagerMain::instance.get()) {
    audio->Play(name);
  } else {
    Log(std::string("there is no audio manager, so \"") + name + "\" is not played");
  }
}

SwipeHintImage* StepSupport::Hand() const {
  SwipeHintImage* hand = SwipeHintImage::instance.get();
  if (hand == nullptr) Log("there is no tutorial hand, so no hint is shown");
  return hand;
}

// Looks the hand up through Hand(), so stopping with no hand present also writes that log line.
void StepSupport::StopHand() const {
  if (SwipeHintImage* hand = Hand()) hand->StopHand();
}

}  // namespace egg
