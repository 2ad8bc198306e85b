// The audio device as the engine sees it: voices started and stopped per source, their
// settings while they sound, and the listener's global volume. The engine keeps all playback
// state itself (AudioSource, AudioSystem); a backend only makes the sound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/object.h"

namespace egg {

// How long a voice takes to rise from silence as a loop starts, and to fall to silence when
// it is stopped or cut off by a restart: a loop starts anywhere in its wave and a stop comes
// anywhere in it, and a step from silence to the wave (or back) clicks. Long enough to take
// the click away, short enough to be heard as a clean start and stop, not a fade.
inline constexpr float kVoiceFadeSeconds = 0.012f;

// Everything a device needs to know about the voice of one source, with the values already
// checked: volume in 0..1 (0 when the source is muted), pitch in 0..3.
struct AudioVoice {
  ObjectId source;           // the AudioSource component the voice belongs to
  std::string sourceName;    // name of that source's object
  std::shared_ptr<AudioClip> clip;  // what it plays (null in the setting changes is fine)
  float volume = 1;          // the source's linear gain, 0..1, before the listener's volume
  float volumeScale = 1;     // one-shots: their own gain on top of `volume`, 0..1
  float pitch = 1;           // playback rate: 2 plays twice as fast, an octave higher
  bool loop = false;         // the source's own voice only; one-shots never loop
  float fadeIn = 0;          // StartVoice: seconds from silence to the voice's gain (a loop's start)
  float fadeOut = 0;         // StopVoices, and the cut-off of StartVoice: seconds down to silence
  std::shared_ptr<AudioMixerGroup> mixer;  // output route; null: straight to the master mix
};

// The gain a device puts on the voices routed to a named mixer group. A device given a list
// of these plays a group that is not in it at gain 1, with one log line per unknown name.
struct MixerGain {
  std::string name;  // AudioMixerGroup::name, compared exactly
  float gain = 1;    // linear, 0..1
};

// The game's routes: effects and music at full gain, and the "low" routes that duck them.
inline std::vector<MixerGain> DefaultMixerGains() {
  return {{"normal", 1.0f}, {"low", 0.35f}, {"Music", 1.0f}, {"MusicLow", 0.35f}};
}

// The calls every device answers, described here once; a backend's own header describes only
// what it adds.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts the source's own voice at the start of voice.clip, rising from silence over
  // voice.fadeIn. A voice of the same source that is still sounding is cut off first (falling
  // to silence over voice.fadeOut, beside the new one); its one-shots go on.
  virtual void StartVoice(const AudioVoice& voice) = 0;
  // Starts an extra voice of the source at volume × volumeScale that overlaps everything
  // else and ends with its clip.
  virtual void StartOneShot(const AudioVoice& voice) = 0;
  // Silences the source's own voice and all of its one-shots, each falling to silence over
  // voice.fadeOut from where it is. Nothing of the source is heard after that, and the calls
  // that follow for the source never reach the fading sound.
  virtual void StopVoices(const AudioVoice& voice) = 0;
  // A sounding source's setting changed; `voice` holds the new values. Volume, pitch and
  // mixer apply to its one-shots too (each keeps its volumeScale); loop only to its own voice.
  virtual void SetVolume(const AudioVoice& voice) = 0;
  virtual void SetPitch(const AudioVoice& voice) = 0;
  virtual void SetLoop(const AudioVoice& voice) = 0;
  virtual void SetMixer(const AudioVoice& voice) = 0;
  // The global volume every voice is multiplied by, 0..1.
  virtual void SetListenerVolume(float volume) = 0;
};

// No device: the engine still keeps time and state, nothing is heard. The default.
class NullAudioBackend final : public AudioBackend {
 public:
  void StartVoice(const AudioVoice& /*voice*/) override {}
  void StartOneShot(const AudioVoice& /*voice*/) override {}
  void StopVoices(const AudioVoice& /*voice*/) override {}
  void SetVolume(const AudioVoice& /*voice*/) override {}
  void SetPitch(const AudioVoice& /*voice*/) override {}
  void SetLoop(const AudioVoice& /*voice*/) override {}
  void SetMixer(const AudioVoice& /*voice*/) override {}
  void SetListenerVolume(float /*volume*/) override {}
};

}  // namespace egg
