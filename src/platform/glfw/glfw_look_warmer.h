// Draws looks (platform/gl/gl_look.h) ahead of the window, on worker threads with OpenGL ES
// contexts of their own (the window's EGL display and configuration; nothing shared with
// the window's context), so that Mesa's shader cache holds each look's code before the window
// first draws it. A software rasteriser builds that code on the thread that draws, 30–130 ms
// a look, so without this a cold start spends most of its time there and the first frames of
// every new look stand still.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/gl/gl_look.h"

struct GLFWwindow;

namespace egg {


class GlfwLookWarmer {
 public:
  // `threads` workers (at least one), each making its context on its own thread. Null with a
  // log line when the window's context is not an EGL one; a worker whose context EGL refuses
  // says so and draws nothing (its looks are left to the others).
  static std::unique_ptr<GlfwLookWarmer> Start(GLFWwindow* window, int threads);
  ~GlfwLookWarmer();  // waits for the look being drawn, drops the rest
  GlfwLookWarmer(const GlfwLookWarmer&) = delete;
  GlfwLookWarmer& operator=(const GlfwLookWarmer&) = delete;

  // Queues looks; the workers take them one at a time, in order. Returns the ticket that
  // Reached() tells about: every look queued so far drawn.
  int Add(const std::vector<GlLook>& looks);
  bool Reached(int ticket) const;
  // Nothing queued and no worker drawing.
  bool idle() const;
  // Waits until `ticket` is reached or `seconds` have passed; true when reached.
  bool WaitFor(int ticket, double seconds);
  int looksDrawn() const { return drawn_.load(); }
  // Looks whose draw took the worker less than kCachedLookSeconds of processor time (the
  // shader cache had their code: a build takes 30 ms and more), and the others.
  static constexpr double kCachedLookSeconds = 0.01;
  int cachedLooks() const;
  int builtLooks() const;

 private:
  struct Worker;
  GlfwLookWarmer() = default;
  void Run(Worker& worker);

  void* display_ = nullptr;  // EGLDisplay
  void* config_ = nullptr;   // EGLConfig: the window's
  std::vector<std::unique_ptr<Worker>> workers_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::pair<int, GlLook>> queue_;  // with its place in the order queued
  std::set<int> unfinished_;  // the places of the looks queued or being drawn
  int queued_ = 0;
  int alive_ = 0;  // workers with a context
  int cached_ = 0;
  int built_ = 0;
  bool stopping_ = false;
  std::atomic<int> drawn_{0};
};

}  // namespace egg
