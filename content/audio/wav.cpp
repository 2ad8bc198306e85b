// Reading and writing 16-bit PCM WAV: the RIFF chunks are walked with every size checked
// against the bytes that are really there, so a damaged file never reads out of bounds.
#include "content/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace egg::content {
namespace {

// Turns WAV bytes into float samples and float samples back into WAV bytes, handling each number
// byte by byte in little-endian order so the host's own byte order and alignment do not matter.
// Decoding steps from chunk to chunk, keeps the format once it has been seen and returns at the
// first data chunk; refusals go through one helper that logs the reason and gives an empty result.
// Encoding builds the complete file in memory, and the file writer only stores those bytes.
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Read16(const unsigned char* p) {
  return static_cast<uint16_t>(static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

constexpr int kPcm = 1;
constexpr int kMuLaw = 7;

// The 16-bit sample of one G.711 mu-law byte.
int MuLawSample(unsigned char byte) {
  // Mu-law bytes are stored inverted. Once flipped, the low four bits are the step, the next three
  // the shift and the top bit the sign; 0x84 is a bias added before the shift and taken off after
  // it. Byte 0x00 flips to 0xFF: (120 + 132) << 7 is 32256, so the sample is 132 - 32256 = -32124.
  const int v = ~byte & 0xFF;
  const int magnitude = (((v & 0x0F) << 3) + 0x84) << ((v >> 4) & 0x07);
  return (v & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84;
}

std::optional<WavSound> Refuse(std::string_view what, const std::string& why) {
  Debug::LogWarning("WAV '" + std::string(what) + "': " + why + "; it is not used");
  return std::nullopt;
}

}  // namespace

std::optional<WavSound> DecodeWav(const unsigned char* bytes, size_t size, std::string_view what) {
  if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    return Refuse(what, "not a RIFF WAVE file");
  }
  int channels = 0;
  int rate = 0;
  bool haveFormat = false;
  bool muLaw = false;
  size_t at = 12;
  // A chunk's tag and size take eight bytes; asking for them here also keeps body within size, so
  // available cannot wrap.
  while (at + 8 <= size) {
    const unsigned char* chunk = bytes + at;
    const size_t length = Read32(chunk + 4);
    const size_t body = at + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The claimed length and the bytes present are both tested, because the reads below go up to
      // chunk + 23, the last of the 16 format bytes.
      if (length < 16 || available < 16) return Refuse(what, "its format chunk is cut short");
      const int format = Read16(chunk + 8);
      channels = Read16(chunk + 10);
      rate = static_cast<int>(Read32(chunk + 12));
      const int bits = Read16(chunk + 22);
      muLaw = format == kMuLaw && bits == 8;
      if (!(format == kPcm && bits == 16) && !muLaw) {
        return Refuse(what, "format " + std::to_string(format) + " with " + std::to_string(bits) +
                                " bits; only 16-bit PCM and 8-bit mu-law are read");
      }
      if (channels < 1 || rate < 1) return Refuse(what, "it has no channels or no sample rate");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Refuse(what, "its samples come before their format");
      size_t usable = length;
      if (usable > available) {
        Debug::LogWarning("WAV '" + std::string(what) + "': the data chunk claims " + std::to_string(length) +
                          " bytes but " + std::to_string(available) + " are there; reading those");
        usable = available;
      }
      // The division below drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a
      // frame, give 2 samples.
      const size_t frameBytes = static_cast<size_t>(channels) * (muLaw ? 1 : 2);
      WavSound sound;
      sound.sampleRate = rate;
      sound.samples.resize(usable / frameBytes);
      for (size_t i = 0; i < sound.samples.size(); ++i) {
        const unsigned char* at_frame = bytes + body + i * frameBytes;
        // Only the start of each frame is read, which picks the first channel. The cast to int16_t
        // brings the sign back: 0xFFFF becomes -1.
        const int value = muLaw ? MuLawSample(*at_frame) : static_cast<int16_t>(Read16(at_frame));
        sound.samples[i] = static_cast<float>(value) / 32768.0f;
      }
      return sound;
    }
    // This must come before the step, so that at grows by no more than the bytes left plus one pad
    // byte. If the pad byte is absent, at ends one past size and the loop condition stops the
    // walk.
    if (length > available) break;
    at = body + length + (length & 1);  // chunks are padded to an even size
  }
  return Refuse(what, haveFormat ? "it has no data chunk" : "it has no format chunk");
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  const auto rate = static_cast<uint32_t>(std::max(1, sampleRate));
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 make 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : samples) {
    // NaN would pass through clamp and has no defined rounding, so it becomes silence. Scaling by
    // 32767 keeps +1 inside int16_t, where 32768 would not fit.
    float clamped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    auto value = static_cast<int16_t>(std::lround(clamped * 32767.0f));
    Put16(out, static_cast<uint16_t>(value));
  }
  return out;
}

bool WriteWavFile(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  std::vector<uint8_t> bytes = EncodeWav(samples, sampleRate);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Debug::LogWarning("WAV: cannot create '" + path + "'");
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so the file is closed even after a short write; it also flushes the
  // buffer, so a full disk may only show up here.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) Debug::LogWarning("WAV: could not write all of '" + path + "'");
  return ok;
}

}  // namespace egg::content
