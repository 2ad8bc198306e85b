// Label layout with the baked font: rich-text runs to styled characters, greedy word wrap,
// the nine alignments and line spacing, then one quad per visible glyph; and the atlas's
// upload as a mipmapped single-channel texture.
#include "platform/gl/gl_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/rich_text.h"

namespace egg {
namespace {

// Layout treats this like any other character, so an atlas that has no glyph for U+FFFD shows '?'
// for damaged text.
constexpr uint32_t kInvalid = 0xFFFD;
// A tab is a fixed move of four space widths, not a jump to the next tab stop.
constexpr int kTabSpaces = 4;
// Lines may be this much wider than the rectangle before they wrap (rounding of sizes that
// were meant to fit exactly).
constexpr float kWrapTolerance = 1e-3f;

// Decodes UTF-8; a malformed sequence gives U+FFFD and skips one byte.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  // The caller must pass i below s.size(), since the first byte is read unchecked; each path moves
  // i forward by at least one, which is what ends the loop in Split.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07u;
  } else {
    ++i;
    return kInvalid;
  }
  // i + extra is the index of the last byte needed. With three bytes, i = 1 and extra = 2 it is 3,
  // past the end, so the sequence counts as cut short.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return kInvalid;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<size_t>(k));
    // Skipping just the lead byte lets the byte that broke the sequence be decoded on its own: C3
    // 41 gives U+FFFD, then 'A'.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // From here the whole sequence is consumed, even if the check below rejects its value, so the
  // overlong C0 80 gives one U+FFFD rather than two.
  i += static_cast<size_t>(extra) + 1;
  // Overlong forms and surrogates are not characters.
  static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kInvalid;
  return cp;
}

// Where lines may break; the no-break space (U+00A0) is a letter of its word.
bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

std::string CodepointName(uint32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

}  // namespace

// Keeps a reference to the baked data, which must outlive the font. The table stores index + 1 so
// that its zero-filled entries mean "no glyph": a glyph at index 0 is stored as 1.
GlFont::GlFont(const BakedFont& baked) : baked_(baked) {
  for (int i = 0; i < baked_.glyphCount; ++i) {
    const uint32_t cp = baked_.glyphs[i].codepoint;
    if (cp < latin_.size()) latin_[cp] = static_cast<int16_t>(i + 1);
  }
}

// Once Texture() has made a texture, the GL context must still be current here; a font used for
// layout alone makes no GL call.
GlFont::~GlFont() { Release(); }

// Code points below 256 are answered from the table alone; the others need a binary search, which
// relies on the baked glyphs being sorted by code point.
const BakedGlyph* GlFont::FindGlyph(uint32_t codepoint) const {
  if (codepoint < latin_.size()) {
    const int index = latin_[codepoint];
    return index > 0 ? &baked_.glyphs[index - 1] : nullptr;
  }
  const BakedGlyph* end = baked_.glyphs + baked_.glyphCount;
  const BakedGlyph* it = std::lower_bound(baked_.glyphs, end, codepoint,
                                          [](const BakedGlyph& g, uint32_t cp) { return g.codepoint < cp; });
  return it != end && it->codepoint == codepoint ? it : nullptr;
}

// insert reports true just the first time a code point is added, which limits the warning to one
// per character and font. The result is still nullptr when the atlas lacks '?' too, so callers
// must check it.
const BakedGlyph* GlFont::GlyphOrReplacement(uint32_t codepoint) const {
  if (const BakedGlyph* g = FindGlyph(codepoint)) return g;
  if (warnedMissing_.insert(codepoint).second) {
    Debug::LogWarning("GlFont: " + std::string(baked_.name) + " has no glyph for " + CodepointName(codepoint) +
                      "; drawn as '?'");
  }
  return FindGlyph(kReplacement);
}

// The binary search needs the pairs sorted by first, then second character. An unlisted pair gives
// 0; dividing by emPixels turns baked pixels into a fraction of the em.
float GlFont::Kerning(uint32_t first, uint32_t second) const {
  const BakedKerning* end = baked_.kernings + baked_.kerningCount;
  const BakedKerning* it =
      std::lower_bound(baked_.kernings, end, std::make_pair(first, second), [](const BakedKerning& k, auto key) {
        return k.first != key.first ? k.first < key.first : k.second < key.second;
      });
  if (it == end || it->first != first || it->second != second) return 0;
  return it->amount / baked_.emPixels;
}

