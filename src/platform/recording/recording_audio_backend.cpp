// The recording device: one AudioEvent per call, stamped with the engine's clocks.
#include "platform/recording/recording_audio_backend.h"

#include "platform/scene/engine.h"

namespace egg {

// Turns each audio call into an event in a list. The device methods pass their voice to one shared
// routine, which stamps the clocks, copies the fields that suit the kind of call and appends the
// event. That feeds two records: a bounded list of recent events, which the filtering queries
// scan, and a tally of starts per clip, which still counts events dropped from the list.
const char* AudioEventKindName(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::play: return "play";
    case AudioEventKind::oneShot: return "oneShot";
    case AudioEventKind::stop: return "stop";
    case AudioEventKind::volume: return "volume";
    case AudioEventKind::pitch: return "pitch";
    case AudioEventKind::loop: return "loop";
    case AudioEventKind::mixer: return "mixer";
    case AudioEventKind::listenerVolume: return "listenerVolume";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "unknown";
}

void RecordingAudioBackend::Record(AudioEventKind kind, const AudioVoice& voice, bool withClip) {
  AudioEvent event;
  event.kind = kind;
  // Without an engine both clocks keep their default of 0.
  if (Engine::Exists()) {
    event.time = Engine::Current().time().time;
    event.realtime = Engine::Current().time().realtimeSinceStartup;
  }
  event.source = voice.source;
  event.sourceName = voice.sourceName;
  if (withClip && voice.clip) event.clipName = voice.clip->name;
  // The effective volume is kept, not its two factors: a voice at 0.5 with a scale of 0.5 is
  // recorded as 0.25.
  event.volume = voice.volume * voice.volumeScale;
  event.pitch = voice.pitch;
  event.loop = voice.loop;
  if (voice.mixer) event.mixerName = voice.mixer->name;
  if (kind == AudioEventKind::play) event.fadeIn = voice.fadeIn;
  if (kind == AudioEventKind::play || kind == AudioEventKind::stop) event.fadeOut = voice.fadeOut;
  // Counted before the event is moved into the list below, which would leave clipName unspecified.
  if (kind == AudioEventKind::play || kind == AudioEventKind::oneShot) ++playCounts_[event.clipName];
  // Dropping the oldest before adding keeps the size at kKeptEvents or less: the 4097th event
  // pushes out the first.
  if (events_.size() >= kKeptEvents) events_.pop_front();
  events_.push_back(std::move(event));
}

void RecordingAudioBackend::StartVoice(const AudioVoice& voice) { Record(AudioEventKind::play, voice, true); }
void RecordingAudioBackend::StartOneShot(const AudioVoice& voice) { Record(AudioEventKind::oneShot, voice, true); }
void RecordingAudioBackend::StopVoices(const AudioVoice& voice) { Record(AudioEventKind::stop, voice, false); }
void RecordingAudioBackend::SetVolume(const AudioVoice& voice) { Record(AudioEventKind::volume, voice, false); }
void RecordingAudioBackend::SetPitch(const AudioVoice& voice) { Record(AudioEventKind::pitch, voice, false); }
void RecordingAudioBackend::SetLoop(const AudioVoice& voice) { Record(AudioEventKind::loop, voice, false); }
void RecordingAudioBackend::SetMixer(const AudioVoice& voice) { Record(AudioEventKind::mixer, voice, false); }

void RecordingAudioBackend::SetListenerVolume(float volume) {
  listenerVolume_ = volume;
  // No source is behind a global change, so a default voice carries the volume through Record.
  AudioVoice none;
  none.volume = volume;
  Record(AudioEventKind::listenerVolume, none, false);
}

std::vector<AudioEvent> RecordingAudioBackend::Events(AudioEventKind kind) const {
  std::vector<AudioEvent> out;
  for (const AudioEvent& event : events_) {
    if (event.kind == kind) out.push_back(event);
  }
  return out;
}

// Sees only the kept events, so it can return fewer entries than PlayCount reports: after 5000
// starts of one clip and nothing else, this gives 4096 and PlayCount 5000.
std::vector<AudioEvent> RecordingAudioBackend::Plays(std::string_view clipName) const {
  std::vector<AudioEvent> out;
  for (const AudioEvent& event : events_) {
    bool start = event.kind == AudioEventKind::play || event.kind == AudioEventKind::oneShot;
    if (start && event.clipName == clipName) out.push_back(event);
  }
  return out;
}

int RecordingAudioBackend::PlayCount(std::string_view clipName) const {
  // find, unlike operator[], adds no entry for a clip that never started, and it takes the view
  // without building a string.
  const auto found = playCounts_.find(clipName);
  return found == playCounts_.end() ? 0 : found->second;
}

std::vector<std::string> RecordingAudioBackend::PlayedClipNames() const {
  std::vector<std::string> out;
  for (const AudioEvent& event : events_) {
    if (event.kind == AudioEventKind::play || event.kind == AudioEventKind::oneShot) out.push_back(event.clipName);
  }
  return out;
}

}  // namespace egg
