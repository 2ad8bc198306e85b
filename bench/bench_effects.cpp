// The visual-feedback loops: the cost of one cycle of each looping effect through the engine's
// frame loop, and the heap allocations it makes (counted by this binary's operator new; the
// effects promise none once a cycle has run).
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "game/effects/camera_rig.h"
#include "game/effects/ui_loop_effects.h"
#include "platform/camera/camera.h"
#include "platform/scene/engine.h"
#include "platform/ui/rect_transform.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; g++ cannot see that through inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs `framesPerCycle` frames per iteration after one cycle of warm-up, and reports the
// allocations of the measured cycles.
void RunCycles(benchmark::State& state, Engine& engine, int framesPerCycle) {
  engine.RunFrames(framesPerCycle, kFrame);
  const long long before = allocations.load();
  long long cycles = 0;
  for (auto _ : state) {
    engine.RunFrames(framesPerCycle, kFrame);
    ++cycles;
  }
  state.counters["allocs_per_cycle"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(cycles));
}

GameObject& UiElement(Engine& engine) {
  GameObject& g = engine.CreateGameObject("element");
  g.AddComponent<RectTransform>();
  return g;
}

// The NEXT button's pulse: 0.9 s and 0.5 s of wait, 84 frames a cycle.
void BM_PulseCycle(benchmark::State& state) {
  Engine engine;
  UiElement(engine).AddComponent<UIPulsingEffect>([](UIPulsingEffect& p) {
    p.duration = 0.9f;
    p.delay = 0.5f;
    p.scaleMultiplier = 1.08f;
    p.startAutomaticly = true;
  });
  RunCycles(state, engine, 84);
}
BENCHMARK(BM_PulseCycle);

// The coin's rocking: 0.7 s and 3 s of real-time wait, 222 frames a cycle.
void BM_ShakerCycle(benchmark::State& state) {
  Engine engine;
  UiElement(engine).AddComponent<UIShaker>([](UIShaker& s) {
    s.duration = 0.7f;
    s.delay = 3;
    s.fromAngle = -14;
    s.toAngle = 14;
    s.startAutomaticly = true;
  });
  RunCycles(state, engine, 222);
}
BENCHMARK(BM_ShakerCycle);

// An expander: 0.5 s out, 0.5 s back, 0.5 s of wait, 90 frames a cycle.
void BM_ExpandCycle(benchmark::State& state) {
  Engine engine;
  UiElement(engine).AddComponent<UIExpand>([](UIExpand& e) {
    e.duration = 0.5f;
    e.delay = 0.5f;
    e.toSize = {1.2f, 1.2f, 1};
  });
  RunCycles(state, engine, 90);
}
BENCHMARK(BM_ExpandCycle);

// An open-ended camera shake: about 3.3 repeating steps by name a frame, a second a cycle.
void BM_CameraShakeSecond(benchmark::State& state) {
  Engine engine;
  GameObject& g = engine.CreateGameObject("Main Camera");
  g.AddComponent<Camera>();
  CameraShake& shake = g.AddComponent<CameraShake>();
  engine.Frame(kFrame);
  shake.StartShaking();
  RunCycles(state, engine, 60);
}
BENCHMARK(BM_CameraShakeSecond);

}  // namespace
}  // namespace egg

BENCHMARK_MAIN();
