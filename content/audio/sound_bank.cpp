// The table of the game's sounds: each name with its length in seconds (the game's timing
// leans on these) and the recipe that makes its samples.
#include "content/audio/sound_bank.h"

#include "content/audio/music.h"
#include "content/audio/sound_effects.h"
#include "content/audio/spoken_thanks.h"
#include "content/audio/wav.h"
#include "platform/core/log.h"

namespace egg::content {
namespace {

constexpr int kThankVariants = 3;
constexpr double kThankSeconds = 0.8;

std::shared_ptr<AudioClip> ThankClip(int variant, const std::vector<SpokenRecording>& spoken, bool& isSpoken) {
  const std::string name = "thank" + std::to_string(variant + 1);
  isSpoken = false;
  if (static_cast<size_t>(variant) < spoken.size()) {
    const SpokenRecording& recording = spoken[static_cast<size_t>(variant)];
    if (auto sound = DecodeWav(recording.wav, recording.wavSize, recording.words)) {
      isSpoken = true;
      return AudioClip::FromSamples(name, FitSpeech(sound->samples, sound->sampleRate, kThankSeconds),
                                    sound->sampleRate);
    }
    Debug::LogWarning("sounds: the spoken '" + std::string(recording.words) + "' cannot be read; " + name +
                      " is a chime instead");
  }
  return AudioClip::FromSamples(name, MakeThankChime(variant, kThankSeconds), kEffectSampleRate);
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
    b.singles.emplace_back(single.name, AudioClip::FromSamples(single.name, single.make(single.seconds), kEffectSampleRate));
  }
  const std::vector<SpokenRecording> spoken = SpokenThanks();
  b.thanksSpoken = !spoken.empty();
  for (int i = 0; i < kThankVariants; ++i) {
    bool isSpoken = false;
    b.thanks.push_back(ThankClip(i, spoken, isSpoken));
    b.thanksSpoken = b.thanksSpoken && isSpoken;
  }
  b.music = AudioClip::FromSamples("music", ComposeMusic(32.0), kMusicSampleRate);
  b.spray = AudioClip::FromSamples("spray", MakeSprayLoop(1.0), kEffectSampleRate);
  return b;
}

const SoundBank& GameSounds() {
  static const SoundBank bank = BuildGameSounds();
  return bank;
}

}  // namespace egg::content
