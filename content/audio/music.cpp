// The tune's score and its sequencer. Each distinct note of an instrument is rendered once
// and mixed in wherever it recurs, which keeps the 32 s tune to a few milliseconds of work.
#include "content/audio/music.h"

#include <cctype>
#include <map>
#include <sstream>
#include <tuple>

#include "content/audio/synth.h"
#include "platform/core/log.h"

namespace egg::content {
namespace {

using synth::MidiToHz;
using synth::Tone;
using synth::Wave;

// Renders the whole tune into one buffer of samples. ComposeMusic derives the length of an eighth
// from the requested duration, then walks the score bar by bar, turning each melody string into
// notes and placing every part by bar and eighth. The Sequencer renders pitched notes on demand,
// keeps them in a cache and adds them into the shared buffer, while the drum hits are rendered
// once up front. Levels are only relative until the finished mix is normalised, so that step has
// to come last.
constexpr int kRate = kMusicSampleRate;
constexpr int kEighthsPerBar = 8;

struct Chord {
  const char* name;
  int bassRoot;   // MIDI note of the bass's root (octave 2-3: heard even on a phone's speaker)
  int triad[3];   // the off-beat chord's notes
};

// The first entry doubles as FindChord's fallback.
constexpr Chord kChords[] = {
    {"C", 48, {64, 67, 72}},  {"Am", 45, {64, 69, 72}}, {"F", 41, {65, 69, 72}},
    {"G", 43, {62, 67, 71}},  {"Em", 40, {64, 67, 71}},
};

// The lengths in a melody should add up to eight: "G4 C5 E5 G5:2 E5 C5:2" is 1+1+1+2+1+2.
struct Bar {
  const char* chord;
  const char* melody;  // eight eighths
};

// Sixteen bars: a tune (bars 1-8) and its answer (9-16), whose last bar leads back to the first.
constexpr Bar kScore[] = {
    {"C", "G4 C5 E5 G5:2 E5 C5:2"},   {"Am", "A4 C5 E5 A5:3 G5:2"},
    {"F", "F5 E5 F5 A5:2 G5 F5:2"},   {"G", "D5:2 G5:2 B4:2 -:2"},
    {"C", "E5 G5 C6:2 B5 A5 G5:2"},   {"Am", "A5:2 E5 A5 C6:2 B5 A5"},
    {"F", "A5 G5 F5 E5 F5:2 A5:2"},   {"G", "G5:3 D5 B4:2 -:2"},
    {"F", "C6:2 A5 F5 C6:2 A5:2"},    {"G", "B5:2 G5 D5 B5:2 G5:2"},
    {"Em", "G5 E5 B4 E5 G5:2 B5:2"},  {"Am", "A5:3 G5 E5:2 C5:2"},
    {"F", "F5 A5 C6 A5 F5:2 A5:2"},   {"G", "G5 B5 D6 B5 G5:2 D5:2"},
    {"C", "C6:2 G5 E5 G5:2 E5 D5"},   {"G", "D5:2 B4 D5 G5:3 -:1"},
};
// ComposeMusic divides the duration by this count, so adding bars to the score speeds the tune up
// rather than lengthening it.
constexpr int kBars = static_cast<int>(sizeof kScore / sizeof kScore[0]);

// The bass bounces root, root, fifth, octave, fifth through each bar.
constexpr struct {
  // Any negative offset is taken as a rest, so the line cannot dip below the root. Over C (48) it
  // plays 48, rest, 48, 55, 60, 55.
  int offset;  // semitones above the root; -1 rests
  int eighths;
} kBassLine[] = {{0, 2}, {-1, 1}, {0, 1}, {7, 2}, {12, 1}, {7, 1}};

enum class Voice { lead, sparkle, bass, pluck };

// Compares as std::string because == on two char pointers would compare addresses. The returned
// reference points into the static table, so it stays valid.
const Chord& FindChord(const char* name) {
  for (const Chord& chord : kChords) {
    if (std::string(chord.name) == name) return chord;
  }
  Debug::LogWarning(std::string("music: no chord named '") + name + "'; playing C");
  return kChords[0];
}

// Lead notes outlast their written length so that they ring into the next: two eighths of 0.25 s
// hold 0.5 s but last 0.85 s. The pluck ignores `eighths` and has a fixed length.
Tone VoiceTone(Voice voice, int midi, int eighths, double eighth) {
  const double held = eighths * eighth;
  const double freq = MidiToHz(midi);
  switch (voice) {
    case Voice::lead:  // a soft mallet
      return {.duration = held + 0.35, .freq = freq, .gain = 0.32f, .attack = 0.004, .decay = 0.2 + 0.06 * eighths,
              .release = 0.08, .fmRatio = 1, .fmIndex = 1.6, .fmDecay = 0.07};
    case Voice::sparkle:  // a glockenspiel an octave above the lead, very quiet
      return {.duration = held + 0.2, .freq = MidiToHz(midi + 12), .gain = 0.06f, .attack = 0.002, .decay = 0.15,
              .release = 0.05, .fmRatio = 3.5, .fmIndex = 1.8, .fmDecay = 0.05};
    case Voice::bass:
      return {.duration = held * 0.9 + 0.04, .freq = freq, .gain = 0.34f, .attack = 0.006, .decay = 0.35,
              .release = 0.04, .wave = Wave::triangle};
    case Voice::pluck:
      return {.duration = 0.22, .freq = freq, .gain = 0.085f, .attack = 0.003, .decay = 0.07, .release = 0.03,
              .wave = Wave::triangle};
  }
  return {.freq = freq};
}

// Keeps a reference to the output buffer, which must outlive it. The eighth's length is fixed for
// its lifetime, which is why the cache key can leave it out.
class Sequencer {
 public:
  Sequencer(std::vector<float>& out, double eighth) : out_(out), eighth_(eighth) {}

