// Opening the GLFW window with its OpenGL ES 3.0 context, and the window's own events:
// Escape, F11, resizes, focus, and the mouse passed on to the input backend.
#include "platform/glfw/glfw_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/gl/gl_api.h"
#include "platform/glfw/glfw_input_backend.h"

namespace egg {
namespace {

// GLFW reports errors through one callback; the last text is kept for the warning of the
// call that failed.
std::string& LastGlfwError() {
  // Built on first use and shared by the callback that writes it and TakeGlfwError, which empties
  // it.
  static std::string text;
  return text;
}

// Each error overwrites the one before, so a call that reports several leaves the last.
void RecordGlfwError(int code, const char* description) {
  LastGlfwError() = description != nullptr ? description : "error " + std::to_string(code);
}

// Initialises GLFW once per process; a failed attempt may be retried.
bool EnsureGlfw() {
  static bool initialised = false;
  if (initialised) return true;
  // GLFW allows this before glfwInit, and it has to come first for the reason of a failed start to
  // be recorded.
  glfwSetErrorCallback(RecordGlfwError);
  if (glfwInit() != GLFW_TRUE) return false;
  initialised = true;
  std::atexit(glfwTerminate);
  return true;
}

// Clears the text as it hands it out, so a later failure that reports nothing is not blamed on an
// old error.
std::string TakeGlfwError() {
  std::string text = LastGlfwError().empty() ? "no reason given" : LastGlfwError();
  LastGlfwError().clear();
  return text;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// glGetString gives null when it fails, for instance with no current context, and a null pointer
// must not reach the string building in Open.
const char* GlString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "unknown";
}

// The requested client size, shrunk to the primary monitor's work area (less room for a
// title bar) when it would not fit there at the monitor's content scale.
WindowSize FitToWorkArea(int width, int height) {
  // The size must be positive, as Open ensures, because it is divided by. A 1080x1920 request in a
  // 1920x1008 work area at scale 1 leaves 960 of height, so fit is min(1.78, 0.5) and the result
  // 540x960. At scale 2 a 540x960 request needs the same room and becomes 270x480, which
  // GLFW_SCALE_TO_MONITOR enlarges again.
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return {width, height};
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  glfwGetMonitorWorkarea(monitor, &areaX, &areaY, &areaWidth, &areaHeight);
  float scaleX = 1, scaleY = 1;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  constexpr int kTitleBarRoom = 48;  // screen coordinates kept free above the client area
  const double roomWidth = areaWidth;
  const double roomHeight = areaHeight - kTitleBarRoom;
  // Without a usable work area or scale there is nothing to fit to, so the request stands.
  if (roomWidth <= 0 || roomHeight <= 0 || scaleX <= 0 || scaleY <= 0) return {width, height};
  const double fit = std::min(roomWidth / (width * scaleX), roomHeight / (height * scaleY));
  if (fit >= 1) return {width, height};
  WindowSize fitted{std::max(1, static_cast<int>(width * fit)), std::max(1, static_cast<int>(height * fit))};
  Debug::Log("Window: " + SizeText(width, height) + " does not fit the screen's work area " +
             SizeText(areaWidth, areaHeight) + "; opening at " + SizeText(fitted.width, fitted.height));
  return fitted;
}

// Null until Open has set the user pointer, hence the check in each callback.
GlfwWindow* WindowOf(GLFWwindow* window) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window)); }

}  // namespace

// Scales by the ratio of the two sizes and flips y, since GLFW counts down from the top. With a
// 540x960 window and a 1080x1920 framebuffer, (100, 200) becomes (200, 1920 - 400) = (200, 1520).
Vec2 WindowToFramebufferPixels(double x, double y, WindowSize window, WindowSize framebuffer) {
  // A minimised window can report a size of 0; the position is then flipped but not scaled, which
  // avoids the division.
  if (window.width <= 0 || window.height <= 0 || framebuffer.width <= 0 || framebuffer.height <= 0) {
    return {static_cast<float>(x), static_cast<float>(framebuffer.height - y)};
  }
  const double scaleX = static_cast<double>(framebuffer.width) / window.width;
  const double scaleY = static_cast<double>(framebuffer.height) / window.height;
  return {static_cast<float>(x * scaleX), static_cast<float>(framebuffer.height - y * scaleY)};
}

