// Tests of the game's sounds: every clip the game plays exists with its promised length and
// real samples (audible, unclipped, finite), one-shots start and end silent, the two loops
// run on through their seam without a click or a fade, the build is the same every time,
// and the pieces behind it (speech fitting, WAV reading, the score reader) hold up.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/audio/music.h"
#include "content/audio/sound_bank.h"
#include "content/audio/sound_effects.h"
#include "content/audio/spoken_thanks.h"
#include "content/audio/wav.h"
#include "platform/core/log.h"

namespace egg::content {
namespace {

// What Measure finds in one pass over a clip. An empty clip leaves these starting values, with
// finite still true, so a test has to check for emptiness by itself.
struct ClipFacts {
  float peak = 0;
  float meanStep = 0;  // mean |s[i+1] - s[i]|
  float maxStep = 0;
  bool finite = true;
};

ClipFacts Measure(const std::vector<float>& s) {
  ClipFacts f;
  double steps = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Once false this stays false. It is needed beside the peak because std::max keeps the old
    // peak when the sample is NaN, so a NaN would not show there.
    f.finite = f.finite && std::isfinite(s[i]);
    f.peak = std::max(f.peak, std::fabs(s[i]));
    if (i + 1 < s.size()) {
      float step = std::fabs(s[i + 1] - s[i]);
      steps += step;
      f.maxStep = std::max(f.maxStep, step);
    }
  }
  // n samples have n - 1 steps, and the guard keeps an empty or one-sample clip from dividing by
  // zero or wrapping around. For {0, 0.5, -0.5} the steps are 0.5 and 1, so the mean is 0.75 and
  // the largest 1.
  f.meanStep = s.size() > 1 ? static_cast<float>(steps / static_cast<double>(s.size() - 1)) : 0;
  return f;
}

// The root of the mean square over count samples starting at from. The caller keeps from + count
// within s and count above zero: the range is not checked, and a count of zero gives 0/0.
float Rms(const std::vector<float>& s, size_t from, size_t count) {
  double energy = 0;
  for (size_t i = from; i < from + count; ++i) energy += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(energy / static_cast<double>(count)));
}

// Searches by the name a clip is filed under, not by the clip's own name, and gives null when
// there is none. MusicSitsUnderTheEffects dereferences the result directly, so the names it asks
// for must exist.
std::shared_ptr<AudioClip> Single(const SoundBank& bank, const std::string& name) {
  for (const auto& [entryName, clip] : bank.singles) {
    if (entryName == name) return clip;
  }
  return nullptr;
}

// Every clip of the bank, with the length the game's timing is built on.
struct Expected {
  const char* name;
  float seconds;
};
// The full list, 13 rows. ClipsKnowTheirLengthsButSynthesiseOnlyWhenAskedFor compares its size
// with AllClips, so a clip added to the bank or taken out of it needs the same change here.
constexpr Expected kClips[] = {
    {"pop", 0.18f},  {"splash", 0.6f}, {"placing", 0.45f}, {"door", 0.9f},    {"win", 1.4f},
    {"win2", 1.8f},  {"coin", 0.25f},  {"button", 0.12f},  {"thank1", 0.8f},  {"thank2", 0.8f},
    {"thank3", 0.8f}, {"spray", 1.0f}, {"music", 32.0f},
};

// Tries the singles by their filed name, then the thank-yous, the spray and the music by the
// clip's own name. The bank must hold a spray and a music clip, since both are dereferenced on the
// way.
std::shared_ptr<AudioClip> Find(const SoundBank& bank, const std::string& name) {
  if (auto clip = Single(bank, name)) return clip;
  for (const auto& clip : bank.thanks) {
    if (clip->name == name) return clip;
  }
  if (bank.spray->name == name) return bank.spray;
  if (bank.music->name == name) return bank.music;
  return nullptr;
}

