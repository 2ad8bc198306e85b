// The engine's frame loop, object lifetimes, tree copies and scene loads; timed sequences and
// delayed calls are scheduled in platform/sequence/scheduler.cpp. The order of a frame is
// written at the top of engine.h.
#include "platform/scene/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace egg {
namespace {
// Runs the single engine instance: it owns the GameObjects in objects_, calls component hooks
// frame by frame, and creates, copies and destroys object trees. Components that take callbacks
// sit in behaviours_, with their hook bits at the same index in behaviourFlags_. Destroying leaves
// null entries in these arrays, which CollectGarbage closes up later, so destroying one moves no
// other. A change of activity bumps activityVersion_, while a Start or a compaction bumps
// behavioursLayout_; RunHook rebuilds its lists when either has moved. An open batch holds back
// Awake and OnEnable until EndBatch, so copies and scenes are complete first.
Engine* currentEngine = nullptr;
uint64_t engineSerials = 0;
}  // namespace

// ---------------------------------------------------------------------------
// Construction and frames

Engine::Engine(const EngineDesc& desc)
    : desc_(desc), screenWidth_(desc.screenWidth), screenHeight_(desc.screenHeight), serial_(++engineSerials) {
  if (currentEngine != nullptr) {
    std::fprintf(stderr, "egg::Engine: an engine already exists; destroy it before creating another\n");
    std::abort();
  }
  currentEngine = this;
  if (desc_.logSink) {
    // The earlier sink is kept by address for the destructor to put back, so it has to outlive
    // this engine.
    previousLogSink_ = &CurrentLogSink();
    SetLogSink(desc_.logSink.get());
  }
  // Zero, negative and NaN all fall back to 0.02. The physics loop in Frame subtracts this step
  // until too little is left, and with a step of 0 it would never end.
  time_.fixedDeltaTime = desc.fixedDeltaTime > 0 ? desc.fixedDeltaTime : 0.02;
  time_.maximumDeltaTime = desc.maximumDeltaTime > 0 ? desc.maximumDeltaTime : 1.0 / 3.0;
  Random::InitState(desc.randomSeed);
  StartServices();
}

Engine::~Engine() {
  shuttingDown_ = true;
  // Tear down the scene with its hooks, then templates, then the systems.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject* o = objects_[i].get();
      if (o == nullptr || o->transform().parent() != nullptr) continue;
      // Skips templates in pass 0 and scene objects in pass 1. Children were skipped above because
      // they go with their root.
      if ((pass == 0) == o->isTemplate_) continue;
      DestroyNow(*o);
    }
  }
  sequences_.DropAll();
  systems_.clear();
  // Cleared after the teardown, so OnDisable and OnDestroy hooks can still use Engine::Current().
  currentEngine = nullptr;
  if (desc_.logSink) SetLogSink(previousLogSink_);
}

Engine& Engine::Current() {
  if (currentEngine == nullptr) {
    std::fprintf(stderr, "egg::Engine::Current(): no engine exists; create an egg::Engine first\n");
    std::abort();
  }
  return *currentEngine;
}

bool Engine::Exists() { return currentEngine != nullptr; }

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void Engine::RunSystems(FramePhase phase) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->RunPhase(phase);
}

