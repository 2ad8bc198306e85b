// The settings panel: a button that opens and closes it, three stored on/off toggles (sound
// effects, music, vibration), a restart button and a level-selection button. Each scene load
// re-applies the choices that are stored as off; a press flips one choice, applies it,
// stores it at once and slides its knob to the new side.
#pragma once

#include <memory>
#include <string>

#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace egg {

class GameObject;

// Every toggle is authored in its on look: background holderGreen, knob activeSprite, the
// knob's anchored position at (35, 0) canvas units.
class SettingsHolder : public Component {
  EGG_COMPONENT(SettingsHolder)

  Ref<GameObject> buttonsHolder;            // the panel of settings buttons; hidden while closed
  bool isOpen = false;                      // the panel is open
  std::shared_ptr<Sprite> holderGrey;       // toggle background, off look
  std::shared_ptr<Sprite> holderGreen;      // toggle background, on look
  std::shared_ptr<Sprite> activeSprite;     // toggle knob, on look
  std::shared_ptr<Sprite> notActiveSprite;  // toggle knob, off look
  Ref<Image> volumeImage;                   // background of the sound-effects toggle
  Ref<Image> volumeStateImage;              // knob of the sound-effects toggle; has a RectTransform
  bool isVolumeOff = false;                 // sound effects are off
  Ref<Image> musicImage;                    // background of the music toggle
  Ref<Image> musicStateImage;               // knob of the music toggle; has a RectTransform
  bool ismusicOff = false;                  // music is off
  Ref<Image> vibrateImage;                  // background of the vibration toggle
  Ref<Image> vibrateStateImage;             // knob of the vibration toggle; has a RectTransform
  bool isVibrateOff = false;                // vibration is off
  std::string volumeIdMuted = "volumeSId";  // preference key of the sound-effects choice: 1 off, else on
  std::string musicIDMuted = "musicSId";    // preference key of the music choice
  std::string vibrateIdMuted = "vibrateSId";  // preference key of the vibration choice

  // Re-applies the choices stored as off (exactly 1), in the order sound effects, music,
  // vibration, and shows their toggles in the off look at once.
  void Start() override;

  // Opens the panel when closed, closes it when open.
  void OnSettingsButtonPressed();
  // Closes the panel if it is open.
  void CloseSettings();
  // Each flips its choice, applies it, stores 0 (on) or 1 (off), saves the store and slides
  // the knob to x = 35 (on) or -35 (off) over 0.5 s.
  void OnSFXSoundButtonPressed();
  void OnMusicButtonPressed();
  void OnVibrateButtonPressed();
  // Reloads the game scene with the stored level.
  void OnReloadButtonPressed();
  // Opens the level selection on the HUD.
  void OnLevelSelectionButtonPressed();

  // Anchored x of a knob in the on and off looks, canvas units.
  static constexpr float kKnobOnX = 35;
  static constexpr float kKnobOffX = -35;
  // Length of the knob's slide, seconds.
  static constexpr float kKnobSlideSeconds = 0.5f;

 private:
  enum class Choice { soundEffects, music, vibration };

  // The parts of one toggle, for the steps the three have in common.
  struct Toggle {
    Ref<Image>& background;
    Ref<Image>& knob;
    bool& isOff;
    const std::string& key;
    const char* label;  // for log lines
  };
  Toggle ToggleOf(Choice choice);

  void ReapplyStoredOff(Choice choice);
  void Press(Choice choice);
  // Drives the audio manager or the vibration plug-in for `choice`.
  static void Apply(Choice choice, bool off);
};

}  // namespace egg