// Initialises GLFW as a side effect, and it stays initialised for a later Open.
bool GlfwWindow::DisplayAvailable() { return EnsureGlfw(); }

std::unique_ptr<GlfwWindow> GlfwWindow::Open(const GlfwWindowDesc& desc) {
  if (!EnsureGlfw()) {
    Debug::LogWarning("Window: no display to open a window on (" + TakeGlfwError() + ")");
    return nullptr;
  }
  int width = desc.width, height = desc.height;
  if (width <= 0 || height <= 0) {
    Debug::LogWarning("Window: size " + SizeText(width, height) + " is not a size; using 540x960");
    width = 540;
    height = 960;
  }
  const WindowSize size = FitToWorkArea(width, height);

  // Hints persist between windows, so this drops what an earlier Open set, such as the native
  // context API.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, desc.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // Shown once the context works, so a failed attempt never flashes a window.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

  // EGL first: it makes an OpenGL ES context directly and starts faster than GLX, which
  // goes through its ES profile extension; the native API stays as the fallback.
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(size.width, size.height, desc.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    // Taken before the second attempt, whose own error would overwrite it; the warning below
    // reports both. The other hints still hold, so only the context API changes.
    const std::string eglError = TakeGlfwError();
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    window = glfwCreateWindow(size.width, size.height, desc.title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
      Debug::LogWarning("Window: no OpenGL ES 3.0 context (EGL: " + eglError + "; native context API: " +
                        TakeGlfwError() + ")");
      return nullptr;
    }
    Debug::Log("Window: EGL has no OpenGL ES 3.0 context (" + eglError + "); using the native context API");
  }
  std::unique_ptr<GlfwWindow> made(new GlfwWindow(window));
  // The swap interval applies to the current context, and the GL strings logged below need one
  // too.
  glfwMakeContextCurrent(window);
  glfwSwapInterval(desc.vsync ? 1 : 0);

  // Points at the heap object, so it stays right when the unique_ptr is moved to the caller. It is
  // set before the callbacks, which find their window through it.
  glfwSetWindowUserPointer(window, made.get());
  glfwSetKeyCallback(window, OnKey);
  glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetWindowFocusCallback(window, OnFocus);
  glfwShowWindow(window);

  const WindowSize pixels = made->framebufferSize();
  const WindowSize client = made->windowSize();
  Debug::Log("Window: " + SizeText(client.width, client.height) + ", framebuffer " +
             SizeText(pixels.width, pixels.height) + " pixels, " + GlString(GL_VERSION) + " on " +
             GlString(GL_RENDERER));
  return made;
}

GlfwWindow::GlfwWindow(GLFWwindow* window) : window_(window) {}

GlfwWindow::~GlfwWindow() {
  // Lifts a held finger and clears the backend's pointer to this window, so that its destructor
  // does not reach back into a window that is gone.
  if (input_ != nullptr) input_->Detach();
  glfwDestroyWindow(window_);
}

bool GlfwWindow::ShouldClose() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }

// Only raises the flag that ShouldClose reads; the window stays open until its owner destroys it.
void GlfwWindow::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

// The On… callbacks below run inside this call, on the calling thread.
void GlfwWindow::PollEvents() { glfwPollEvents(); }

void GlfwWindow::WaitEvents(double seconds) {
  // GLFW's timed wait returns early when an event arrives. Zero or less means not waiting at all.
  if (seconds > 0) {
    glfwWaitEventsTimeout(seconds);
  } else {
    glfwPollEvents();
  }
}

void GlfwWindow::SwapBuffers() { glfwSwapBuffers(window_); }

void GlfwWindow::SetVsync(bool on) {
  // The interval belongs to the current context, so this window's is made current first, and it
  // stays so afterwards.
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(on ? 1 : 0);
}

WindowSize GlfwWindow::framebufferSize() const {
  WindowSize s;
  glfwGetFramebufferSize(window_, &s.width, &s.height);
  return s;
}

