// Reading the rendered screen back into memory, for the screenshot the player shares. The
// device's renderer does the reading (plugged in by the app); without one, as in headless
// runs and tests, the screen reads as an offscreen image: the whole rectangle in the clear
// colour of the camera that draws first, so a capture still yields a real picture.
//
//   Engine engine({.screenCapture = std::make_shared<GlScreenReadback>()});   // apps
//   std::vector<uint8_t> rgb;
//   if (engine.System<ScreenCapture>().ReadPixels(0, 0, Screen::width(), Screen::height(), rgb)) ...
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg {

// What can read the screen: the last rendered frame in the default framebuffer.
class ScreenReadback {
 public:
  virtual ~ScreenReadback() = default;
  // The rectangle from pixel (x, y) (bottom-left corner, y up), width × height pixels, as
  // 24-bit RGB rows from the bottom up, 3 bytes per pixel, no row padding. False when it
  // cannot be read.
  virtual bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) = 0;
};

// Adapts any object with that same ReadPixels without it deriving from ScreenReadback. The
// source must outlive the adapter.
template <class Source>
class ReadbackOf final : public ScreenReadback {
 public:
  explicit ReadbackOf(Source& source) : source_(source) {}
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) override {
    return source_.ReadPixels(x, y, width, height, rgb);
  }

 private:
  Source& source_;
};

class ScreenCapture final : public EngineSystem {
 public:
  // Reads through the engine's description's reader (EngineDesc::screenCapture; none: the
  // offscreen image).
  ScreenCapture();
  // The device reader in use, or nullptr for the offscreen image.
  ScreenReadback* backend() const { return backend_.get(); }

  // The rectangle from pixel (x, y), width × height pixels, into `rgb` (resized to
  // width × height × 3): rows from the bottom up, r, g, b per pixel. The rectangle must lie
  // on the screen (Screen::width() × Screen::height()) with both sides at least 1; otherwise,
  // or when the device cannot read, a warning says why, `rgb` is emptied and the answer is
  // false.
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb);

  // The colour the offscreen image is made of now: the background of the first camera that
  // draws (lowest depth, Camera::allCameras()), else the main camera's, else opaque black.
  static Color OffscreenColor();

 private:
  std::shared_ptr<ScreenReadback> backend_;
};

}  // namespace egg
