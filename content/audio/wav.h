// WAV files of 16-bit PCM or 8-bit mu-law: read for the thank-yous spoken at build time
// (stored as mu-law), written (as PCM) by the sound tool so every clip can be listened to and
// measured outside the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace egg::content {

struct WavSound {
  std::vector<float> samples;  // mono, -1..1 (the first channel of a multi-channel file)
  int sampleRate = 0;          // samples per second
};

// Decodes a whole WAV file held in memory. 16-bit PCM and 8-bit mu-law are read; anything
// else, or a damaged file, logs one warning naming `what` and gives nothing.
std::optional<WavSound> DecodeWav(const unsigned char* bytes, size_t size, std::string_view what);

// A mono 16-bit PCM WAV file of `samples` (clamped to -1..1).
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);

// Writes EncodeWav's bytes to `path`; false (with a warning) when it cannot.
bool WriteWavFile(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace egg::content
