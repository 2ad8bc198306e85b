// The visual-feedback loops: the cost of one cycle of each looping effect through the engine's
// frame loop, and the heap allocations it makes (counted by this binary's operator new; the
// effects promise none once a cycle has run).
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "content/finale/customer_delight.h"
#include "content/scene/garden_pond.h"
#include "game/effects/camera_rig.h"
#include "game/effects/ui_loop_effects.h"
#include "game/effects/world_utilities.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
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

// The win panel's x2 button: 0.4 s out, 0.4 s back, 1.4 s of wait, 132 frames a cycle.
void BM_ExpandCycle(benchmark::State& state) {
  Engine engine;
  UiElement(engine).AddComponent<UIExpand>([](UIExpand& e) {
    e.duration = 0.4f;
    e.delay = 1.4f;
    e.toSize = {1.06f, 1.06f, 1};
  });
  RunCycles(state, engine, 132);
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

// The rays behind the win panel's coins: 22.5° a second, 30° (80 frames) a cycle.
void BM_RotateConstantCycle(benchmark::State& state) {
  Engine engine;
  GameObject& g = UiElement(engine);
  g.AddComponent<UIRotateConstant>([&](UIRotateConstant& r) {
    r.rectTransform = g.GetComponent<RectTransform>();
    r.speed = 22.5f;
  });
  RunCycles(state, engine, 80);
}
BENCHMARK(BM_RotateConstantCycle);

// The world's per-frame effects of the finale, a second a cycle: the pond's scrolling
// ripples, the duck's buoyancy (its physics steps), the butterfly following the basket, the
// bubble and the glow facing the camera, and the two switches that wait for their moment
// (the camera coming near the pond, the egg reaching the hand), in a scene with a trigger
// line and a few colliders as the game's has.
void BM_FinaleWorldSecond(benchmark::State& state) {
  Engine engine;
  GameObject& edge = engine.CreateGameObject("lowerEdge");
  edge.AddComponent<EdgeCollider2D>([](EdgeCollider2D& e) {
    e.points = {{-5, 0}, {5, 0}};
    e.isTrigger = true;
  });
  for (int i = 0; i < 8; ++i) engine.CreateGameObject("Pot").AddComponent<BoxCollider>();
  GameObject& cameraObject = engine.CreateGameObject("Main Camera");
  cameraObject.tag = "MainCamera";
  cameraObject.transform().SetPosition({0, 8, 6});
  cameraObject.AddComponent<Camera>();
  auto water = std::make_shared<Material>("Water", ShaderKind::transparent);
  GameObject& pond = engine.CreateGameObject("PondWater");
  MeshRenderer& surface = pond.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials({water}); });
  pond.AddComponent<TextureOfssetAnim>([&](TextureOfssetAnim& t) {
    t.speed = {0.05f, 0.02f};
    t.meshRenderer = surface;
  });
  GameObject& depth = engine.CreateGameObject("PondDepth");
  depth.SetActive(false);
  GameObject& far = engine.CreateGameObject("GardenPond");
  far.transform().SetPosition({-21, 0, -6});
  far.AddComponent<content::WakeNearCamera>([&](content::WakeNearCamera& w) { w.wake = depth; });
  GameObject& duck = engine.CreateGameObject("ToyDuck");
  duck.transform().SetPosition({0, 0.6f, 0});
  Rigidbody& body = duck.AddComponent<Rigidbody>();
  duck.AddComponent<FloatBoat>([&](FloatBoat& f) {
    f.rg = body;
    f.waterLevel = 0.37f;
    f.randomRange = {-0.35f, 0.35f};
  });
  GameObject& basket = engine.CreateGameObject("EggBasket");
  GameObject& fly = engine.CreateGameObject("Butterfly");
  fly.transform().SetPosition({-1.6f, 2, 0.8f});
  fly.AddComponent<CameraFollow>([&](CameraFollow& f) { f.target = basket; });
  GameObject& bubble = engine.CreateGameObject("DelightBubble");
  bubble.AddComponent<BillBoard>();
  GameObject& hand = engine.CreateGameObject("Hand");
  bubble.AddComponent<content::finale::ShowWhenHolding>([&](content::finale::ShowWhenHolding& s) {
    s.hand = &hand.transform();
    s.show = {Ref<GameObject>(depth)};
  });
  RunCycles(state, engine, 60);
}
BENCHMARK(BM_FinaleWorldSecond);

}  // namespace
}  // namespace egg

BENCHMARK_MAIN();
