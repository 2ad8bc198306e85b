// Whole-scene figures of the game: one load of the game scene for the next level, the way
// the game reloads itself between levels.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/scenes.h"
#include "game/progress/game_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// Keeps the log quiet: the scene logs its ad and level lines on every load.
class NullSink final : public LogSink {
 public:
  void Write(LogLevel, std::string_view) override {}
};

// Destroy the level's scene and author the next one (GameManager reads the stored level in
// Awake and builds the level on the first frame, which is included).
void BM_GameSceneReload(benchmark::State& state) {
  NullSink quiet;
  ScopedLogSink scope(quiet);
  Engine engine;  // its preferences in memory
  content::RegisterScenes(engine);
  engine.LoadSceneImmediate("game");
  engine.Frame(1.0 / 60);
  for (auto _ : state) {
    GameManager::instance->LevelCompleted();
    engine.LoadSceneImmediate("game");
    engine.Frame(1.0 / 60);
  }
  state.counters["objects"] = static_cast<double>(engine.AllObjects().size());
}
BENCHMARK(BM_GameSceneReload)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace egg

BENCHMARK_MAIN();
