// The synthesiser's parts. Everything runs per sample in plain loops with multiplicative
// envelopes and glides and a table sine, so the whole bank renders in a few milliseconds.
#include "content/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace egg::content::synth {
namespace {

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
constexpr double kPi = 3.14159265358979323846;

const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * kPi * i / kTableSize));
    return t;
  }();
  return table;
}

// Phases are 32-bit fixed point, one whole cycle = 2^32, so they wrap by themselves and a
// lookup is a shift and a mask: the hot loops below run on these.
constexpr double kCycle = 4294967296.0;
constexpr int kFracBits = 32 - kTableBits;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kFracBits);

// A phase, step or offset of `cycles` (|cycles| < 2^31), wrapped to one cycle.
uint32_t FixedStep(double cycles) { return static_cast<uint32_t>(static_cast<int64_t>(cycles * kCycle)); }

float Lookup(const float* table, uint32_t phase) {
  uint32_t index = phase >> kFracBits;
  float frac = static_cast<float>(phase & ((1u << kFracBits) - 1)) * kFracScale;
  return table[index] + (table[index + 1] - table[index]) * frac;
}

// The per-sample factor that makes a level fall to 1/e in `seconds`; 1 when it holds.
double FallFactor(double seconds, int sampleRate) {
  return seconds > 0 ? std::exp(-1.0 / (seconds * sampleRate)) : 1.0;
}

template <Wave kWave>
float WaveAt(const float* table, uint32_t phase) {
  if constexpr (kWave == Wave::sine) {
    return Lookup(table, phase);
  } else if constexpr (kWave == Wave::triangle) {
    // A quarter cycle ahead, so it starts at 0 rising like the sine.
    float q = static_cast<float>(phase + (1u << 30)) * static_cast<float>(1.0 / kCycle);
    return 1 - 4 * std::fabs(q - 0.5f);
  } else {
    return Lookup(table, phase) + Lookup(table, 3 * phase) * (1.0f / 3) + Lookup(table, 5 * phase) * 0.2f;
  }
}

// The tone's raw waveform, one loop per kind of tone so the per-sample work has no branches
// on settings that never change within a tone.
template <Wave kWave, bool kFm, bool kVibrato>
void Oscillate(float* out, long n, int sampleRate, const Tone& tone) {
  const double dt = 1.0 / sampleRate;
  const long glideN = tone.freqEnd > 0 ? std::max(1L, tone.glide > 0 ? SampleCount(tone.glide, sampleRate) : n) : 0;
  const double glideStep = glideN > 0 ? std::pow(tone.freqEnd / tone.freq, 1.0 / glideN) : 1.0;
  const double fmFall = FallFactor(tone.fmDecay, sampleRate);
  const double vibratoScale = tone.vibratoDepth / 12.0 * std::log(2.0);  // 2^x ≈ 1 + x·ln 2 for small x
  const uint32_t vibratoStep = FixedStep(tone.vibratoHz * dt);
  const float* table = SineTable().data();
  double freq = tone.freq;
  uint32_t phase = 0;
  uint32_t modPhase = 0;
  uint32_t vibratoPhase = 0;
  double index = tone.fmIndex / (2 * kPi);  // in cycles of the carrier's phase
  for (long i = 0; i < n; ++i) {
    double f = freq;
    if constexpr (kVibrato) {
      f *= 1 + vibratoScale * Lookup(table, vibratoPhase);
      vibratoPhase += vibratoStep;
    }
    uint32_t carrier = phase;
    if constexpr (kFm) {
      carrier += FixedStep(index * Lookup(table, modPhase));
      modPhase += FixedStep(f * tone.fmRatio * dt);
      index *= fmFall;
    }
    out[i] = WaveAt<kWave>(table, carrier);
    phase += FixedStep(f * dt);
    if (i < glideN) freq *= glideStep;
  }
}

template <Wave kWave>
void OscillateWave(float* out, long n, int sampleRate, const Tone& tone) {
  const bool fm = tone.fmRatio > 0;
  const bool vibrato = tone.vibratoHz > 0;
  if (fm && vibrato) return Oscillate<kWave, true, true>(out, n, sampleRate, tone);
  if (fm) return Oscillate<kWave, true, false>(out, n, sampleRate, tone);
  if (vibrato) return Oscillate<kWave, false, true>(out, n, sampleRate, tone);
  Oscillate<kWave, false, false>(out, n, sampleRate, tone);
}

// Linear attack from silence, exponential fall after it, linear release to silence at the end.
void ApplyEnvelope(float* out, long n, float gain, long attackN, double fall, long releaseN) {
  const long attackEnd = std::min(n, attackN);
  const float attackScale = gain / static_cast<float>(attackN);
  for (long i = 0; i < attackEnd; ++i) out[i] *= static_cast<float>(i) * attackScale;
  double level = gain;
  for (long i = attackEnd; i < n; ++i) {
    out[i] *= static_cast<float>(level);
    level *= fall;
  }
  const float releaseScale = 1.0f / static_cast<float>(releaseN);
  for (long i = std::max(0L, n - releaseN); i < n; ++i) out[i] *= static_cast<float>(n - i) * releaseScale;
}

}  // namespace

float SinCycles(double phase) { return Lookup(SineTable().data(), FixedStep(phase)); }

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

float Noise::Next() {
  // xorshift32: fast, and good enough for hiss.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
}

float Noise::Uniform(float low, float high) { return low + (high - low) * (Next() + 1) * 0.5f; }

