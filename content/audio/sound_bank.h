// The game's sounds by name: the single sounds every part of the game asks for, the
// "thank" group of the customer's voice and the background tune.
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
};

// Built once per process; the clips carry their lengths (the sound data comes with the
// audio device work).
const SoundBank& GameSounds();

}  // namespace egg::content
