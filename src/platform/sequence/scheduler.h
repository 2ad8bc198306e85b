// The schedulers the engine runs in its frame (see engine.h for the order): timed sequences
// (phases 7 and 11) and delayed and repeating calls by name (phase 6). Components reach them
// through their own calls (StartCoroutine, Invoke…), which the engine forwards here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/time_state.h"
#include "platform/sequence/sequence.h"

namespace egg {

// Running sequences, each owned by a component, resumed when its wait is over.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(const TimeState& time);
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Runs `sequence` at once up to its first wait; an inactive or destroyed owner starts none.
  SequenceHandle Start(Component& owner, Sequence sequence);
  void Stop(SequenceHandle handle);
  void StopAllOf(Component& owner);
  bool IsRunning(SequenceHandle handle) const;
  // Resumes the sequences already waiting when the call began: for the end of the frame, or
  // for the next frame, an elapsed wait or another sequence.
  void Run(bool endOfFrame);
  // Drops every sequence's frame without running it further (the engine's tear-down).
  void DropAll();
  size_t runningCount() const { return order_.size(); }

  // Bookkeeping of one running sequence.
  struct Slot;

 private:
  void Resume(uint32_t slotIndex);
  void Release(uint32_t slotIndex);

  const TimeState& time_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> order_;  // live slots in start order
  std::vector<SequenceHandle> dueScratch_;  // Run's list, kept for its storage

  friend struct WaitAwaiter;
};

// Delayed and repeating calls of a component's methods by name (its RegisterMethods).
class InvokeScheduler {
 public:
  explicit InvokeScheduler(const TimeState& time) : time_(time) {}

  void Add(Component& owner, std::string_view name, float delay, float repeat);
  void Cancel(const Component& owner, std::string_view name);  // empty name: all
  bool IsInvoking(const Component& owner, std::string_view name) const;
  // Calls what is due; a call scheduled in this frame waits for the next.
  void Run();
  size_t pendingCount() const { return calls_.size(); }

 private:
  struct Call {
    ObjectId owner;
    std::string name;
    double due;
    double repeat;  // 0: once
    uint64_t frame;  // frame it was scheduled in
  };

  const TimeState& time_;
  std::vector<Call> calls_;
  std::unordered_map<std::type_index, MethodTable> methodTables_;
};

}  // namespace egg
