// Sound data the audio module plays: a clip (mono samples and their length) and a mixer
// group, the named output route a source can be sent through. Both are shared, read-only
// assets, made at start (synthesised by the content code) and handed around by shared_ptr.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace egg {

class AudioClip {
 public:
  std::string name;            // what recordings and log lines call it
  float length = 0;            // seconds at pitch 1
  int sampleRate = 44100;      // samples per second
  std::vector<float> samples;  // mono, -1..1; may be empty (tests, silent placeholders)

  // A clip of `lengthSeconds` without samples. A negative or non-finite length logs a
  // warning and gives 0.
  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds,
                                           int sampleRate = 44100);
  // A clip holding `samples`; its length is samples / sampleRate seconds. A sample rate
  // below 1 logs a warning and is taken as 44100.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                int sampleRate = 44100);
};

// An output route of the mix (for example "normal" and "low" for the music). Only its
// name matters to the engine; the backend decides what a route sounds like.
class AudioMixerGroup {
 public:
  std::string name;

  static std::shared_ptr<AudioMixerGroup> Create(std::string name);
};

}  // namespace egg
