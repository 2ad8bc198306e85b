// The engine: owns every scene object, runs the frame loop and loads scenes.
//
// One frame (Engine::Frame), in this order:
//   1. advance time: deltaTime = real step (at most 1/3 s) × timeScale; unscaledDeltaTime; time
//   2. systems' input phase: the pointer is sampled (pressed / held / released this frame)
//   3. physics steps owed by the fixed-step accumulator (0.02 s of game time each):
//      FixedUpdate, then the systems' physics phase (particle and trigger events)
//   4. Start for components that have not started
//   5. Update
//   6. delayed and repeating calls that are due
//   7. systems' tween phase. A tween's clock starts at the time of the frame that made it,
//      whoever made it (Update, a delayed call, a sequence as it resumes): one made earlier in
//      this frame takes a step of 0 here, one made later (by a sequence, in LateUpdate, from
//      an OnComplete) takes its first step in the next frame. So a tween of D seconds made at
//      time t ends on the first frame whose time reaches t + D.
//   8. timed sequences waiting for the next frame or for an elapsed wait. They come after
//      the tweens, so a sequence that waits D seconds beside a tween of D sees it at its end
//      value: both end on the same frame.
//   9. systems' animation phase: animators (which so see a trigger set by a sequence in
//      the same frame) and the UI layout
//  10. LateUpdate
//  11. systems' render phase (3D, then UI)
//  12. timed sequences waiting for the end of the frame
//  13. deferred destroys, then a pending scene load
// Within each phase components run in creation order.
//
// Lifecycle of a component: Awake when its object is first active in the hierarchy (at once
// on AddComponent / Instantiate, or after the authoring function of a loading scene), then
// OnEnable whenever it becomes active-and-enabled and OnDisable when it stops being so; Start
// once before its first Update; OnDestroy when destroyed. Deactivating an object stops the
// timed sequences of all its components (disabling one component does not).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/time_state.h"
#include "platform/sequence/scheduler.h"
#include "platform/sequence/sequence.h"

namespace egg {

class AdSdk;
class AnalyticsSdk;
class AudioBackend;
class InputBackend;
class LogSink;
class PreferenceBackend;
class ScreenReadback;
class ShareSheet;
class VibrationBackend;

enum class FramePhase { input, physicsStep, tweens, animation, lateSystems, render };

// A service of the engine that runs in some phases of the frame (tweens, physics, input…).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void RunPhase(FramePhase /*phase*/) {}
  // Called after a scene load destroyed the old scene's objects.
  virtual void OnSceneUnloaded() {}
};

// What an engine is made from. Every field left as it is means the default:
//
//   auto sounds = std::make_shared<RecordingAudioBackend>();
//   Engine engine({.randomSeed = 7, .audio = sounds});   // the rest: silent or in memory
//
// The services are the engine's for its whole life: they span scene loads, so managers that
// survive a load keep their SDK handlers, stored preferences and the vibration switch, and
// they go with the engine. The engine keeps a share of each; a caller may keep its own to
// read a recorder.
struct EngineDesc {
  double fixedDeltaTime = 0.02;  // seconds of game time per physics step
  double maximumDeltaTime = 1.0 / 3.0;  // longest real step a frame accounts for, seconds
  int screenWidth = 1080;  // pixels
  int screenHeight = 1920;
  uint32_t randomSeed = 1;

  // --- Services (null: the default named) ---
  std::shared_ptr<AdSdk> ads;                      // the local test network (Ads::ConfigureTestNetwork)
  std::shared_ptr<AnalyticsSdk> analytics;         // NullAnalyticsSdk: events go nowhere
  std::shared_ptr<AudioBackend> audio;             // NullAudioBackend: silent
  std::shared_ptr<InputBackend> input;             // none: the pointer never moves
  std::shared_ptr<ShareSheet> shareSheet;          // NullShareSheet: logged, answered "NotShared"
  std::shared_ptr<VibrationBackend> vibration;     // NullVibrationBackend: no motor
  std::shared_ptr<PreferenceBackend> preferences;  // MemoryPreferenceStore: empty, in memory
  // Every log line while the engine lives, its tear-down included; null: the sink current
  // when the engine is made (standard error, or a test's ScopedLogSink).
  std::shared_ptr<LogSink> logSink;
  // Reads the rendered screen for screenshots; null: the offscreen image (ScreenCapture).
  std::shared_ptr<ScreenReadback> screenCapture;
  // Unsaved preferences are written to the store when the engine ends, after the scene's
  // last OnDestroy hooks (the apps' way of not losing a setting changed at the end).
  bool savePreferencesAtEnd = false;
};

