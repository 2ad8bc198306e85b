// The desktop sound device: plays the engine's voices through OpenAL Soft. Each clip is
// uploaded once into an AL buffer; voices and one-shots borrow sources from a fixed pool.
//
//   if (auto device = OpenAlAudioBackend::Open()) desc.audio = std::move(device);   // EngineDesc
//
// Like every AudioBackend (audio_backend.h) it keeps no timing of its own. A finished source
// goes back to the pool the next time one is needed, or at Update().
//
// The envelopes of audio_backend.h are made in the samples, as OpenAL has no gain ramps: a
// loop with a fade-in plays a second buffer of its clip, the first fadeIn seconds rising from
// silence and looping (AL_SOFT_loop_points) over the whole clip after them; a stop puts the
// next fadeOut seconds of the wave, falling to silence, on the source in place of the voice,
// from the very sample it had reached, and the source is free again when that has played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace egg {

struct OpenAlAudioDesc {
  std::string deviceName;  // an OpenAL output device; empty: the system's default
  int sourceCount = 32;    // AL sources shared by all voices and one-shots (1..256)
  std::vector<MixerGain> mixerGains = DefaultMixerGains();  // groups not listed play at gain 1
};

class OpenAlAudioBackend final : public AudioBackend {
 public:
  // The default (or named) output device, or null with one log line when there is none,
  // so the game runs silent.
  static std::unique_ptr<OpenAlAudioBackend> Open(const OpenAlAudioDesc& desc = {});
  // A device that plays into memory instead of a sound card: Render() pulls its mono mix.
  // For tests and offline mixes; null with a log line where OpenAL lacks loopback devices.
  static std::unique_ptr<OpenAlAudioBackend> OpenLoopback(int sampleRate, const OpenAlAudioDesc& desc = {});

  ~OpenAlAudioBackend() override;
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  // AudioBackend
  void StartVoice(const AudioVoice& voice) override;
  void StartOneShot(const AudioVoice& voice) override;
  void StopVoices(const AudioVoice& voice) override;
  void SetVolume(const AudioVoice& voice) override;
  void SetPitch(const AudioVoice& voice) override;
  void SetLoop(const AudioVoice& voice) override;
  void SetMixer(const AudioVoice& voice) override;
  void SetListenerVolume(float volume) override;

  // Returns the sources whose sound has ended to the pool and frees the AL buffers of
  // clips nobody holds any more. Optional: call once a frame where convenient.
  void Update();

  // Loopback devices only: mixes the next `frames` samples (seconds = frames / sampleRate)
  // of everything playing, mono, -1..1. Empty for a device with a sound card.
  std::vector<float> Render(int frames);

  // The gain `mixer` puts on its voices (1 for none).
  float MixerGainOf(const AudioMixerGroup* mixer);
  // Sources now bound to a voice that has not ended.
  int busySourceCount();
  // AL buffers held, one per clip played so far whose clip still exists.
  int bufferCount() const { return static_cast<int>(buffers_.size()); }
  int sourceCount() const { return static_cast<int>(slots_.size()); }
  const std::string& deviceName() const { return deviceName_; }

 private:
  struct Device;  // the AL device and context, kept out of this header
  struct Slot {
    uint32_t source = 0;               // AL source name
    bool busy = false;
    ObjectId owner;                    // the AudioSource the voice belongs to
    bool own = false;                  // its own voice (true) or a one-shot
    bool loop = false;                 // an own voice that starts over at its end
    std::shared_ptr<AudioClip> clip;   // held while it plays, so its buffer stays valid
    float volume = 1;                  // the source's volume
    float volumeScale = 1;             // the one-shot's own factor
    float mixerGain = 1;
    uint64_t started = 0;              // order of starts, to pick which one-shot gives way
    int entrySamples = 0;              // playing the clip's loop entry, whose first samples rise
    uint32_t tail = 0;                 // a stopped voice's last samples, falling; freed with the slot
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    uint32_t buffer = 0;
    uint32_t entry = 0;       // the loop entry (0 until a loop with a fade-in plays the clip)
    int entrySamples = 0;     // how many of its first samples rise from silence
  };

  OpenAlAudioBackend(std::unique_ptr<Device> device, const OpenAlAudioDesc& desc);
  static std::unique_ptr<OpenAlAudioBackend> Create(std::unique_ptr<Device> device, const OpenAlAudioDesc& desc);

  void Start(const AudioVoice& voice, bool own);
  // The AL buffer of `clip`, uploaded on first use; 0 for a clip without samples. With
  // `fadeIn` seconds, the loop entry instead (made on first use; the plain buffer where
  // OpenAL has no loop points), and how many samples it rises over.
  uint32_t BufferOf(const std::shared_ptr<AudioClip>& clip, float fadeIn = 0, int* entrySamples = nullptr);
  // Ends the slot's voice by falling to silence over `seconds` from the sample it is at; the
  // slot belongs to nobody from now on and is released when the fall has played.
  void FadeOut(Slot& slot, float seconds);
  // A free source, recycling ended ones; when all sound on, the oldest one-shot (or, if
  // none, the oldest voice) gives way. Null only when the pool is empty.
  Slot* Acquire();
  void Release(Slot& slot);
  bool Ended(const Slot& slot) const;
  void ApplyGain(const Slot& slot) const;
  // Makes this device's context the current one (tests may hold several devices).
  void MakeCurrent() const;

  std::unique_ptr<Device> device_;
  std::string deviceName_;
  std::vector<Slot> slots_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::vector<MixerGain> mixerGains_;
  std::vector<std::string> unknownMixers_;  // reported once each
  std::vector<std::string> silentClips_;    // names of clips without samples, reported once each
  uint64_t starts_ = 0;
  bool warnedFull_ = false;
};

}  // namespace egg