float GlFont::LineHeight(float fontSize) const {
  // Descent is below 0, so subtracting it adds to the height: ascent 30, descent -8 and gap 2 at
  // 40 pixels per em make 1 em, or 36 units at font size 36.
  return (baked_.ascent - baked_.descent + baked_.lineGap) / baked_.emPixels * fontSize;
}
float GlFont::Ascent(float fontSize) const { return baked_.ascent / baked_.emPixels * fontSize; }
float GlFont::Descent(float fontSize) const { return baked_.descent / baked_.emPixels * fontSize; }

// With emPixels 51 and distanceRange 8 this is 51 * 128 / (8 * 255) = 3.2, so a stroke 0.028 em
// thicker shifts the threshold by about 0.09.
float GlFont::DistancePerEm() const { return baked_.emPixels * 128.0f / (baked_.distanceRange * 255.0f); }

// BreakLines measures with this and Layout moves its pen with it, so line widths and glyph
// positions agree; a change to spacing belongs here. Tabs take neither kerning nor the bold extra.
float GlFont::Advance(uint32_t previous, const Styled& c, const Style& style) const {
  if (c.codepoint == '\t') {
    const BakedGlyph* space = FindGlyph(' ');
    return space != nullptr ? space->advance / baked_.emPixels * style.size * kTabSpaces : 0;
  }
  const BakedGlyph* g = GlyphOrReplacement(c.codepoint);
  if (g == nullptr) return 0;
  float advance = g->advance / baked_.emPixels * style.size;
  // Kerning looks up the characters as typed, even where '?' is drawn instead, and scales by the
  // size of the second one when the two differ in style.
  if (previous != 0) advance += Kerning(previous, c.codepoint) * style.size;
  if (style.bold) advance += kBoldAdvance * style.size;
  return advance;
}

void GlFont::Split(std::string_view text, const TextLayoutSettings& settings, std::vector<Styled>& chars,
                   std::vector<Style>& styles) const {
  std::vector<RichTextRun> runs;
  if (settings.richText) {
    runs = ParseRichText(text);
  } else {
    RichTextRun plain;
    plain.text = std::string(text);
    runs.push_back(std::move(plain));
  }
  for (const RichTextRun& run : runs) {
    // Every run appends one style, and its characters refer to it by index. A run without a size
    // of its own takes the label's.
    Style style{run.size > 0 ? run.size : settings.fontSize, settings.color, run.bold, run.italic};
    // The alphas multiply, so fading the label fades tagged text as well: a tag alpha of 0.5 in a
    // label at 0.5 gives 0.25.
    if (run.hasColor) style.color = {run.color.r, run.color.g, run.color.b, run.color.a * settings.color.a};
    const int index = static_cast<int>(styles.size());
    styles.push_back(style);
    for (size_t i = 0; i < run.text.size();) {
      const uint32_t cp = NextCodepoint(run.text, i);
      // Control characters other than line breaks and tabs have no place in a label.
      if (cp < 32 && cp != '\n' && cp != '\t') continue;
      chars.push_back({cp, index});
    }
  }
}