void Engine::Frame(double realSeconds) {
  // 1. time
  ++time_.frameCount;
  double real = std::max(0.0, realSeconds);
  // Cuts a long stall: with a maximum of 1/3 s, a 2 s frame adds 2 to realtimeSinceStartup but 1/3
  // to unscaledTime, and at timeScale 0.5 just 1/6 to time.
  double step = std::min(real, time_.maximumDeltaTime);
  time_.realtimeSinceStartup += real;
  time_.unscaledDeltaTime = static_cast<float>(step);
  time_.unscaledTime += step;
  double scaled = step * time_.timeScale;
  time_.deltaTime = static_cast<float>(scaled);
  time_.time += scaled;

  // 2. input
  RunSystems(FramePhase::input);

  // 3. physics steps
  fixedAccumulator_ += scaled;
  // Takes whole steps and carries the rest over: with a step of 0.02, a frame of 0.05 runs two
  // steps and leaves 0.01, and the next 0.05 makes 0.06 and runs three. The slack lets a remainder
  // that rounding left a hair short still count as a step.
  while (fixedAccumulator_ + kTimeSlack >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // RunHook wants started components and Start comes later in the frame, so a component gets its
    // first FixedUpdate in the frame after its Start at the earliest.
    RunHook(fixedUpdates_, kHookFixedUpdate, &Component::FixedUpdate);
    RunSystems(FramePhase::physicsStep);
    time_.inFixedStep = false;
  }

  // 4. Start (the flags are set before the call: Start may add behaviours). A component can
  // only come to need its Start by becoming active and enabled or by being added, and both
  // move activityVersion_ on: while it stands where it stood when the last pass began, every
  // component that could start has started. (Something switched on during a pass, perhaps
  // before the place the pass had reached, moves it on too, so the next frame passes again.)
  if (startsSettledAt_ != activityVersion_) {
    startsSettledAt_ = activityVersion_;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if ((behaviourFlags_[i] & kStarted) != 0) continue;
      Component* c = behaviours_[i];
      if (c != nullptr && !c->started_ && c->activeAndEnabled_ && !c->destroyed_) {
        c->started_ = true;
        // The hook lists hold started components, so this makes RunHook rebuild them and the
        // component gets its first Update in this same frame.
        ++behavioursLayout_;
        const uint8_t flags = behaviourFlags_[i];
        // Set even when the class has no Start of its own, since the other per-frame hooks require
        // this bit.
        behaviourFlags_[i] = static_cast<uint8_t>(flags | kStarted);
        if ((flags & kHookStart) != 0) c->Start();
      }
    }
  }

  // 5. Update
  RunHook(updates_, kHookUpdate, &Component::Update);

  // 6. delayed calls, 7. tweens, 8. sequences (which so see this frame's tween values),
  // 9. animators and the UI layout
  invokes_.Run();
  RunSystems(FramePhase::tweens);
  sequences_.Run(false);
  RunSystems(FramePhase::animation);

  // 10. LateUpdate
  RunHook(lateUpdates_, kHookLateUpdate, &Component::LateUpdate);
  RunSystems(FramePhase::lateSystems);

  // 11. render, 12. end of frame
  RunSystems(FramePhase::render);
  sequences_.Run(true);

  // 13. destroys, then a scene load
  RunDestroys();
  if (hasPendingScene_) {
    hasPendingScene_ = false;
    // The flag and name are taken before the load, so a LoadScene called while the new scene is
    // being built stays queued for the next frame.
    std::string name = std::move(pendingScene_);
    PerformSceneLoad(name);
  }
  CollectGarbage();
}

// Calls one hook on the behaviours that are due, walking a kept list of their indices so that a
// quiet frame need not test each behaviour. The list holds for as long as both version counters
// match those it was built with.
void Engine::RunHook(HookList& list, uint8_t bit, void (Component::*hook)()) {
  const uint8_t wanted = static_cast<uint8_t>(kStarted | bit);
  auto due = [&](size_t i) {
    if ((behaviourFlags_[i] & wanted) != wanted) return false;
    const Component* c = behaviours_[i];
    return c != nullptr && c->started_ && c->activeAndEnabled_ && !c->destroyed_;
  };
  if (list.activity != activityVersion_ || list.layout != behavioursLayout_) {
    list.places.clear();
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if (due(i)) list.places.push_back(static_cast<uint32_t>(i));
    }
    list.activity = activityVersion_;
    list.layout = behavioursLayout_;
  }
  // Entries need no test of their own here: one goes stale by losing its activity or by a
  // compaction, and both move a counter that is compared right after each hook.
  for (size_t k = 0; k < list.places.size(); ++k) {
    const size_t i = list.places[k];
    (behaviours_[i]->*hook)();
    if (list.activity != activityVersion_ || list.layout != behavioursLayout_) {
      // The hook switched something on or off, added, removed or started something: the
      // rest of the walk is made over all behaviours, as each one stands when it is reached.
      for (size_t j = i + 1; j < behaviours_.size(); ++j) {
        if (due(j)) (behaviours_[j]->*hook)();
      }
      return;
    }
  }
}

