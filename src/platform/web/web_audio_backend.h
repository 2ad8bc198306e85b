// The web build's sound device: the engine's voices played through WebAudio. Each clip's
// samples become one AudioBuffer (on first use); every voice and one-shot is a buffer source
// with its own gain, playbackRate for the pitch, and the buffer's loop flag, into a master
// gain that is the listener's volume. The envelopes of audio_backend.h are gain ramps on the
// voice's own gain; a stopped voice's node stops when its fall has played.
//
//   desc.audio = std::make_shared<WebAudioBackend>();   // EngineDesc
//
// Browsers let a page make sound only after the player touched it. The AudioContext is made
// suspended and resumed on the first touchend or click (iOS unlocks only on touchend). Until
// then looping voices (the music) are started and wait for the context; one-shots are dropped
// rather than all heard at once on the first touch. SetPaused suspends the context while the
// page is hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace egg {

struct WebAudioDesc {
  std::vector<MixerGain> mixerGains = DefaultMixerGains();  // groups not listed play at gain 1
  int maxOneShotsPerSource = 16;  // beyond this a source's oldest one-shot is cut off
};

// The AudioContext as the page sees it.
enum class WebAudioState { unavailable, suspended, running, closed };
const char* WebAudioStateName(WebAudioState state);  // "unavailable", "suspended", ...

class WebAudioBackend final : public AudioBackend {
 public:
  // Makes the AudioContext (suspended) and waits for the first touch to resume it. Without
  // WebAudio in the browser every call does nothing, after one log line.
  explicit WebAudioBackend(const WebAudioDesc& desc = {});
  ~WebAudioBackend() override;
  WebAudioBackend(const WebAudioBackend&) = delete;
  WebAudioBackend& operator=(const WebAudioBackend&) = delete;

  // AudioBackend
  void StartVoice(const AudioVoice& voice) override;
  void StartOneShot(const AudioVoice& voice) override;
  void StopVoices(const AudioVoice& voice) override;
  void SetVolume(const AudioVoice& voice) override;
  void SetPitch(const AudioVoice& voice) override;
  void SetLoop(const AudioVoice& voice) override;
  void SetMixer(const AudioVoice& voice) override;
  void SetListenerVolume(float volume) override;

  // Page hidden: the context is suspended (nothing is heard, nothing runs); shown again: it
  // resumes, if the player has unlocked it.
  void SetPaused(bool paused);
  // Frees the AudioBuffers of clips nobody holds any more. Call once a frame or so.
  void Update();

  WebAudioState state() const;
  // The player's first touch has resumed the context.
  bool unlocked() const;
  // AudioBuffers held, one per clip played so far whose clip still exists.
  int bufferCount() const { return static_cast<int>(buffers_.size()); }
  float MixerGainOf(const AudioMixerGroup* mixer);

 private:
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    int id = 0;
  };

  void Start(const AudioVoice& voice, bool own);
  // The buffer id of `clip`, uploaded on first use; 0 for a clip without samples.
  int BufferOf(const std::shared_ptr<AudioClip>& clip);
  float BaseGain(const AudioVoice& voice);

  bool available_ = false;
  std::vector<MixerGain> mixerGains_;
  int maxOneShots_ = 16;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  int nextBufferId_ = 1;
  std::vector<std::string> unknownMixers_;  // reported once each
  std::vector<std::string> silentClips_;    // clips without samples, reported once each
};

}  // namespace egg
