// The UI font as the build baked it: a signed-distance atlas of DejaVu Sans Bold with the
// metrics of each glyph and the kerning of common pairs. tools/font_atlas writes the one
// definition of kBakedFont into a generated source of the build folder (cmake/EggFont.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace egg {

// One glyph. Atlas rectangles are in atlas pixels with y growing downwards from the first
// row of `pixels`; the other values are in pixels of the baked em (BakedFont::emPixels).
struct BakedGlyph {
  uint32_t codepoint = 0;
  uint16_t x = 0, y = 0;           // top-left corner of the glyph's cell in the atlas
  uint16_t width = 0, height = 0;  // cell size, the distance margin included; 0 for blanks
  float offsetX = 0;  // from the pen to the cell's left edge
  float offsetY = 0;  // from the baseline to the cell's top edge, y down (negative above)
  float advance = 0;  // pen move after the glyph
};

// Extra pen move between two glyphs, in pixels of the baked em (usually negative).
struct BakedKerning {
  uint32_t first = 0;
  uint32_t second = 0;
  float amount = 0;
};

struct BakedFont {
  const char* name;      // the font file the atlas was made from
  float emPixels;        // pixels per em the glyphs were baked at
  float ascent;          // baseline to the top of the line, pixels of the em, above 0
  float descent;         // baseline to the bottom of the line, pixels of the em, below 0
  float lineGap;         // extra space between lines, pixels of the em
  float distanceRange;   // atlas pixels from the edge (value 128) to a value of 0 or 255
  int atlasWidth;        // pixels
  int atlasHeight;       // pixels
  // atlasWidth × atlasHeight distances, one byte each, 128 on the edge, stored predicted
  // (see PredictAtlasPixels): DecodeAtlasPixels gives the distances.
  const uint8_t* pixels;
  const BakedGlyph* glyphs;  // sorted by codepoint
  int glyphCount;
  const BakedKerning* kernings;  // sorted by (first, second)
  int kerningCount;
};

extern const BakedFont kBakedFont;

// The atlas is stored as each pixel's difference (mod 256) from a guess made from its left,
// upper and upper-left neighbours (left + up − upper-left, clamped to 0..255; 0 beyond the
// edges), plus 128. A distance field is smooth, so the differences are mostly 0 and ±1, which
// the web build's compressed download packs about a third smaller than the distances
// themselves. The 128 keeps the stored bytes off zero: the module's linker cuts long runs of
// zero bytes out of its data, and the atlas cut into thousands of pieces compressed about 40 KB
// (brotli) worse than in one. Both run on whole rows of `width` pixels, `count` bytes in all.
// What a pixel that is exactly its guess is stored as.
constexpr int kAtlasStoredZero = 128;

inline uint8_t PredictAtlasPixel(const uint8_t* distances, int width, int x, int y) {
  const int left = x > 0 ? distances[static_cast<size_t>(y) * width + x - 1] : 0;
  const int up = y > 0 ? distances[static_cast<size_t>(y - 1) * width + x] : 0;
  const int upLeft = x > 0 && y > 0 ? distances[static_cast<size_t>(y - 1) * width + x - 1] : 0;
  const int guess = left + up - upLeft;
  return static_cast<uint8_t>(guess < 0 ? 0 : guess > 255 ? 255 : guess);
}

inline std::vector<uint8_t> PredictAtlasPixels(const std::vector<uint8_t>& distances, int width) {
  std::vector<uint8_t> out(distances.size());
  for (size_t i = 0; i < distances.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(width));
    const int y = static_cast<int>(i / static_cast<size_t>(width));
    out[i] = static_cast<uint8_t>(distances[i] - PredictAtlasPixel(distances.data(), width, x, y) + kAtlasStoredZero);
  }
  return out;
}

inline std::vector<uint8_t> DecodeAtlasPixels(const uint8_t* stored, int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      out[i] = static_cast<uint8_t>(stored[i] - kAtlasStoredZero + PredictAtlasPixel(out.data(), width, x, y));
    }
  }
  return out;
}

}  // namespace egg