TEST(SoundBankTest, EveryClipHasItsLengthAndAudibleUnclippedSamples) {
  const SoundBank& bank = GameSounds();
  for (const Expected& expected : kClips) {
    SCOPED_TRACE(expected.name);
    std::shared_ptr<AudioClip> clip = Find(bank, expected.name);
    ASSERT_NE(clip, nullptr);
    ASSERT_FALSE(clip->samples().empty());
    EXPECT_FLOAT_EQ(clip->length, expected.seconds);
    // The length above is what the clip says of itself; this is what its samples amount to. Half a
    // sample of tolerance allows just the rounding to a whole number of samples.
    EXPECT_NEAR(static_cast<double>(clip->samples().size()) / clip->sampleRate, expected.seconds, 0.5 / clip->sampleRate);
    ClipFacts facts = Measure(clip->samples());
    EXPECT_TRUE(facts.finite);
    EXPECT_GT(facts.peak, 0.05f);
    EXPECT_LE(facts.peak, 1.0f);
  }
}

TEST(SoundBankTest, TheAudioManagerFindsEveryNameTheGamePlays) {
  const SoundBank& bank = GameSounds();
  std::vector<std::string> names;
  for (const auto& [name, clip] : bank.singles) {
    names.push_back(name);
    // Find relies on one kind of name for singles and another for the rest, so the two must agree
    // for its results and the failure messages to mean the same clip.
    EXPECT_EQ(clip->name, name) << "a clip is filed under another name";
  }
  for (const char* played : {"pop", "splash", "placing", "door", "win", "win2", "coin", "button"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), played), names.end()) << played;
  }
  EXPECT_FALSE(bank.thanks.empty());
}

TEST(SoundBankTest, OneShotsStartAndEndInSilence) {
  const SoundBank& bank = GameSounds();
  // A copy of the list, so adding the singles to it leaves the bank as it was. The spray and the
  // music are left out because loops must not fade at their ends.
  std::vector<std::shared_ptr<AudioClip>> oneShots = bank.thanks;
  for (const auto& [name, clip] : bank.singles) oneShots.push_back(clip);
  for (const auto& clip : oneShots) {
    SCOPED_TRACE(clip->name);
    EXPECT_LT(std::fabs(clip->samples().front()), 0.01f);
    EXPECT_LT(std::fabs(clip->samples().back()), 0.01f);
  }
}

TEST(SoundBankTest, LoopsRunThroughTheirSeamWithoutAClickOrAFade) {
  const SoundBank& bank = GameSounds();
  // The hiss is even throughout, so even 5 ms at either end must be at full level; the
  // tune may end its last bar on a rest, so its ends are judged over 100 ms.
  const struct {
    std::shared_ptr<AudioClip> clip;
    double window;    // seconds at each end
    float minLevel;   // RMS there, as a fraction of the whole loop's
  } loops[] = {{bank.spray, 0.005, 0.6f}, {bank.music, 0.1, 0.3f}};
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.clip->name);
    const std::vector<float>& s = loop.clip->samples();
    // The mean step sets the scale for the seam: a rough hiss moves a lot from sample to sample
    // and may jump more at its seam than a smooth tune may.
    ClipFacts facts = Measure(s);
    // The step from the last sample back to the first is like the steps inside.
    EXPECT_LE(std::fabs(s.front() - s.back()), 4 * facts.meanStep);
    // Truncated to whole samples: 5 ms at 22050 Hz would be 110. The loop must be longer than the
    // window, or the start of the last window, s.size() - window, would wrap around.
    const auto window = static_cast<size_t>(loop.window * loop.clip->sampleRate);
    const float whole = Rms(s, 0, s.size());
    // Each end is measured alone against the whole loop, so a fade at just one end is caught too.
    EXPECT_GT(Rms(s, 0, window), loop.minLevel * whole);
    EXPECT_GT(Rms(s, s.size() - window, window), loop.minLevel * whole);
  }
}