void Engine::RunFor(double seconds, double frameSeconds) {
  if (frameSeconds <= 0) frameSeconds = 1.0 / 60.0;
  // Rounds to the nearest whole number of frames: 1 s in frames of 0.3 s gives 3.33 + 0.5, cut to
  // 3 frames, so 0.9 s are run.
  auto frames = static_cast<long long>(seconds / frameSeconds + 0.5);
  for (long long i = 0; i < frames; ++i) Frame(frameSeconds);
}

void Engine::RunFrames(int count, double frameSeconds) {
  for (int i = 0; i < count; ++i) Frame(frameSeconds);
}

// ---------------------------------------------------------------------------
// Objects

GameObject& Engine::NewObject(std::string name, Transform* parent, bool isTemplate) {
  auto* raw = new GameObject();
  raw->name = std::move(name);
  raw->isTemplate_ = isTemplate;
  raw->slotIndex_ = objects_.size();
  objects_.emplace_back(raw);
  auto transform = std::make_unique<Transform>();
  raw->transform_ = transform.get();
  transform->gameObject_ = raw;
  transform->attached_ = true;
  // The Transform has to be the first component: Instantiate takes the first clone it makes as the
  // copy's transform_.
  raw->components_.push_back(std::move(transform));
  if (parent != nullptr) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
  }
  Transform::NoteStructureChanged();
  bool parentActive = parent != nullptr ? parent->gameObject().activeInHierarchy_ : !isTemplate;
  // A template is inactive whatever its parent, a scene root starts active and a scene child takes
  // over its parent's state.
  raw->activeInHierarchy_ = parentActive && !isTemplate;
  NoteMembershipChanged();
  return *raw;
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
  if (parent != nullptr && parent->gameObject().isTemplate_) {
    return CreateTemplate(std::move(name), parent);
  }
  return NewObject(std::move(name), parent, false);
}

GameObject& Engine::CreateTemplate(std::string name, Transform* parent) {
  if (parent != nullptr && !parent->gameObject().isTemplate_) {
    Debug::LogWarning("CreateTemplate: '" + name + "' cannot be a template under the scene object '" +
                      parent->gameObject().name + "'; making it a root template");
    parent = nullptr;
  }
  return NewObject(std::move(name), parent, true);
}