void Svf::Set(double cutoffHz, double q, int sampleRate) {
  double cutoff = std::clamp(cutoffHz, 10.0, 0.45 * sampleRate);
  double g = std::tan(kPi * cutoff / sampleRate);
  double k = 1.0 / std::max(q, 0.5);
  double a1 = 1.0 / (1.0 + g * (g + k));
  k_ = static_cast<float>(k);
  a1_ = static_cast<float>(a1);
  a2_ = static_cast<float>(g * a1);
  a3_ = static_cast<float>(g * g * a1);
}

Svf::Out Svf::Process(float input) {
  float v3 = input - ic2_;
  float v1 = a1_ * ic1_ + a2_ * v3;
  float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return Out{v2, v1, input - k_ * v1 - v2};
}

long SampleCount(double seconds, int sampleRate) {
  return seconds > 0 ? std::lround(seconds * sampleRate) : 0;
}

std::vector<float> RenderTone(int sampleRate, const Tone& tone) {
  const long n = SampleCount(tone.duration, sampleRate);
  std::vector<float> out(static_cast<size_t>(n));
  if (n == 0 || tone.freq <= 0) return out;
  switch (tone.wave) {
    case Wave::sine: OscillateWave<Wave::sine>(out.data(), n, sampleRate, tone); break;
    case Wave::triangle: OscillateWave<Wave::triangle>(out.data(), n, sampleRate, tone); break;
    case Wave::softSquare: OscillateWave<Wave::softSquare>(out.data(), n, sampleRate, tone); break;
  }
  ApplyEnvelope(out.data(), n, tone.gain, std::max(1L, SampleCount(tone.attack, sampleRate)),
                FallFactor(tone.decay, sampleRate), std::clamp(SampleCount(tone.release, sampleRate), 1L, n));
  return out;
}

std::vector<float> RenderNoise(int sampleRate, const NoiseBurst& burst) {
  const long n = SampleCount(burst.duration, sampleRate);
  std::vector<float> out(static_cast<size_t>(n));
  if (n == 0) return out;
  const long attackN = std::max(1L, SampleCount(burst.attack, sampleRate));
  const long releaseN = std::clamp(SampleCount(burst.release, sampleRate), 1L, n);
  const double fall = FallFactor(burst.decay, sampleRate);
  const bool sweeps = burst.cutoffEnd > 0 && burst.cutoffEnd != burst.cutoffStart;
  const double sweepStep = sweeps ? std::pow(burst.cutoffEnd / burst.cutoffStart, 1.0 / n) : 1.0;
  constexpr long kRetune = 16;  // samples between filter retunes while sweeping
  Noise noise(burst.seed);
  Svf filter;
  double cutoff = burst.cutoffStart;
  filter.Set(cutoff, burst.q, sampleRate);
  double level = 1;
  for (long i = 0; i < n; ++i) {
    if (sweeps && i % kRetune == 0) filter.Set(cutoff, burst.q, sampleRate);
    Svf::Out o = filter.Process(noise.Next());
    float filtered = burst.pass == Pass::low ? o.low : (burst.pass == Pass::band ? o.band : o.high);
    float envelope;
    if (i < attackN) {
      envelope = static_cast<float>(i) / static_cast<float>(attackN);
    } else {
      envelope = static_cast<float>(level);
      level *= fall;
    }
    if (i >= n - releaseN) envelope *= static_cast<float>(n - i) / static_cast<float>(releaseN);
    out[static_cast<size_t>(i)] = burst.gain * envelope * filtered;
    cutoff *= sweepStep;
  }
  return out;
}

namespace {

// out[at + i] += gain × part[from + i] for i < count: one straight run the compiler vectorises.
void AddRun(float* out, const float* part, size_t count, float gain) {
  for (size_t i = 0; i < count; ++i) out[i] += gain * part[i];
}

}  // namespace

void MixInto(std::vector<float>& out, const std::vector<float>& part, long offset, float gain, bool wrap) {
  const long size = static_cast<long>(out.size());
  const long length = static_cast<long>(part.size());
  if (size == 0 || length == 0) return;
  if (wrap) {
    // Round and round the loop: a part longer than the loop laps it more than once.
    long at = ((offset % size) + size) % size;
    long done = 0;
    while (done < length) {
      long run = std::min(length - done, size - at);
      AddRun(out.data() + at, part.data() + done, static_cast<size_t>(run), gain);
      done += run;
      at = 0;
    }
    return;
  }
  long from = std::max(0L, -offset);
  long to = std::min(length, size - offset);
  if (to > from) AddRun(out.data() + offset + from, part.data() + from, static_cast<size_t>(to - from), gain);
}

void AddTone(std::vector<float>& out, int sampleRate, double startSeconds, const Tone& tone) {
  MixInto(out, RenderTone(sampleRate, tone), SampleCount(startSeconds, sampleRate));
}

void AddNoise(std::vector<float>& out, int sampleRate, double startSeconds, const NoiseBurst& burst) {
  MixInto(out, RenderNoise(sampleRate, burst), SampleCount(startSeconds, sampleRate));
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

void Normalize(std::vector<float>& samples, float peak) {
  float loudest = Peak(samples);
  if (loudest <= 0) return;
  float scale = peak / loudest;
  for (float& s : samples) s *= scale;
}

void FadeEdges(std::vector<float>& samples, int sampleRate, double inSeconds, double outSeconds) {
  const long n = static_cast<long>(samples.size());
  const long inN = std::min(n, SampleCount(inSeconds, sampleRate));
  const long outN = std::min(n, SampleCount(outSeconds, sampleRate));
  for (long i = 0; i < inN; ++i) samples[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(inN);
  for (long i = 0; i < outN; ++i) {
    samples[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(outN);
  }
}

}  // namespace egg::content::synth
