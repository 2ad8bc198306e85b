// The line that tells a player what to do now, under the HUD's top bar: one prompt per play
// step, shown while that step waits for the player's move (all through the colouring, where
// the picture decides; the covering tap; the spray until the covers have their paint; the
// decoration's tap) and hidden otherwise. It also shows and fills the spray meter: how much
// of the paint the covers still need, from the covering until Next is pressed.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace egg {

// The play step under way, as the prompt reads it from the stage machine above the HUD:
// LevelManager (game/progress) implements it; Current() is its registered instance, null when
// the scene has none (PlayStepSource::Current is defined with LevelManager).
class PlayStepSource {
 public:
  struct Step {
    enum class Stage { colouring, spray, decoration } stage = Stage::colouring;
    bool present = false;      // the stage's step is in the scene
    bool isPlaying = false;    // the spray or decoration step waits for the player
    bool moldCovered = false;  // the spray step's cover has closed
    bool hasGun = false;       // the spray step has its gun, whose paint seconds follow
    float painted = 0;
    float needed = 0;
  };
  virtual ~PlayStepSource() = default;
  static const PlayStepSource* Current();
  virtual Step CurrentPlayStep() const = 0;
};

class StepPrompt : public Component {
  EGG_COMPONENT(StepPrompt)

  Ref<GameObject> prompt;      // the prompt's card; design-time
  Ref<Text> label;             // its text
  Ref<GameObject> sprayMeter;  // the spray meter, shown while the covers take paint
  Ref<Image> sprayFill;        // its fill, 0..1

  std::string colouringText = "Match the picture!";
  std::string coverText = "Tap the cover!";
  std::string sprayText = "Spray over the egg!";
  std::string decorationText = "Tap when it's over the egg!";

  // The meter's fill for `painted` seconds of the `needed` ones, 0..1.
  static float MeterFill(float painted, float needed);

  void LateUpdate() override;
};

}  // namespace egg