// Copies a tree in one batch. Parents are cloned before their children, then the root is placed,
// the active flags are set, and EndBatch wakes the copies. isTemplate_ is not carried over, so
// copying a template gives ordinary scene objects.
GameObject& Engine::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  // Gather the tree in pre-order and reserve the copies' ids, so that handles copied with the
  // components can be redirected to objects that do not exist yet.
  std::vector<const GameObject*> tree;
  std::vector<const GameObject*> stack{&original};
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    tree.push_back(g);
    const auto& kids = g->transform().children();
    // Pushed in reverse so that the stack pops them in order: for children A and B, A and its
    // subtree come out before B. As the list is finished before any copy is attached, a parent
    // inside the original tree does not make the copying recurse.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  std::unordered_map<ObjectId, ObjectId, ObjectIdHash> remap;
  for (const GameObject* g : tree) {
    remap[g->id()] = ObjectRegistry::Reserve();
    for (const auto& c : g->components_) remap[c->id()] = ObjectRegistry::Reserve();
  }

  if (parent != nullptr && parent->gameObject().isTemplate_) {
    Debug::LogWarning("Instantiate: the parent '" + parent->gameObject().name +
                      "' is a template; the copy of '" + original.name + "' becomes a scene root");
    parent = nullptr;
  }

  Vec3 worldPos = original.transform().position();
  Quat worldRot = original.transform().rotation();
  Vec3 worldScale = original.transform().lossyScale();

  BeginBatch();
  GameObject* rootCopy = nullptr;
  {
    // Lives just for this block, so handles copied later by Awake or OnEnable hooks fall outside
    // it.
    RefRemap redirect(remap);
    std::unordered_map<const GameObject*, GameObject*> copies;
    for (const GameObject* src : tree) {
      auto* dst = new GameObject(remap[src->id()]);
      dst->name = src->name;
      dst->tag = src->tag;
      dst->layer = src->layer;
      dst->activeSelf_ = src->activeSelf_;
      dst->slotIndex_ = objects_.size();
      objects_.emplace_back(dst);
      NoteMembershipChanged();
      copies[src] = dst;
      // Pre-order guarantees that the parent's copy is already in the map.
      Transform* dstParent = src == &original ? parent : &copies[&src->transform().parent()->gameObject()]->transform();
      for (const auto& c : src->components_) {
        std::unique_ptr<Component> clone = c->CloneComponent();
        clone->gameObject_ = dst;
        clone->attached_ = true;
        Component& ref = *clone;
        dst->components_.push_back(std::move(clone));
        NoteMembershipChanged();
        // True for the first clone, the Transform, which is linked into the hierarchy here and
        // does not go through OnComponentAttached. The others do, and wait in pendingAwake_
        // because the batch is open.
        if (dst->transform_ == nullptr) {
          dst->transform_ = static_cast<Transform*>(&ref);
          if (dstParent != nullptr) {
            dst->transform_->parent_ = dstParent;
            dstParent->children_.push_back(dst->transform_);
          }
        } else {
          OnComponentAttached(ref);
        }
      }
      if (src == &original) rootCopy = dst;
    }
  }
  for (const auto& [from, to] : remap) {
    // An id that resolves to nothing was reserved but taken up by no copy, so its entry is
    // dropped.
    if (ObjectRegistry::Resolve(to) == nullptr) ObjectRegistry::Remove(to);
  }
  Transform::NoteStructureChanged();

  Transform& t = rootCopy->transform();
  // Under a parent with worldPositionStays false, the copied local values stand and the copy is
  // placed relative to that parent. With it true, position and rotation are kept in the world but
  // the scale stays the local one; a root copy takes the world scale too.
  if (parent == nullptr || worldPositionStays) {
    t.SetPosition(worldPos);
    t.SetRotation(worldRot);
    if (parent == nullptr) t.SetLocalScale(worldScale);
  }
  // Sets the flags for the whole copy while its queued components still ignore
  // RefreshComponentState, so the first Awake already sees the final active state of the tree.
  UpdateActiveInHierarchy(*rootCopy, parent != nullptr ? parent->gameObject().activeInHierarchy_ : true);
  EndBatch();
  return *rootCopy;
}

GameObject& Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  // The placement must be in place before the copy's Awake, so set it inside a batch.
  BeginBatch();
  // The inner call has a batch of its own, but its EndBatch merely lowers the depth, so no queued
  // Awake runs before the placement below.
  GameObject& copy = Instantiate(original, parent, false);
  copy.transform().SetPosition(position);
  copy.transform().SetRotation(rotation);
  EndBatch();
  return copy;
}

void Engine::Destroy(GameObject& object, float delaySeconds) {
  if (object.destroyed_) return;
  if (delaySeconds > 0) {
    // Due in game time, so a timeScale of 0 holds the destroy back. The handle yields null if the
    // object has gone by then.
    delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delaySeconds});
    return;
  }
  destroyQueue_.emplace_back(object);
}