WindowSize GlfwWindow::windowSize() const {
  WindowSize s;
  glfwGetWindowSize(window_, &s.width, &s.height);
  return s;
}

// Not owned; null detaches. A backend already attached is replaced without being told, which is
// why its destructor checks that it is still the attached one.
void GlfwWindow::AttachInput(GlfwInputBackend* input) { input_ = input; }

// Picks the monitor holding the window's centre. A 540-wide window at x 1900 has its centre at
// 2170, so it belongs to a second monitor starting at 1920 although it begins on the first.
GLFWmonitor* GlfwWindow::MonitorUnderWindow() const {
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetWindowPos(window_, &x, &y);
  glfwGetWindowSize(window_, &width, &height);
  const int centreX = x + width / 2, centreY = y + height / 2;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; i < count; ++i) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (mode == nullptr) continue;
    int mx = 0, my = 0;
    glfwGetMonitorPos(monitors[i], &mx, &my);
    // The far edges are excluded, so a centre on the border of two adjoining monitors matches just
    // one.
    if (centreX >= mx && centreX < mx + mode->width && centreY >= my && centreY < my + mode->height) {
      return monitors[i];
    }
  }
  // Reached when the centre is off every monitor; null when there is no monitor, which
  // ToggleFullScreen handles.
  return glfwGetPrimaryMonitor();
}

void GlfwWindow::ToggleFullScreen() {
  if (fullScreen_) {
    glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, GLFW_DONT_CARE);
    fullScreen_ = false;
    Debug::Log("Window: back to " + SizeText(windowedWidth_, windowedHeight_) + " windowed");
    return;
  }
  GLFWmonitor* monitor = MonitorUnderWindow();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) {
    Debug::LogWarning("Window: no monitor to go full screen on (" + TakeGlfwError() + ")");
    return;
  }
  // Saved before the switch, since afterwards these calls would describe the full-screen window;
  // the way back restores exactly these values.
  glfwGetWindowPos(window_, &windowedX_, &windowedY_);
  glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  fullScreen_ = true;
  const char* name = glfwGetMonitorName(monitor);
  Debug::Log("Window: full screen " + SizeText(mode->width, mode->height) + " on " +
             (name != nullptr ? name : "the monitor"));
}

// Asks for both sizes on each event, so positions stay right after a resize or a change of scale.
Vec2 GlfwWindow::CursorPixels(double x, double y) const {
  return WindowToFramebufferPixels(x, y, windowSize(), framebufferSize());
}

void GlfwWindow::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  GlfwWindow* self = WindowOf(window);
  // Key repeats are dropped along with releases, so holding F11 toggles once.
  if (self == nullptr || action != GLFW_PRESS) return;
  if (key == GLFW_KEY_ESCAPE) {
    self->RequestClose();
  } else if (key == GLFW_KEY_F11) {
    self->ToggleFullScreen();
  }
}

void GlfwWindow::OnFramebufferSize(GLFWwindow* window, int width, int height) {
  GlfwWindow* self = WindowOf(window);
  if (self != nullptr && self->onFramebufferResized) self->onFramebufferResized({width, height});
}

void GlfwWindow::OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
  GlfwWindow* self = WindowOf(window);
  if (self == nullptr || self->input_ == nullptr || button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  // Button events carry no position, so the cursor is asked for it.
  glfwGetCursorPos(window, &x, &y);
  self->input_->OnLeftButton(action == GLFW_PRESS, self->CursorPixels(x, y));
}

void GlfwWindow::OnCursorPos(GLFWwindow* window, double x, double y) {
  GlfwWindow* self = WindowOf(window);
  if (self != nullptr && self->input_ != nullptr) self->input_->OnCursorMoved(self->CursorPixels(x, y));
}

void GlfwWindow::OnFocus(GLFWwindow* window, int focused) {
  GlfwWindow* self = WindowOf(window);
  // Gaining focus needs nothing; only a loss can leave the button held.
  if (self != nullptr && self->input_ != nullptr && focused == GLFW_FALSE) self->input_->OnFocusLost();
}

}  // namespace egg
