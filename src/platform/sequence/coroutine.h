// Picks the coroutine header: <coroutine> on g++, <experimental/coroutine> on the web's
// libc++ 14, which has coroutines only as an experimental extension.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace egg::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace egg::coro
#else
#include <experimental/coroutine>
namespace egg::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace egg::coro
#endif
