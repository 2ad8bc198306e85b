// Making clips and mixer groups, with the checks that keep a bad length or rate from
// turning into a clip that never ends or divides by zero.
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace egg {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  if (!(std::isfinite(lengthSeconds) && lengthSeconds >= 0)) {
    Debug::LogWarning("AudioClip '" + clip->name + "': length must be 0 seconds or more; using 0");
    lengthSeconds = 0;
  }
  if (sampleRate < 1) {
    Debug::LogWarning("AudioClip '" + clip->name + "': sample rate must be at least 1 Hz; using 44100");
    sampleRate = 44100;
  }
  clip->length = lengthSeconds;
  clip->sampleRate = sampleRate;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  if (sampleRate < 1) {
    Debug::LogWarning("AudioClip '" + clip->name + "': sample rate must be at least 1 Hz; using 44100");
    sampleRate = 44100;
  }
  clip->sampleRate = sampleRate;
  clip->length = static_cast<float>(static_cast<double>(samples.size()) / sampleRate);
  clip->samples = std::move(samples);
  return clip;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::Create(std::string name) {
  auto group = std::make_shared<AudioMixerGroup>();
  group->name = std::move(name);
  return group;
}

}  // namespace egg
