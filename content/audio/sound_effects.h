// The game's sound effects, synthesised: each maker returns exactly `seconds` of mono samples
// at kEffectSampleRate, in -1..1, the same on every run; also the spray's seamless hiss, the
// sung thank-you of builds without speech, and the fitting of a spoken one to its clip.
#pragma once

#include <vector>

namespace egg::content {

constexpr int kEffectSampleRate = 44100;  // samples per second of every synthesised effect

std::vector<float> MakePop(double seconds);      // a bubbly "bloop": a mold clicks on, a good placement
std::vector<float> MakeSplash(double seconds);   // the egg dips into paint: splash and bubbles
std::vector<float> MakePlacing(double seconds);  // the decoration settles: a whoosh and two sparkling bells
std::vector<float> MakeDoor(double seconds);     // the shop door opens: its ding-dong bell
std::vector<float> MakeWin(double seconds);      // the level is done: a rising jingle and a bright chord
std::vector<float> MakeWin2(double seconds);     // the win panel's confetti: whoosh, glitter, warm chord
std::vector<float> MakeCoin(double seconds);     // coins: the two-note chime
std::vector<float> MakeButton(double seconds);   // a soft button click
// The spray gun's hiss: filtered noise that loops without a seam (the end flows into the start).
std::vector<float> MakeSprayLoop(double seconds);
// A sung two-note "thank you" chime, variant 0, 1, 2, … at different pitches.
std::vector<float> MakeThankChime(int variant, double seconds);

// A spoken recording (mono, -1..1) fitted to exactly `seconds` at its own rate: the
// silence around the words is trimmed, the words are normalised, then padded with
// silence or faded out and cut, with short fades so neither end clicks.
std::vector<float> FitSpeech(const std::vector<float>& recording, int sampleRate, double seconds);
// The recording read `ratio` times faster (pitch and formants up together, the words
// shorter), band-limited first so nothing folds over; the customers' little voices.
std::vector<float> CuteVoice(const std::vector<float>& recording, int sampleRate, double ratio);

}  // namespace egg::content
