// A hidden window with an OpenGL ES 3.0 context for the render tests, and the PNG files the
// tests leave for people to look at (<build>/tests/render/out/<name>.png).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace egg::render_test {

class GlTestContext {
 public:
  GlTestContext() = default;
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  // Opens a hidden width × height window (pixels) with a current ES 3.0 context (made
  // through EGL with `egl`, else GLFW's default API). False with `reason` filled when there is
  // no display or no such context (the test skips).
  bool Open(int width, int height, std::string& reason, bool egl = false);
  GLFWwindow* window() const { return window_; }
  void Close();
  // The default framebuffer's size in pixels (the window's, on a display without scaling).
  int framebufferWidth() const { return framebufferWidth_; }
  int framebufferHeight() const { return framebufferHeight_; }

 private:
  GLFWwindow* window_ = nullptr;
  int framebufferWidth_ = 0;
  int framebufferHeight_ = 0;
};

// Writes rows bottom to top (as GL reads them) of `channels` bytes per pixel (3 or 4) as a
// PNG named `name`.png in the output folder; returns the path, or "" with a message on
// standard error when it cannot.
std::string SavePng(const std::string& name, int width, int height, int channels, const std::vector<uint8_t>& pixels);

}  // namespace egg::render_test
