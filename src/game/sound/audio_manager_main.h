// The game's one audio component: sound effects by name, a random variant of a named
// group, the background music on and off, and the sound-effects switch of the settings.
// It lives on a root object of the game scene and survives every reload of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {

// One named single sound.
struct SoundClips {
  std::shared_ptr<AudioClip> clip;  // the sound
  std::string clipName;             // the name callers use; compared exactly, case included
  float Volume = 1;                 // volume of this entry's audio source, 0..1
  Ref<AudioSource> audioSource;     // the entry's own source, made when the manager is created
};

// One named group of variants, one of which plays at random.
struct ClipsRandom {
  std::vector<std::shared_ptr<AudioClip>> clips;  // the variants; at least one
  std::string clipName;                           // the group's name
  float Volume = 1;                               // volume of the group's audio source, 0..1
  Ref<AudioSource> audioSource;  // the group's own source; its clip is replaced at each play
};

class AudioManagerMain : public Component {
  EGG_COMPONENT(AudioManagerMain)

  static Ref<AudioManagerMain> instance;  // the registered manager

  bool musicMuted = false;                   // music state of MusicButtonPressed only
  std::vector<SoundClips> soundClips;        // single sounds, searched in this order
  std::vector<ClipsRandom> clipsRandom;      // groups of variants, searched in this order
  Ref<AudioSource> effectsSource;            // shared source of PlaySingle and RandomizeSFX
  Ref<AudioSource> musicSource;              // background music; plays its clip while enabled
  float lowPitchRange = 0.95f;               // lowest random pitch of RandomizeSFX
  float highPitchRange = 1.05f;              // highest random pitch of RandomizeSFX
  std::shared_ptr<AudioMixerGroup> normalMixer;  // the music's normal output route
  std::shared_ptr<AudioMixerGroup> lowMixer;     // the music's low output route

  void Awake() override;

  // Plays the single sound `name` from its start; one still sounding is restarted.
  void Play(std::string_view name);
  // Plays a random variant of the group `name`.
  void PlayRandomized(std::string_view name);
  // Stops the single sound `name`, whatever the switch says.
  void StopSound(std::string_view name);
  void PlayMainMusic();   // enables the music source, so the music plays
  void StopMainMusic();   // disables the music source, so the music is silent
  // Plays "button", then turns the music off if it was on and on if it was off.
  void MusicButtonPressed();
  void DisableSFX();  // silences Play, PlayRandomized and PlaySingle
  void EnableSFX();
  void SetLowMixer();      // routes the music through lowMixer
  void SetnormalMixer();   // routes the music through normalMixer
  void DisableAudioLisner();  // global volume 0
  void EnableAudioLisner();   // global volume 1
  // Plays `audioClip` once on effectsSource beside whatever it plays (one-shots overlap).
  void PlaySingle(std::shared_ptr<AudioClip> audioClip);
  bool EffectSourceIsPlaying();
  // Plays a random clip of `clips` on effectsSource at a random pitch, which stays set.
  void RandomizeSFX(const std::vector<std::shared_ptr<AudioClip>>& clips);

 private:
  bool sfxDisabled = false;  // the sound-effects switch: true silences the effect operations
};

}  // namespace egg
