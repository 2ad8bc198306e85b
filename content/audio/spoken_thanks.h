// The customers' spoken thank-yous. tools/sounds/make_thanks.sh speaks them with espeak-ng
// at build time into a generated source holding each recording's WAV bytes; a build
// without espeak-ng links an empty list instead, and the game sings a chime.
#pragma once

#include <cstddef>
#include <vector>

namespace egg::content {

struct SpokenRecording {
  const char* words;           // what is said, for log lines
  const unsigned char* wav;    // a whole WAV file (8-bit mu-law; DecodeWav reads it)
  size_t wavSize;              // bytes
};

// The recordings in the order of the "thank" variants; empty without speech at build time.
std::vector<SpokenRecording> SpokenThanks();

}  // namespace egg::content
