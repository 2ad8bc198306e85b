// AudioManagerMain: registration and the sources it builds on creation, then each sound
// operation as its steps happen. Lookups are linear over the small design-time arrays.
#include "game/sound/audio_manager_main.h"

#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

namespace egg {

Ref<AudioManagerMain> AudioManagerMain::instance;

namespace {

// The first entry named exactly `name`, or null.
template <class Entry>
Entry* FindByName(std::vector<Entry>& entries, std::string_view name) {
  for (Entry& entry : entries) {
    if (entry.clipName == name) return &entry;
  }
  return nullptr;
}

void LogNotFound(std::string_view name) { Debug::Log("Sound " + std::string(name) + " not Found"); }

// The entry's source, or null with a log line (the manager has not been created yet, or
// the source was destroyed from outside).
AudioSource* SourceOf(const Ref<AudioSource>& source, std::string_view name) {
  AudioSource* live = source.get();
  if (live == nullptr) Debug::Log("AudioManagerMain: the sound " + std::string(name) + " has no audio source");
  return live;
}

// The design-time source, or null with a log line naming the missing field.
AudioSource* Required(const Ref<AudioSource>& source, const char* field) {
  AudioSource* live = source.get();
  if (live == nullptr) Debug::Log(std::string("AudioManagerMain: ") + field + " is not set");
  return live;
}

}  // namespace

void AudioManagerMain::Awake() {
  // A copy brought by a later load of the scene gives way to the surviving manager; the
  // steps below still run for it until its object is gone at the end of the frame.
  if (!instance) {
    instance = this;
  } else {
    Engine::Current().Destroy(gameObject());
  }
  Engine::Current().DontDestroyOnLoad(gameObject());
  for (SoundClips& entry : soundClips) {
    AudioSource& source = gameObject().AddComponent<AudioSource>();
    entry.audioSource = source;
    source.clip = entry.clip;
    source.volume = entry.Volume;
  }
  for (ClipsRandom& group : clipsRandom) {
    AudioSource& source = gameObject().AddComponent<AudioSource>();
    group.audioSource = source;
    source.volume = group.Volume;
  }
}

void AudioManagerMain::Play(std::string_view name) {
  if (sfxDisabled) return;
  SoundClips* entry = FindByName(soundClips, name);
  if (entry == nullptr) {
    LogNotFound(name);
    return;
  }
  if (AudioSource* source = SourceOf(entry->audioSource, name)) source->Play();
}

void AudioManagerMain::PlayRandomized(std::string_view name) {
  if (sfxDisabled) return;
  ClipsRandom* group = FindByName(clipsRandom, name);
  if (group == nullptr) {
    LogNotFound(name);
    return;
  }
  if (group->clips.empty()) {
    Debug::Log("AudioManagerMain: the group " + std::string(name) + " has no clips");
    return;
  }
  AudioSource* source = SourceOf(group->audioSource, name);
  if (source == nullptr) return;
  int r = Random::Range(0, static_cast<int>(group->clips.size()));
  source->clip = group->clips[static_cast<size_t>(r)];
  source->Play();
}

void AudioManagerMain::StopSound(std::string_view name) {
  SoundClips* entry = FindByName(soundClips, name);
  if (entry == nullptr) {
    LogNotFound(name);
    return;
  }
  if (AudioSource* source = SourceOf(entry->audioSource, name)) source->Stop();
}

void AudioManagerMain::PlayMainMusic() {
  if (AudioSource* music = Required(musicSource, "musicSource")) music->SetEnabled(true);
}

void AudioManagerMain::StopMainMusic() {
  if (AudioSource* music = Required(musicSource, "musicSource")) music->SetEnabled(false);
}

void AudioManagerMain::MusicButtonPressed() {
  Play("button");
  if (musicMuted) {
    musicMuted = false;
    PlayMainMusic();
  } else {
    musicMuted = true;
    StopMainMusic();
  }
}

void AudioManagerMain::DisableSFX() { sfxDisabled = true; }

void AudioManagerMain::EnableSFX() { sfxDisabled = false; }

void AudioManagerMain::SetLowMixer() {
  if (AudioSource* music = Required(musicSource, "musicSource")) music->outputAudioMixerGroup = lowMixer;
}

void AudioManagerMain::SetnormalMixer() {
  if (AudioSource* music = Required(musicSource, "musicSource")) music->outputAudioMixerGroup = normalMixer;
}

void AudioManagerMain::DisableAudioLisner() { AudioListener::SetVolume(0); }

void AudioManagerMain::EnableAudioLisner() { AudioListener::SetVolume(1); }

void AudioManagerMain::PlaySingle(std::shared_ptr<AudioClip> audioClip) {
  if (sfxDisabled) return;
  if (AudioSource* effects = Required(effectsSource, "effectsSource")) effects->PlayOneShot(std::move(audioClip));
}

bool AudioManagerMain::EffectSourceIsPlaying() {
  AudioSource* effects = Required(effectsSource, "effectsSource");
  return effects != nullptr && effects->isPlaying();
}

void AudioManagerMain::RandomizeSFX(const std::vector<std::shared_ptr<AudioClip>>& clips) {
  if (clips.empty()) {
    Debug::Log("AudioManagerMain: RandomizeSFX was given no clips");
    return;
  }
  AudioSource* effects = Required(effectsSource, "effectsSource");
  if (effects == nullptr) return;
  int index = Random::Range(0, static_cast<int>(clips.size()));
  float pitch = Random::Range(lowPitchRange, highPitchRange);
  effects->pitch = pitch;
  effects->clip = clips[static_cast<size_t>(index)];
  effects->Play();
}

}  // namespace egg
