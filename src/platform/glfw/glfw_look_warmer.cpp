// Worker contexts of the window's EGL display, each current on a thread of its own, drawing
// queued looks into small targets.
#include "platform/glfw/glfw_look_warmer.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/log.h"

#if EGG_HAVE_EGL
#include <EGL/egl.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3native.h>
#endif

namespace egg {

// Draws queued looks away from the window's thread: Start finds the window's EGL configuration and
// launches the threads, and each one makes a context in Run and then takes look after look. Add
// numbers the looks, and unfinished_ holds a number until its draw has ended, so a ticket is
// reached once no smaller number is left there. One mutex guards the queue, the numbers and the
// counters; changed_ wakes idle workers as well as callers of WaitFor. Without EGL, Start returns
// null and no worker exists.
struct GlfwLookWarmer::Worker {
  void* context = nullptr;  // EGLContext
  void* surface = nullptr;  // EGLSurface: a small pbuffer of the window's configuration
  std::thread thread;
};

#if EGG_HAVE_EGL

std::unique_ptr<GlfwLookWarmer> GlfwLookWarmer::Start(GLFWwindow* window, int threads) {
  const EGLDisplay display = glfwGetEGLDisplay();
  const EGLContext windowContext = glfwGetEGLContext(window);
  if (display == EGL_NO_DISPLAY || windowContext == EGL_NO_CONTEXT) {
    Debug::Log("GL: the window's context is not an EGL one; its looks are built as it draws them");
    return nullptr;
  }
  EGLint configId = 0;
  eglQueryContext(display, windowContext, EGL_CONFIG_ID, &configId);
  // Given EGL_CONFIG_ID, EGL matches that one configuration and disregards other attributes, so
  // the workers get exactly the window's.
  const EGLint configAttributes[] = {EGL_CONFIG_ID, configId, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (eglChooseConfig(display, configAttributes, &config, 1, &found) != EGL_TRUE || found != 1) {
    Debug::Log("GL: no EGL configuration for look contexts; the window builds its looks as it draws them");
    return nullptr;
  }
  std::unique_ptr<GlfwLookWarmer> warmer(new GlfwLookWarmer());
  warmer->display_ = display;
  warmer->config_ = config;
  // Set to the full count before the first thread starts, so a worker that fails at once cannot
  // bring it to 0 while others are still to come.
  warmer->alive_ = std::max(1, threads);
  // Each worker makes its context on its own thread, so the window goes on meanwhile.
  for (int i = 0; i < std::max(1, threads); ++i) {
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    GlfwLookWarmer* self = warmer.get();
    warmer->workers_.push_back(std::move(worker));
    w->thread = std::thread([self, w] { self->Run(*w); });
  }
  return warmer;
}

void GlfwLookWarmer::Run(Worker& worker) {
  const EGLDisplay display = display_;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  const EGLint pbufferAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
  worker.context = eglCreateContext(display, config_, EGL_NO_CONTEXT, contextAttributes);
  worker.surface = eglCreatePbufferSurface(display, config_, pbufferAttributes);
  if (worker.context == EGL_NO_CONTEXT || worker.surface == EGL_NO_SURFACE ||
      eglMakeCurrent(display, worker.surface, worker.surface, worker.context) != EGL_TRUE) {
    Debug::Log("GL: EGL refused a look context (error " + std::to_string(eglGetError()) +
               "); the window builds the looks this worker would have drawn");
    std::lock_guard<std::mutex> guard(lock_);
    // Emptying unfinished_ makes every ticket count as reached, so callers of WaitFor wake instead
    // of sitting out their timeout.
    if (--alive_ == 0) {  // nobody left to draw them
      queue_.clear();
      unfinished_.clear();
    }
    changed_.notify_all();
    return;
  }
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    const int place = queue_.front().first;
    std::vector<GlLook> one{std::move(queue_.front().second)};
    queue_.pop_front();
    // Drawing without the lock lets the other workers draw and Add queue meanwhile.
    guard.unlock();
    std::vector<double> seconds;
    const int drawn = ReplayLooks(one, &seconds);
    guard.lock();
    // A first time of 0.004 s counts as cached and 0.035 s as built; a replay that drew nothing
    // counts as neither.
    if (drawn > 0 && !seconds.empty()) ++(seconds.front() < kCachedLookSeconds ? cached_ : built_);
    // Done even when nothing was drawn, since a number left behind would hold back every later
    // ticket.
    unfinished_.erase(place);
    drawn_ += drawn;
    changed_.notify_all();
  }
  guard.unlock();
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GlfwLookWarmer::~GlfwLookWarmer() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so a worker about to sleep cannot miss it.
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (auto& worker : workers_) {
    // The thread writes these handles and has the context current, so it must have ended before
    // they are read and destroyed.
    if (worker->thread.joinable()) worker->thread.join();
    if (worker->surface != EGL_NO_SURFACE) eglDestroySurface(display_, worker->surface);
    if (worker->context != EGL_NO_CONTEXT) eglDestroyContext(display_, worker->context);
  }
}

#else

std::unique_ptr<GlfwLookWarmer> GlfwLookWarmer::Start(GLFWwindow*, int) {
  Debug::Log("GL: this build has no EGL; the window builds its looks as it draws them");
  return nullptr;
}
void GlfwLookWarmer::Run(Worker&) {}
GlfwLookWarmer::~GlfwLookWarmer() = default;

#endif

int GlfwLookWarmer::Add(const std::vector<GlLook>& looks) {
  int ticket = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const GlLook& look : looks) {
      if (alive_ == 0) break;
      unfinished_.insert(queued_);
      queue_.emplace_back(queued_++, look);
    }
    // Three looks added first get places 0, 1 and 2 and ticket 3. An empty list returns the ticket
    // of everything queued before it.
    ticket = queued_;
  }
  changed_.notify_all();
  return ticket;
}

bool GlfwLookWarmer::Reached(int ticket) const {
  std::lock_guard<std::mutex> guard(lock_);
  // Workers may finish out of order: with 1 done and 0 still drawing, the smallest unfinished
  // place is 0, so ticket 2 is not reached yet.
  return unfinished_.empty() || *unfinished_.begin() >= ticket;
}

int GlfwLookWarmer::cachedLooks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return cached_;
}

int GlfwLookWarmer::builtLooks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return built_;
}

bool GlfwLookWarmer::idle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return unfinished_.empty();
}

bool GlfwLookWarmer::WaitFor(int ticket, double seconds) {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, std::chrono::duration<double>(seconds),
                           [this, ticket] { return unfinished_.empty() || *unfinished_.begin() >= ticket; });
}

}  // namespace egg
