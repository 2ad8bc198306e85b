// Timed sequences: routines of a component written as C++20 coroutines.
//
//   Sequence Blink(Image& image) {
//     for (int i = 0; i < 3; ++i) {
//       image.SetEnabled(false);
//       co_await Wait(0.25f);        // game seconds
//       image.SetEnabled(true);
//       co_await NextFrame();
//     }
//   }
//   SequenceHandle h = StartCoroutine(Blink(image));   // runs at once up to the first wait
//
// Waits name their clock: Wait (game time, scaled), WaitRealtime (unscaled), NextFrame,
// EndOfFrame; `co_await OtherSequence()` runs another sequence inline and waits for it,
// `co_await handle` waits for an independently started one. A wait never resumes in the frame
// it began; Wait(s) resumes on the first frame whose time reaches start + s. Stopping a
// sequence (or deactivating / destroying its owner) destroys its frame and locals at once.
#pragma once

#include <cstdint>

#include "platform/sequence/coroutine.h"

namespace egg {

struct SequenceRecord;

// Handle of a started sequence. Default-constructed it names nothing.
struct SequenceHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const SequenceHandle&) const = default;
  explicit operator bool() const { return generation != 0; }
  // True while the sequence has neither finished nor been stopped.
  bool IsRunning() const;
};

class Sequence {
 public:
  struct promise_type {
    coro::coroutine_handle<> continuation;  // the sequence awaiting this one inline, if any

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    bool startingInline = false;            // true while the parent's co_await runs it

    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      // A child that finished later than its start hands control back to the parent here.
      // Plain resumption instead of a tail call: the web build then needs no tail-call support.
      // Through a function the optimiser keeps: a resume left in the coroutine's tail position
      // is made a required tail call by the compiler when no exception path follows it.
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.continuation && !p.startingInline) ResumeContinuation(p.continuation);  // may free this frame
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    [[gnu::noinline]] static void ResumeContinuation(coro::coroutine_handle<> parent) noexcept;
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle handle() const { return handle_; }

  // `co_await child` inside another sequence: start the child now; when it finishes at once
  // the parent goes straight on, otherwise the child resumes the parent when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(coro::coroutine_handle<> parent) noexcept {
    promise_type& p = handle_.promise();
    p.continuation = parent;
    p.startingInline = true;
    handle_.resume();
    p.startingInline = false;
    return !handle_.done();
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

enum class WaitKind : uint8_t { none, gameTime, realTime, nextFrame, endOfFrame, sequence };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  SequenceHandle other;
  bool await_ready() const noexcept;
  void await_suspend(coro::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

// Seconds of game time (affected by the time scale).
inline WaitAwaiter Wait(float seconds) { return {WaitKind::gameTime, seconds, {}}; }
// Seconds of real time, also while game time is stopped.
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::realTime, seconds, {}}; }
// Resume in the next frame, after Update.
inline WaitAwaiter NextFrame() { return {WaitKind::nextFrame, 0, {}}; }
// Resume at the end of this frame, after rendering.
inline WaitAwaiter EndOfFrame() { return {WaitKind::endOfFrame, 0, {}}; }
// Resume when another started sequence has finished or been stopped.
inline WaitAwaiter WaitFor(SequenceHandle other) { return {WaitKind::sequence, 0, other}; }
inline WaitAwaiter operator co_await(SequenceHandle other) { return WaitFor(other); }

}  // namespace egg
