// The small synthesiser the game's sounds are made with at start-up: a table sine, seeded
// noise, a state-variable filter, struck tones (with glides and FM) and noise bursts that
// are rendered on their own and mixed into a buffer, optionally wrapping round its end.
#pragma once

#include <cstdint>
#include <vector>

namespace egg::content::synth {

// sin(2π × phase) from a table; phase in cycles (any value under 2^31 in size).
float SinCycles(double phase);

// Frequency of a MIDI note number in Hz (69 = A4 = 440 Hz, 60 = C4).
double MidiToHz(double note);

// Seeded white noise: the same seed gives the same sound in every run and on every build.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  float Next();                             // uniform in [-1, 1)
  float Uniform(float low, float high);     // uniform in [low, high)

 private:
  uint32_t state_;
};

// A zero-delay state-variable filter giving low-, band- and high-pass of the same input.
class Svf {
 public:
  struct Out {
    float low = 0;
    float band = 0;
    float high = 0;
  };
  // Cutoff in Hz (kept under 0.45 × sampleRate); q above 0.5, 0.707 is flat.
  void Set(double cutoffHz, double q, int sampleRate);
  Out Process(float input);

 private:
  float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.414f;
  float ic1_ = 0, ic2_ = 0;
};

enum class Wave {
  sine,
  triangle,    // mellow, hollow
  softSquare,  // the first three odd harmonics: a toy-organ square without the fizz
};

// A struck or plucked tone: linear attack, exponential fall, a short release at its end.
struct Tone {
  double duration = 0.2;   // seconds the tone lasts, its release included
  double freq = 440;       // Hz at the start
  double freqEnd = 0;      // Hz the pitch glides to (exponentially); 0: no glide
  double glide = 0;        // seconds the glide takes; 0: the whole duration
  float gain = 0.5f;       // peak amplitude
  double attack = 0.004;   // seconds from silence to the peak
  double decay = 0.2;      // seconds for the level to fall to 1/e after the peak; 0: holds
  double release = 0.01;   // seconds of fade before the end, so it never stops with a click
  Wave wave = Wave::sine;
  double fmRatio = 0;      // modulator frequency / carrier frequency; 0: no FM
  double fmIndex = 0;      // modulation depth in radians at the start
  double fmDecay = 0;      // seconds for the depth to fall to 1/e; 0: constant depth
  double vibratoHz = 0;    // pitch wobble rate in Hz
  double vibratoDepth = 0; // pitch wobble depth in semitones
};

// One tone as samples, starting at its own time 0.
std::vector<float> RenderTone(int sampleRate, const Tone& tone);

enum class Pass { low, band, high };

// A burst of filtered noise: its cutoff sweeps exponentially from start to end.
struct NoiseBurst {
  double duration = 0.1;    // seconds, release included
  float gain = 0.5f;        // peak amplitude before filtering
  double attack = 0.002;    // seconds from silence to the peak
  double decay = 0.05;      // seconds for the level to fall to 1/e; 0: holds
  double release = 0.005;   // seconds of fade before the end
  double cutoffStart = 2000;  // Hz
  double cutoffEnd = 0;       // Hz at the end; 0: no sweep
  double q = 0.707;
  Pass pass = Pass::band;
  uint32_t seed = 1;
};

std::vector<float> RenderNoise(int sampleRate, const NoiseBurst& burst);

// Adds `part` × gain into `out` from sample `offset`. With `wrap` what runs past the end
// comes in again at the start (a loop's tails); without it, it is cut off.
void MixInto(std::vector<float>& out, const std::vector<float>& part, long offset, float gain = 1,
             bool wrap = false);

// Shorthands: render and mix at `startSeconds`.
void AddTone(std::vector<float>& out, int sampleRate, double startSeconds, const Tone& tone);
void AddNoise(std::vector<float>& out, int sampleRate, double startSeconds, const NoiseBurst& burst);

float Peak(const std::vector<float>& samples);
// Scales so that the loudest sample is `peak` (silence stays silent).
void Normalize(std::vector<float>& samples, float peak);
// Linear fades over the first and last seconds, so a one-shot never clicks at its ends.
void FadeEdges(std::vector<float>& samples, int sampleRate, double inSeconds, double outSeconds);

// Whole samples in `seconds` at `sampleRate`, rounded.
long SampleCount(double seconds, int sampleRate);

}  // namespace egg::content::synth
