// Making clips and mixer groups, with the checks that keep a bad length or rate from
// turning into a clip that never ends or divides by zero, and the samples of a clip that
// put them off, made the first time they are asked for.
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace egg {
namespace {

int CheckedRate(const std::string& name, int sampleRate) {
  if (sampleRate >= 1) return sampleRate;
  Debug::LogWarning("AudioClip '" + name + "': sample rate must be at least 1 Hz; using 44100");
  return 44100;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  if (!(std::isfinite(lengthSeconds) && lengthSeconds >= 0)) {
    Debug::LogWarning("AudioClip '" + clip->name + "': length must be 0 seconds or more; using 0");
    lengthSeconds = 0;
  }
  clip->length = lengthSeconds;
  clip->sampleRate = CheckedRate(clip->name, sampleRate);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = CheckedRate(clip->name, sampleRate);
  clip->length = static_cast<float>(static_cast<double>(samples.size()) / clip->sampleRate);
  clip->samples_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromGenerator(std::string name, size_t sampleCount, int sampleRate,
                                                    std::function<std::vector<float>()> generate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = CheckedRate(clip->name, sampleRate);
  clip->length = static_cast<float>(static_cast<double>(sampleCount) / clip->sampleRate);
  clip->pendingCount_ = sampleCount;
  if (generate) {
    clip->generate_ = std::move(generate);
  } else {
    clip->samples_.assign(sampleCount, 0.0f);
  }
  return clip;
}

bool AudioClip::WarmUp() const {
  if (!generate_) return false;
  Generate();
  return true;
}

void AudioClip::Generate() const {
  // Taken out first: a generator that asks for this clip's samples sees silence, not itself.
  std::function<std::vector<float>()> generate = std::move(generate_);
  generate_ = nullptr;
  std::vector<float> made = generate();
  if (made.size() != pendingCount_) {
    Debug::LogWarning("AudioClip '" + name + "': made " + std::to_string(made.size()) + " samples instead of " +
                      std::to_string(pendingCount_) + "; fitted to " + std::to_string(pendingCount_));
    made.resize(pendingCount_, 0.0f);
  }
  samples_ = std::move(made);
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::Create(std::string name) {
  auto group = std::make_shared<AudioMixerGroup>();
  group->name = std::move(name);
  return group;
}

}  // namespace egg
