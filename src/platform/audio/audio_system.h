// The audio service of one engine: owns the device backend, keeps the listener's volume,
// moves every sounding AudioSource on with real time and passes their setting changes on.
//
//   auto& device = AudioSystem::Install<RecordingAudioBackend>();   // tests
//
// Timing: in FramePhase::input each sounding source advances by the real seconds since the
// previous frame (Engine::Frame's real step, not clamped and not scaled), so a clip started
// in frame N has played the real step of frame N+1 when frame N+1 runs its updates. Plays
// reach the device at once; changed volume, pitch, loop or mixer of a sounding source reach
// it in FramePhase::lateSystems, after LateUpdate.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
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

  // Makes `backend` the device of the current engine; nullptr installs the null backend.
  // The new device is told the listener's volume. Voices already sounding on the old
  // device are not moved over, so install before anything plays.
  static void Install(std::unique_ptr<AudioBackend> backend);
  // Builds a T as the device and returns it, so a test keeps a reference to its recorder
  // (valid until the engine ends or the next Install):
  //   auto& device = AudioSystem::Install<RecordingAudioBackend>();
  template <class T, class... Args>
  static T& Install(Args&&... args) {
    static_assert(std::is_base_of_v<AudioBackend, T>, "Install<T> needs an AudioBackend");
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& device = *made;
    Install(std::move(made));
    return device;
  }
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
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  // A source started a voice: keep it advancing until it falls silent.
  void Track(AudioSource& source);
  void Advance();
  void SyncSettings();
  void DropSilent();

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> sounding_;
  double lastRealtime_ = 0;  // Engine time().realtimeSinceStartup at the last advance
  float listenerVolume_ = 1;
};

}  // namespace egg
