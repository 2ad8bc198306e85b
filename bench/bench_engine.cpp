// Engine hot paths: one busy frame, a scene load, a raycast against many colliders and a
// preference save.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/json.h"
#include "platform/physics/physics.h"
#include "platform/desktop/file_store.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"

namespace egg {
namespace {

// Does a little work every frame, like a typical game component.
class Spinner : public Component {
  EGG_COMPONENT(Spinner)
  float speed = 30;
  void Update() override { transform().Rotate({0, speed * Time::deltaTime(), 0}); }
  Sequence Pulse() {
    for (;;) {
      co_await Wait(0.25f);
      speed = -speed;
    }
  }
};

// 1,000 objects with an updating component, 1,000 running sequences and 1,000 tweens.
void BM_BusyFrame(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    GameObject& g = engine.CreateGameObject("spinner" + std::to_string(i));
    g.transform().SetPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
    Spinner& s = g.AddComponent<Spinner>();
    s.StartCoroutine(s.Pulse());
    DOMove(g.transform(), {0, 1000, 0}, 1e6f);
  }
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["sequences"] = static_cast<double>(engine.runningSequenceCount());
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

// Destroying a 500-object scene and authoring a new one.
void BM_SceneLoad500(benchmark::State& state) {
  Engine engine;
  engine.RegisterScene("bench", [&engine] {
    GameObject& root = engine.CreateGameObject("root");
    for (int i = 0; i < 499; ++i) {
      GameObject& g = engine.CreateGameObject("object" + std::to_string(i), &root.transform());
      g.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
      if (i % 2 == 0) g.AddComponent<Spinner>();
    }
  });
  engine.LoadSceneImmediate("bench");
  for (auto _ : state) engine.LoadSceneImmediate("bench");
}
BENCHMARK(BM_SceneLoad500)->Unit(benchmark::kMicrosecond);

// A ray through a field of 200 boxes and spheres.
void BM_Raycast200(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 200; ++i) {
    GameObject& g = engine.CreateGameObject("collider" + std::to_string(i));
    g.transform().SetPosition({static_cast<float>(i % 20) * 2.0f, static_cast<float>(i / 20) * 2.0f, 10});
    if (i % 2 == 0) {
      g.AddComponent<BoxCollider>();
    } else {
      g.AddComponent<SphereCollider>();
    }
  }
  engine.Frame(1.0 / 60);
  Ray ray{{19.3f, 9.1f, -5}, Vec3{0.01f, 0.02f, 1}.Normalized()};
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
}
BENCHMARK(BM_Raycast200)->Unit(benchmark::kNanosecond);

// SetInt + Save through the atomic file store (temporary folder).
void BM_PreferenceSave(benchmark::State& state) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "egg-bench-prefs";
  std::filesystem::create_directories(dir);
  {
    Engine engine({.preferences = std::make_shared<FilePreferenceStore>((dir / "preferences.txt").string())});
    int i = 0;
    for (auto _ : state) {
      PlayerPrefs::SetInt("coinSaveId", ++i);
      PlayerPrefs::Save();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceSave)->Unit(benchmark::kMicrosecond);

// Parsing one object of N keys (the shape of a catalogue padded to make its duplicate-key
// check slow): the time per key stays flat when the check is linear.
void BM_JsonObjectKeys(benchmark::State& state) {
  std::string text = "{";
  for (int64_t i = 0; i < state.range(0); ++i) text += "\"k" + std::to_string(i) + "\": 0, ";
  text += "\"end\": 0}";
  for (auto _ : state) {
    JsonParseResult parsed = ParseJson(text);
    benchmark::DoNotOptimize(parsed.ok);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonObjectKeys)->Arg(10000)->Arg(40000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace egg

BENCHMARK_MAIN();
