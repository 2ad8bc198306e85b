// Boots the real game scene headless, with recording sound, vibration, share sheet and ad
// backends and a preference store in memory, so tests can play a level and read what the game did.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "content/scenes.h"
#include "game/decorating/egg.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/recording/scripted_ad_sdk.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/memory_store.h"
#include "platform/recording/recording_share_sheet.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"
#include "game/services/max_manager.h"
#include "game/hud/ui_manager.h"

namespace egg::test {

inline constexpr double kFrame = 1.0 / 60.0;

class GameSceneTest : public ::testing::Test {
 protected:
  explicit GameSceneTest(PreferenceEntries stored = {})
      : prefs(std::make_shared<MemoryPreferenceStore>(std::move(stored))),
        engine({.ads = ads, .audio = sounds, .shareSheet = shares, .vibration = pulses, .preferences = prefs}) {
    content::RegisterScenes(engine);
    GameManager::AdsCount = 0;
  }

  // Loads the game scene and runs its first frame (the level is built then).
  void Boot() {
    engine.LoadSceneImmediate("game");
    engine.Frame(kFrame);
  }
  // Reloads the scene the way the game does and runs the new scene's first frame.
  void Reload() {
    engine.LoadScene("game");
    engine.Frame(kFrame);
    engine.Frame(kFrame);
  }
  GameManager& game() { return *GameManager::instance; }
  LevelManager& level() { return *LevelManager::instance; }
  Egg& egg() { return *LevelManager::instance->currentEgg; }

  RecordingLogSink log;
  ScopedLogSink logScope{log};
  std::shared_ptr<RecordingVibrationBackend> pulses = std::make_shared<RecordingVibrationBackend>();
  std::shared_ptr<RecordingAudioBackend> sounds = std::make_shared<RecordingAudioBackend>();
  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::shared_ptr<ScriptedAdSdk> ads = std::make_shared<ScriptedAdSdk>();
  std::shared_ptr<RecordingShareSheet> shares = std::make_shared<RecordingShareSheet>();
  Engine engine;
};

}  // namespace egg::test
