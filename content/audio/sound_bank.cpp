// The table of the game's sounds: each name with its length in seconds (the game's timing
// leans on these) and the recipe that makes its samples. The clips know their lengths at
// once; the recipes run the first time a clip's samples are asked for, so a run that never
// plays a sound (the headless one) never synthesises it.
#include "content/audio/sound_bank.h"

#include <algorithm>
#include <utility>

#include "content/audio/music.h"
#include "content/audio/sound_effects.h"
#include "content/audio/spoken_thanks.h"
#include "content/audio/synth.h"
#include "content/audio/wav.h"
#include "platform/core/log.h"

namespace egg::content {
namespace {

constexpr int kThankVariants = 3;
constexpr double kThankSeconds = 0.8;
// How much higher the customers speak than the speech synthesiser: about five semitones,
// pitch and formants alike, for small cute voices (the build speaks them slowly to match).
constexpr double kVoiceRatio = 1.33;

// A clip of `seconds` at `sampleRate` whose samples `make` gives when first asked for.
template <class Make>
std::shared_ptr<AudioClip> Deferred(std::string name, double seconds, int sampleRate, Make make) {
  const auto count = static_cast<size_t>(std::max(0L, synth::SampleCount(seconds, sampleRate)));
  return AudioClip::FromGenerator(std::move(name), count, sampleRate, std::move(make));
}

std::shared_ptr<AudioClip> ThankClip(int variant, const std::vector<SpokenRecording>& spoken, bool& isSpoken) {
  const std::string name = "thank" + std::to_string(variant + 1);
  isSpoken = false;
  if (static_cast<size_t>(variant) < spoken.size()) {
    const SpokenRecording& recording = spoken[static_cast<size_t>(variant)];
    if (auto sound = DecodeWav(recording.wav, recording.wavSize, recording.words)) {
      isSpoken = true;
      // Decoded now (its rate and whether it reads at all decide the clip), fitted when played.
      auto recorded = std::make_shared<std::vector<float>>(std::move(sound->samples));
      const int rate = sound->sampleRate;
      return Deferred(name, kThankSeconds, rate, [recorded, rate] {
        return FitSpeech(CuteVoice(*recorded, rate, kVoiceRatio), rate, kThankSeconds);
      });
    }
    Debug::LogWarning("sounds: the spoken '" + std::string(recording.words) + "' cannot be read; " + name +
                      " is a chime instead");
  }
  return Deferred(name, kThankSeconds, kEffectSampleRate, [variant] { return MakeThankChime(variant, kThankSeconds); });
}

}  // namespace

SoundBank BuildGameSounds() {
  SoundBank b;
  const struct {
    const char* name;
    double seconds;
    std::vector<float> (*make)(double);
  } singles[] = {
      {"pop", 0.18, MakePop},   {"splash", 0.6, MakeSplash}, {"placing", 0.45, MakePlacing},
      {"door", 0.9, MakeDoor},  {"win", 1.4, MakeWin},       {"win2", 1.8, MakeWin2},
      {"coin", 0.25, MakeCoin}, {"button", 0.12, MakeButton},
  };
  for (const auto& single : singles) {
    b.singles.emplace_back(single.name, Deferred(single.name, single.seconds, kEffectSampleRate,
                                                 [make = single.make, seconds = single.seconds] { return make(seconds); }));
  }
  b.thanks = ThankClips(SpokenThanks(), b.thanksSpoken);
  b.music = Deferred("music", 32.0, kMusicSampleRate, [] { return ComposeMusic(32.0); });
  b.spray = Deferred("spray", 1.0, kEffectSampleRate, [] { return MakeSprayLoop(1.0); });
  return b;
}

std::vector<std::shared_ptr<AudioClip>> ThankClips(const std::vector<SpokenRecording>& spoken, bool& allSpoken) {
  std::vector<std::shared_ptr<AudioClip>> clips;
  allSpoken = !spoken.empty();
  for (int i = 0; i < kThankVariants; ++i) {
    bool isSpoken = false;
    clips.push_back(ThankClip(i, spoken, isSpoken));
    allSpoken = allSpoken && isSpoken;
  }
  return clips;
}

std::vector<std::shared_ptr<AudioClip>> AllClips(const SoundBank& bank) {
  std::vector<std::shared_ptr<AudioClip>> out;
  for (const auto& single : bank.singles) out.push_back(single.second);
  out.insert(out.end(), bank.thanks.begin(), bank.thanks.end());
  if (bank.music) out.push_back(bank.music);
  if (bank.spray) out.push_back(bank.spray);
  return out;
}

const SoundBank& GameSounds() {
  static const SoundBank bank = BuildGameSounds();
  return bank;
}

bool WarmUpNextGameSound() {
  static const std::vector<std::shared_ptr<AudioClip>> clips = AllClips(GameSounds());
  for (const auto& clip : clips) {
    if (clip->WarmUp()) return true;
  }
  return false;
}

}  // namespace egg::content
