// A device for tests and the headless runner: hears nothing, writes down the calls the
// engine makes, in order, with the clock at that moment, and keeps the listener's volume.
// It keeps the last kKeptEvents calls and counts every clip started, so memory stays flat
// however long a run plays.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace egg {

enum class AudioEventKind {
  play,            // a source's own voice started (Play, or enabling with playOnAwake)
  oneShot,         // an overlapping one-shot started
  stop,            // a source's voices were silenced (Stop, disabling, deactivating)
  volume,          // a sounding source's volume changed (mute included)
  pitch,           // a sounding source's pitch changed
  loop,            // a sounding source's loop flag changed
  mixer,           // a sounding source's output route changed
  listenerVolume,  // the global volume changed
};

const char* AudioEventKindName(AudioEventKind kind);

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::play;
  double time = 0;          // game seconds (Time::time) when the call came; 0 without an engine
  double realtime = 0;      // real seconds since start at that moment
  ObjectId source;          // the AudioSource; none for listenerVolume
  std::string sourceName;   // name of the source's object; empty for listenerVolume
  std::string clipName;     // play / oneShot: the clip started; otherwise empty
  float volume = 1;         // the voice's volume, or the listener's for listenerVolume
  float pitch = 1;
  bool loop = false;
  std::string mixerName;    // the voice's output route; empty for the master mix
  float fadeIn = 0;         // play: seconds the voice rises from silence
  float fadeOut = 0;        // play (the cut-off) and stop: seconds what sounds falls to silence
};

class RecordingAudioBackend final : public AudioBackend {
 public:
  // AudioBackend: each call is written down as one event.
  void StartVoice(const AudioVoice& voice) override;
  void StartOneShot(const AudioVoice& voice) override;
  void StopVoices(const AudioVoice& voice) override;
  void SetVolume(const AudioVoice& voice) override;
  void SetPitch(const AudioVoice& voice) override;
  void SetLoop(const AudioVoice& voice) override;
  void SetMixer(const AudioVoice& voice) override;
  void SetListenerVolume(float volume) override;

  static constexpr std::size_t kKeptEvents = 4096;

  // The kept events, oldest first.
  const std::deque<AudioEvent>& events() const { return events_; }
  // Kept events of one kind, in order.
  std::vector<AudioEvent> Events(AudioEventKind kind) const;
  // Kept starts of `clipName`, own voices and one-shots alike, in order.
  std::vector<AudioEvent> Plays(std::string_view clipName) const;
  // Every start of `clipName` since the start or the last Clear(), kept or not.
  int PlayCount(std::string_view clipName) const;
  // Names of the clips of the kept starts, in order: {"pop", "splash", ...}.
  std::vector<std::string> PlayedClipNames() const;
  // The global volume as last set (1 until anything sets it).
  float listenerVolume() const { return listenerVolume_; }
  // Forgets the events and the counts; the listener's volume stays.
  void Clear() {
    events_.clear();
    playCounts_.clear();
  }

 private:
  void Record(AudioEventKind kind, const AudioVoice& voice, bool withClip);

  std::deque<AudioEvent> events_;
  std::map<std::string, int, std::less<>> playCounts_;  // starts per clip name
  float listenerVolume_ = 1;
};

}  // namespace egg
