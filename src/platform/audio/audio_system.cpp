// The audio service: the engine's device, the listener's volume, and the per-frame pass
// that moves sounding sources on with real time and sends their changed settings.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace egg {

// Keeps a list of the sources that have something sounding and works only on those. A source
// enters through Track when it starts a voice, is moved on in the input phase, has its changed
// settings sent in the lateSystems phase, and leaves in DropSilent once nothing of it sounds. The
// list holds references, not ownership, so each pass checks for null before using an entry.
AudioSystem::AudioSystem() {
  if (Engine::Exists()) {
    backend_ = Engine::Current().desc().audio;
    // Counting starts from now, not 0: a system first used 40 seconds in would otherwise move its
    // first clip on by 40 seconds at once.
    lastRealtime_ = Engine::Current().time().realtimeSinceStartup;
  }
  if (!backend_) backend_ = std::make_shared<NullAudioBackend>();
  backend_->SetListenerVolume(listenerVolume_);
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Get() { return Engine::Current().System<AudioSystem>(); }

void AudioSystem::SetListenerVolume(float value) {
  float checked = std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f);
  // Written as a negated equality so that NaN, which equals nothing, also warns; it becomes 1,
  // while 1.5 becomes 1 and -0.2 becomes 0.
  if (!(checked == value)) {
    char text[96];
    std::snprintf(text, sizeof text, "AudioListener: volume %g is outside 0..1; using %g",
                  static_cast<double>(value), static_cast<double>(checked));
    Debug::LogWarning(text);
  }
  listenerVolume_ = checked;
  backend_->SetListenerVolume(checked);
}

void AudioSystem::RunPhase(FramePhase phase) {
  if (phase == FramePhase::input) {
    Advance();
  } else if (phase == FramePhase::lateSystems) {
    SyncSettings();
  }
}

void AudioSystem::OnSceneUnloaded() { DropSilent(); }

void AudioSystem::Track(AudioSource& source) {
  for (const Ref<AudioSource>& tracked : sounding_) {
    // A second entry would advance the source twice per frame, so its clips would end early.
    if (tracked.get() == &source) return;
  }
  sounding_.emplace_back(source);
}

void AudioSystem::Advance() {
  // Real seconds, unclamped and unscaled: the device plays on while game time stands still.
  double now = Engine::Current().time().realtimeSinceStartup;
  double step = std::max(0.0, now - lastRealtime_);
  lastRealtime_ = now;
  for (const Ref<AudioSource>& tracked : sounding_) {
    if (AudioSource* source = tracked.get()) source->AdvancePlayback(step);
  }
  DropSilent();
}

void AudioSystem::SyncSettings() {
  for (size_t i = 0; i < sounding_.size(); ++i) {
    if (AudioSource* source = sounding_[i].get()) source->SyncSettings(*backend_);
  }
}

void AudioSystem::DropSilent() {
  sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(),
                                 [](const Ref<AudioSource>& tracked) {
                                   AudioSource* source = tracked.get();
                                   // AudioSource::Stop does not touch this list, so a stopped
                                   // source stays in it until this runs.
                                   return source == nullptr || !source->sounding();
                                 }),
                  sounding_.end());
}

}  // namespace egg