void Engine::Destroy(Component& component) {
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    Debug::LogWarning("Destroy: the Transform of '" + component.name() +
                      "' cannot be removed; destroy its GameObject instead");
    return;
  }
  componentDestroyQueue_.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject& object) {
  // Hooks run and the object is freed before this returns, so the caller's reference is dead
  // afterwards.
  if (!object.destroyed_) DestroyNow(object);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  if (object.transform().parent() != nullptr) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects; '" + object.name + "' is a child of '" +
                      object.transform().parent()->gameObject().name + "'");
    return;
  }
  // PerformSceneLoad tests this flag on roots alone; a kept root keeps its children with it.
  object.dontDestroyOnLoad_ = true;
}

void Engine::RunDestroys() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (time_.time + kTimeSlack >= delayedDestroys_[i].due) {
      if (GameObject* g = delayedDestroys_[i].object.get()) destroyQueue_.emplace_back(*g);
      // The next entry moves into place i, so i stays.
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Hooks may queue more destroys; keep going until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The loop walks a local list, so a hook that calls Destroy appends to the member queue
    // without disturbing it, and the outer loop picks that up in another round.
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& c : components) {
      if (Component* comp = c.get()) DestroyComponentNow(*comp);
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : objects) {
      if (GameObject* g = o.get(); g != nullptr && !g->destroyed_) DestroyNow(*g);
    }
  }
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  // Set before the hooks, so a nested destroy or SetEnabled from inside them finds the component
  // already finished and does not run them twice.
  c.destroyed_ = true;
  NoteMembershipChanged();
  Transform::NoteStructureChanged();  // GetComponent no longer finds it
  if (c.activeAndEnabled_) {
    c.activeAndEnabled_ = false;
    ++activityVersion_;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  StopSequencesOf(c);
  CancelInvokes(c, {});
  if (c.receivesCallbacks_ && c.behaviourIndex_ < behaviours_.size() && behaviours_[c.behaviourIndex_] == &c) {
    behaviours_[c.behaviourIndex_] = nullptr;
  }
  auto& list = c.gameObject_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      // From here on `c` refers to freed memory; what follows must not touch it.
      list.erase(it);  // frees the component
      break;
    }
  }
  // Hooks above may have walked the tree with the component still in it.
  Transform::NoteStructureChanged();
  needsCompaction_ = true;
}

// Works in passes over the whole tree: mark, OnDisable, OnDestroy, unlink, free. Nothing in the
// tree is freed until the last pass, so a hook on one object can still reach its parent, children
// and siblings.
void Engine::DestroyNow(GameObject& object) {
  Transform::NoteStructureChanged();
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->destroyed_) continue;
    g->destroyed_ = true;
    NoteMembershipChanged();  // what the tree's objects held is no longer found, before any hook
    tree.push_back(g);
    for (Transform* child : g->transform().children()) stack.push_back(&child->gameObject());
  }
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      if (c->activeAndEnabled_) {
        c->activeAndEnabled_ = false;
        ++activityVersion_;
        c->OnDisable();
      }
    }
    g->activeInHierarchy_ = false;
  }
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      if (c->awoken_) c->OnDestroy();
      c->destroyed_ = true;
      StopSequencesOf(*c);
      CancelInvokes(*c, {});
      if (c->receivesCallbacks_ && c->behaviourIndex_ < behaviours_.size() &&
          behaviours_[c->behaviourIndex_] == c.get()) {
        behaviours_[c->behaviourIndex_] = nullptr;
      }
    }
  }
  // Must come before the links are cut below, while the root still knows the surviving parent
  // whose child list it has to leave.
  object.transform().DetachFromParent();
  for (GameObject* g : tree) {
    // Children die with the tree: cut the links so no one walks into freed memory.
    g->transform().children_.clear();
    g->transform().parent_ = nullptr;
  }
  // The slot is emptied but not removed, which keeps the slotIndex_ of the remaining objects right
  // until CollectGarbage renumbers them.
  for (GameObject* g : tree) objects_[g->slotIndex_].reset();
  // Once at the start for the hooks' sake, and again now that the objects are gone.
  Transform::NoteStructureChanged();
  needsCompaction_ = true;
}

