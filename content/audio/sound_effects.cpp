// The recipes of the game's effects: struck tones, glides and noise bursts laid out in time.
// Levels are set by normalising each effect to its own peak, so the mix of the game stays
// balanced (the spoken thank-yous above the door bell, the hiss below the pops).
#include "content/audio/sound_effects.h"

#include <algorithm>
#include <cmath>

#include "content/audio/synth.h"

namespace egg::content {
namespace {

using synth::AddNoise;
using synth::AddTone;
using synth::MidiToHz;
using synth::Pass;
using synth::Tone;
using synth::Wave;

constexpr int kRate = kEffectSampleRate;

std::vector<float> Silence(double seconds) {
  return std::vector<float>(static_cast<size_t>(synth::SampleCount(seconds, kRate)));
}

// Every one-shot ends the same way: at its peak, and silent at both ends.
std::vector<float> Finish(std::vector<float> samples, float peak) {
  synth::Normalize(samples, peak);
  synth::FadeEdges(samples, kRate, 0.001, 0.01);
  return samples;
}

// A small bell: a bright FM strike that mellows as it rings.
Tone Bell(double midi, double duration, float gain, double ring) {
  return {.duration = duration, .freq = MidiToHz(midi), .gain = gain, .attack = 0.002, .decay = ring,
          .release = std::min(0.05, duration / 4), .fmRatio = 3.5, .fmIndex = 2.2, .fmDecay = ring / 3};
}

}  // namespace

std::vector<float> MakePop(double seconds) {
  std::vector<float> out = Silence(seconds);
  const Tone body{.duration = seconds, .freq = 360, .freqEnd = 1150, .glide = 0.05, .gain = 1, .attack = 0.002,
                  .decay = 0.035};
  AddTone(out, kRate, 0, body);
  Tone overtone = body;
  overtone.freq *= 2;
  overtone.freqEnd *= 2;
  overtone.gain = 0.25f;
  overtone.decay = 0.018;
  AddTone(out, kRate, 0, overtone);
  // The click of it snapping on.
  AddNoise(out, kRate, 0,
           {.duration = 0.012, .gain = 0.8f, .attack = 0.0005, .decay = 0.003, .cutoffStart = 3500, .q = 1.2,
            .seed = 11});
  return Finish(std::move(out), 0.85f);
}

std::vector<float> MakeSplash(double seconds) {
  std::vector<float> out = Silence(seconds);
  // The wash of paint, from bright to dull.
  AddNoise(out, kRate, 0,
           {.duration = seconds, .gain = 1.6f, .attack = 0.006, .decay = 0.14, .release = 0.05, .cutoffStart = 2600,
            .cutoffEnd = 650, .q = 0.8, .seed = 23});
  // The egg going under: a falling thump.
  AddTone(out, kRate, 0,
          {.duration = 0.25, .freq = 190, .freqEnd = 75, .gain = 0.55f, .attack = 0.003, .decay = 0.07});
  // Bubbles rising after the splash: quick upward chirps, softer as they go.
  synth::Noise pick(5);
  const int bubbles = 8;
  for (int i = 0; i < bubbles; ++i) {
    const double at = 0.07 + (seconds * 0.75 - 0.07) * (i + 0.5 * (pick.Next() + 1)) / bubbles;
    const double freq = pick.Uniform(520, 1350);
    AddTone(out, kRate, at,
            {.duration = 0.06, .freq = freq, .freqEnd = freq * 1.9, .glide = 0.035,
             .gain = 0.42f * (1 - 0.08f * static_cast<float>(i)), .attack = 0.002, .decay = 0.018});
  }
  return Finish(std::move(out), 0.8f);
}

std::vector<float> MakePlacing(double seconds) {
  std::vector<float> out = Silence(seconds);
  // A whoosh rising as the piece flies in.
  AddNoise(out, kRate, 0,
           {.duration = 0.16, .gain = 0.9f, .attack = 0.09, .decay = 0.04, .release = 0.03, .cutoffStart = 700,
            .cutoffEnd = 5200, .q = 1.4, .seed = 31});
  const double remaining = seconds - 0.16;
  AddTone(out, kRate, 0.08, Bell(88, seconds - 0.08, 0.5f, 0.12));   // E6
  AddTone(out, kRate, 0.16, Bell(95, remaining, 0.55f, 0.14));       // B6
  // A soft low E5 under the bells, so it sounds placed rather than thin.
  AddTone(out, kRate, 0.16,
          {.duration = remaining, .freq = MidiToHz(76), .gain = 0.3f, .attack = 0.004, .decay = 0.09,
           .wave = Wave::triangle});
  return Finish(std::move(out), 0.75f);
}

std::vector<float> MakeDoor(double seconds) {
  std::vector<float> out = Silence(seconds);
  // The shop door's ding-dong: warm harmonic strikes with a ringing inharmonic partial.
  const double notes[] = {79, 76};  // G5, E5
  for (int i = 0; i < 2; ++i) {
    const double at = 0.22 * i;
    const Tone ding{.duration = seconds - at, .freq = MidiToHz(notes[i]), .gain = 0.6f, .attack = 0.002,
                    .decay = 0.3, .release = 0.06, .fmRatio = 2, .fmIndex = 1.4, .fmDecay = 0.12};
    AddTone(out, kRate, at, ding);
    Tone partial = ding;
    partial.freq *= 2.76;
    partial.gain = 0.18f;
    partial.decay = 0.12;
    partial.fmRatio = 0;
    AddTone(out, kRate, at, partial);
  }
  return Finish(std::move(out), 0.6f);
}

std::vector<float> MakeWin(double seconds) {
  std::vector<float> out = Silence(seconds);
  const double arpeggio[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    AddTone(out, kRate, 0.095 * i,
            {.duration = 0.2, .freq = MidiToHz(arpeggio[i]), .gain = 0.45f, .attack = 0.003, .decay = 0.1,
             .wave = Wave::softSquare});
  }
  const double chordAt = 0.4;
  const double chord[] = {84, 88, 91};  // C6 E6 G6
  for (double midi : chord) {
    AddTone(out, kRate, chordAt,
            {.duration = seconds - chordAt, .freq = MidiToHz(midi), .gain = 0.3f, .attack = 0.01, .decay = 0.42,
             .release = 0.08, .wave = Wave::softSquare, .vibratoHz = 5.5, .vibratoDepth = 0.12});
  }
  AddTone(out, kRate, chordAt, Bell(96, seconds - chordAt, 0.35f, 0.3));   // C7 sparkle on top
  AddTone(out, kRate, chordAt + 0.12, Bell(100, seconds - chordAt - 0.12, 0.25f, 0.25));  // E7
  return Finish(std::move(out), 0.8f);
}

std::vector<float> MakeWin2(double seconds) {
  std::vector<float> out = Silence(seconds);
  // A whoosh rising as the confetti bursts.
  AddNoise(out, kRate, 0,
           {.duration = 0.55, .gain = 0.8f, .attack = 0.3, .decay = 0.12, .release = 0.1, .cutoffStart = 500,
            .cutoffEnd = 4200, .q = 1.1, .seed = 41});
  // A warm chord under the glitter, in the key of "win", which starts in the same frame.
  const double pad[] = {60, 67, 76};  // C4 G4 E5
  for (double midi : pad) {
    AddTone(out, kRate, 0.25,
            {.duration = seconds - 0.25, .freq = MidiToHz(midi), .gain = 0.22f, .attack = 0.06, .decay = 0.7,
             .release = 0.2, .wave = Wave::triangle});
  }
  // Glitter: bells of the C major pentatonic scale falling like confetti.
  const double pentatonic[] = {84, 86, 88, 91, 93, 96, 98, 100};
  synth::Noise pick(7);
  const int pings = 18;
  for (int i = 0; i < pings; ++i) {
    double at = 0.3 + (seconds - 0.55) * (i + 0.5 * (pick.Next() + 1)) / pings;
    double midi = pentatonic[static_cast<size_t>(std::min(7.0, std::floor((pick.Next() + 1.0) * 4.0)))];
    float gain = 0.32f * (1 - 0.035f * static_cast<float>(i));
    double duration = std::min(0.35, seconds - at);
    if (duration > 0.02) AddTone(out, kRate, at, Bell(midi, duration, gain, 0.09));
  }
  return Finish(std::move(out), 0.7f);
}

std::vector<float> MakeCoin(double seconds) {
  std::vector<float> out = Silence(seconds);
  const double split = std::min(0.06, seconds / 3);
  const Tone first{.duration = split + 0.01, .freq = MidiToHz(83) /* B5 */, .gain = 0.45f, .attack = 0.002,
                   .decay = 0, .release = 0.008, .wave = Wave::softSquare};
  AddTone(out, kRate, 0, first);
  Tone second = first;
  second.duration = seconds - split;
  second.freq = MidiToHz(88);  // E6
  second.decay = 0.08;
  second.release = 0.03;
  AddTone(out, kRate, split, second);
  AddTone(out, kRate, split, Bell(100, seconds - split, 0.18f, 0.06));  // E7 glint
  return Finish(std::move(out), 0.75f);
}

std::vector<float> MakeButton(double seconds) {
  std::vector<float> out = Silence(seconds);
  // A short high tick, then a falling blip.
  AddNoise(out, kRate, 0,
           {.duration = 0.01, .gain = 1, .attack = 0.0003, .decay = 0.002, .cutoffStart = 2500, .pass = Pass::high,
            .seed = 53});
  AddTone(out, kRate, 0,
          {.duration = std::min(0.06, seconds), .freq = 1500, .freqEnd = 1150, .gain = 0.5f, .attack = 0.001,
           .decay = 0.016});
  return Finish(std::move(out), 0.7f);
}

std::vector<float> MakeSprayLoop(double seconds) {
  const long n = synth::SampleCount(seconds, kRate);
  std::vector<float> out(static_cast<size_t>(n));
  if (n == 0) return out;
  // A spray can: air hissing through a small nozzle, most of it between 3 and 9 kHz, with
  // neither rumble nor fizz at the top. Noise through two high-pass and two low-pass stages
  // and a soft peak where the hiss sits, over a long enough run that the filters have
  // settled, then the loop's last 40 ms crossfaded into its first ones: the last sample
  // leads into the first as any sample leads into the next, so the seam makes no click.
  const long settle = synth::SampleCount(0.05, kRate);
  const long fade = std::min(n / 4, synth::SampleCount(0.04, kRate));
  std::vector<float> run(static_cast<size_t>(settle + n + fade));
  synth::Noise source(61);
  synth::Svf lowCut1, lowCut2, topCut1, topCut2, peak;
  lowCut1.Set(2600, 0.7, kRate);
  lowCut2.Set(2600, 0.7, kRate);
  topCut1.Set(9000, 0.7, kRate);
  topCut2.Set(9000, 0.7, kRate);
  peak.Set(5200, 1.6, kRate);
  for (float& s : run) {
    const float x = source.Next();
    const float band = topCut2.Process(topCut1.Process(lowCut2.Process(lowCut1.Process(x).high).high).low).low;
    s = band + 0.35f * peak.Process(band).band;
  }
  // The pressure flutters a little, in whole cycles per loop.
  const double flutter = std::max(1.0, std::round(7 * seconds)) / seconds;
  for (long i = 0; i < n; ++i) {
    float v = run[static_cast<size_t>(settle + i)];
    if (i < fade) {
      // Equal power: the two runs are unrelated noise.
      const double w = 0.5 * 3.14159265358979 * (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
      v = static_cast<float>(std::sin(w)) * v + static_cast<float>(std::cos(w)) * run[static_cast<size_t>(settle + n + i)];
    }
    const double t = static_cast<double>(i) / kRate;
    out[static_cast<size_t>(i)] = v * (1 + 0.06f * synth::SinCycles(flutter * t));
  }
  synth::Normalize(out, 0.4f);
  return out;
}

std::vector<float> CuteVoice(const std::vector<float>& recording, int sampleRate, double ratio) {
  if (recording.empty() || !(ratio > 0)) return recording;
  // Read `ratio` times faster: pitch and formants rise together, as in a small creature's
  // voice. What would fold over the new top of the band is filtered out first.
  synth::Svf guard1, guard2;
  const double top = std::min(0.45 * sampleRate, 0.9 * 0.5 * sampleRate / ratio);
  guard1.Set(top, 0.7, sampleRate);
  guard2.Set(top, 0.7, sampleRate);
  std::vector<float> clean(recording.size());
  for (size_t i = 0; i < recording.size(); ++i) clean[i] = guard2.Process(guard1.Process(recording[i]).low).low;
  const auto count = static_cast<size_t>(static_cast<double>(clean.size() - 1) / ratio) + 1;
  std::vector<float> out(count);
  for (size_t j = 0; j < count; ++j) {
    const double at = static_cast<double>(j) * ratio;
    const auto i = static_cast<size_t>(at);
    const float k = static_cast<float>(at - static_cast<double>(i));
    const float a = clean[std::min(i, clean.size() - 1)], b = clean[std::min(i + 1, clean.size() - 1)];
    out[j] = a + (b - a) * k;
  }
  return out;
}

std::vector<float> MakeThankChime(int variant, double seconds) {
  std::vector<float> out = Silence(seconds);
  // Two sung syllables, "thank" high and "you" lower, like the words' melody.
  const double pairs[][2] = {{79, 76}, {81, 77}, {76, 72}};  // G5-E5, A5-F5, E5-C5
  const auto& pair = pairs[static_cast<size_t>(((variant % 3) + 3) % 3)];
  const double split = seconds * 0.3;
  for (int i = 0; i < 2; ++i) {
    const double at = i * split;
    const Tone syllable{.duration = i == 0 ? split : seconds - split, .freq = MidiToHz(pair[i]), .gain = 0.5f,
                        .attack = 0.02, .decay = i == 0 ? 0 : 0.25, .release = 0.03, .wave = Wave::triangle,
                        .vibratoHz = 6, .vibratoDepth = 0.2};
    AddTone(out, kRate, at, syllable);
    AddTone(out, kRate, at, Bell(pair[i] + 12, syllable.duration, 0.2f, 0.15));
  }
  return Finish(std::move(out), 0.8f);
}

std::vector<float> FitSpeech(const std::vector<float>& recording, int sampleRate, double seconds) {
  const long target = synth::SampleCount(seconds, sampleRate);
  std::vector<float> out(static_cast<size_t>(std::max(0L, target)));
  const float peak = synth::Peak(recording);
  if (target <= 0 || peak <= 0) return out;
  // The words: from a little before the first sound to a little after the last.
  const float threshold = 0.03f * peak;
  long first = 0;
  long last = static_cast<long>(recording.size()) - 1;
  while (first < last && std::fabs(recording[static_cast<size_t>(first)]) < threshold) ++first;
  while (last > first && std::fabs(recording[static_cast<size_t>(last)]) < threshold) --last;
  first = std::max(0L, first - synth::SampleCount(0.008, sampleRate));
  last = std::min(static_cast<long>(recording.size()) - 1, last + synth::SampleCount(0.03, sampleRate));
  const long words = last - first + 1;
  const float scale = 0.9f / peak;
  for (long i = 0; i < std::min(words, target); ++i) {
    out[static_cast<size_t>(i)] = recording[static_cast<size_t>(first + i)] * scale;
  }
  // Too long: the tail fades out over its last 60 ms; either way the ends are silent.
  const double fadeOut = words > target ? 0.06 : 0.01;
  synth::FadeEdges(out, sampleRate, 0.003, std::min(fadeOut, seconds / 2));
  return out;
}

}  // namespace egg::content