// Fills `lines` with half-open ranges into `chars`, placing text word by word. At least one line
// comes out even for empty text, and Layout depends on that when it takes front() and back().
void GlFont::BreakLines(const std::vector<Styled>& chars, const std::vector<Style>& styles, float wrapWidth,
                        float emptySize, std::vector<Line>& lines) const {
  lines.clear();
  const bool wrap = wrapWidth > 0;
  const float limit = wrapWidth + kWrapTolerance;
  Line line;
  float pen = 0;       // after the last character placed on the line
  uint32_t previous = 0;
  bool hasWord = false;
  // Closes the current line before `end` and starts the next one there with a fresh pen. A line
  // without characters has no em of its own and takes emptySize, so blank lines keep their height.
  auto finish = [&](size_t end) {
    line.end = end;
    line.size = 0;
    for (size_t k = line.begin; k < end; ++k) line.size = std::max(line.size, styles[chars[k].style].size);
    if (line.size <= 0) line.size = emptySize;
    lines.push_back(line);
    line = Line{};
    line.begin = end;
    pen = 0;
    previous = 0;
    hasWord = false;
  };

  size_t i = 0;
  while (i < chars.size()) {
    const uint32_t cp = chars[i].codepoint;
    if (cp == '\n') {
      finish(i);
      // The line break itself belongs to neither line. A text ending in one gets a last, empty
      // line from the final finish.
      line.begin = ++i;
      continue;
    }
    if (IsSpace(cp)) {
      // Spaces move the pen but leave line.width alone; the next word on the line takes them in,
      // so trailing spaces don't upset centred or right-aligned text.
      pen += Advance(previous, chars[i], styles[chars[i].style]);
      previous = cp;
      ++i;
      continue;
    }
    // A word: measured whole, then placed on this line or the next.
    size_t end = i;
    while (end < chars.size() && chars[end].codepoint != '\n' && !IsSpace(chars[end].codepoint)) ++end;
    auto measure = [&](uint32_t before) {
      float width = 0;
      for (size_t k = i; k < end; ++k) {
        width += Advance(before, chars[k], styles[chars[k].style]);
        before = chars[k].codepoint;
      }
      return width;
    };
    float width = measure(previous);
    // With a wrap width of 100, a pen at 70 and a word of 40, 110 is too wide and the word moves
    // down. Without hasWord, leading spaces before a wide word would produce a line with nothing
    // visible on it.
    if (wrap && hasWord && pen + width > limit) {
      // The spaces before the word stay at the end of the line they follow.
      finish(i);
      // Measured again because the word now starts a line and no longer kerns against the
      // character before it.
      width = measure(0);
    }
    if (wrap && pen + width > limit) {
      // Longer than a whole line: cut between letters, at least one letter per line.
      for (; i < end; ++i) {
        float advance = Advance(previous, chars[i], styles[chars[i].style]);
        // The first letter is placed even if it alone is too wide; otherwise the loop would add
        // empty lines. Letters 30 wide in a width of 100 go three to a line.
        if (hasWord && pen + advance > limit) {
          finish(i);
          advance = Advance(0, chars[i], styles[chars[i].style]);
        }
        pen += advance;
        line.width = pen;
        previous = chars[i].codepoint;
        hasWord = true;
      }
      continue;
    }
    pen += width;
    line.width = pen;
    previous = chars[end - 1].codepoint;
    hasWord = true;
    i = end;
  }
  finish(chars.size());
}

TextLayout GlFont::Layout(std::string_view text, const TextLayoutSettings& settings, const UiRect& rect) const {
  TextLayout out;
  // Written as a negation so that a NaN size is turned away along with zero and negative ones.
  if (!(settings.fontSize > 0)) return out;
  std::vector<Styled> chars;
  std::vector<Style> styles;
  Split(text, settings, chars, styles);
  std::vector<Line> lines;
  BreakLines(chars, styles, settings.wrap ? rect.width() : 0, settings.fontSize, lines);
  const float spacing = std::isfinite(settings.lineSpacing) ? settings.lineSpacing : 1;

  // The block: first line's ascent, each later line one line height (of its own largest
  // em) below the one before, the last line's descent.
  float height = Ascent(lines.front().size) - Descent(lines.back().size);
  float width = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Must match the baseline step further down, or the block's measured height and its drawn
    // lines drift apart.
    if (k > 0) height += LineHeight(lines[k].size) * spacing;
    width = std::max(width, lines[k].width);
  }
  out.size = {width, height};
  out.lineCount = static_cast<int>(lines.size());

  // Relies on the anchors being numbered row by row from the upper left: value 5 gives column 2
  // (right) and row 1 (middle).
  const int column = static_cast<int>(settings.alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(settings.alignment) / 3;     // upper, middle, lower
  // y grows upwards. For a rectangle from 0 to 100 and a block 40 high, the top lies at 100, 70 or
  // 40 for the three rows.
  float top = rect.max.y;
  if (row == 1) top = rect.center().y + height * 0.5f;
  if (row == 2) top = rect.min.y + height;

  const float em = baked_.emPixels;
  const float atlasW = static_cast<float>(baked_.atlasWidth);
  const float atlasH = static_cast<float>(baked_.atlasHeight);
  float baseline = top - Ascent(lines.front().size);
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    if (k > 0) baseline -= LineHeight(line.size) * spacing;
    float x = rect.min.x;
    if (column == 1) x = rect.center().x - line.width * 0.5f;
    if (column == 2) x = rect.max.x - line.width;
    float pen = 0;
    uint32_t previous = 0;
    for (size_t c = line.begin; c < line.end; ++c) {
      const Styled& ch = chars[c];
      const Style& style = styles[ch.style];
      const float advance = Advance(previous, ch, style);
      // The advance already includes the kerning, but the glyph itself must be shifted by it too.
      // The pen then moves by the advance alone, so kerning isn't counted twice.
      const float kerning = previous != 0 && ch.codepoint != '\t' ? Kerning(previous, ch.codepoint) * style.size : 0;
      previous = ch.codepoint;
      const BakedGlyph* g = ch.codepoint == '\t' ? nullptr : GlyphOrReplacement(ch.codepoint);
      if (g != nullptr && g->width > 0 && style.size > 0 && style.color.a > 0) {
        const float scale = style.size / em;
        const float left = x + pen + kerning + g->offsetX * scale;
        const float right = left + static_cast<float>(g->width) * scale;
        // Baked offsets run downwards from the baseline: offsetY -30 at scale 0.5 puts the glyph's
        // top 15 units above it.
        const float glyphTop = baseline - g->offsetY * scale;
        const float bottom = glyphTop - static_cast<float>(g->height) * scale;
        GlyphQuad q;
        q.corners = {Vec2{left, bottom}, Vec2{left, glyphTop}, Vec2{right, glyphTop}, Vec2{right, bottom}};
        if (style.italic) {
          // Corners above the baseline lean right and those below lean left: 20 units up shifts by
          // 4.2. Advances and line widths ignore the slant.
          for (Vec2& corner : q.corners) corner.x += (corner.y - baseline) * kItalicSlant;
        }
        const float u0 = static_cast<float>(g->x) / atlasW, u1 = static_cast<float>(g->x + g->width) / atlasW;
        // The atlas's first row is uploaded first and so lies at v = 0, which makes vTop the
        // smaller value.
        const float vTop = static_cast<float>(g->y) / atlasH, vBottom = static_cast<float>(g->y + g->height) / atlasH;
        q.uv = {Vec2{u0, vBottom}, Vec2{u0, vTop}, Vec2{u1, vTop}, Vec2{u1, vBottom}};
        q.color = style.color;
        q.fontSize = style.size;
        q.bold = style.bold;
        out.glyphs.push_back(q);
      }
      pen += advance;
    }
  }
  return out;
}

