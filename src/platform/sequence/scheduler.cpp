// Timed sequences and delayed calls: when each resumes or is called within the frame.
#include "platform/sequence/scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace egg {
namespace {
constexpr int kMaxRepeatsPerFrame = 100;
}  // namespace

struct SequenceScheduler::Slot {
  uint32_t generation = 1;
  bool live = false;
  bool running = false;
  bool stopRequested = false;
  Sequence root;
  coro::coroutine_handle<> leaf;
  ObjectId owner;
  WaitKind wait = WaitKind::none;
  double resumeAt = 0;
  SequenceHandle other;
  uint64_t waitFrame = 0;
};

namespace {
// The sequence being resumed, and the clocks of its scheduler: a wait it reaches records
// itself there.
SequenceScheduler::Slot* runningSlot = nullptr;
const TimeState* runningTime = nullptr;
}  // namespace

// ---------------------------------------------------------------------------
// Timed sequences

SequenceScheduler::SequenceScheduler(const TimeState& time) : time_(time) {}
SequenceScheduler::~SequenceScheduler() = default;

bool SequenceScheduler::IsRunning(SequenceHandle h) const {
  if (h.index >= slots_.size()) return false;
  const Slot& s = *slots_[h.index];
  return s.live && s.generation == h.generation && !s.stopRequested;
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return {};
  if (owner.destroyed_ || !owner.gameObject().activeInHierarchy()) {
    Debug::LogWarning("StartCoroutine: '" + owner.gameObject().name +
                      "' is inactive, so the sequence was not started; activate it first");
    return {};
  }
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<Slot>());
  }
  Slot& s = *slots_[index];
  s.live = true;
  s.running = false;
  s.stopRequested = false;
  s.leaf = sequence.handle();
  s.root = std::move(sequence);
  s.owner = owner.id();
  s.wait = WaitKind::none;
  s.waitFrame = time_.frameCount;
  order_.push_back(index);
  ++owner.sequenceCount_;
  SequenceHandle handle{index, s.generation};
  Resume(index);
  return handle;
}

void SequenceScheduler::Resume(uint32_t index) {
  Slot& s = *slots_[index];
  Slot* previous = runningSlot;
  const TimeState* previousTime = runningTime;
  runningSlot = &s;
  runningTime = &time_;
  s.running = true;
  s.wait = WaitKind::none;
  s.leaf.resume();
  s.running = false;
  runningSlot = previous;
  runningTime = previousTime;
  if (s.stopRequested || s.root.handle().done()) Release(index);
}

void SequenceScheduler::Release(uint32_t index) {
  Slot& s = *slots_[index];
  if (!s.live) return;
  s.live = false;
  if (auto* owner = static_cast<Component*>(ObjectRegistry::Resolve(s.owner))) --owner->sequenceCount_;
  if (++s.generation == 0) s.generation = 1;
  order_.erase(std::find(order_.begin(), order_.end(), index));
  freeSlots_.push_back(index);
  // Destroying the frame runs the locals' destructors, which may call back into the engine.
  Sequence dead = std::move(s.root);
  s.leaf = nullptr;
}

void SequenceScheduler::Stop(SequenceHandle h) {
  if (!IsRunning(h)) return;
  Slot& s = *slots_[h.index];
  if (s.running) {
    s.stopRequested = true;  // released once it next suspends
    return;
  }
  Release(h.index);
}

void SequenceScheduler::StopAllOf(Component& owner) {
  if (owner.sequenceCount_ <= 0) return;
  auto order = order_;
  for (uint32_t index : order) {
    Slot& s = *slots_[index];
    if (s.live && s.owner == owner.id()) Stop({index, s.generation});
  }
}

void SequenceScheduler::DropAll() {
  for (auto& slot : slots_) slot->root = Sequence{};
}

