// AudioSource and AudioListener: the playback state of a source's voices, kept here so
// that isPlaying and time are the same with or without a device, and what the device is
// told when a voice starts, stops or changes.
#include "platform/audio/audio_source.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {
namespace {

constexpr float kMaxPitch = 3;

// Equal, counting NaN as equal to NaN, so a bad value is reported once and not each frame.
bool SameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// `value` clamped to [low, high]; NaN gives `fallback`.
float Clamped(float value, float low, float high, float fallback) {
  // NaN must be caught first: every comparison with it is false, so the line below would hand it
  // through unchanged.
  if (std::isnan(value)) return fallback;
  return value < low ? low : (value > high ? high : value);
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Null when no engine exists, so Stop can clear its own state without needing one; callers must
// test the result.
AudioSystem* ExistingSystem() {
  return Engine::Exists() ? Engine::Current().FindSystem<AudioSystem>() : nullptr;
}

}  // namespace

AudioSource::AudioSource() { SetReceivesCallbacks(false); }

// Playback state and the sent, raw and checked values are left at their defaults, so a copy with a
// bad volume or pitch reports it again under its own name.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      outputAudioMixerGroup(other.outputAudioMixerGroup) {}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource.Play: '" + name() +
                      "' is disabled or its object is inactive, so it stays silent; enable it first");
    return;
  }
  if (!clip) {
    Debug::LogWarning("AudioSource.Play: '" + name() + "' has no clip; set clip before playing");
    return;
  }
  AudioSystem& system = AudioSystem::Get();
  AudioVoice voice = MakeVoice(clip);
  // A voice still sounding is replaced, not joined: the device cuts it off in StartVoice.
  voicePlaying_ = true;
  voiceClip_ = clip;
  voicePosition_ = 0;
  // Recording what StartVoice is about to carry keeps the next SyncSettings from sending the same
  // values again.
  sentVolume_ = voice.volume;
  sentPitch_ = voice.pitch;
  sentLoop_ = voice.loop;
  sentMixer_ = voice.mixer;
  system.backend().StartVoice(voice);
  system.Track(*this);
}

void AudioSource::Stop() {
  // Disabling a source that is already silent ends here, so the device gets no needless
  // StopVoices.
  if (!sounding()) return;
  voicePlaying_ = false;
  voiceClip_.reset();
  voicePosition_ = 0;
  oneShots_.clear();
  if (AudioSystem* system = ExistingSystem()) system->backend().StopVoices(MakeVoice(nullptr));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource.PlayOneShot: '" + name() +
                      "' is disabled or its object is inactive, so it stays silent; enable it first");
    return;
  }
  if (!oneShotClip) {
    Debug::LogWarning("AudioSource.PlayOneShot: no clip given on '" + name() + "'; nothing plays");
    return;
  }
  float scale = Clamped(volumeScale, 0, 1, 1);
  // A volumeScale of 1.5 becomes 1 and NaN also becomes 1; both differ from what was passed in, so
  // both are reported.
  if (!SameValue(scale, volumeScale)) {
    Debug::LogWarning("AudioSource.PlayOneShot: volumeScale " + Number(volumeScale) + " on '" + name() +
                      "' is outside 0..1; using " + Number(scale));
  }
  AudioSystem& system = AudioSystem::Get();
  AudioVoice voice = MakeVoice(oneShotClip);
  voice.loop = false;
  voice.volumeScale = scale;
  // The one-shot is played with the source's current settings: the device now has them.
  sentVolume_ = voice.volume;
  sentPitch_ = voice.pitch;
  sentMixer_ = voice.mixer;
  // The one-shot went out with loop false, so it told the device nothing about the own voice.
  // While that voice sounds, sentLoop_ must keep its old value so that SyncSettings still notices
  // a pending loop change; with no own voice there is nothing to update.
  if (!voicePlaying_) sentLoop_ = loop;
  oneShots_.push_back(OneShot{std::move(oneShotClip), 0});
  system.backend().StartOneShot(voice);
  system.Track(*this);
}

bool AudioSource::isPlaying() const { return sounding(); }

float AudioSource::time() const { return voicePlaying_ ? static_cast<float>(voicePosition_) : 0.0f; }

int AudioSource::voiceCount() const { return (voicePlaying_ ? 1 : 0) + static_cast<int>(oneShots_.size()); }

