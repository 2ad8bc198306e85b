// The UI font: lays labels out on the CPU from the atlas the build baked (gl_font_data.h),
// and keeps that atlas as a GL texture. Layout needs no GL context, so tests can measure
// text without a window; only Texture() and Release() touch GL.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_font_data.h"
#include "platform/math/vec.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// How a label is set. All lengths are canvas units.
struct TextLayoutSettings {
  float fontSize = 36;                           // em height of text outside <size> tags
  TextAnchor alignment = TextAnchor::upperLeft;  // where the block sits in the rectangle
  float lineSpacing = 1;                         // multiple of the font's line height
  bool richText = true;                          // read <b> <i> <color> <size>; false shows tags as typed
  bool wrap = true;                              // break lines at the rectangle's width
  Color color = Color::White();                  // text outside <color> tags; tag colours take its alpha
};

// One glyph to draw, in the label's local canvas units (the rectangle's units).
struct GlyphQuad {
  std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right (sheared by <i>)
  std::array<Vec2, 4> uv;       // atlas coordinates of those corners
  Color color;                  // straight alpha
  float fontSize = 0;           // em height of this glyph, canvas units
  bool bold = false;            // drawn thicker (<b>)
};

struct TextLayout {
  std::vector<GlyphQuad> glyphs;  // in reading order
  Vec2 size;                      // widest line and block height, canvas units
  int lineCount = 0;
};

class GlFont {
 public:
  // Fraction of the em by which <b> thickens each stroke side, and the pen's extra move.
  static constexpr float kBoldDilation = 0.028f;
  static constexpr float kBoldAdvance = 0.05f;
  // Horizontal shift per unit of height above the baseline for <i>.
  static constexpr float kItalicSlant = 0.21f;
  // Code point drawn for characters the atlas lacks.
  static constexpr uint32_t kReplacement = '?';

  explicit GlFont(const BakedFont& baked = kBakedFont);
  ~GlFont();
  GlFont(const GlFont&) = delete;
  GlFont& operator=(const GlFont&) = delete;

  // Lays `text` out inside `rect` (the label's local rectangle). Lines break at "\n" and,
  // with settings.wrap and a rectangle wider than 0, between words at the rectangle's width
  // (a word longer than a line is cut between letters). Text may overflow the rectangle's
  // height: it is drawn whole, placed by the alignment. Text is UTF-8; characters the atlas
  // lacks are drawn as '?' (one warning per character).
  TextLayout Layout(std::string_view text, const TextLayoutSettings& settings, const UiRect& rect) const;
  // The block's size in canvas units, wrapping at `wrapWidth` when it is above 0.
  Vec2 Measure(std::string_view text, const TextLayoutSettings& settings, float wrapWidth = 0) const;

  // Baseline-to-baseline distance at lineSpacing 1, canvas units, for an em of `fontSize`.
  float LineHeight(float fontSize) const;
  // Baseline to the line's top (ascent) and bottom (descent, below 0), canvas units.
  float Ascent(float fontSize) const;
  float Descent(float fontSize) const;
  // The baked glyph, or nullptr when the atlas has none.
  const BakedGlyph* FindGlyph(uint32_t codepoint) const;
  // Pen move added between two characters, as a fraction of the em (usually negative).
  float Kerning(uint32_t first, uint32_t second) const;
  // Change of the atlas value (0..1) per em of distance from a glyph's edge: turns
  // thickness in ems into the shader's threshold shift.
  float DistancePerEm() const;
  const BakedFont& baked() const { return baked_; }

  // The atlas as a single-channel GL texture, uploaded on first use (context current).
  GLuint Texture();
  // Deletes the GL texture (context current); Texture() uploads again.
  void Release();

 private:
  struct Styled {
    uint32_t codepoint;
    int style;  // into the styles of the layout
  };
  struct Style {
    float size;
    Color color;
    bool bold;
    bool italic;
  };
  struct Line {
    size_t begin = 0, end = 0;  // into the characters
    float width = 0;            // canvas units, trailing spaces left out
    float size = 0;             // largest em on the line
  };
  void Split(std::string_view text, const TextLayoutSettings& settings, std::vector<Styled>& chars,
             std::vector<Style>& styles) const;
  void BreakLines(const std::vector<Styled>& chars, const std::vector<Style>& styles, float wrapWidth,
                  float emptySize, std::vector<Line>& lines) const;
  // Pen move of `c` after `previous` (0 for none), canvas units.
  float Advance(uint32_t previous, const Styled& c, const Style& style) const;
  const BakedGlyph* GlyphOrReplacement(uint32_t codepoint) const;

  const BakedFont& baked_;
  std::array<int16_t, 256> latin_{};  // glyph index + 1 for code points below 256, 0 for none
  mutable std::set<uint32_t> warnedMissing_;
  GLuint texture_ = 0;
};

}  // namespace egg
