// The desktop window: a GLFW window with an OpenGL ES 3.0 context, in portrait like a phone.
// It owns the keys of the window itself (Escape closes, F11 toggles full screen) and hands
// the mouse to a GlfwInputBackend; the app reads its framebuffer size as the engine's Screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/math/vec.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace egg {

class GlfwInputBackend;

// A size in whole units; which units (screen coordinates or pixels) the user says.
struct WindowSize {
  int width = 0;
  int height = 0;
};

struct GlfwWindowDesc {
  // Client area in screen coordinates (pixels on a display without scaling; GLFW scales it by
  // the monitor's content scale). Shrunk, keeping its shape, when the monitor's work area is
  // smaller.
  int width = 540;
  int height = 960;
  std::string title = "Egg Boutique";
  bool resizable = true;
  bool vsync = true;  // swap once per display refresh
};

// A cursor position in window coordinates (screen coordinates from the top-left corner of
// the client area, y down) as framebuffer pixels from the bottom-left corner, y up: the
// space of the engine's Screen and of PointerSample. Works for any ratio between the two
// sizes (HiDPI framebuffers are larger than the window); a window or framebuffer with a side
// of 0 (minimised) gives the position unscaled, with y flipped against the framebuffer.
Vec2 WindowToFramebufferPixels(double x, double y, WindowSize window, WindowSize framebuffer);

class GlfwWindow {
 public:
  // True when GLFW initialises, i.e. a display server is there to open windows on. GLFW stays
  // initialised for the window that usually follows (it is terminated at exit).
  static bool DisplayAvailable();

  // Opens the window and makes its context current: first with the default context API, then
  // with EGL. Null, after a warning with GLFW's own words, when neither gives an OpenGL ES 3.0
  // context. One window per process.
  static std::unique_ptr<GlfwWindow> Open(const GlfwWindowDesc& desc = {});

  ~GlfwWindow();
  GlfwWindow(const GlfwWindow&) = delete;
  GlfwWindow& operator=(const GlfwWindow&) = delete;

  // True once Escape, the window's close button or RequestClose asked to close.
  bool ShouldClose() const;
  void RequestClose();
  // Handles the window's events: keys, resizes, and the mouse for an attached backend.
  void PollEvents();
  // As PollEvents, but first waits up to `seconds` for an event (spares the processor when
  // a frame ended early).
  void WaitEvents(double seconds);
  void SwapBuffers();
  // Whether a swap waits for the display's refresh (GlfwWindowDesc::vsync at first).
  void SetVsync(bool on);

  // The drawable size in pixels: the engine's Screen size.
  WindowSize framebufferSize() const;
  // The client area in screen coordinates.
  WindowSize windowSize() const;
  bool isFullScreen() const { return fullScreen_; }
  // Full screen on the monitor the window is on, at that monitor's video mode; back to the
  // windowed size and position it had before. F11 calls this.
  void ToggleFullScreen();

  // Called after the framebuffer changed size (resize, full screen, moving to a HiDPI
  // monitor), with the new size in pixels.
  std::function<void(WindowSize)> onFramebufferResized;

  // The backend the mouse goes to (null: none). GlfwInputBackend attaches itself; either of
  // the two may be destroyed first.
  void AttachInput(GlfwInputBackend* input);
  GlfwInputBackend* attachedInput() const { return input_; }

  GLFWwindow* handle() const { return window_; }

 private:
  explicit GlfwWindow(GLFWwindow* window);
  GLFWmonitor* MonitorUnderWindow() const;

  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void OnFramebufferSize(GLFWwindow* window, int width, int height);
  static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
  static void OnCursorPos(GLFWwindow* window, double x, double y);
  static void OnFocus(GLFWwindow* window, int focused);

  Vec2 CursorPixels(double x, double y) const;

  GLFWwindow* window_ = nullptr;
  GlfwInputBackend* input_ = nullptr;
  bool fullScreen_ = false;
  // The windowed placement to go back to from full screen, screen coordinates.
  int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace egg