// Power of `s` at `hz` (a Goertzel filter over the whole run), for comparing bands.
double PowerAt(const std::vector<float>& s, double hz, int rate) {
  // The filter's one coefficient, twice the cosine of the angle that hz advances per sample. At
  // that frequency the running values keep growing with the length of the run, hence the doubles.
  const double k = 2 * std::cos(2 * 3.14159265358979 * hz / rate);
  double a = 0, b = 0;
  for (float v : s) {
    const double next = v + k * a - b;
    // The two last values shift along: b must take the old a before a is overwritten.
    b = a;
    a = next;
  }
  // The squared magnitude from the last two values, with no need for the phase. Dividing by the
  // length keeps the level of noise comparable between runs of different lengths; s must not be
  // empty.
  return (a * a + b * b - k * a * b) / static_cast<double>(s.size());
}

// Averaged over a few neighbouring frequencies: one bin of noise is itself noisy.
double BandPower(const std::vector<float>& s, double from, double to, int rate) {
  double sum = 0;
  int count = 0;
  // Fifteen steps, so about 16 frequencies: 3500 to 8500 Hz goes up by 333.3 Hz. Rounding may drop
  // the last one, which is why they are counted. The band must have a width, as a step of zero
  // would loop forever.
  for (double hz = from; hz <= to; hz += (to - from) / 15) {
    sum += PowerAt(s, hz, rate);
    ++count;
  }
  return sum / count;
}

TEST(SoundBankTest, TheSprayHissesLikeASprayCan) {
  const AudioClip& spray = *GameSounds().spray;
  const int rate = spray.sampleRate;
  const double hiss = BandPower(spray.samples(), 3500, 8500, rate);
  EXPECT_GT(hiss, 30 * BandPower(spray.samples(), 100, 900, rate)) << "the hiss rumbles";
  // Ten times the power is 10 dB, and the 30 times above about 15 dB. A band up to 20 kHz needs a
  // sample rate above 40 kHz; at a lower one its top would fold back onto lower frequencies.
  EXPECT_GT(hiss, 10 * BandPower(spray.samples(), 14000, 20000, rate)) << "the hiss fizzes at the top";
}

TEST(CuteVoiceTest, RaisesThePitchByTheRatioAndShortensTheWords) {
  constexpr int kRate = 22050;
  std::vector<float> tone(kRate / 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 300 * static_cast<float>(i) / kRate);
  const std::vector<float> voice = CuteVoice(tone, kRate, 1.33);
  // Played faster, the sound gets shorter by the same ratio: 11025 samples / 1.33 is about 8289.5,
  // so 8288 to 8291 samples pass.
  EXPECT_NEAR(static_cast<double>(voice.size()), static_cast<double>(tone.size()) / 1.33, 2);
  // 300 Hz * 1.33 = 399 Hz. Comparing with the power left at 300 Hz shows that the tone moved,
  // rather than gained a second one above it.
  EXPECT_GT(PowerAt(voice, 399, kRate), 50 * PowerAt(voice, 300, kRate)) << "the tone did not move up";
  EXPECT_EQ(CuteVoice({}, kRate, 1.33).size(), 0u);
}

TEST(SoundBankTest, MusicSitsUnderTheEffects) {
  const SoundBank& bank = GameSounds();
  const float music = Measure(bank.music->samples()).peak;
  for (const char* effect : {"pop", "splash", "win", "coin"}) {
    EXPECT_GT(Measure(Single(bank, effect)->samples()).peak, music) << effect;
  }
}

TEST(SoundBankTest, BuildsWithoutWarningsAndTheSameEveryTime) {
  // Declared before the scoped sink, so it is destroyed after it and outlives the time it receives
  // the log.
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  SoundBank first = BuildGameSounds();
  SoundBank second = BuildGameSounds();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
  ASSERT_EQ(first.singles.size(), second.singles.size());
  for (size_t i = 0; i < first.singles.size(); ++i) {
    // Compared bit for bit. The samples are made here, the first bank's clip and then the
    // second's, so a random generator that carried its state from one clip to the next would show
    // up as a difference.
    EXPECT_EQ(first.singles[i].second->samples(), second.singles[i].second->samples()) << first.singles[i].first;
  }
  EXPECT_EQ(first.music->samples(), second.music->samples());
  EXPECT_EQ(first.spray->samples(), second.spray->samples());
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;  // made without fitting either
}