Vec2 GlFont::Measure(std::string_view text, const TextLayoutSettings& settings, float wrapWidth) const {
  // Alignment moves the glyphs but not the size, so a rectangle of zero height is enough. This
  // runs a full layout, missing-glyph warnings included.
  TextLayoutSettings s = settings;
  s.wrap = wrapWidth > 0;
  return Layout(text, s, UiRect{{0, 0}, {std::max(wrapWidth, 0.0f), 0}}).size;
}

GLuint GlFont::Texture() {
  // A repeated call returns the name without binding it, whereas the first call leaves the texture
  // bound; callers must bind it themselves.
  if (texture_ != 0) return texture_;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are tightly packed single bytes; with the default alignment of 4, a width that isn't a
  // multiple of 4 would be read skewed. The default is restored after the last upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> level = DecodeAtlasPixels(baked_.pixels, baked_.atlasWidth, baked_.atlasHeight);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, baked_.atlasWidth, baked_.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               level.data());
  // A few mip levels keep small labels from shimmering; deeper ones would blend neighbours.
  // They are averaged here rather than by glGenerateMipmap, which a software driver answers
  // by building a blit pipeline first (tens of milliseconds of start-up).
  constexpr int kMipLevels = 3;
  int width = baked_.atlasWidth;
  int height = baked_.atlasHeight;
  int built = 0;
  while (built < kMipLevels && (width > 1 || height > 1)) {
    const int w = std::max(width / 2, 1);
    const int h = std::max(height / 2, 1);
    std::vector<uint8_t> next(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // The clamp matters once a side is down to 1, where both samples fall on the same row or
      // column.
      const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
        const int sum = level[static_cast<size_t>(y0) * width + x0] + level[static_cast<size_t>(y0) * width + x1] +
                        level[static_cast<size_t>(y1) * width + x0] + level[static_cast<size_t>(y1) * width + x1];
        // Adding 2 rounds to nearest: 10, 11, 11 and 11 sum to 43 and give 11, where plain
        // division would give 10.
        next[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
    ++built;
    glTexImage2D(GL_TEXTURE_2D, built, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, next.data());
    level = std::move(next);
    width = w;
    height = h;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The chain stops before 1x1, so GL must be told its last level; otherwise the texture is
  // incomplete and cannot be sampled with a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, built);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture_;
}

void GlFont::Release() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  // Zero marks the texture as absent, so another Release does nothing and Texture() builds a new
  // one.
  texture_ = 0;
}

}  // namespace egg
