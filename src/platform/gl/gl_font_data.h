// The UI font as the build baked it: a signed-distance atlas of DejaVu Sans Bold with the
// metrics of each glyph and the kerning of common pairs. tools/font_atlas writes the one
// definition of kBakedFont into a generated source of the build folder (cmake/EggFont.cmake).
#pragma once

#include <cstdint>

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
  const uint8_t* pixels; // atlasWidth × atlasHeight distances, one byte each, 128 on the edge
  const BakedGlyph* glyphs;  // sorted by codepoint
  int glyphCount;
  const BakedKerning* kernings;  // sorted by (first, second)
  int kerningCount;
};

extern const BakedFont kBakedFont;

}  // namespace egg
