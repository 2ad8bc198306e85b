// Reads PNG files back for tests with Debian's stb_image (libstb-dev): an independent
// decoder, so a test of our encoder checks what any viewer would see. Compiled with static
// linkage into each test file that includes it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace egg::test {

// A decoded picture: rows from the top of the picture down, as the file stores them.
struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  int channels = 0;  // as stored in the file: 3 for RGB, 4 for RGBA
  std::vector<uint8_t> pixels;

  // The pixel at column x of row y counted from the top.
  std::vector<uint8_t> At(int x, int y) const {
    const auto* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                        static_cast<size_t>(channels);
    return {p, p + channels};
  }
};

inline DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng out;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 0);
  if (data == nullptr) return out;
  out.ok = true;
  out.width = w;
  out.height = h;
  out.channels = n;
  out.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n));
  stbi_image_free(data);
  return out;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline DecodedPng ReadPngFile(const std::string& path) { return DecodePng(ReadFileBytes(path)); }

}  // namespace egg::test