class Engine {
 public:
  explicit Engine(const EngineDesc& desc = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process. Asserts when none has been created.
  static Engine& Current();
  static bool Exists();
  // What this engine was made from; its services are read from here by their systems.
  const EngineDesc& desc() const { return desc_; }
  // True while the engine tears its objects down; systems may skip callbacks then.
  bool isShuttingDown() const { return shuttingDown_; }

  // --- Frames ---
  // Runs one frame after `realSeconds` of real time.
  void Frame(double realSeconds);
  // Runs frames of `frameSeconds` until `seconds` of real time have passed.
  void RunFor(double seconds, double frameSeconds = 1.0 / 60.0);
  void RunFrames(int count, double frameSeconds = 1.0 / 60.0);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  bool HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // --- Objects ---
  // A new active root object (or a child of `parent`) in the current scene.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // A template: kept outside the scene, never called, copied by Instantiate. Survives loads.
  GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);
  // Deep copy of `original` (template or live) with all its components. The copy keeps the
  // original's local placement under `parent` (or its world placement as a root).
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool worldPositionStays = false);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  // Destroys at the end of this frame (or after `delaySeconds` of game time).
  void Destroy(GameObject& object, float delaySeconds = 0);
  void Destroy(Component& component);
  // Destroys at once; for templates and tear-down only, never inside a frame's callbacks.
  void DestroyImmediate(GameObject& object);
  // The object's root survives scene loads with its state, sequences and pending calls.
  void DontDestroyOnLoad(GameObject& object);

  // Live (non-template) objects, roots and children, in creation order.
  std::vector<GameObject*> AllObjects() const;
  GameObject* Find(std::string_view name) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // --- Scenes ---
  void RegisterScene(std::string name, std::function<void()> author);
  // Deferred to the end of the frame.
  void LoadScene(std::string_view name);
  // Loads now; for start-up, before the first frame.
  void LoadSceneImmediate(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int sceneLoadCount() const { return sceneLoadCount_; }

  // --- Systems ---
  template <class T>
  T& System();
  template <class T>
  T* FindSystem() const;

  // --- Used by Component ---
  SequenceHandle StartSequence(Component& owner, Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopSequencesOf(Component& owner);
  bool IsSequenceRunning(SequenceHandle handle) const;
  void AddInvoke(Component& owner, std::string_view name, float delay, float repeat);
  void CancelInvokes(const Component& owner, std::string_view name);  // empty name: all
  bool IsInvoking(const Component& owner, std::string_view name) const;
  void OnComponentAttached(Component& component);
  void RefreshComponentState(Component& component, bool objectDeactivated);
  void OnActiveChanged(GameObject& object);
  void OnHierarchyChanged(Transform& transform);

  // Change stamps for caches of what the scene holds; each moves on at the change itself,
  // before any hook that the change calls runs.
  // Membership: an answer of FindObjectsOfType could change: an object or a component comes,
  // goes or is marked destroyed, or an object's activeInHierarchy changes.
  uint64_t membershipVersion() const { return membershipVersion_; }
  // Activity: the membership moved on, or a component's isActiveAndEnabled changed.
  uint64_t activityVersion() const { return activityVersion_; }

  // Number of timed sequences and pending calls, for tests and dumps.
  size_t runningSequenceCount() const { return sequences_.runningCount(); }
  size_t pendingInvokeCount() const { return invokes_.pendingCount(); }

 private:
  struct DelayedDestroy {
    Ref<GameObject> object;
    double due;
  };

  // Makes the service systems from desc_ (engine_services.cpp).
  void StartServices();
  GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
  void RunDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void PerformSceneLoad(const std::string& name);
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void CollectGarbage();
  void RunSystems(FramePhase phase);
  void UpdateActiveInHierarchy(GameObject& object, bool parentActive);
  // FindObjectsOfType's last answer for one kind (SystemKey) and one includeInactive, as of
  // membershipVersion_ `version`; the T* pointers are kept as void*.
  struct FoundAnswer {
    const void* key = nullptr;
    bool includeInactive = false;
    uint64_t version = 0;
    std::vector<void*> found;
  };
  FoundAnswer& FoundAnswerFor(const void* key, bool includeInactive) const;

  EngineDesc desc_;
  LogSink* previousLogSink_ = nullptr;  // restored when the engine ends (desc_.logSink set)
  TimeState time_;
  bool shuttingDown_ = false;
  double fixedAccumulator_ = 0;
  int screenWidth_, screenHeight_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once freed
  std::vector<Component*> behaviours_;                // creation order; null once freed
  // Beside each behaviour: the hooks its class declares (ComponentHook bits) and kStarted once
  // it has started, so the frame's loops pass over the others without reading them.
  static constexpr uint8_t kStarted = 16;
  std::vector<uint8_t> behaviourFlags_;
  // Moves on when a behaviour starts or behaviours_ is compacted (its places change).
  uint64_t behavioursLayout_ = 1;
  // The places in behaviours_ of the behaviours that declare one hook and were started,
  // active and enabled when the list was made, with the stamps it was made at: while
  // activityVersion_ and behavioursLayout_ stand there, they are exactly the behaviours the
  // walk over all of them would call. Made again once either has moved on.
  struct HookList {
    std::vector<uint32_t> places;
    uint64_t activity = 0;
    uint64_t layout = 0;
  };
  HookList fixedUpdates_, updates_, lateUpdates_;
  // Calls `hook` on the behaviours of `list` (ComponentHook `bit`), in creation order.
  void RunHook(HookList& list, uint8_t bit, void (Component::*hook)());
  bool needsCompaction_ = false;
  uint64_t membershipVersion_ = 1;
  uint64_t activityVersion_ = 1;
  uint64_t startsSettledAt_ = 0;  // activityVersion_ when the last Start pass began
  void NoteMembershipChanged() {
    ++membershipVersion_;
    ++activityVersion_;
  }
  mutable std::vector<FoundAnswer> foundAnswers_;

  int batchDepth_ = 0;
  std::vector<Ref<Component>> pendingAwake_;

  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;

  // Timed sequences and delayed calls (platform/sequence/scheduler.h), run in the frame's order.
  SequenceScheduler sequences_{time_};
  InvokeScheduler invokes_{time_};

  std::map<std::string, std::function<void()>, std::less<>> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  int sceneLoadCount_ = 0;

  // By a per-class address (SystemKey) rather than std::type_index, whose comparison can
  // come down to comparing type names: FindSystem runs in hot paths.
  template <class T>
  static const void* SystemKey() {
    static const char key = 0;
    return &key;
  }
  std::vector<std::pair<const void*, std::unique_ptr<EngineSystem>>> systems_;
  uint64_t serial_;  // this engine among all made in the process, for FindSystem's hints

};

// Shorthands that game code reads like the engine's own calls.
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
  return Engine::Current().Instantiate(original, parent, worldPositionStays);
}
inline void Destroy(GameObject& object, float delaySeconds = 0) {
  Engine::Current().Destroy(object, delaySeconds);
}
inline void DontDestroyOnLoad(GameObject& object) { Engine::Current().DontDestroyOnLoad(object); }