  // The melody's note: the mallet and its glockenspiel double, rendered together.
  void Melody(int midi, int eighths, int bar, int at) {
    Mix(Cached(Voice::lead, midi, eighths, [&] {
          std::vector<float> note = synth::RenderTone(kRate, VoiceTone(Voice::lead, midi, eighths, eighth_));
          // The sparkle lasts 0.15 s less than the mallet, so it ends within the mallet's buffer.
          synth::MixInto(note, synth::RenderTone(kRate, VoiceTone(Voice::sparkle, midi, eighths, eighth_)), 0);
          return note;
        }),
        bar, at, 1);
  }

  void Bass(int midi, int eighths, int bar, int at) {
    Mix(Cached(Voice::bass, midi, eighths,
               [&] { return synth::RenderTone(kRate, VoiceTone(Voice::bass, midi, eighths, eighth_)); }),
        bar, at, 1);
  }

  // The off-beat chord: its three notes struck together, cached by the chord's lowest note.
  void Pluck(const Chord& chord, int bar, int at) {
    // The bass root differs for every chord in the table, whereas C, Am and Em all have 64 as
    // their lowest triad note and would share one strum if keyed by that.
    Mix(Cached(Voice::pluck, chord.bassRoot, 1,
               [&] {
                 // The 60 is arbitrary: a pluck's duration does not depend on its pitch.
                 std::vector<float> strum(static_cast<size_t>(synth::SampleCount(VoiceTone(Voice::pluck, 60, 1, eighth_).duration, kRate)));
                 for (int midi : chord.triad) {
                   synth::MixInto(strum, synth::RenderTone(kRate, VoiceTone(Voice::pluck, midi, 1, eighth_)), 0);
                 }
                 return strum;
               }),
        bar, at, 1);
  }

  // Every part wraps round the loop's end: a tail past bar 16 rings on over bar 1.
  void Mix(const std::vector<float>& part, int bar, int at, float gain) {
    // Computed afresh from the bar, so rounding to samples never accumulates. With eighths of 0.25
    // s, bar 2 at eighth 3 starts at 19 × 0.25 = 4.75 s.
    double seconds = (bar * kEighthsPerBar + at) * eighth_;
    synth::MixInto(out_, part, synth::SampleCount(seconds, kRate), gain, true);
  }

 private:
  template <class Render>
  const std::vector<float>& Cached(Voice voice, int midi, int eighths, Render render) {
    auto key = std::make_tuple(static_cast<int>(voice), midi, eighths);
    auto found = cache_.find(key);
    // Looking up first means render() runs only on a miss. Map elements do not move when others
    // are inserted, so references handed out earlier stay valid. Whatever changes the rendered
    // sound must be part of the key.
    if (found == cache_.end()) found = cache_.emplace(key, render()).first;
    return found->second;
  }

