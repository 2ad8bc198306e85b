// SettingsHolder: the panel's open state, the first-frame re-apply of stored off choices and
// the toggle press shared by the three choices.
#include "game/hud/settings_holder.h"

#include <string>

#include "game/sound/audio_manager_main.h"
#include "game/hud/game_progress.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "game/hud/ui_manager.h"

namespace egg {

namespace {

// A choice is off only when exactly 1 is stored; anything else, or nothing, means on.
constexpr int kStoredOff = 1;
// Doubles as the default for GetInt, so a key that was never written reads as on.
constexpr int kStoredOn = 0;

// A missing image costs only a log line; the caller carries on with the rest of the toggle.
void SetSprite(const Ref<Image>& image, const std::shared_ptr<Sprite>& sprite, const char* label,
               const char* part) {
  if (Image* live = image.get()) {
    live->sprite = sprite;
  } else {
    Debug::Log(std::string("SettingsHolder: the ") + part + " of the " + label + " toggle is not set");
  }
}

// The knob's rectangle, or null with a log line.
RectTransform* KnobRect(const Ref<Image>& knob, const char* label) {
  Image* live = knob.get();
  RectTransform* rect = live != nullptr ? live->gameObject().GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) Debug::Log(std::string("SettingsHolder: the knob of the ") + label + " toggle has no RectTransform");
  return rect;
}

}  // namespace

// The result holds references to this component's members, so writing toggle.isOff changes
// isVolumeOff, ismusicOff or isVibrateOff itself. It is built for each call and must not outlive
// the component.
SettingsHolder::Toggle SettingsHolder::ToggleOf(Choice choice) {
  switch (choice) {
    case Choice::music:
      return {musicImage, musicStateImage, ismusicOff, musicIDMuted, "music"};
    case Choice::vibration:
      return {vibrateImage, vibrateStateImage, isVibrateOff, vibrateIdMuted, "vibration"};
    // Leaves the switch for the return below it, which gives every path a result. A new choice
    // without its own case would end up driving the sound-effects toggle.
    case Choice::soundEffects:
      break;
  }
  return {volumeImage, volumeStateImage, isVolumeOff, volumeIdMuted, "sound-effects"};
}

void SettingsHolder::Apply(Choice choice, bool off) {
  // Vibration is handled before the audio manager is looked up, so it works in a scene that has
  // none.
  if (choice == Choice::vibration) {
    if (off) {
      Vibration::Disable();
    } else {
      Vibration::Enable();
    }
    return;
  }
  AudioManagerMain* audio = AudioManagerMain::instance.get();
  if (audio == nullptr) {
    Debug::Log("SettingsHolder: no AudioManagerMain is registered, so the choice is stored but not applied");
    return;
  }
  if (choice == Choice::soundEffects) {
    if (off) {
      audio->DisableSFX();
    } else {
      audio->EnableSFX();
    }
  } else if (off) {
    audio->StopMainMusic();
  } else {
    audio->PlayMainMusic();
  }
}

// Only off choices need work, because the toggles are authored in their on look with their flags
// false.
void SettingsHolder::Start() {
  ReapplyStoredOff(Choice::soundEffects);
  ReapplyStoredOff(Choice::music);
  ReapplyStoredOff(Choice::vibration);
}

void SettingsHolder::ReapplyStoredOff(Choice choice) {
  Toggle toggle = ToggleOf(choice);
  if (PlayerPrefs::GetInt(toggle.key, kStoredOn) != kStoredOff) return;
  SetSprite(toggle.background, holderGrey, toggle.label, "background");
  // Press decides by this flag and not by the store, so without it the first press on a stored-off
  // toggle would switch it off again.
  toggle.isOff = true;
  Apply(choice, true);
  // The knob is placed directly, with no slide, so the panel already looks right when it is first
  // opened.
  if (RectTransform* rect = KnobRect(toggle.knob, toggle.label)) rect->SetAnchoredPosition(Vec2(kKnobOffX, 0));
  SetSprite(toggle.knob, notActiveSprite, toggle.label, "knob");
}

// Flips the choice held in the flag. Sound effects that are on, for example, get the grey
// background and the off knob, isVolumeOff becomes true, the effects are disabled, 1 is stored
// under volumeIdMuted and the knob slides to x = -35.
void SettingsHolder::Press(Choice choice) {
  Toggle toggle = ToggleOf(choice);
  float targetX = 0;
  if (toggle.isOff) {
    SetSprite(toggle.background, holderGreen, toggle.label, "background");
    SetSprite(toggle.knob, activeSprite, toggle.label, "knob");
    toggle.isOff = false;
    Apply(choice, false);
    targetX = kKnobOnX;
    PlayerPrefs::SetInt(toggle.key, kStoredOn);
  } else {
    SetSprite(toggle.background, holderGrey, toggle.label, "background");
    SetSprite(toggle.knob, notActiveSprite, toggle.label, "knob");
    toggle.isOff = true;
    Apply(choice, true);
    targetX = kKnobOffX;
    PlayerPrefs::SetInt(toggle.key, kStoredOff);
  }
  // Both branches are saved here, ahead of the knob lookup, so a toggle without a knob rectangle
  // still keeps its choice.
  PlayerPrefs::Save();
  if (RectTransform* rect = KnobRect(toggle.knob, toggle.label)) DOAnchorPos(*rect, Vec2(targetX, 0), kKnobSlideSeconds);
}

// isOpen flips even when buttonsHolder is not set. The flag is not read back from the panel, so
// the panel's authored active state has to match isOpen's starting value, or the first press shows
// no change.
void SettingsHolder::OnSettingsButtonPressed() {
  isOpen = !isOpen;
  if (GameObject* panel = buttonsHolder.get()) {
    panel->SetActive(isOpen);
  } else {
    Debug::Log("SettingsHolder: buttonsHolder is not set, so the panel is not shown or hidden");
  }
}

void SettingsHolder::CloseSettings() {
  // Makes a call on a closed panel do nothing, not even log a missing buttonsHolder.
  if (!isOpen) return;
  isOpen = false;
  if (GameObject* panel = buttonsHolder.get()) {
    panel->SetActive(false);
  } else {
    Debug::Log("SettingsHolder: buttonsHolder is not set, so the panel is not hidden");
  }
}

void SettingsHolder::OnSFXSoundButtonPressed() { Press(Choice::soundEffects); }

void SettingsHolder::OnMusicButtonPressed() { Press(Choice::music); }

void SettingsHolder::OnVibrateButtonPressed() { Press(Choice::vibration); }

void SettingsHolder::OnReloadButtonPressed() {
  // Looked up at each press and not kept, so no pointer to the progress object is held between
  // presses.
  if (GameProgress* game = GameProgress::Current()) {
    game->OnRestartLevel();
  } else {
    Debug::Log("SettingsHolder: no GameManager is registered, so the level is not reloaded");
  }
}

// Passes the request on to the UIManager. isOpen and buttonsHolder are not touched in this method;
// closing the settings takes CloseSettings or another press of the settings button.
void SettingsHolder::OnLevelSelectionButtonPressed() {
  if (UIManager* ui = UIManager::instance.get()) {
    ui->OnLevelSelectionButtonPressed();
  } else {
    Debug::Log("SettingsHolder: no UIManager is registered, so the level selection is not opened");
  }
}

}  // namespace egg
