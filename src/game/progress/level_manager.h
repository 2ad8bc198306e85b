// The level stage machine: colouring, then spray, then decoration, each closed by the HUD's
// Next button; the press in the last stage starts the finale. Also rates the finished egg.
#pragma once

#include "game/progress/egg_variation_data.h"
#include "game/hud/step_prompt.h"
#include "game/services/screen_capture_util.h"
#include "platform/camera/camera.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {

class Egg;
class EggBasketHolder;
class CharcterHolder;
class ColoringFirstStep;
class SpraySecondStep;
class DecorationStep_Manager;

enum class GameStages : int32_t { coloringEgg = 0, spray = 1, decorations4 = 2 };

class LevelManager : public Component, public ShareSubject, public PlayStepSource {
  EGG_COMPONENT(LevelManager)
  static Ref<LevelManager> instance;  // the registered stage machine of this scene

  GameStages currentStage = GameStages::coloringEgg;   // the stage under way
  Ref<Camera> mainCamera;                                // scene camera, moved by the finale
  Ref<EggBasketHolder> eggBasket;                        // the finale's basket
  Ref<CharcterHolder> charcterHolder;                    // the finale's customer
  Ref<Transform> doorTransform;                          // the finale's door; its parent is the frame
  Ref<ColoringFirstStep> coloringFirstStep;              // step of the colouring stage
  Ref<SpraySecondStep> spraySecondStep;                  // step of the spray stage
  Ref<DecorationStep_Manager> decorationStep;            // step of the decoration stage
  Ref<ParticleSystem> endParticles;                      // played when the finale starts
  Ref<ParticleSystem> showerParticles;                   // played when the win panel opens
  const EggVariationData* eggVariationData = nullptr;    // the level's variation (catalogue entry)
  bool showHint = false;                                 // steps show the tutorial hand
  Ref<Egg> currentEgg;                                   // the level's egg

  void Awake() override;
  void Start() override;

  // Stores the variation and the egg, then opens the colouring step.
  void SetupLevel(const EggVariationData& variationData, Egg& instantiatedEgg);
  // Bound to the HUD's Next button: closes the current stage and opens the next.
  void OnNextButtonPressed();
  // In [0.4, 1]: 1 when both halves match the variation's targets.
  float CalculateRating();
  Egg* ReturnCurrentEgg() const;
  // The screenshot share's view: the current egg's object and the HUD's.
  GameObject* ShareEgg() const override;
  GameObject* ShareHud() const override;
  // The step prompt's view of the stage under way.
  Step CurrentPlayStep() const override;
  // The finale of the level.
  Sequence EndWait();
  void ShowHintInGame() { showHint = true; }
  void SetColoringMold(GameObject& t);
  void SetSprayCoverHolder(class MoldCoverHolder& holder, Color spraycolor);
  void SetTopDecorationPart(GameObject& t);

  // Finale runs started so far, for tests and the headless runner.
  int finaleStarts() const { return finaleStarts_; }

 private:
  int finaleStarts_ = 0;
};

}  // namespace egg
