// The background tune: sixteen bars of a cheerful C major melody over bass, off-beat chords
// and soft percussion, written as note text and rendered by a small sequencer.
#pragma once

#include <string>
#include <vector>

namespace egg::content {

constexpr int kMusicSampleRate = 22050;  // samples per second of the tune

// The tune stretched over exactly `seconds` (32 s plays it at 120 beats a minute) at
// kMusicSampleRate. It loops without a seam: notes that ring past the end sound on at the
// start, so the end flows into the beginning. Quiet by design (peak 0.45) so it sits
// under the effects.
std::vector<float> ComposeMusic(double seconds);

// One note of a part as written: "E5:2" is E in octave 5 for two eighths, "F#4" one
// eighth, "-:3" a rest of three eighths. C4 is MIDI 60.
struct WrittenNote {
  int midi = -1;    // -1 for a rest
  int eighths = 1;  // length
};

// Reads a line of space-separated notes. A token it cannot read is logged (naming it) and
// skipped, so a slip in the score costs one note, not the tune.
std::vector<WrittenNote> ReadNotes(const std::string& line);

}  // namespace egg::content