void SequenceScheduler::Run(bool endOfFrame) {
  // Only sequences already waiting when the phase began; those that start waiting during it
  // belong to a later phase.
  // The member's storage, taken out while the sequences run, so that a run reached again from
  // inside one of them starts from a list of its own.
  std::vector<SequenceHandle> due = std::move(dueScratch_);
  due.clear();
  for (uint32_t index : order_) {
    const Slot& s = *slots_[index];
    if (!s.live || s.running || s.stopRequested) continue;
    bool ready = false;
    if (endOfFrame) {
      ready = s.wait == WaitKind::endOfFrame;
    } else if (s.waitFrame < time_.frameCount) {
      switch (s.wait) {
        case WaitKind::nextFrame: ready = true; break;
        case WaitKind::gameTime: ready = time_.time + kTimeSlack >= s.resumeAt; break;
        case WaitKind::realTime: ready = time_.realtimeSinceStartup + kTimeSlack >= s.resumeAt; break;
        case WaitKind::sequence: ready = !IsRunning(s.other); break;
        default: break;
      }
    }
    if (ready) due.push_back({index, s.generation});
  }
  for (SequenceHandle h : due) {
    if (IsRunning(h)) Resume(h.index);
  }
  due.clear();
  dueScratch_ = std::move(due);
}

bool WaitAwaiter::await_ready() const noexcept {
  return kind == WaitKind::sequence && !other.IsRunning();
}

void WaitAwaiter::await_suspend(coro::coroutine_handle<> h) const noexcept {
  SequenceScheduler::Slot* s = runningSlot;
  if (s == nullptr) return;  // not run by a scheduler: it stays suspended
  const TimeState& t = *runningTime;
  s->leaf = h;
  s->wait = kind;
  s->other = other;
  s->waitFrame = t.frameCount;
  if (kind == WaitKind::gameTime) s->resumeAt = t.time + seconds;
  if (kind == WaitKind::realTime) s->resumeAt = t.realtimeSinceStartup + seconds;
}

// ---------------------------------------------------------------------------
// Delayed and repeating calls

void InvokeScheduler::Add(Component& owner, std::string_view name, float delay, float repeat) {
  auto [it, fresh] = methodTables_.try_emplace(std::type_index(typeid(owner)));
  if (fresh) owner.RegisterMethods(it->second);
  if (it->second.Find(name) == nullptr) {
    Debug::LogWarning(std::string("Invoke: ") + owner.TypeName() + " has no method named '" + std::string(name) +
                      "'; add it in RegisterMethods");
    return;
  }
  calls_.push_back({owner.id(), std::string(name), time_.time + std::max(0.0f, delay),
                    static_cast<double>(repeat), time_.frameCount});
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view name) {
  for (auto& call : calls_) {
    if (call.owner == owner.id() && (name.empty() || call.name == name)) call.owner = {};
  }
}

bool InvokeScheduler::IsInvoking(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.owner == owner.id() && (name.empty() || c.name == name);
  });
}

void InvokeScheduler::Run() {
  size_t count = calls_.size();
  for (size_t i = 0; i < count; ++i) {
    int repeats = 0;
    for (; repeats < kMaxRepeatsPerFrame; ++repeats) {
      Call& call = calls_[i];
      if (!call.owner || call.frame >= time_.frameCount || time_.time + kTimeSlack < call.due) break;
      auto* owner = static_cast<Component*>(ObjectRegistry::Resolve(call.owner));
      if (owner == nullptr || owner->destroyed_) {
        call.owner = {};
        break;
      }
      // The method is looked up before the call: the call may add calls (moving `call`) but
      // never a method table, so the pointer stays good, and no copy of the name is made.
      const auto* method = methodTables_[std::type_index(typeid(*owner))].Find(call.name);
      if (call.repeat > 0) {
        call.due += call.repeat;
      } else {
        call.owner = {};
      }
      if (method != nullptr) (*method)(*owner);  // may add calls: `call` is not used after this
      if (calls_[i].repeat <= 0) break;
    }
    // A repeating call owed more than kMaxRepeatsPerFrame times in one frame (a very long
    // frame, a tiny interval) drops the rest and keeps its rhythm from now on, rather than
    // trailing behind for ever.
    Call& call = calls_[i];
    if (repeats == kMaxRepeatsPerFrame && call.owner && call.repeat > 0 && time_.time + kTimeSlack >= call.due) {
      call.due += std::ceil((time_.time + kTimeSlack - call.due) / call.repeat) * call.repeat;
      if (time_.time + kTimeSlack >= call.due) call.due += call.repeat;
    }
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.owner; }), calls_.end());
}

}  // namespace egg