TEST(SoundBankTest, ClipsKnowTheirLengthsButSynthesiseOnlyWhenAskedFor) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  // A bank of its own: samplesReady() turns true once samples have been asked for, so a bank that
  // other tests had used would fail the checks below.
  SoundBank bank = BuildGameSounds();
  const std::vector<std::shared_ptr<AudioClip>> all = AllClips(bank);
  ASSERT_EQ(all.size(), std::size(kClips));
  for (const Expected& expected : kClips) {
    std::shared_ptr<AudioClip> clip = Find(bank, expected.name);
    ASSERT_NE(clip, nullptr) << expected.name;
    // Compares pointers, so AllClips must hand out the bank's own clips and not equal copies. With
    // the equal sizes above, this matches the two lists one to one.
    EXPECT_NE(std::find(all.begin(), all.end(), clip), all.end()) << expected.name;
    // Has to come before anything calls samples(), which would make them. Find and length must not
    // set off the synthesis either.
    EXPECT_FALSE(clip->samplesReady()) << expected.name;
    EXPECT_FLOAT_EQ(clip->length, expected.seconds) << expected.name;
  }
  // Asking one clip makes that one only.
  EXPECT_FALSE(Single(bank, "coin")->samples().empty());
  for (const auto& clip : all) EXPECT_EQ(clip->samplesReady(), clip->name == "coin") << clip->name;
  // Warming the rest up makes each exactly as long as it said it was.
  for (const auto& clip : all) {
    // The coin is ready by now, so this also warms up a clip that already has its samples.
    clip->WarmUp();
    // Rounded because the length is a float: 0.18f lies slightly above 0.18, so at 22050 Hz it
    // gives a little over 3969 samples. After rounding both sides are whole numbers and can be
    // compared exactly.
    EXPECT_EQ(static_cast<double>(clip->samples().size()), std::round(static_cast<double>(clip->length) * clip->sampleRate))
        << clip->name;
  }
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

TEST(SoundBankTest, ThankVariantsSoundDifferent) {
  const SoundBank& bank = GameSounds();
  // With fewer than two the loop below would compare nothing and pass.
  ASSERT_GE(bank.thanks.size(), 2u);
  for (size_t i = 1; i < bank.thanks.size(); ++i) {
    EXPECT_NE(bank.thanks[i]->samples(), bank.thanks[0]->samples()) << bank.thanks[i]->name;
  }
  // Spoken when the build had a speech synthesiser; then each recording is real speech.
  EXPECT_EQ(bank.thanksSpoken, !SpokenThanks().empty());
  for (const SpokenRecording& recording : SpokenThanks()) {
    auto sound = DecodeWav(recording.wav, recording.wavSize, recording.words);
    ASSERT_TRUE(sound.has_value()) << recording.words;
    // More than a quarter of a second, so a recording that decodes but holds next to no sound
    // fails. Without recordings the loop has nothing to do.
    EXPECT_GT(sound->samples.size(), static_cast<size_t>(sound->sampleRate / 4)) << recording.words;
  }
}

// --- The voice pack the web build fetches ---

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes the pack format: a header line, then for each recording a line "<bytes> <words>" and the
// raw WAV right after it. Nothing separates a WAV from the next line, so the byte count alone
// tells where that line starts.
std::vector<unsigned char> PackOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& recordings) {
  std::vector<unsigned char> pack = Bytes("egg-voices 1\n");
  for (const auto& [words, wav] : recordings) {
    const std::vector<unsigned char> line = Bytes(std::to_string(wav.size()) + " " + words + "\n");
    pack.insert(pack.end(), line.begin(), line.end());
    pack.insert(pack.end(), wav.begin(), wav.end());
  }
  return pack;
}