void Engine::CollectGarbage() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  // Slides the survivors down in order: for A, null, B, the read index finds B at 2 and moves it
  // to 1, then the list shrinks to 2. Keeping the order keeps the order in which hooks are called.
  size_t w = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    if (w != r) objects_[w] = std::move(objects_[r]);
    objects_[w]->slotIndex_ = w;
    ++w;
  }
  objects_.resize(w);
  w = 0;
  for (size_t r = 0; r < behaviours_.size(); ++r) {
    if (behaviours_[r] == nullptr) continue;
    behaviours_[w] = behaviours_[r];
    // The flags have to move along with the pointer, since both arrays share one index.
    behaviourFlags_[w] = behaviourFlags_[r];
    behaviours_[w]->behaviourIndex_ = w;
    ++w;
  }
  behaviours_.resize(w);
  behaviourFlags_.resize(w);
  ++behavioursLayout_;
}

// Finds or adds the entry for this pair, so searches with and without inactive objects keep
// separate answers.
Engine::FoundAnswer& Engine::FoundAnswerFor(const void* key, bool includeInactive) const {
  for (FoundAnswer& a : foundAnswers_) {
    if (a.key == key && a.includeInactive == includeInactive) return a;
  }
  foundAnswers_.push_back({key, includeInactive, 0, {}});
  return foundAnswers_.back();
}

std::vector<GameObject*> Engine::AllObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && !o->isTemplate_) out.push_back(o.get());
  }
  return out;
}

// Returns the first match in objects_ order, which is creation order because compaction preserves
// it. Inactive objects and templates are not found.
GameObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o.get();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  }
  return out;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Engine::OnComponentAttached(Component& c) {
  NoteMembershipChanged();  // GameObject::Attach has just put it in its object's list
  if (c.receivesCallbacks_) {
    c.behaviourIndex_ = behaviours_.size();
    behaviours_.push_back(&c);
    behaviourFlags_.push_back(static_cast<uint8_t>((c.CallbackHooks() & kAllHooks) | (c.started_ ? kStarted : 0)));
  }
  if (batchDepth_ > 0) {
    c.pendingAwake_ = true;
    pendingAwake_.emplace_back(c);
    return;
  }
  RefreshComponentState(c, false);
}

// Only the outermost call wakes anything; a nested one just lowers the depth.
void Engine::EndBatch() {
  if (--batchDepth_ > 0) return;
  // Later copies made by these hooks run their own batch; take this one's list first.
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& ref : pending) {
    if (Component* c = ref.get()) {
      // Cleared first, as RefreshComponentState returns at once while it is set. Components
      // further down the list keep theirs, so an Awake that enables one of them does not wake it
      // ahead of its turn.
      c->pendingAwake_ = false;
      RefreshComponentState(*c, false);
    }
  }
}

// Brings a component's hooks in line with its object's state: Awake once, when the object is first
// active and even if the component is disabled, then OnEnable or OnDisable when the combined state
// has changed. Calling it again with nothing changed does nothing.
void Engine::RefreshComponentState(Component& c, bool objectDeactivated) {
  GameObject& g = *c.gameObject_;
  if (c.pendingAwake_ || c.destroyed_ || g.destroyed_) return;
  if (g.activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (c.destroyed_) return;
  }
  // Worked out after Awake, which may change it: an Awake that calls SetEnabled(false) leaves this
  // false, and OnEnable is not called.
  bool want = g.activeInHierarchy_ && c.enabled_;
  if (want && !c.activeAndEnabled_) {
    // Set before the hook, so a refresh started from inside OnEnable does not call it a second
    // time.
    c.activeAndEnabled_ = true;
    ++activityVersion_;
    c.OnEnable();
  } else if (!want && c.activeAndEnabled_) {
    c.activeAndEnabled_ = false;
    ++activityVersion_;
    c.OnDisable();
  }
  // Disabling just the component leaves its sequences running; they stop when the object itself
  // goes inactive.
  if (objectDeactivated && !g.activeInHierarchy_) StopSequencesOf(c);
}

