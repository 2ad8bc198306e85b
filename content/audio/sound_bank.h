// The game's sounds by name: the single sounds every part of the game asks for, the
// "thank" group of the customer's voice, the background tune and the spray's hiss, each
// clip holding its synthesised (or, for the thank-yous, spoken) samples, made the first time
// they are asked for (AudioClip::samples, AudioClip::WarmUp).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/audio/spoken_thanks.h"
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

// Makes every clip with its name, length and rate; the samples are synthesised later, per
// clip, when first asked for (a few milliseconds for all of them in a release build).
SoundBank BuildGameSounds();
// The "thank" variants: each the recording of its place in `spoken` (decoded now, fitted
// when first played), or the sung chime where there is none or it cannot be read (with a
// warning). `allSpoken` says whether every variant is spoken.
std::vector<std::shared_ptr<AudioClip>> ThankClips(const std::vector<SpokenRecording>& spoken, bool& allSpoken);
// Every clip of `bank` in one list (singles, thank-yous, music, spray), for warming up.
std::vector<std::shared_ptr<AudioClip>> AllClips(const SoundBank& bank);

// Built once per process, on first use; the clips are shared, read-only assets.
const SoundBank& GameSounds();

// Synthesises the samples of the next clip of GameSounds() that has none yet (each takes
// under 12 ms in a release build, the tune the longest), so that its first play need not
// wait for them. False once every clip has its samples. The apps call it once a frame.
bool WarmUpNextGameSound();

}  // namespace egg::content