void AudioSource::OnEnable() {
  // Testing clip here lets a source without one be enabled without the warning Play would log.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::AdvancePlayback(double realSeconds) {
  // Uses the pitch the device was last told, not the field, so positions match what is heard. At
  // pitch 2, half a real second moves a voice 1 second through its clip; at pitch 0 positions
  // stand still.
  double step = realSeconds * sentPitch_;
  if (voicePlaying_) {
    double length = voiceClip_ ? voiceClip_->length : 0;
    voicePosition_ += step;
    // The remainder handles a step that passes the end, even several times over: in a 2 second
    // clip, position 2.5 wraps to 0.5.
    if (sentLoop_) {
      // A looping clip of no length never ends and stays at its start.
      voicePosition_ = length > 0 ? std::fmod(voicePosition_, length) : 0;
    } else if (voicePosition_ >= length) {
      voicePlaying_ = false;
      voiceClip_.reset();
      voicePosition_ = 0;
    }
  }
  // Erasing moves the next one-shot into slot i, so i advances only when the current one is kept.
  for (size_t i = 0; i < oneShots_.size();) {
    OneShot& shot = oneShots_[i];
    shot.position += step;
    if (shot.position >= shot.clip->length) {
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return sounding();
}

void AudioSource::SyncSettings(AudioBackend& backend) {
  if (!sounding()) return;
  // voiceClip_ is null when only one-shots are sounding, which the setting calls allow.
  AudioVoice voice = MakeVoice(voiceClip_);
  if (voice.volume != sentVolume_) {
    sentVolume_ = voice.volume;
    backend.SetVolume(voice);
  }
  if (voice.pitch != sentPitch_) {
    sentPitch_ = voice.pitch;
    backend.SetPitch(voice);
  }
  if (voice.loop != sentLoop_) {
    sentLoop_ = voice.loop;
    backend.SetLoop(voice);
  }
  // Groups are compared by pointer, so a different group object with the same name still counts as
  // a change.
  if (voice.mixer != sentMixer_) {
    sentMixer_ = voice.mixer;
    backend.SetMixer(voice);
  }
}

AudioVoice AudioSource::MakeVoice(std::shared_ptr<AudioClip> voiceClip) {
  AudioVoice voice;
  voice.source = id();
  voice.sourceName = name();
  voice.clip = std::move(voiceClip);
  float checked = CheckedVolume();  // checked even while muted, so the warning is not late
  voice.volume = mute ? 0.0f : checked;
  voice.pitch = CheckedPitch();
  voice.loop = loop;
  voice.mixer = outputAudioMixerGroup;
  // A loop starts wherever its wave is; every stop comes anywhere in it: both get a short
  // envelope so that neither clicks (a one-shot starts from its own silence).
  voice.fadeIn = loop ? kVoiceFadeSeconds : 0.0f;
  voice.fadeOut = kVoiceFadeSeconds;
  return voice;
}

// Clamps and warns only when the raw field has changed. Setting volume to 2 stores raw 2 and
// checked 1 with one warning; later calls return 1 silently until the field changes again.
float AudioSource::CheckedVolume() {
  if (!SameValue(volume, rawVolume_)) {
    rawVolume_ = volume;
    checkedVolume_ = Clamped(volume, 0, 1, 1);
    if (!SameValue(checkedVolume_, volume)) {
      Debug::LogWarning("AudioSource: volume " + Number(volume) + " of '" + name() + "' is outside 0..1; using " +
                        Number(checkedVolume_));
    }
  }
  return checkedVolume_;
}

// Works like CheckedVolume with the range 0..3: a pitch of -1 becomes 0, which holds playback in
// place, and NaN becomes 1.
float AudioSource::CheckedPitch() {
  if (!SameValue(pitch, rawPitch_)) {
    rawPitch_ = pitch;
    checkedPitch_ = Clamped(pitch, 0, kMaxPitch, 1);
    if (!SameValue(checkedPitch_, pitch)) {
      Debug::LogWarning("AudioSource: pitch " + Number(pitch) + " of '" + name() + "' is outside 0..3; using " +
                        Number(checkedPitch_));
    }
  }
  return checkedPitch_;
}

// ---------------------------------------------------------------------------

float AudioListener::volume() { return Engine::Exists() ? AudioSystem::Get().listenerVolume() : 1.0f; }

// No listener component holds the value; it goes to the AudioSystem, which volume() reads it back
// from.
void AudioListener::SetVolume(float value) { AudioSystem::Get().SetListenerVolume(value); }

}  // namespace egg
