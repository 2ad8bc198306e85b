// The customers' spoken thank-yous. tools/sounds/make_thanks.sh speaks them with espeak-ng
// at build time into a generated source holding each recording's WAV bytes; a build
// without espeak-ng links an empty list instead, and the game sings a chime. The web build
// links the empty list too and fetches the same recordings after its first frame, packed
// into one file (ReadSpokenPack).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace egg::content {

struct SpokenRecording {
  const char* words;           // what is said, for log lines
  const unsigned char* wav;    // a whole WAV file (8-bit mu-law; DecodeWav reads it)
  size_t wavSize;              // bytes
};

// The recordings in the order of the "thank" variants; empty without speech at build time.
std::vector<SpokenRecording> SpokenThanks();

// The recordings packed into one file: the line "egg-voices 1", then per recording a line
// "<bytes> <words>" followed by that many bytes of WAV.
struct SpokenPack {
  std::vector<std::string> words;
  std::vector<std::vector<unsigned char>> wavs;
  // Views of the pack's recordings, valid while the pack lives.
  std::vector<SpokenRecording> Recordings() const;
};

// Reads a pack; a damaged one gives nothing and `error` says what is wrong with it.
std::optional<SpokenPack> ReadSpokenPack(const unsigned char* bytes, size_t size, std::string& error);

}  // namespace egg::content
