// CPU-side RGBA8 images that materials and sprites point at. The renderer uploads one again
// whenever its version() has moved on since the last upload; nothing here needs a GPU.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace egg {

// What a lookup outside [0, width) × [0, height) reads (and what a write there changes).
enum class TextureWrapMode { clamp, repeat };
// How the renderer samples between texels; GetPixelBilinear always blends.
enum class FilterMode { point, bilinear };

class Texture2D {
 public:
  static constexpr int kMaxSize = 8192;  // pixels per side

  // A width × height image of transparent black. Sizes outside 1..kMaxSize are clamped with
  // a warning, so a bad size never allocates a huge or empty buffer.
  Texture2D(int width, int height, std::string name = "");

  std::string name;
  TextureWrapMode wrapMode = TextureWrapMode::clamp;
  FilterMode filterMode = FilterMode::bilinear;

  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels

  // Pixel (x, y), with (0, 0) the bottom-left texel as in texture coordinates. Coordinates
  // outside the image are clamped or wrapped according to wrapMode, for reads and writes.
  Color GetPixel(int x, int y) const;
  // Stores `c` as 8 bits per channel: channels are clamped to [0, 1], NaN reads as 0.
  void SetPixel(int x, int y, Color c);
  // Blend of the four texels around texture coordinate (u, v) in [0, 1] (wrapMode applies).
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);

  // Rows bottom to top, 4 bytes (r, g, b, a) per pixel: what the renderer uploads.
  const std::vector<uint8_t>& data() const { return pixels_; }
  // The RGBA8 rows for writing many texels at once; call MarkChanged() once when done.
  uint8_t* MutablePixels() { return pixels_.data(); }
  // Replaces every pixel; `rgba` must hold width × height × 4 bytes, otherwise it is refused
  // with a warning and the image stays as it was.
  bool SetData(const std::vector<uint8_t>& rgba);

  // Counts changes; starts at 1 and grows with every edit (pixel, fill, data).
  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  size_t Offset(int x, int y) const;

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace egg