  std::vector<float>& out_;
  double eighth_;
  std::map<std::tuple<int, int, int>, std::vector<float>> cache_;
};

std::vector<float> Kick() {
  return synth::RenderTone(kRate, {.duration = 0.22, .freq = 140, .freqEnd = 50, .glide = 0.07, .gain = 0.4f,
                                   .attack = 0.002, .decay = 0.08});
}

std::vector<float> Clap() {
  return synth::RenderNoise(kRate, {.duration = 0.14, .gain = 0.5f, .attack = 0.001, .decay = 0.045,
                                    .cutoffStart = 1700, .q = 0.9, .seed = 71});
}

// At 0.05 s it is far shorter than an eighth of the 32 s tune (0.25 s), so successive hits stay
// separate.
std::vector<float> Shaker() {
  return synth::RenderNoise(kRate, {.duration = 0.05, .gain = 0.16f, .attack = 0.004, .decay = 0.012,
                                    .cutoffStart = 6000, .pass = synth::Pass::high, .seed = 73});
}

// Accepts a letter, an optional # or b, and exactly one octave digit; `ok` turns true only once
// all of it has parsed. "F#4" gives 12 × (4 + 1) + 5 + 1 = 66.
int NoteNumber(const std::string& name, bool& ok) {
  ok = false;
  // Semitones above C, since octave numbers change at C: A4 is 60 + 9 = 69.
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return -1;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int semitone = kSteps[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  // The length test comes first, so "F#" is refused before a digit is looked for past its end. It
  // also refuses "C10".
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  int octave = name[i] - '0';
  ok = true;
  return 12 * (octave + 1) + semitone;
}

}  // namespace

std::vector<WrittenNote> ReadNotes(const std::string& line) {
  std::vector<WrittenNote> notes;
  std::istringstream tokens(line);
  std::string token;
  while (tokens >> token) {
    std::string name = token;
    int eighths = 1;
    bool ok = true;
    if (size_t colon = token.find(':'); colon != std::string::npos) {
      name = token.substr(0, colon);
      std::string count = token.substr(colon + 1);
      // Two digits at most keeps std::stoi within range; a length of zero is refused below.
      ok = !count.empty() && count.size() <= 2 &&
           count.find_first_not_of("0123456789") == std::string::npos;
      eighths = ok ? std::stoi(count) : 0;
      ok = ok && eighths > 0;
    }
    int midi = -1;
    // A rest skips the parser and keeps midi at -1 with `ok` still true.
    if (ok && name != "-") midi = NoteNumber(name, ok);
    if (!ok) {
      Debug::LogWarning("music: cannot read the note '" + token + "' in \"" + line + "\"; skipping it");
      // The token's length is dropped too, so the rest of the line moves earlier and ComposeMusic
      // reports the short bar.
      continue;
    }
    notes.push_back(WrittenNote{midi, eighths});
  }
  return notes;
}

std::vector<float> ComposeMusic(double seconds) {
  std::vector<float> out(static_cast<size_t>(synth::SampleCount(seconds, kRate)));
  if (out.empty()) return out;
  // 32 s over 16 × 8 eighths gives 0.25 s each.
  const double eighth = seconds / (kBars * kEighthsPerBar);
  Sequencer seq(out, eighth);
  const std::vector<float> kick = Kick();
  const std::vector<float> clap = Clap();
  const std::vector<float> shaker = Shaker();

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = FindChord(kScore[bar].chord);
    int at = 0;
    for (const WrittenNote& note : ReadNotes(kScore[bar].melody)) {
      if (note.midi >= 0) seq.Melody(note.midi, note.eighths, bar, at);
      // Rests advance the position as well, which is all they do.
      at += note.eighths;
    }
    // Only a warning: the next bar still starts in its own place, so a short bar ends in silence
    // and a long one overlaps its successor.
    if (at != kEighthsPerBar) {
      Debug::LogWarning("music: bar " + std::to_string(bar + 1) + " holds " + std::to_string(at) +
                        " eighths instead of 8");
    }
    at = 0;
    for (const auto& step : kBassLine) {
      if (step.offset >= 0) seq.Bass(chord.bassRoot + step.offset, step.eighths, bar, at);
      at += step.eighths;
    }
    for (int offBeat = 1; offBeat < kEighthsPerBar; offBeat += 2) seq.Pluck(chord, bar, offBeat);
    seq.Mix(kick, bar, 0, 1);
    seq.Mix(kick, bar, 4, 1);
    seq.Mix(clap, bar, 2, 1);
    seq.Mix(clap, bar, 6, 1);
    if (bar == kBars - 1) seq.Mix(clap, bar, 7, 0.6f);  // a small fill into the repeat
    // The off-beats are louder, in step with the plucked chords.
    for (int e = 0; e < kEighthsPerBar; ++e) seq.Mix(shaker, bar, e, e % 2 == 1 ? 1.0f : 0.55f);
  }
  // Runs after every part and wrapped tail is in, so the gains above set only the balance between
  // parts, not the final level.
  synth::Normalize(out, 0.45f);
  return out;
}

}  // namespace egg::content