// ---------------------------------------------------------------------------

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (!o || o->destroyed_ || o->isTemplate_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  // Game code asks for the same kind every frame while it waits for something to show: the
  // walk over the whole scene is made again only once membershipVersion_ has moved on.
  FoundAnswer& answer = FoundAnswerFor(SystemKey<T>(), includeInactive);
  if (answer.version != membershipVersion_) {
    answer.found.clear();
    for (const auto& o : objects_) {
      if (!o || o->destroyed_ || o->isTemplate_) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      for (const auto& c : o->components()) {
        if (auto* t = ComponentAs<T>(c.get()); t != nullptr && !c->destroyed_) answer.found.push_back(t);
      }
    }
    answer.version = membershipVersion_;
  }
  std::vector<T*> out;
  out.reserve(answer.found.size());
  for (void* t : answer.found) out.push_back(static_cast<T*>(t));
  return out;
}

template <class T>
T& Engine::System() {
  if (T* existing = FindSystem<T>()) return *existing;
  auto made = std::make_unique<T>();
  T& ref = *made;
  systems_.emplace_back(SystemKey<T>(), std::move(made));
  return ref;
}

template <class T>
T* Engine::FindSystem() const {
  // Where T was found last, and in which engine: systems are never removed before the
  // engine goes, so the place stays right; it is checked before it is used all the same.
  static struct {
    uint64_t engine = 0;
    size_t index = 0;
  } hint;
  const void* key = SystemKey<T>();
  if (hint.engine == serial_ && hint.index < systems_.size() && systems_[hint.index].first == key) {
    return static_cast<T*>(systems_[hint.index].second.get());
  }
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (systems_[i].first == key) {
      hint = {serial_, i};
      return static_cast<T*>(systems_[i].second.get());
    }
  }
  return nullptr;
}

}  // namespace egg
