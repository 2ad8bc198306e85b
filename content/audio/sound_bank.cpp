// The table of the game's sounds and their lengths in seconds.
#include "content/audio/sound_bank.h"

namespace egg::content {

const SoundBank& GameSounds() {
  static const SoundBank bank = [] {
    SoundBank b;
    const std::pair<const char*, float> singles[] = {
        {"pop", 0.18f},   {"splash", 0.6f}, {"placing", 0.45f}, {"door", 0.9f},
        {"win", 1.4f},    {"win2", 1.8f},   {"coin", 0.25f},    {"button", 0.12f},
    };
    for (const auto& [name, seconds] : singles) b.singles.emplace_back(name, AudioClip::Create(name, seconds));
    for (int i = 1; i <= 3; ++i) b.thanks.push_back(AudioClip::Create("thank" + std::to_string(i), 0.8f));
    b.music = AudioClip::Create("music", 32.0f);
    b.spray = AudioClip::Create("spray", 1.0f);
    return b;
  }();
  return bank;
}

}  // namespace egg::content
