// Build-time tool: rewrites a 16-bit PCM WAV (what espeak-ng speaks, at 22050 Hz) as an 8-bit
// mu-law WAV (format 7, the telephone companding of G.711) at 16000 Hz: under two fifths of
// the bytes, and about a third of the web build's compressed download for them.
// content/audio/wav.cpp reads both kinds. Host C++17, no libraries, so make_thanks.sh can
// build and run it for the native and the web build.
//
//   pack_speech <in.wav> <out.wav>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The packed rate: wide-band speech, which keeps the voices' formants after the game reads
// them a third faster (content/audio/sound_bank.cpp).
constexpr uint32_t kRate = 16000;
constexpr double kPi = 3.14159265358979323846;

uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// G.711 mu-law of one 16-bit sample.
unsigned char MuLaw(int sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  const int sign = sample < 0 ? 0x80 : 0;
  int magnitude = sample < 0 ? -sample : sample;
  if (magnitude > kClip) magnitude = kClip;
  magnitude += kBias;
  int exponent = 7;
  for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; --exponent, mask >>= 1) {
  }
  const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
  return static_cast<unsigned char>(~(sign | (exponent << 4) | mantissa));
}

int Fail(const char* what, const char* path) {
  std::fprintf(stderr, "pack_speech: %s: %s\n", path, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_speech <in.wav> <out.wav>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
    return Fail("not a RIFF WAVE file", argv[1]);
  }
  uint32_t rate = 0;
  int channels = 0;
  std::vector<int> samples;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const unsigned char* chunk = wav.data() + at;
    const size_t length = Read32(chunk + 4);
    if (length > wav.size() - at - 8) return Fail("a chunk runs past the end", argv[1]);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
      if (Read16(chunk + 8) != 1 || Read16(chunk + 22) != 16) return Fail("not 16-bit PCM", argv[1]);
      channels = Read16(chunk + 10);
      rate = Read32(chunk + 12);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (channels < 1) return Fail("no format before the samples", argv[1]);
      const size_t frame = static_cast<size_t>(channels) * 2;
      for (size_t i = 0; i + frame <= length; i += frame) samples.push_back(static_cast<int16_t>(Read16(chunk + 8 + i)));
    }
    at += 8 + length + (length & 1);
  }
  if (rate == 0 || samples.empty()) return Fail("no samples", argv[1]);

  // Resampled to kRate with a windowed sinc whose cut-off sits under the new Nyquist
  // frequency (nothing above it can alias down into the words).
  if (rate > kRate) {
    const double step = static_cast<double>(rate) / kRate;  // input samples per output sample
    const double cutoff = 0.95 / step;                       // of the input's Nyquist
    constexpr int kHalfTaps = 24;
    std::vector<int> resampled;
    for (double at = 0; at < static_cast<double>(samples.size()); at += step) {
      const long centre = static_cast<long>(at);
      double sum = 0;
      double weights = 0;
      for (long i = centre - kHalfTaps; i <= centre + kHalfTaps; ++i) {
        const double x = static_cast<double>(i) - at;
        const double sinc = x == 0 ? 1 : std::sin(kPi * cutoff * x) / (kPi * cutoff * x);
        const double window = 0.5 + 0.5 * std::cos(kPi * x / (kHalfTaps + 1));
        const double w = sinc * window;
        weights += w;
        if (i >= 0 && i < static_cast<long>(samples.size())) sum += w * samples[static_cast<size_t>(i)];
      }
      const long value = std::lround(sum / weights);
      resampled.push_back(static_cast<int>(value < -32768 ? -32768 : value > 32767 ? 32767 : value));
    }
    samples.swap(resampled);
    rate = kRate;
  }

  std::vector<unsigned char> out;
  const auto dataBytes = static_cast<uint32_t>(samples.size());
  PutTag(out, "RIFF");
  Put32(out, 4 + 26 + 8 + dataBytes + (dataBytes & 1));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 18);
  Put16(out, 7);  // mu-law
  Put16(out, 1);  // mono (the first channel)
  Put32(out, rate);
  Put32(out, rate);  // bytes per second
  Put16(out, 1);     // bytes per frame
  Put16(out, 8);     // bits per sample
  Put16(out, 0);     // no extra format bytes
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int s : samples) out.push_back(MuLaw(s));
  if (dataBytes & 1) out.push_back(0);

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) return Fail("cannot write", argv[2]);
  return 0;
}