// Half a second at 16000 Hz; frequency is in radians per sample, so 0.05 is about 127 Hz. As a
// file it takes 44 bytes of header and 16000 of samples, and its line in a pack starts with 16044.
std::vector<uint8_t> Tone(float frequency) {
  std::vector<float> samples(8000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * frequency);
  return EncodeWav(samples, 16000);
}

TEST(SpokenPackTest, PackedRecordingsReadBackAndBecomeSpokenThankYous) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> recordings = {
      {"Thank you!", Tone(0.05f)}, {"Thanks!", Tone(0.08f)}, {"Thanks a lot!", Tone(0.11f)}};
  const std::vector<unsigned char> bytes = PackOf(recordings);
  std::string error;
  // The recordings taken from the pack are bare pointers and sizes, so both bytes and pack stay
  // alive until the last use of read.
  const std::optional<SpokenPack> pack = ReadSpokenPack(bytes.data(), bytes.size(), error);
  ASSERT_TRUE(pack.has_value()) << error;
  const std::vector<SpokenRecording> read = pack->Recordings();
  ASSERT_EQ(read.size(), recordings.size());
  for (size_t i = 0; i < read.size(); ++i) {
    // Compared as C strings: the words must end in a zero, although in the pack a newline follows
    // them.
    EXPECT_STREQ(read[i].words, recordings[i].first.c_str());
    EXPECT_EQ(std::vector<uint8_t>(read[i].wav, read[i].wav + read[i].wavSize), recordings[i].second);
  }
  // Starts as false, so finding it true shows that ThankClips set it. The second call below gets
  // it as true and has to turn it back.
  bool allSpoken = false;
  const std::vector<std::shared_ptr<AudioClip>> clips = ThankClips(read, allSpoken);
  EXPECT_TRUE(allSpoken);
  ASSERT_EQ(clips.size(), 3u);
  for (const auto& clip : clips) {
    EXPECT_EQ(clip->sampleRate, 16000) << clip->name;  // the recording's, not the chime's
    // The tones were written with a peak of 0.5, so anything above that shows they were made
    // louder on the way.
    EXPECT_GT(Measure(clip->samples()).peak, 0.5f) << clip->name;
  }
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;

  // A recording that does not read leaves its variant a chime, with a warning.
  const std::vector<unsigned char> bad = PackOf({{"Thank you!", Tone(0.05f)}, {"Thanks!", {'R', 'I', 'F', 'F'}}});
  // Four bytes of "RIFF" are no WAV, yet the pack is accepted: reading a pack checks its lines and
  // counts, and a bad recording comes to light only in ThankClips.
  const std::optional<SpokenPack> badPack = ReadSpokenPack(bad.data(), bad.size(), error);
  ASSERT_TRUE(badPack.has_value()) << error;
  const std::vector<std::shared_ptr<AudioClip>> mixed = ThankClips(badPack->Recordings(), allSpoken);
  EXPECT_FALSE(allSpoken);
  EXPECT_EQ(mixed[0]->sampleRate, 16000);
  // The pack holds two recordings, one of them unreadable, so the second and third clips are both
  // left without speech.
  EXPECT_EQ(mixed[1]->sampleRate, mixed[2]->sampleRate);  // both chimes
  EXPECT_NE(mixed[1]->sampleRate, 16000);
  ASSERT_FALSE(log.entries().empty());
  // Looks at the newest entry only, so nothing may be logged after this warning, not even for the
  // third variant, which has no recording at all.
  EXPECT_NE(log.entries().back().text.find("'Thanks!' cannot be read"), std::string::npos) << log.entries().back().text;
}

