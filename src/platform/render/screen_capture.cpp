// The screen read-back: checks the rectangle, asks the device, or paints the offscreen image.
#include "platform/render/screen_capture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/camera/camera.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

// Clamps to 0..255 and rounds to nearest: 0.5 gives 127.5, which lround takes up to 128.
uint8_t ToByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN too
  if (channel >= 1) return 255;
  return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

std::string RectText(int x, int y, int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " at (" + std::to_string(x) + ", " +
         std::to_string(y) + ")";
}

}  // namespace

// The reader is fetched once, here, and the shared pointer keeps it alive as long as this system.
ScreenCapture::ScreenCapture() : backend_(Engine::Current().desc().screenCapture) {}

Color ScreenCapture::OffscreenColor() {
  const std::vector<Camera*> cameras = Camera::allCameras();
  if (!cameras.empty()) return cameras.front()->backgroundColor;
  if (const Camera* main = Camera::main()) return main->backgroundColor;
  return Color::Black();
}

bool ScreenCapture::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
  // Emptied before any check, so a refused rectangle cannot leave an earlier picture in the
  // caller's buffer.
  rgb.clear();
  const int screenWidth = Screen::width();
  const int screenHeight = Screen::height();
  // Written to keep clear of overflow: each side is checked against the screen on its own.
  const bool inside = width >= 1 && height >= 1 && x >= 0 && y >= 0 && x <= screenWidth - width &&
                      y <= screenHeight - height;
  // On a screen 100 wide, a width of 40 allows x up to 60, while a width of 101 leaves -1, which
  // no x of 0 or more can meet.
  if (!inside) {
    Debug::LogWarning("ScreenCapture: cannot read " + RectText(x, y, width, height) + " from a " +
                      std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
                      " screen; the rectangle must lie on it");
    return false;
  }
  // Both sides are widened before multiplying, so the product is formed in size_t and not in int.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  if (backend_ == nullptr) {
    const Color c = OffscreenColor();
    const uint8_t pixel[3] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
    rgb.resize(bytes);
    for (size_t i = 0; i < bytes; i += 3) std::copy(pixel, pixel + 3, rgb.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  if (!backend_->ReadPixels(x, y, width, height, rgb)) {
    // A reader may have written some rows before it failed; the caller gets none of them.
    rgb.clear();
    Debug::LogWarning("ScreenCapture: the renderer could not read back " + RectText(x, y, width, height));
    return false;
  }
  // A reader that reports success must still deliver exactly three bytes per pixel, since callers
  // work out row positions from width and height.
  if (rgb.size() != bytes) {
    Debug::LogWarning("ScreenCapture: the renderer read back " + std::to_string(rgb.size()) + " bytes for " +
                      RectText(x, y, width, height) + ", expected " + std::to_string(bytes));
    // Emptied only after the warning, which quotes the size received.
    rgb.clear();
    return false;
  }
  return true;
}

}  // namespace egg
