// Hidden GLFW window with an OpenGL ES 3.0 context (Mesa's llvmpipe under Xvfb serves one),
// and PNG output for the frames the render tests draw.
#include "render/gl_test_context.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/gl/gl_api.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef EGG_RENDER_OUT_DIR
// Used when the build sets no folder of its own. The path is relative, so the pictures then land
// under the directory the tests are started from.
#define EGG_RENDER_OUT_DIR "render-out"
#endif

namespace egg::render_test {
namespace {

// GLFW's error callback carries no user pointer, so the text reaches Open through this variable.
// Open clears it before each start attempt, so its message tells of the latest one.
std::string lastGlfwError;

void RememberError(int code, const char* description) {
  lastGlfwError = "GLFW error " + std::to_string(code) + ": " + (description != nullptr ? description : "?");
}

}  // namespace

GlTestContext::~GlTestContext() { Close(); }

bool GlTestContext::Open(int width, int height, std::string& reason, bool egl) {
  Close();
  glfwSetErrorCallback(RememberError);
  // Checked before glfwInit so that a machine with no display is reported at once, without the
  // retry waits. Either variable is enough to go on.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    reason = "no display (run the render tests under xvfb-run -a -s \"-screen 0 1280x2048x24\")";
    return false;
  }
  // A connection to a shared Xvfb now and then fails for a moment (another run's server
  // starting or stopping beside it): try again before calling the display missing.
  bool started = false;
  // Four attempts with 250 ms between them wait 750 ms at most. A failed glfwInit cleans up after
  // itself, so no glfwTerminate is needed between attempts.
  for (int attempt = 0; attempt < 4 && !started; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    lastGlfwError.clear();
    started = glfwInit() == GLFW_TRUE;
  }
  if (!started) {
    reason = "GLFW could not start (" + lastGlfwError + ")";
    return false;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  if (egl) glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  window_ = glfwCreateWindow(width, height, "render test", nullptr, nullptr);
  if (window_ == nullptr) {
    reason = "no OpenGL ES 3.0 context (" + lastGlfwError + "; try LIBGL_ALWAYS_SOFTWARE=1)";
    // Close does nothing while window_ is null, so the library started above has to be shut down
    // here.
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(window_);
  glfwGetFramebufferSize(window_, &framebufferWidth_, &framebufferHeight_);
  return true;
}

void GlTestContext::Close() {
  // window_ also tells whether GLFW is running: only a successful Open leaves it set. That lets
  // Open, a test's teardown and the destructor all call Close, in any order and more than once.
  if (window_ == nullptr) return;
  glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(window_);
  window_ = nullptr;
  glfwTerminate();
}

std::string SavePng(const std::string& name, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  // The sign tests come first, so a negative width ends the check before its wrapped rowBytes is
  // used. A 540 × 960 RGB picture must hold 1620 × 960 = 1555200 bytes exactly.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() != rowBytes * static_cast<size_t>(height)) {
    std::fprintf(stderr, "render test: %s: no picture to save\n", name.c_str());
    return "";
  }
  // With an error_code the call reports failure without throwing. The code is not read: a folder
  // that could not be made shows up as a failed write below.
  std::error_code error;
  std::filesystem::create_directories(EGG_RENDER_OUT_DIR, error);
  const std::string path = std::string(EGG_RENDER_OUT_DIR) + "/" + name + ".png";
  // PNG rows go top to bottom, GL's bottom to top.
  stbi_flip_vertically_on_write(1);
  if (stbi_write_png(path.c_str(), width, height, channels, pixels.data(), static_cast<int>(rowBytes)) == 0) {
    std::fprintf(stderr, "render test: could not write %s\n", path.c_str());
    return "";
  }
  return path;
}

}  // namespace egg::render_test
