// The game's sounds by name: the single sounds every part of the game asks for, the
// "thank" group of the customer's voice, the background tune and the spray's hiss, each
// clip holding its synthesised (or, for the thank-yous, spoken) samples.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace egg::content {

struct SoundBank {
  // In the order the audio manager searches them.
  std::vector<std::pair<std::string, std::shared_ptr<AudioClip>>> singles;
  std::vector<std::shared_ptr<AudioClip>> thanks;  // variants of "thank"
  std::shared_ptr<AudioClip> music;                // the looping background tune
  std::shared_ptr<AudioClip> spray;                // the spray gun's hiss, looped while it sprays
  bool thanksSpoken = false;  // the thank-yous are recorded voices (false: sung chimes)
};

// Synthesises every clip now (a few milliseconds in a release build).
SoundBank BuildGameSounds();

// Built once per process, on first use; the clips are shared, read-only assets.
const SoundBank& GameSounds();

}  // namespace egg::content