TEST(SpokenPackTest, DamagedPacksAreRefusedWithTheReason) {
  // A pack that is right in itself, so the "cut short" case is wrong in one thing only: its line
  // says 16044 bytes and 16043 follow.
  const std::vector<unsigned char> good = PackOf({{"Thanks!", Tone(0.05f)}});
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a voice pack"},
      {"another file", Bytes("RIFF....WAVE"), "not a voice pack"},
      {"header only", Bytes("egg-voices 1\n"), "no recordings"},
      {"a line without its end", Bytes("egg-voices 1\n12 Thanks!"), "recording 1: its line has no end"},
      {"no count", Bytes("egg-voices 1\nThanks!\nRIFF"), "is not \"<bytes> <words>\""},
      {"no words", Bytes("egg-voices 1\n4\nRIFF"), "is not \"<bytes> <words>\""},
      {"zero bytes", Bytes("egg-voices 1\n0 Thanks!\n"), "0 bytes said"},
      {"cut short", std::vector<unsigned char>(good.begin(), good.end() - 1), "bytes said"},
      {"a count past any file", Bytes("egg-voices 1\n99999999999 Thanks!\nRIFF"), "is not \"<bytes> <words>\""},
  };
  for (const auto& c : cases) {
    // New for each case, so a reason left by the case before cannot satisfy the check.
    std::string error;
    // The empty case may pass a null pointer with a size of zero, so the reader must look at the
    // size before the bytes.
    EXPECT_FALSE(ReadSpokenPack(c.bytes.data(), c.bytes.size(), error).has_value()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// --- Fitting speech into the clip ---

struct SpeechCase {
  // Also becomes the test's name, cut down to its letters and digits, so these must differ from
  // case to case.
  const char* what;
  double leadingSilence;  // seconds before the words
  double words;           // seconds of sound
  double trailingSilence;
};

class FitSpeechTest : public ::testing::TestWithParam<SpeechCase> {};

TEST_P(FitSpeechTest, WordsStartAtOnceAndTheClipHasExactlyItsLength) {
  const SpeechCase& c = GetParam();
  constexpr int kRate = 22050;
  // Silence throughout; the loop below fills in the words. In the first case the tone starts at
  // sample 4410 and runs for 8820, with silence left after it.
  std::vector<float> recording(static_cast<size_t>((c.leadingSilence + c.words + c.trailingSilence) * kRate));
  const size_t start = static_cast<size_t>(c.leadingSilence * kRate);
  const size_t count = static_cast<size_t>(c.words * kRate);
  // The peak of 0.4 is well below the 0.9 expected afterwards, so a recording passed through at
  // its own level fails.
  for (size_t i = 0; i < count; ++i) recording[start + i] = 0.4f * std::sin(static_cast<float>(i) * 0.2f);

  std::vector<float> fitted = FitSpeech(recording, kRate, 0.8);
  // 0.8 * 22050 = 17640 samples, whether the words are shorter than the clip or, at 1.2 s, longer.
  // Stops here on failure because front() and back() below need samples.
  ASSERT_EQ(fitted.size(), static_cast<size_t>(0.8 * kRate));
  ClipFacts facts = Measure(fitted);
  EXPECT_NEAR(facts.peak, 0.9f, 0.01f);  // normalised
  size_t firstLoud = 0;
  while (firstLoud < fitted.size() && std::fabs(fitted[firstLoud]) < 0.1f) ++firstLoud;
  // 0.02 s is 441 samples, while the leading silences of the first two cases are 4410 and 2205, so
  // keeping either would fail.
  EXPECT_LT(firstLoud, static_cast<size_t>(0.02 * kRate)) << "the silence before the words was kept";
  EXPECT_LT(std::fabs(fitted.front()), 0.01f);
  // Has to hold even where the recording has no silence around its words, so the clip's edges must
  // be quiet whatever the input does there.
  EXPECT_LT(std::fabs(fitted.back()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, FitSpeechTest,
    ::testing::Values(SpeechCase{"short, silence around", 0.2, 0.4, 0.5}, SpeechCase{"too long", 0.1, 1.2, 0.3},
                      SpeechCase{"no silence at all", 0, 0.6, 0}),
    [](const ::testing::TestParamInfo<SpeechCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != 0; ++p) {
        // Test names may not contain spaces or commas: "short, silence around" becomes
        // "shortsilencearound". The cast is needed because isalnum is undefined for negative char
        // values.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// Silence has no peak to scale up to 0.9, so the result must be exact zeros; a division by that
// peak would give NaN, which equals nothing. The parameterised tests run as
// Recordings/FitSpeechTest, so this plain one can share the name.
TEST(FitSpeechTest, SilenceGivesSilenceOfTheLength) {
  std::vector<float> fitted = FitSpeech(std::vector<float>(1000), 22050, 0.8);
  EXPECT_EQ(fitted, std::vector<float>(17640));
}

// --- WAV files ---

TEST(WavTest, WrittenFilesReadBackSampleForSample) {
  std::vector<float> samples = {0, 0.5f, -0.5f, 0.999f, -1, 0.25f, 2.0f /* clamped */};
  std::vector<uint8_t> bytes = EncodeWav(samples, 22050);
  auto sound = DecodeWav(bytes.data(), bytes.size(), "round trip");
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->sampleRate, 22050);
  ASSERT_EQ(sound->samples.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // The tolerance is about two steps of 16 bits, 1/32768 each. It leaves room for rounding and
    // for full scale, since the largest 16-bit sample is 32767 and not 32768.
    EXPECT_NEAR(sound->samples[i], std::clamp(samples[i], -1.0f, 1.0f), 1.0f / 16000) << i;
  }
}

// The packed thank-yous are 8-bit mu-law WAV (format 7): each byte is G.711's sample.
TEST(WavTest, MuLawBytesReadAsTheirG711Samples) {
  // The bytes are stored inverted, and the pairs that differ in the top bit give both signs. 0xCF
  // inverted is 0x30, segment 3 with step 0: (132 << 3) - 132 = 924.
  const struct {
    uint8_t byte;
    int sample;
  } table[] = {{0xFF, 0}, {0x7F, 0}, {0xFE, 8}, {0x80, 32124}, {0x00, -32124}, {0xEF, 132}, {0x6F, -132},
               {0xCF, 924}, {0x9F, 8316}, {0x1F, -8316}};
  // With no samples this is just the 44-byte header, so the mu-law bytes can be appended as its
  // data. The fields up to byte 34 are changed first, while the offsets are still those of the
  // plain header.
  std::vector<uint8_t> bytes = EncodeWav({}, 8000);
  bytes[16] = 18;  // a format chunk of 18 bytes: the 16 of PCM and an empty extension
  bytes[20] = 7;   // mu-law
  bytes[28] = 0x40;  // 8000 bytes per second
  bytes[29] = 0x1F;
  bytes[32] = 1;   // one byte per frame
  bytes[34] = 8;   // bits
  // The two zeros are the length of the empty extension. They push the data chunk back by two,
  // which puts its size at byte 42 instead of 40.
  bytes.insert(bytes.begin() + 36, {0, 0});
  // The low byte of a four-byte size whose other bytes are already zero, so the table can have at
  // most 255 rows.
  bytes[42] = static_cast<uint8_t>(std::size(table));
  for (const auto& row : table) bytes.push_back(row.byte);
  auto sound = DecodeWav(bytes.data(), bytes.size(), "mu-law");
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->sampleRate, 8000);
  ASSERT_EQ(sound->samples.size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    EXPECT_FLOAT_EQ(sound->samples[i], static_cast<float>(table[i].sample) / 32768.0f) << "byte " << int{table[i].byte};
  }
}

// One way to spoil a good file. The damage is a plain function pointer, so its lambdas cannot
// capture anything, and what is used unchanged as the test's name, so it must be letters and
// digits.
struct BadWav {
  const char* what;
  void (*damage)(std::vector<uint8_t>&);
  const char* logFragment;
};

class WavDamageTest : public ::testing::TestWithParam<BadWav> {};

TEST_P(WavDamageTest, IsRefusedWithAWarningNamingTheFile) {
  // A good file of 244 bytes: the format's fields start at byte 20 and the data chunk at 36. The
  // damages write low bytes there, and cutting at 30 leaves 10 of the format's 16 bytes.
  std::vector<uint8_t> bytes = EncodeWav(std::vector<float>(100, 0.25f), 22050);
  GetParam().damage(bytes);
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  auto sound = DecodeWav(bytes.data(), bytes.size(), "thank-you");
  EXPECT_FALSE(sound.has_value());
  EXPECT_TRUE(log.ContainsFragment("WAV 'thank-you'"));
  EXPECT_TRUE(log.ContainsFragment(GetParam().logFragment));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, WavDamageTest,
    ::testing::Values(BadWav{"NotRiff", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a RIFF WAVE"},
                      BadWav{"TooShort", [](std::vector<uint8_t>& b) { b.resize(10); }, "not a RIFF WAVE"},
                      BadWav{"EightBit", [](std::vector<uint8_t>& b) { b[34] = 8; }, "only 16-bit PCM"},
                      BadWav{"Float", [](std::vector<uint8_t>& b) { b[20] = 3; b[34] = 32; }, "only 16-bit PCM"},
                      BadWav{"NoChannels", [](std::vector<uint8_t>& b) { b[22] = 0; }, "no channels"},
                      BadWav{"FormatCut", [](std::vector<uint8_t>& b) { b.resize(30); }, "cut short"},
                      BadWav{"NoData", [](std::vector<uint8_t>& b) { b.resize(44); b[36] = 'L'; }, "no data chunk"}),
    [](const ::testing::TestParamInfo<BadWav>& param) { return std::string(param.param.what); });

TEST(WavTest, ADataChunkLongerThanTheFileReadsWhatIsThere) {
  std::vector<uint8_t> bytes = EncodeWav(std::vector<float>(100, 0.25f), 22050);
  // The header still claims 100 samples of two bytes, 200 in all, while 60 bytes remain. Unlike
  // the damages above, this gives a sound along with the warning.
  bytes.resize(44 + 60);  // 30 of the 100 samples
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  auto sound = DecodeWav(bytes.data(), bytes.size(), "cut");
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->samples.size(), 30u);
  EXPECT_TRUE(log.ContainsFragment("claims 200 bytes but 60 are there"));
}

// --- The score ---

TEST(ReadNotesTest, ReadsNotesRestsAndLengths) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  // The number is 12 * (octave + 1) plus the semitone above C: E5 is 72 + 4 = 76 and Bb3 is 48 +
  // 10 = 58. Without a colon a note lasts one eighth, and a rest has -1 for its number.
  std::vector<WrittenNote> notes = ReadNotes("C4 E5:2 F#4 Bb3:3 -:2 A4:12");
  const WrittenNote expected[] = {{60, 1}, {76, 2}, {66, 1}, {58, 3}, {-1, 2}, {69, 12}};
  ASSERT_EQ(notes.size(), std::size(expected));
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].midi, expected[i].midi) << i;
    EXPECT_EQ(notes[i].eighths, expected[i].eighths) << i;
  }
  EXPECT_TRUE(log.entries().empty());
}

TEST(ReadNotesTest, AnUnreadableNoteIsLoggedAndSkipped) {
  // In turn: an unknown letter, no octave, a colon with no length, a length of zero, a length that
  // is no number, an octave of two digits, and a sharp with no octave.
  for (const char* bad : {"H4", "C", "C4:", "C4:0", "C4:x", "C44", "E#"}) {
    // A new log for each note, so a complaint about an earlier one cannot pass for this one's.
    RecordingLogSink log;
    ScopedLogSink scoped(log);
    std::vector<WrittenNote> notes = ReadNotes(std::string("C4 ") + bad + " D4");
    ASSERT_EQ(notes.size(), 2u) << bad;
    // 62 is D4, so reading went on at the next note and the bad one left no rest or other filler
    // in its place.
    EXPECT_EQ(notes[1].midi, 62) << bad;
    EXPECT_TRUE(log.ContainsFragment(std::string("cannot read the note '") + bad + "'")) << bad;
  }
}

}  // namespace
}  // namespace egg::content
