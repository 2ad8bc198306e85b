// A short praise word shown at a random place of the screen for 2 seconds over a random
// background burst. Its operations are bound to buttons and events at design time.
#pragma once

#include <string>
#include <vector>

#include "platform/particles/particles.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// Data asset: the praise words. Read-only at run time.
struct TextEffectData {
  std::vector<std::string> phrases;  // TextEffect::Play() picks one of these
};

class TextEffect : public Component {
  EGG_COMPONENT(TextEffect)
  static Ref<TextEffect> instance;  // the first live TextEffect; later ones stay unregistered

  // Design-time settings.
  Ref<Canvas> canvas;                             // the canvas that shows the text
  Ref<Text> effectText;                           // the label that receives the phrase
  Ref<RectTransform> holder;                      // carries the label; shown, hidden and moved as a whole
  const TextEffectData* textEffectData = nullptr; // the phrase list (an asset that outlives scenes)
  std::vector<Ref<ParticleSystem>> wordsBgParticles;  // bursts played behind the text

  void Awake() override;

  // Puts the canvas on the main camera's view, 0.1 world units in front of it.
  void Setup();
  // A random phrase at a random place, over a random background burst, for 2 s.
  void Play();
  // `data` at a random place for 2 s, without a background burst.
  void Play(const std::string& data);

 private:
  // Moves the holder to a random anchored position: x in [-250, 250), y in [-325, 400)
  // canvas units, whole units, x drawn first.
  void ShowAtRandomPlace();
  // Hides the holder 2 s after it starts. Each Play starts one, and the first to end hides
  // the text, so a Play during another's 2 s shows only for the rest of them.
  Sequence DeactivateAfter();
};

}  // namespace egg
