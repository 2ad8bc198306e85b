// A component that plays clips on its object: its own voice (Play / Stop, restarted by each
// Play) and overlapping one-shots. Playback follows real time, so it goes on while game time
// is paused; the AudioSystem advances it and passes setting changes on to the device.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace egg {

class AudioSystem;

class AudioSource final : public Component {
  EGG_COMPONENT(AudioSource)

  AudioSource();
  // Copies the settings; the copy starts silent (and plays on enable if playOnAwake).
  AudioSource(const AudioSource& other);
  AudioSource& operator=(const AudioSource&) = delete;

  std::shared_ptr<AudioClip> clip;  // what Play() starts; read at each Play
  float volume = 1;                 // linear gain, 0..1 (outside: clamped, with a warning)
  float pitch = 1;                  // playback rate, 0..3; 2 = twice as fast, an octave up
  bool loop = false;                // the own voice starts over at the end of the clip
  bool playOnAwake = true;          // play `clip` whenever the source becomes enabled
  bool mute = false;                // keeps playing (and time runs) at volume 0
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;  // output route; null: master

  // Starts `clip` from its start on the source's own voice; if that voice still sounds it
  // is cut off and restarted. One-shots go on. Refused with a warning while the source is
  // disabled or its object inactive, or when there is no clip.
  void Play();
  // Silences the own voice and every one-shot of this source.
  void Stop();
  // Plays `oneShotClip` once at volume × volumeScale (volumeScale 0..1) beside whatever
  // sounds: one-shots never cut each other or the own voice off. They follow the source's
  // pitch; `clip` is not changed.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1);

  // True while the own voice has not reached the end of its clip at its pitch (forever when
  // looping), or while a one-shot still sounds.
  bool isPlaying() const;
  // Seconds into the clip of the own voice (in clip time, so it runs pitch times as fast as
  // real time); 0 when the own voice is silent.
  float time() const;
  // Sounds of this source now sounding: the own voice (0 or 1) plus overlapping one-shots.
  int voiceCount() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;

  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // seconds into the clip
  };

  // Moves every voice on by `realSeconds` at the pitch the device plays at; voices past the
  // end of their clips are over. Returns whether anything still sounds.
  bool AdvancePlayback(double realSeconds);
  // Sends the settings that changed since the device last heard of them.
  void SyncSettings(AudioBackend& backend);
  // The voice with the current settings, checked (warnings for values out of range).
  AudioVoice MakeVoice(std::shared_ptr<AudioClip> voiceClip);
  float CheckedVolume();
  float CheckedPitch();
  bool sounding() const { return voicePlaying_ || !oneShots_.empty(); }

  bool voicePlaying_ = false;
  std::shared_ptr<AudioClip> voiceClip_;  // the clip the own voice plays
  double voicePosition_ = 0;              // seconds into voiceClip_
  std::vector<OneShot> oneShots_;
  // What the device was last told, and the raw fields those values came from (so a bad
  // value is reported once, not every frame).
  float sentVolume_ = 1;
  float sentPitch_ = 1;
  bool sentLoop_ = false;
  std::shared_ptr<AudioMixerGroup> sentMixer_;
  float rawVolume_ = 1;
  float checkedVolume_ = 1;
  float rawPitch_ = 1;
  float checkedPitch_ = 1;
};

// The listener: one per scene by custom (on the camera). It has no settings of its own; the
// global volume below belongs to the whole mix of the current engine.
class AudioListener final : public Component {
  EGG_COMPONENT(AudioListener)

  AudioListener() { SetReceivesCallbacks(false); }

  // The global volume every sound is multiplied by, 0..1; 1 when the engine starts.
  static float volume();
  // Values outside 0..1 are clamped with a warning. Reaches the device at once.
  static void SetVolume(float value);
};

}  // namespace egg
