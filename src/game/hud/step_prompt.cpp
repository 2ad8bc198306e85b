// StepPrompt: reads the stage machine and its steps every frame; writes only its own labels.
#include "game/hud/step_prompt.h"

#include <algorithm>
#include <cmath>

#include "game/decorating/air_prush.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/spray_second_step.h"
#include "game/progress/level_manager.h"

namespace egg {

float StepPrompt::MeterFill(float painted, float needed) {
  if (!(needed > 0) || std::isnan(painted)) return painted > 0 ? 1.0f : 0.0f;
  return std::clamp(painted / needed, 0.0f, 1.0f);
}

void StepPrompt::LateUpdate() {
  const LevelManager* level = LevelManager::instance.get();
  const std::string* text = nullptr;
  bool meter = false;
  float fill = 0;
  if (level != nullptr) {
    switch (level->currentStage) {
      case GameStages::coloringEgg:
        // The first dip shows Next, but a two-colour egg still needs the picture.
        if (level->coloringFirstStep) text = &colouringText;
        break;
      case GameStages::spray:
        if (const SpraySecondStep* spray = level->spraySecondStep.get()) {
          const AirPrush* gun = spray->sprayHolder.get();
          fill = gun != nullptr ? MeterFill(gun->currentPainttime, gun->paintTime) : 0;
          if (!spray->moldCovered) {
            if (spray->isPlaying) text = &coverText;
          } else if (fill < 1) {
            text = &sprayText;
          }
          meter = spray->moldCovered && spray->isPlaying;
        }
        break;
      case GameStages::decorations4:
        if (const DecorationStep_Manager* decoration = level->decorationStep.get()) {
          if (decoration->isPlaying) text = &decorationText;
        }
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
