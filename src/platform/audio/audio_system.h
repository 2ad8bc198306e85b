// The audio service of one engine: owns the device backend, keeps the listener's volume,
// moves every sounding AudioSource on with real time and passes their setting changes on.
//
// The device is the engine's description's (EngineDesc::audio; none: silent):
//   auto device = std::make_shared<RecordingAudioBackend>();   // tests keep the recorder
//   Engine engine({.audio = device});
//
// Timing: in FramePhase::input each sounding source advances by the real seconds since the
// previous frame (Engine::Frame's real step, not clamped and not scaled), so a clip started
// in frame N has played the real step of frame N+1 when frame N+1 runs its updates. Plays
// reach the device at once; changed volume, pitch, loop or mixer of a sounding source reach
// it in FramePhase::lateSystems, after LateUpdate.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/scene/engine.h"

namespace egg {

class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The current engine's audio system (created on first use).
  static AudioSystem& Get();

  AudioBackend& backend() { return *backend_; }

  // The global volume, 0..1 (AudioListener::volume).
  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float value);

  // Sources with something sounding, in the order they started.
  size_t soundingSourceCount() const { return sounding_.size(); }

  void RunPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

 private:
  friend class AudioSource;
  // A source started a voice: keep it advancing until it falls silent.
  void Track(AudioSource& source);
  void Advance();
  void SyncSettings();
  void DropSilent();

  std::shared_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> sounding_;
  double lastRealtime_ = 0;  // Engine time().realtimeSinceStartup at the last advance
  float listenerVolume_ = 1;
};

}  // namespace egg