void Engine::UpdateActiveInHierarchy(GameObject& g, bool parentActive) {
  bool now = parentActive && g.activeSelf_ && !g.isTemplate_ && !g.destroyed_;
  bool changed = now != g.activeInHierarchy_;
  g.activeInHierarchy_ = now;
  if (changed) {
    NoteMembershipChanged();
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < g.components_.size(); ++i) RefreshComponentState(*g.components_[i], !now);
  }
  // Children's state depends on this one; when nothing changed here they are already right,
  // except inside a fresh copy, whose flags are set for the first time.
  if (!changed && batchDepth_ == 0) return;
  // A copy, because the hooks called below may add children to this object or move them away.
  auto kids = g.transform().children();
  for (Transform* child : kids) UpdateActiveInHierarchy(child->gameObject(), now);
}

void Engine::OnActiveChanged(GameObject& g) {
  Transform* parent = g.transform().parent();
  UpdateActiveInHierarchy(g, parent != nullptr ? parent->gameObject().activeInHierarchy_ : !g.isTemplate_);
}

void Engine::OnHierarchyChanged(Transform& t) { OnActiveChanged(t.gameObject()); }

// ---------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, std::function<void()> author) {
  // Registering a name again replaces its author function.
  scenes_[std::move(name)] = std::move(author);
}

void Engine::LoadScene(std::string_view name) {
  if (scenes_.find(name) == scenes_.end()) {
    Debug::LogWarning("LoadScene: no scene named '" + std::string(name) + "' is registered");
    return;
  }
  // The load waits for the end of the frame, and of several requests in one frame the last wins.
  pendingScene_ = std::string(name);
  hasPendingScene_ = true;
}

void Engine::LoadSceneImmediate(std::string_view name) {
  if (scenes_.find(name) == scenes_.end()) {
    Debug::LogWarning("LoadScene: no scene named '" + std::string(name) + "' is registered");
    return;
  }
  PerformSceneLoad(std::string(name));
}

void Engine::PerformSceneLoad(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  // Collected first, because the hooks run by DestroyNow may create objects and so reallocate
  // objects_ in the middle of a walk.
  std::vector<GameObject*> doomed;
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && !o->isTemplate_ && o->transform().parent() == nullptr && !o->dontDestroyOnLoad_) {
      doomed.push_back(o.get());
    }
  }
  for (GameObject* g : doomed) {
    if (!g->destroyed_) DestroyNow(*g);
  }
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  CollectGarbage();
  // Systems are told between the two scenes: the old objects are gone and the author function has
  // not run yet.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnSceneUnloaded();
  activeScene_ = name;
  ++sceneLoadCount_;
  // With the batch open, the new scene's Awake hooks wait until the author function has built
  // everything, so they can find objects created after their own.
  BeginBatch();
  it->second();
  EndBatch();
}

// ---------------------------------------------------------------------------
// Timed sequences and delayed calls, for Component

bool SequenceHandle::IsRunning() const { return Engine::Exists() && Engine::Current().IsSequenceRunning(*this); }

bool Engine::IsSequenceRunning(SequenceHandle h) const { return sequences_.IsRunning(h); }
SequenceHandle Engine::StartSequence(Component& owner, Sequence sequence) {
  return sequences_.Start(owner, std::move(sequence));
}
void Engine::StopSequence(SequenceHandle h) { sequences_.Stop(h); }
// Called before an owner is freed, so that no sequence goes on with a dead component.
void Engine::StopSequencesOf(Component& owner) { sequences_.StopAllOf(owner); }

void Engine::AddInvoke(Component& owner, std::string_view name, float delay, float repeat) {
  invokes_.Add(owner, name, delay, repeat);
}
void Engine::CancelInvokes(const Component& owner, std::string_view name) { invokes_.Cancel(owner, name); }
bool Engine::IsInvoking(const Component& owner, std::string_view name) const {
  return invokes_.IsInvoking(owner, name);
}

}  // namespace egg
