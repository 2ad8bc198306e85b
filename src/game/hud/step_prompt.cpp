// StepPrompt: reads the play step (PlayStepSource) every frame; writes only its own labels.
#include "game/hud/step_prompt.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"

namespace egg {

// Written as a negated comparison so that a NaN `needed` takes this branch too, along with zero
// and negative amounts. With nothing to divide by, any positive paint counts as full; otherwise 3
// of 4 seconds gives 0.75.
float StepPrompt::MeterFill(float painted, float needed) {
  if (!(needed > 0) || std::isnan(painted)) return painted > 0 ? 1.0f : 0.0f;
  return std::clamp(painted / needed, 0.0f, 1.0f);
}

// The switch only fills local values, which are applied to the scene afterwards. With no play step
// source they keep their defaults, so the card and meter are hidden and the fill is 0.
void StepPrompt::LateUpdate() {
  const PlayStepSource* level = PlayStepSource::Current();
  const std::string* text = nullptr;
  bool meter = false;
  float fill = 0;
  if (level != nullptr) {
    const PlayStepSource::Step step = level->CurrentPlayStep();
    switch (step.stage) {
      case PlayStepSource::Step::Stage::colouring:
        // The first dip shows Next, but a two-colour egg still needs the picture.
        if (step.present) text = &colouringText;
        break;
      case PlayStepSource::Step::Stage::spray:
        if (step.present) {
          fill = step.hasGun ? MeterFill(step.painted, step.needed) : 0;
          if (!step.moldCovered) {
            // At a full meter no text is chosen, so the card hides while the meter stays up as
            // long as the step is playing.
            if (step.isPlaying) text = &coverText;
          } else if (fill < 1) {
            text = &sprayText;
          }
          meter = step.moldCovered && step.isPlaying;
        }
        break;
      case PlayStepSource::Step::Stage::decoration:
        if (step.present && step.isPlaying) text = &decorationText;
        break;
    }
  }
  if (GameObject* card = prompt.get()) {
    if (card->activeSelf() != (text != nullptr)) card->SetActive(text != nullptr);
  }
  if (text != nullptr) {
    if (Text* l = label.get(); l != nullptr && l->text != *text) l->text = *text;
  }
  if (GameObject* m = sprayMeter.get()) {
    if (m->activeSelf() != meter) m->SetActive(meter);
  }
  if (Image* f = sprayFill.get()) f->fillAmount = fill;
}

}  // namespace egg
