// Sound data the audio module plays: a clip (mono samples and their length) and a mixer
// group, the named output route a source can be sent through. Both are shared, read-only
// assets, made at start by the content code and handed around by shared_ptr. A clip's
// samples can be put off until someone first asks for them (FromGenerator): its name,
// length and rate are known from the start, which is all the game and the recording need.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace egg {

class AudioClip {
 public:
  std::string name;        // what recordings and log lines call it
  float length = 0;        // seconds at pitch 1
  int sampleRate = 44100;  // samples per second

  // Mono, -1..1; may be empty (tests, silent placeholders). A clip made by FromGenerator
  // makes them here the first time they are asked for.
  const std::vector<float>& samples() const {
    if (generate_) Generate();
    return samples_;
  }
  // False only for a generator clip whose samples nobody has asked for yet.
  bool samplesReady() const { return !generate_; }
  // Makes the samples now if they are still to be made; true when that happened (the
  // apps call this a clip or two per frame, so that no first play waits for them).
  bool WarmUp() const;

  // A clip of `lengthSeconds` without samples. A negative or non-finite length logs a
  // warning and gives 0.
  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds,
                                           int sampleRate = 44100);
  // A clip holding `samples`; its length is samples / sampleRate seconds. A sample rate
  // below 1 logs a warning and is taken as 44100.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                int sampleRate = 44100);
  // A clip of `sampleCount` samples (its length is sampleCount / sampleRate seconds from the
  // start) that `generate` makes the first time they are asked for. Should `generate` give
  // another count, a warning says so and the samples are cut or padded with silence to
  // `sampleCount`, so the length never lies. A null `generate` gives silence; a sample
  // rate below 1 logs a warning and is taken as 44100.
  static std::shared_ptr<AudioClip> FromGenerator(std::string name, size_t sampleCount, int sampleRate,
                                                  std::function<std::vector<float>()> generate);

 private:
  void Generate() const;

  // Mutable so that a read through a const clip can make the samples it put off.
  mutable std::vector<float> samples_;
  mutable std::function<std::vector<float>()> generate_;
  size_t pendingCount_ = 0;  // samples a generator owes
};

// An output route of the mix (for example "normal" and "low" for the music). Only its
// name matters to the engine; the backend decides what a route sounds like.
class AudioMixerGroup {
 public:
  std::string name;

  static std::shared_ptr<AudioMixerGroup> Create(std::string name);
};

}  // namespace egg
