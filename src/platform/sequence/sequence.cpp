// The coroutine type of timed sequences; scheduler.cpp resumes them.
#include "platform/sequence/sequence.h"

#include <exception>

#include "platform/core/log.h"

namespace egg {

// Ends the process when an exception escapes a sequence, resumes a waiting parent, and ties each
// coroutine frame to the one Sequence that owns it.
void Sequence::promise_type::unhandled_exception() {
  Debug::LogWarning("A timed sequence threw an exception; the game code must not throw");
  std::terminate();
}

void Sequence::promise_type::ResumeContinuation(coro::coroutine_handle<> parent) noexcept { parent.resume(); }

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    // Emptied so that other's destructor does not destroy the same frame again.
    other.handle_ = nullptr;
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

}  // namespace egg
