// The UI renderer and the baked font: fill shapes and label layout on the CPU, then canvases
// drawn in a hidden window and read back at known pixels (images, sprites, fills, labels,
// faded groups, the letterboxing scaler, camera canvases over the 3D, UI particles). The
// frames are saved as PNGs in <build>/tests/render/out/ for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_font.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_texture_cache.h"
#include "platform/gl/gl_ui_renderer.h"
#include "platform/camera/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "render/gl_test_context.h"

namespace egg {
namespace {

// ---------------------------------------------------------------------------
// Fill shapes

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // The cross product of o→u and o→v: its sign tells on which side of the edge uv the point o
  // lies. For a = (0, 0), b = (1, 0), c = (0, 1) and p = (0.25, 0.25) the three values are 0.25,
  // 0.5 and 0.25, all of one sign, so p is inside.
  auto side = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
  const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  // Only mixed signs put the point outside, so both windings work, and a point exactly on an edge
  // (a zero) counts as inside.
  return !(negative && positive);
}

// Every triangle of the fan shares fan[0], so n points make n − 2 triangles. Writing the bound as
// i + 1 < size keeps an empty fan from wrapping the unsigned count; fewer than three points
// contain nothing.
bool InFan(const std::vector<Vec2>& fan, Vec2 p) {
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    if (InTriangle(p, fan[0], fan[i], fan[i + 1])) return true;
  }
  return false;
}

// The meaning of origin depends on the method. The cases below number the radial360 sides 0
// bottom, 1 right, 2 top, 3 left, while radial90 counts corners (0 bottom-left, 2 top-right) and
// radial180 has the left at 1.
struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  std::vector<Vec2> inside;   // points of the unit square that must be filled
  std::vector<Vec2> outside;  // and points that must not
};

// Each case probes a few points instead of comparing vertices, so the fan may be cut into
// triangles in any way. The probes stay clear of the fill's boundary, because InTriangle counts
// edge points as inside.
TEST(UiFillFan, CoversExactlyTheFilledPart) {
  const float nan = std::nanf("");
  const std::vector<FillCase> cases = {
      {"horizontal from the left", FillMethod::horizontal, FillOrigin::left, true, 0.3f, {{0.1f, 0.5f}}, {{0.5f, 0.5f}}},
      {"horizontal from the right", FillMethod::horizontal, FillOrigin::right, true, 0.3f, {{0.9f, 0.5f}}, {{0.5f, 0.5f}}},
      {"vertical from the bottom", FillMethod::vertical, FillOrigin::bottom, true, 0.5f, {{0.5f, 0.25f}}, {{0.5f, 0.75f}}},
      {"vertical from the top", FillMethod::vertical, FillOrigin::top, true, 0.5f, {{0.5f, 0.75f}}, {{0.5f, 0.25f}}},
      {"radial360 bottom clockwise half: the left half", FillMethod::radial360, 0, true, 0.5f,
       {{0.25f, 0.5f}, {0.1f, 0.9f}}, {{0.75f, 0.5f}, {0.9f, 0.1f}}},
      {"radial360 bottom counter-clockwise half: the right half", FillMethod::radial360, 0, false, 0.5f,
       {{0.75f, 0.5f}}, {{0.25f, 0.5f}}},
      {"radial360 top clockwise quarter: top-right", FillMethod::radial360, 2, true, 0.25f, {{0.75f, 0.75f}},
       {{0.25f, 0.75f}, {0.75f, 0.25f}}},
      {"radial360 right counter-clockwise quarter: top-right", FillMethod::radial360, 1, false, 0.25f,
       {{0.75f, 0.75f}}, {{0.75f, 0.25f}, {0.25f, 0.75f}}},
      {"radial360 left clockwise quarter: top-left", FillMethod::radial360, 3, true, 0.25f, {{0.25f, 0.75f}},
       {{0.75f, 0.75f}, {0.25f, 0.25f}}},
      {"radial360 three quarters leave the last quarter", FillMethod::radial360, 0, true, 0.75f,
       {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}, {{0.75f, 0.25f}}},
      {"radial90 bottom-left clockwise: from the left edge", FillMethod::radial90, 0, true, 0.5f, {{0.2f, 0.8f}},
       {{0.8f, 0.2f}}},
      {"radial90 bottom-left counter-clockwise: from the bottom edge", FillMethod::radial90, 0, false, 0.5f,
       {{0.8f, 0.2f}}, {{0.2f, 0.8f}}},
      {"radial90 top-right clockwise: from the right edge", FillMethod::radial90, 2, true, 0.5f, {{0.8f, 0.2f}},
       {{0.2f, 0.8f}}},
      {"radial180 bottom clockwise: from the left", FillMethod::radial180, 0, true, 0.5f, {{0.2f, 0.3f}},
       {{0.8f, 0.3f}}},
      {"radial180 left counter-clockwise: from below", FillMethod::radial180, 1, false, 0.5f, {{0.5f, 0.2f}},
       {{0.5f, 0.8f}}},
      {"full amount covers the corners", FillMethod::radial360, 0, true, 1, {{0.01f, 0.01f}, {0.99f, 0.99f}}, {}},
      {"an origin the method lacks counts as 0", FillMethod::horizontal, 7, true, 0.3f, {{0.1f, 0.5f}},
       {{0.9f, 0.5f}}},
  };
  for (const FillCase& c : cases) {
    const std::vector<Vec2> fan = GlUiRenderer::FillFan(c.method, c.origin, c.clockwise, c.amount);
    for (Vec2 p : c.inside) EXPECT_TRUE(InFan(fan, p)) << c.name << ": (" << p.x << ", " << p.y << ") not filled";
    for (Vec2 p : c.outside) EXPECT_FALSE(InFan(fan, p)) << c.name << ": (" << p.x << ", " << p.y << ") filled";
  }
  // NaN is listed because it fails every ordered comparison: a plain "amount <= 0" test would let
  // it through. An empty fan means there is nothing to draw.
  for (float none : {0.0f, -1.0f, nan}) {
    EXPECT_TRUE(GlUiRenderer::FillFan(FillMethod::radial360, 0, true, none).empty()) << "amount " << none;
  }
}

// ---------------------------------------------------------------------------
// Label layout

struct Box {
  // Starts inside out, so the first Add sets both corners. A box that never got a point has a size
  // of about −2e9, which makes the size checks on missing ink fail instead of passing by chance.
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  void Add(Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
};

// The tests compare pen positions and baselines, not quad corners, since a quad's corner also
// contains the glyph's own bearing. PenOf and BaselineOf take that bearing out again.
class GlFontLayoutTest : public ::testing::Test {
 protected:
  GlFontLayoutTest() { settings.fontSize = 40; }
  // The pen x at which glyph `index` of a single-line layout starts (quad edge minus bearing).
  float PenOf(const TextLayout& layout, size_t index, uint32_t codepoint) const {
    // The codepoint must be the one laid out at this index, or the wrong bearing is removed, and
    // it must be in the atlas, as the pointer is used unchecked. Offsets are in atlas pixels;
    // fontSize / emPixels turns them into layout units.
    const BakedGlyph* g = font.FindGlyph(codepoint);
    return layout.glyphs[index].corners[0].x - g->offsetX * layout.glyphs[index].fontSize / font.baked().emPixels;
  }
  // The baseline under glyph `index`.
  float BaselineOf(const TextLayout& layout, size_t index, uint32_t codepoint) const {
    const BakedGlyph* g = font.FindGlyph(codepoint);
    // Corner 1 is the quad's top left. Layout y points up but offsetY points down, so a glyph that
    // rises above the baseline has a negative offsetY, and adding it steps down from the top to
    // the baseline.
    return layout.glyphs[index].corners[1].y + g->offsetY * layout.glyphs[index].fontSize / font.baked().emPixels;
  }

  GlFont font;
  TextLayoutSettings settings;
};

TEST_F(GlFontLayoutTest, WordsWrapAtTheRectangleWidthAndLinesStepDown) {
  // The rectangle gets one unit more than this width, so rounding cannot push "two" to the next
  // line, while "three" is still far too wide to fit.
  const float oneTwo = font.Measure("one two", settings).x;
  const UiRect rect{{0, -200}, {oneTwo + 1, 0}};
  const TextLayout layout = font.Layout("one two three", settings, rect);
  ASSERT_EQ(layout.lineCount, 2);
  EXPECT_NEAR(layout.size.x, oneTwo, 0.01f) << "the widest line is 'one two'; spaces at a break are not counted";
  // "three" (glyphs 6..10) starts the second line at the left edge, one line height down.
  EXPECT_NEAR(PenOf(layout, 6, 't'), 0, 0.01f);
  // Spaces make no quads, so "one two" takes up indices 0 to 5 and "three" begins at 6. With y up
  // the first baseline is the larger one, and the difference is positive.
  EXPECT_NEAR(BaselineOf(layout, 0, 'o') - BaselineOf(layout, 6, 't'), font.LineHeight(40), 0.01f);
  // A quad may reach a little past the pen's span, so 0.2 em (8 units at size 40) is allowed
  // beyond the right edge.
  for (const GlyphQuad& g : layout.glyphs) EXPECT_LE(g.corners[2].x, rect.max.x + 0.2f * 40);

  // A word longer than a line is cut between letters, and no line is wider than the rectangle.
  const float narrow = font.Measure("WWW", settings).x + 1;
  const TextLayout cut = font.Layout("WWWWWWWW", settings, {{0, -400}, {narrow, 0}});
  EXPECT_EQ(cut.lineCount, 3);
  EXPECT_LE(cut.size.x, narrow);

  // Without wrapping the same text stays on one line.
  settings.wrap = false;
  EXPECT_EQ(font.Layout("one two three", settings, rect).lineCount, 1);
}

TEST_F(GlFontLayoutTest, LineBreaksAndSpacingSetTheBlockHeight) {
  const float single = font.Measure("A", settings).y;
  // Descent is negative below the baseline, so subtracting it adds it to the height. One line is
  // as tall as ascent and descent together; each further line adds a line height, not this value
  // again.
  EXPECT_NEAR(single, font.Ascent(40) - font.Descent(40), 0.01f);
  const float two = font.Measure("A\nB", settings).y;
  EXPECT_NEAR(two - single, font.LineHeight(40), 0.01f);
  settings.lineSpacing = 2;
  // The spacing stretches only the step from one baseline to the next, never the first line
  // itself. Two lines have one step, so doubling the spacing adds exactly two line heights to the
  // single line.
  EXPECT_NEAR(font.Measure("A\nB", settings).y - single, 2 * font.LineHeight(40), 0.01f);
  // An empty line between two still takes its height.
  settings.lineSpacing = 1;
  EXPECT_NEAR(font.Measure("A\n\nB", settings).y - single, 2 * font.LineHeight(40), 0.01f);
}

TEST_F(GlFontLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  struct Case {
    TextAnchor anchor;
    float fx;  // block's left edge: rect.min.x + fx × (rect width − block width)
    float fy;  // block's top edge: rect.max.y − fy × (rect height − block height)
  };
  const Case cases[] = {
      {TextAnchor::upperLeft, 0, 0},    {TextAnchor::upperCenter, 0.5f, 0},    {TextAnchor::upperRight, 1, 0},
      {TextAnchor::middleLeft, 0, 0.5f}, {TextAnchor::middleCenter, 0.5f, 0.5f}, {TextAnchor::middleRight, 1, 0.5f},
      {TextAnchor::lowerLeft, 0, 1},    {TextAnchor::lowerCenter, 0.5f, 1},    {TextAnchor::lowerRight, 1, 1},
  };
  // The rectangle is 400 × 200 and its middle is at x = 50, so a layout centred on the origin
  // would not pass. A block 40 wide anchored on the right would start at −150 + 1 × (400 − 40) =
  // 210.
  const UiRect rect{{-150, -100}, {250, 100}};
  for (const Case& c : cases) {
    settings.alignment = c.anchor;
    const TextLayout layout = font.Layout("Hi", settings, rect);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    const float left = rect.min.x + c.fx * (rect.width() - layout.size.x);
    const float top = rect.max.y - c.fy * (rect.height() - layout.size.y);
    EXPECT_NEAR(PenOf(layout, 0, 'H'), left, 0.01f) << "anchor " << static_cast<int>(c.anchor);
    // The first baseline lies one ascent under the block's top edge, not at the top edge itself.
    EXPECT_NEAR(BaselineOf(layout, 0, 'H'), top - font.Ascent(40), 0.01f) << "anchor " << static_cast<int>(c.anchor);
  }
}

TEST_F(GlFontLayoutTest, RichTextStylesTheirRuns) {
  // Half alpha, so the test can tell a tag that replaces only the colour's three channels from one
  // that replaces the alpha as well.
  settings.color = {1, 1, 1, 0.5f};
  const TextLayout layout =
      font.Layout("<color=red>A</color><size=80>A</size><b>A</b><i>A</i>A", settings, {{0, -100}, {1000, 0}});
  ASSERT_EQ(layout.glyphs.size(), 5u);
  const GlyphQuad &red = layout.glyphs[0], &big = layout.glyphs[1], &bold = layout.glyphs[2],
                  &italic = layout.glyphs[3], &plain = layout.glyphs[4];
  EXPECT_EQ(red.color, (Color{1, 0, 0, 0.5f})) << "a tag's colour keeps the label's alpha";
  EXPECT_EQ(plain.color, settings.color);
  EXPECT_FLOAT_EQ(big.fontSize, 80);
  // Size 80 is twice the label's 40, so the same letter gets a quad exactly twice as tall.
  EXPECT_NEAR(big.corners[1].y - big.corners[0].y, 2 * (plain.corners[1].y - plain.corners[0].y), 0.01f);
  EXPECT_TRUE(bold.bold);
  EXPECT_FALSE(plain.bold);
  // Bold moves the pen further; italics shear the top to the right of the bottom.
  const float advance = font.FindGlyph('A')->advance / font.baked().emPixels * 40;
  // From the bold A to the plain one the pen passes two letters. Both add the normal advance, and
  // the bold one adds kBoldAdvance, a fraction of the em, once. The italic A therefore moves the
  // pen no further than a plain one.
  EXPECT_NEAR(PenOf(layout, 4, 'A') - PenOf(layout, 2, 'A'), 2 * advance + GlFont::kBoldAdvance * 40, 0.01f);
  EXPECT_GT(italic.corners[1].x, italic.corners[0].x + 1);
  EXPECT_FLOAT_EQ(plain.corners[1].x, plain.corners[0].x);

  // With rich text off the tags are letters like any other.
  settings.richText = false;
  // Three characters for the opening tag, one letter and four for the closing tag make 8 glyphs.
  EXPECT_EQ(font.Layout("<b>A</b>", settings, {{0, -100}, {1000, 0}}).glyphs.size(), 8u);
}

TEST_F(GlFontLayoutTest, KerningTightensPairsTheFontKerns) {
  ASSERT_LT(font.Kerning('A', 'V'), 0) << "DejaVu Sans Bold kerns A-V";
  // Kerning is given in ems, hence the factor of 40, and is negative for a pair that moves closer
  // together.
  EXPECT_NEAR(font.Measure("AV", settings).x,
              font.Measure("A", settings).x + font.Measure("V", settings).x + font.Kerning('A', 'V') * 40, 0.01f);
  EXPECT_EQ(font.Kerning('H', 'H'), 0);
}

TEST_F(GlFontLayoutTest, CharactersOutsideTheAtlasDrawAsQuestionMarks) {
  RecordingLogSink log;
  // The sink has to be in place before Layout runs, as the message about the missing glyph is
  // looked up in it afterwards.
  ScopedLogSink scoped(log);
  // E6 97 A5 is U+65E5 in UTF-8, and FF can never occur in UTF-8. The "b" is a literal of its own
  // because a hex escape takes every hex digit that follows, so \xFFb would be read as one number.
  const TextLayout layout = font.Layout("a\xE6\x97\xA5\xFF" "b", settings, {{0, -100}, {1000, 0}});
  ASSERT_EQ(layout.glyphs.size(), 4u) << "a, the CJK letter and the stray byte as '?', b";
  const BakedGlyph* question = font.FindGlyph('?');
  const float atlasW = static_cast<float>(font.baked().atlasWidth);
  for (size_t i : {size_t{1}, size_t{2}}) {
    // Only the left edge in the atlas is compared. It is enough to show that the quad samples the
    // question mark's cell, whichever character it stands for.
    EXPECT_FLOAT_EQ(layout.glyphs[i].uv[0].x, static_cast<float>(question->x) / atlasW);
  }
  EXPECT_TRUE(log.ContainsFragment("no glyph for U+65E5; drawn as '?'"));
  // The rich label in the widget test below uses both of these characters.
  EXPECT_TRUE(font.FindGlyph(0xD7) != nullptr && font.FindGlyph(0x2026) != nullptr) << "× and … are baked";
}

// The atlas as stored: predicted pixels give back the distances exactly, and the stored
// bytes hold no long runs of zeros (the web module's linker would cut the atlas into
// pieces there, which compress much worse).
size_t LongestZeroRun(const uint8_t* bytes, size_t count) {
  // One pass: run counts the zeros up to the current byte and falls back to 0 at any other value.
  // No bytes give 0.
  size_t longest = 0;
  for (size_t i = 0, run = 0; i < count; ++i) {
    run = bytes[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// A plain function pointer suffices because the lambdas in the list capture nothing. The result is
// narrowed to a byte, so distance must stay within 0 to 255.
struct AtlasField {
  const char* name;
  int width, height;
  int (*distance)(int x, int y);
};

class StoredAtlasTest : public ::testing::TestWithParam<AtlasField> {};

TEST_P(StoredAtlasTest, DecodesToTheDistancesWithoutLongZeroRuns) {
  const AtlasField& field = GetParam();
  std::vector<uint8_t> distances(static_cast<size_t>(field.width) * field.height);
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      distances[static_cast<size_t>(y) * field.width + x] = static_cast<uint8_t>(field.distance(x, y));
    }
  }
  // Encoding and decoding must undo each other exactly, including where a difference between
  // neighbours leaves the byte range.
  const std::vector<uint8_t> stored = PredictAtlasPixels(distances, field.width);
  EXPECT_EQ(DecodeAtlasPixels(stored.data(), field.width, field.height), distances);
  // The flat fields are the hard cases here: storing plain differences between neighbours would
  // turn "empty" and "full" almost entirely into zeros.
  EXPECT_LT(LongestZeroRun(stored.data(), stored.size()), 8u);
}

// The last argument names each test after its field. GoogleTest needs these names to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Fields, StoredAtlasTest,
    ::testing::Values(
        AtlasField{"empty", 64, 16, [](int, int) { return 0; }},
        AtlasField{"full", 64, 16, [](int, int) { return 255; }},
        AtlasField{"ring", 48, 48,
                   [](int x, int y) {
                     // Distance from the centre (24, 24), for a band around radius 14 that crosses
                     // the edge value 128 at radii 2 and 26.
                     const float r = std::hypot(x - 24.0f, y - 24.0f);
                     // The value falls by 21 per pixel away from radius 14. At r = 14 it is 128 +
                     // 252 = 380, cut to 255; at the centre 128 + 21 × (12 − 14) = 86; in the
                     // corner (0, 0), where r is about 33.9, it drops below zero and is cut to 0.
                     return std::clamp(static_cast<int>(128 + 21 * (12 - std::fabs(r - 14))), 0, 255);
                   }},
        // Steps of ±255 wrap around in the stored bytes.
        AtlasField{"checker", 16, 16, [](int x, int y) { return ((x + y) & 1) * 255; }},
        AtlasField{"noise", 32, 32, [](int x, int y) { return (x * 7919 + y * 104729 + x * y * 31) & 255; }}),
    [](const ::testing::TestParamInfo<AtlasField>& param) { return std::string(param.param.name); });

TEST(BakedAtlas, TheBuildsAtlasHasNoLongZeroRunsAndDecodesToDistancesAroundItsEdges) {
  const BakedFont& baked = kBakedFont;
  const size_t count = static_cast<size_t>(baked.atlasWidth) * baked.atlasHeight;
  // Measured on the stored bytes, before decoding: the decoded field is expected to be at least a
  // quarter zeros, so the check would mean nothing there. Real glyphs get a looser limit than the
  // small synthetic fields above.
  EXPECT_LT(LongestZeroRun(baked.pixels, count), 64u);
  const std::vector<uint8_t> distances = DecodeAtlasPixels(baked.pixels, baked.atlasWidth, baked.atlasHeight);
  // Inside and outside of every glyph: the field reaches both sides of its edge (128).
  const size_t inside = static_cast<size_t>(std::count_if(distances.begin(), distances.end(), [](uint8_t d) { return d > 200; }));
  // Exactly 0 means a pixel far from any glyph, where the field has bottomed out. With the edge at
  // 128, values above 200 lie well inside a stroke. Too few of either would point to a blank or
  // wrongly decoded atlas.
  const size_t outside = static_cast<size_t>(std::count(distances.begin(), distances.end(), uint8_t{0}));
  EXPECT_GT(inside, count / 100);
  EXPECT_GT(outside, count / 4);
}

// ---------------------------------------------------------------------------
// Frames

constexpr double kFrame = 1.0 / 60.0;

struct Rgb {
  int r, g, b;
};

// A frame read back from the default framebuffer, rows bottom to top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    // No bounds check here: ExpectPixel tests the position first, and loops must stay within width
    // and height. In a picture 540 wide, (2, 1) starts at byte (540 + 2) × 3 = 1626.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

std::string ColorText(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

void ExpectPixel(const Picture& picture, Vec2 at, Rgb expected, const std::string& what, int tolerance = 4) {
  const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
  // A fatal assertion in a helper leaves only the helper, so the test goes on with its next probe.
  // The check has to come before At, which would read outside the vector.
  ASSERT_TRUE(x >= 0 && y >= 0 && x < picture.width && y < picture.height) << what << ": off the picture";
  const Rgb c = picture.At(x, y);
  EXPECT_TRUE(std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
              std::abs(c.b - expected.b) <= tolerance)
      << what << " at (" << x << ", " << y << "): " << ColorText(c) << ", expected " << ColorText(expected);
}

std::shared_ptr<Texture2D> SolidTexture(int w, int h, Color c) {
  auto t = std::make_shared<Texture2D>(w, h, "solid");
  t->filterMode = FilterMode::point;
  t->Fill(c);
  return t;
}

// A hidden window of the given size with an engine of the same screen size. Tests skip when
// there is no display or no ES 3.0 context.
class UiFrameTest : public ::testing::Test {
 protected:
  // With the default size the centre is (270, 480). The engine takes the framebuffer's size while
  // viewport and read-back use the size asked for, so the probes assume a display where the two
  // are equal.
  explicit UiFrameTest(int width = 540, int height = 960) : width_(width), height_(height) {}

  void SetUp() override {
    std::string reason;
    // The skip also keeps the test body from running, but TearDown still runs. It then finds null
    // pointers and a closed context, for which each of its steps does nothing.
    if (!context.Open(width_, height_, reason)) GTEST_SKIP() << reason;
    engine = std::make_unique<Engine>(EngineDesc{.screenWidth = context.framebufferWidth(),
                                                 .screenHeight = context.framebufferHeight()});
  }
  void TearDown() override {
    // The order matters. The UI renderer was initialized with a reference to the texture cache, so
    // it goes first, and the engine holds the GlRenderer the scene tests use. The context closes
    // last, because GL objects can only be deleted while it is current.
    ui.reset();
    textures.reset();
    engine.reset();
    context.Close();
  }

  // Without a scaler one canvas unit is one pixel, which Px relies on. Tests that pass true have
  // to work out their pixels themselves.
  Canvas& MakeCanvas(const std::string& name, bool scaler = false) {
    GameObject& g = engine->CreateGameObject(name);
    if (scaler) g.AddComponent<CanvasScaler>();
    return g.AddComponent<Canvas>();
  }
  // A point-anchored element centred `at` canvas units from its parent's centre.
  RectTransform& Element(const std::string& name, Component& parent, Vec2 at, Vec2 size) {
    GameObject& g = engine->CreateGameObject(name, &parent.transform());
    return g.AddComponent<RectTransform>([&](RectTransform& r) {
      r.SetAnchoredPosition(at);
      r.SetSizeDelta(size);
    });
  }
  Image& ImageAt(const std::string& name, Component& parent, Vec2 at, Vec2 size, Color color) {
    Image& image = Element(name, parent, at, size).gameObject().AddComponent<Image>();
    image.color = color;
    return image;
  }
  // The screen pixel of a canvas offset from the centre at scale 1.
  Vec2 Px(Vec2 offset) const {
    // Canvas y points up, as do the rows of the picture, so nothing is flipped. In the 540 × 960
    // window the offset (−150, 250) is pixel (120, 730).
    return Vec2{static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f} + offset;
  }

  // Draws the overlay canvases alone over `background` and reads the frame back.
  Picture DrawUi(const std::string& pngName, Color background = {0.1f, 0.1f, 0.1f, 1}) {
    // Created at the first draw and then kept, so stats() can be read after the call. The scene
    // tests draw through the engine's GlRenderer and never need these two.
    if (!ui) {
      textures = std::make_unique<GlTextureCache>();
      ui = std::make_unique<GlUiRenderer>();
      EXPECT_TRUE(ui->Initialize(*textures));
    }
    engine->Frame(kFrame);
    // ReadBack reads whichever framebuffer is bound, so the default one is bound for both drawing
    // and reading. No buffer swap may come in between, as it would leave the back buffer's
    // contents undefined.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui->DrawOverlayCanvases(width_, height_);
    return ReadBack(pngName);
  }
  Picture ReadBack(const std::string& pngName) {
    Picture p;
    p.width = width_;
    p.height = height_;
    // RGBA is the one read-back format every ES 3.0 framebuffer offers.
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    // Rows of four-byte pixels always meet GL's default pack alignment of 4, so they arrive
    // without padding and the vector's size is exact.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL keeps an error until it is asked for, so this also catches one raised earlier, while the
    // frame was being drawn.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Keeps three bytes of every four: alpha is dropped and the row order stays, bottom to top, as
    // SavePng and Picture::At expect.
    for (size_t i = 0; i < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i), rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    render_test::SavePng(pngName, width_, height_, 3, p.rgb);
    return p;
  }

  int width_, height_;
  render_test::GlTestContext context;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<GlTextureCache> textures;
  std::unique_ptr<GlUiRenderer> ui;
};

// DrawUi's default background as bytes: 0.1 × 255 = 25.5. The tolerance in ExpectPixel covers
// rounding either way.
constexpr Rgb kBackground{26, 26, 26};

// All widgets share one canvas and one frame. Each is placed by an offset from the centre, and the
// same offset goes into Px for its probe, so moving a widget means moving its probes too.
TEST_F(UiFrameTest, ImagesSpritesFillsGroupsAndLabelsLandOnTheirPixels) {
  Canvas& canvas = MakeCanvas("Canvas");

  ImageAt("Plain", canvas, {-150, 250}, {120, 120}, {1, 0, 0, 1});

  // The sprite shows the right half of its texture (cyan under yellow), tinted.
  auto sheet = std::make_shared<Texture2D>(8, 4, "sheet");
  // Without point filtering the texels would blend where the colours meet, and magenta from the
  // left half would bleed into the sprite's edge.
  sheet->filterMode = FilterMode::point;
  for (int y = 0; y < 4; ++y) {
    // The left half is magenta so that a sprite rectangle read wrongly shows up at once. Row 0 is
    // the bottom, so cyan lies under yellow.
    for (int x = 0; x < 8; ++x) sheet->SetPixel(x, y, x < 4 ? Color{1, 0, 1, 1} : (y < 2 ? Color{0, 1, 1, 1} : Color{1, 1, 0, 1}));
  }
  // The tint halves blue: cyan (0, 1, 1) becomes (0, 1, 0.5), read back as 128, while yellow has
  // no blue to lose and stays (255, 255, 0).
  Image& sprite = ImageAt("Sprite", canvas, {100, 250}, {160, 160}, {1, 1, 0.5f, 1});
  sprite.sprite = Sprite::Create(sheet, {4, 0, 4, 4});

  Image& radial = ImageAt("Radial", canvas, {-150, 50}, {160, 160}, {1, 1, 1, 1});
  radial.type = ImageType::filled;
  radial.fillMethod = FillMethod::radial360;
  radial.fillOrigin = 0;
  radial.fillClockwise = true;
  radial.fillAmount = 0.5f;

  RectTransform& group = Element("Group", canvas, {100, 50}, {200, 200});
  group.gameObject().AddComponent<CanvasGroup>([](CanvasGroup& g) { g.alpha = 0.5f; });
  ImageAt("Faded", group, {0, 0}, {120, 120}, {1, 1, 1, 1});

  Image& aspect = ImageAt("Aspect", canvas, {-150, -150}, {200, 100}, {1, 1, 1, 1});
  // A square sprite in a 200 × 100 rectangle shrinks to 100 × 100 in the middle. It ends 50 units
  // from the centre, so the probe at 75 sees the background, though it is still within the
  // rectangle.
  aspect.sprite = Sprite::FromTexture(SolidTexture(2, 2, {0, 1, 0, 1}));
  aspect.preserveAspect = true;

  // The two blue images share one place and are switched off in different ways, one by its object
  // and one by its component. A single probe therefore covers both.
  ImageAt("Inactive", canvas, {100, -150}, {120, 120}, {0, 0, 1, 1}).gameObject().SetActive(false);
  ImageAt("Disabled", canvas, {100, -150}, {120, 120}, {0, 0, 1, 1}).SetEnabled(false);

  // Under covers x from 40 to 160 and Over from 100 to 220. The probe at 130 lies in the overlap
  // and the one at 60 on Under alone.
  ImageAt("Under", canvas, {100, -330}, {120, 120}, {1, 0, 0, 1});
  ImageAt("Over", canvas, {160, -330}, {120, 120}, {0, 1, 0, 1});

  RectTransform& labelRect = Element("Level", canvas, {0, 400}, {500, 110});
  Text& label = labelRect.gameObject().AddComponent<Text>();
  label.text = "LEVEL 1";
  label.fontSize = 64;
  label.alignment = TextAnchor::middleCenter;

  RectTransform& richRect = Element("Rich", canvas, {-150, -330}, {220, 140});
  Text& rich = richRect.gameObject().AddComponent<Text>();
  // No probe below looks at this label; its styles, × and … can only be judged in the saved
  // picture.
  rich.text = "<b>Bold</b> <i>italic</i> <color=#ffcc00>gold</color> × 2…";
  rich.fontSize = 30;

  const Picture p = DrawUi("ui_widgets");

  ExpectPixel(p, Px({-150, 250}), {255, 0, 0}, "plain image");
  ExpectPixel(p, Px({-150 + 70, 250}), kBackground, "beside the plain image");
  ExpectPixel(p, Px({100, 250 - 40}), {0, 255, 128}, "sprite's lower half: cyan × tint");
  ExpectPixel(p, Px({100, 250 + 40}), {255, 255, 0}, "sprite's upper half: yellow × tint");
  ExpectPixel(p, Px({-150 - 40, 50}), {255, 255, 255}, "radial fill: the left half is filled");
  ExpectPixel(p, Px({-150 + 40, 50}), kBackground, "radial fill: the right half is empty");
  // Half of white and half of the background: 0.5 × 255 + 0.5 × 26 = 140.5. The alpha comes from
  // the parent group, since the image itself is opaque.
  ExpectPixel(p, Px({100, 50}), {141, 141, 141}, "white at half alpha over the background", 3);
  ExpectPixel(p, Px({-150, -150}), {0, 255, 0}, "preserved aspect: the square in the middle");
  ExpectPixel(p, Px({-150 + 75, -150}), kBackground, "preserved aspect: the wide rectangle's side stays empty");
  ExpectPixel(p, Px({100, -150}), kBackground, "inactive and disabled images draw nothing");
  ExpectPixel(p, Px({130, -330}), {0, 255, 0}, "the later sibling is drawn over the earlier one");
  ExpectPixel(p, Px({60, -330}), {255, 0, 0}, "the earlier sibling outside the overlap");

  // The label: bright ink centred in its rectangle, as wide as the layout says, crisp.
  Box ink;
  int brightest = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Vec2 fromCentre = Vec2{static_cast<float>(x), static_cast<float>(y)} - Px({0, 400});
      // The limits are half of the label's 500 × 110 rectangle, so no other widget adds to the
      // ink.
      if (std::fabs(fromCentre.x) > 250 || std::fabs(fromCentre.y) > 55) continue;
      const Rgb c = p.At(x, y);
      brightest = std::max(brightest, c.g);
      // 128 is near the middle between the background's 26 and full white, so the box ends about
      // where the glyph edges are half covered.
      if (c.g > 128) ink.Add({static_cast<float>(x), static_cast<float>(y)});
    }
  }
  GlFont font;
  TextLayoutSettings settings;
  settings.fontSize = 64;
  const Vec2 measured = font.Measure("LEVEL 1", settings);
  EXPECT_GE(brightest, 250) << "glyph cores are full white";
  // The layout counts pen advances, which include the blank space beside the first and last
  // letters. The ink is a little narrower, hence the 10 % margin.
  EXPECT_NEAR(ink.max.x - ink.min.x, measured.x, measured.x * 0.1f) << "ink width against the layout";
  EXPECT_NEAR((ink.min.x + ink.max.x) * 0.5f, Px({0, 400}).x, 4) << "centred across";
  EXPECT_NEAR(ink.max.y - ink.min.y, 0.73f * 64, 4) << "capitals are about 0.73 em tall";
  // The block is centred by ascent and descent, not by the height of the capitals, so the ink may
  // sit slightly off the middle: 0.08 × 64 is about 5 pixels.
  EXPECT_NEAR((ink.min.y + ink.max.y) * 0.5f, Px({0, 400}).y, 0.08f * 64) << "centred down";
  ExpectPixel(p, Px({-240, 400}), kBackground, "left of the text");
}

// One atlas serves every size: capitals keep their height from 14 to 160 units, and white
// labels carry a dark shadow that a light scene shows.
TEST_F(UiFrameTest, LabelsScaleFromSmallToLargeWithAShadowOverLightScenes) {
  Canvas& canvas = MakeCanvas("Canvas");
  const int sizes[] = {14, 24, 48, 96, 160};
  // The first label starts 10 units under the window's top edge at 480. Each takes 1.3 × its size
  // and leaves a gap of 10: size 14 spans 470 down to 451.8, and the next starts at 441.8.
  float top = 470;
  std::vector<UiRect> rects;
  for (int size : sizes) {
    const float height = static_cast<float>(size) * 1.3f;
    RectTransform& r = Element("Label" + std::to_string(size), canvas, {0, top - height * 0.5f}, {520, height});
    Text& label = r.gameObject().AddComponent<Text>();
    label.text = "G42";
    label.fontSize = size;
    label.alignment = TextAnchor::middleCenter;
    // Stored as pixels and in the order of sizes, as the check loop uses one index for both.
    rects.push_back({Px({-260, top - height}), Px({260, top})});
    top -= height + 10;
  }
  RectTransform& darkRect = Element("Dark", canvas, {0, top - 40}, {520, 80});
  Text& dark = darkRect.gameObject().AddComponent<Text>();
  dark.text = "Dark text, no shadow";
  dark.fontSize = 40;
  dark.color = {0.1f, 0.1f, 0.3f, 1};
  dark.alignment = TextAnchor::middleCenter;

  const Picture p = DrawUi("ui_label_sizes", {0.55f, 0.75f, 0.95f, 1});
  for (size_t i = 0; i < rects.size(); ++i) {
    Box ink;
    int darkest = 255;
    for (int y = static_cast<int>(rects[i].min.y); y < static_cast<int>(rects[i].max.y); ++y) {
      for (int x = static_cast<int>(rects[i].min.x); x < static_cast<int>(rects[i].max.x); ++x) {
        const Rgb c = p.At(x, y);
        // Red tells the three apart: the sky has 0.55 × 255 = 140, white letters rise above 200
        // and the shadow falls below the sky. The same channel therefore serves for the ink and
        // for the darkest pixel.
        if (c.r > 200) ink.Add({static_cast<float>(x), static_cast<float>(y)});
        darkest = std::min(darkest, c.r);
      }
    }
    const float capitals = 0.73f * static_cast<float>(sizes[i]);
    // The box holds the first and last pixel that were lit, so the height is their difference plus
    // one. At size 14 the capitals are about 10 pixels tall and 2 are allowed; at 160 they are
    // about 117 and 5 % gives almost 6.
    EXPECT_NEAR(ink.max.y - ink.min.y + 1, capitals, std::max(2.0f, capitals * 0.05f)) << "size " << sizes[i];
    EXPECT_LT(darkest, 140 - 25) << "size " << sizes[i] << ": the shadow darkens the sky under the letters";
  }
}

TEST_F(UiFrameTest, RunsOfOneTextureShareADrawCall) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto texture = SolidTexture(2, 2, {0, 0, 1, 1});
  for (int i = 0; i < 3; ++i) ImageAt("White" + std::to_string(i), canvas, {-200.0f + 60 * i, 0}, {50, 50}, {1, 1, 1, 1});
  ImageAt("Sprite", canvas, {0, 100}, {50, 50}, {1, 1, 1, 1}).sprite = Sprite::FromTexture(texture);
  // A second Sprite object over the same texture: the two can share a call only if runs are formed
  // by texture, not by sprite.
  ImageAt("SpriteAgain", canvas, {60, 100}, {50, 50}, {1, 1, 1, 1}).sprite = Sprite::FromTexture(texture);
  for (int i = 0; i < 2; ++i) ImageAt("Plain" + std::to_string(i), canvas, {-200.0f + 60 * i, -100}, {50, 50}, {1, 0, 0, 1});
  DrawUi("ui_batches");
  // The last images use the same white as the first three but come after the sprites. Joining them
  // to the first run would change the drawing order, so they need a call of their own.
  EXPECT_EQ(ui->stats().drawCalls, 3) << "white run, the sprites' run, white run";
  // Three white images, two sprites and two plain ones are 7 quads of two triangles each.
  EXPECT_EQ(ui->stats().triangles, 14);
}

// 600×900 is wider than the 1080×1920 reference: the scale follows the height (0.46875), the
// canvas is 1280×1920 units, and the reference area sits between two side margins.
class UiLetterboxTest : public UiFrameTest {
 protected:
  UiLetterboxTest() : UiFrameTest(600, 900) {}
};

TEST_F(UiLetterboxTest, TheScalerKeepsTheReferenceAreaOnScreen) {
  Canvas& canvas = MakeCanvas("Canvas", true);
  Image& backdrop = ImageAt("Backdrop", canvas, {0, 0}, {0, 0}, {0, 0, 1, 1});
  // The image was made with no size of its own; stretching gives it the whole canvas, margins
  // included.
  backdrop.rectTransform()->StretchToParent();
  ImageAt("Reference", canvas, {0, 0}, {1080, 1920}, {1, 0, 0, 1});
  Image& corner = ImageAt("Corner", canvas, {0, 0}, {100, 100}, {0, 1, 0, 1});
  RectTransform& r = *corner.rectTransform();
  r.SetAnchorMin({1, 1});
  r.SetAnchorMax({1, 1});
  r.SetPivot({1, 1});

  const Picture p = DrawUi("ui_letterbox");
  EXPECT_FLOAT_EQ(canvas.ScaleFactorInUse(), 0.46875f);
  ExpectPixel(p, {40, 450}, {0, 0, 255}, "left margin: the stretched backdrop");
  ExpectPixel(p, {560, 450}, {0, 0, 255}, "right margin");
  // Each margin is (1280 − 1080) / 2 = 100 units, or 46.9 pixels, so the red area runs from 46.9
  // to 553.1. The probes at 40 and 560 lie just outside it, and this one just inside.
  ExpectPixel(p, {55, 450}, {255, 0, 0}, "the reference area starts at 46.9 px");
  ExpectPixel(p, {300, 890}, {255, 0, 0}, "and fills the height");
  ExpectPixel(p, {580, 880}, {0, 255, 0}, "the corner element hugs the screen's corner");
  // The corner's 100 units also make 46.9 pixels, so it covers x from 553.1 to 600 and y from
  // 853.1 to 900. This probe is at the right height but left of it.
  ExpectPixel(p, {545, 880}, {255, 0, 0}, "47 px wide, over the reference area");
}

// Through the whole renderer: the 3D pass, then the camera canvases, then the overlays.
class UiWithSceneTest : public UiFrameTest {
 protected:
  Picture Render(const std::string& pngName) {
    GlRenderer& renderer = engine->System<GlRenderer>();
    renderer.autoRender = false;
    // A test may call Render several times on the same renderer. It is initialized once, and
    // settings such as renderScale carry over from one picture to the next.
    if (!renderer.initialized()) {
      EXPECT_TRUE(renderer.Initialize());
    }
    engine->Frame(kFrame);
    renderer.RenderFrame(width_, height_);
    Picture p;
    p.width = width_;
    p.height = height_;
    EXPECT_TRUE(renderer.ReadPixels(0, 0, width_, height_, p.rgb));
    render_test::SavePng(pngName, width_, height_, 3, p.rgb);
    return p;
  }
};

TEST_F(UiWithSceneTest, CameraCanvasesLieOnTheirPlaneOverThe3D) {
  GameObject& eye = engine->CreateGameObject("Camera");
  Camera& camera = eye.AddComponent<Camera>([](Camera& c) { c.backgroundColor = {0, 0, 0, 1}; });

  // A green wall 5 units ahead, nearer than the canvas plane.
  auto wall = std::make_shared<Mesh>();
  // The wall reaches 20 units to each side at a distance of 5, about 76 degrees off the view axis,
  // so it fills the picture behind the canvas.
  wall->vertices = {{-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {20, -20, 0}};
  wall->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  wall->subMeshes = {{0, 1, 2, 0, 2, 3}};
  wall->RecalculateNormals();
  wall->RecalculateBounds();
  GameObject& wallObject = engine->CreateGameObject("Wall");
  wallObject.transform().SetPosition({0, 0, 5});
  wallObject.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = wall; });
  auto green = std::make_shared<Material>("Green", ShaderKind::unlit);
  green->color = {0, 1, 0, 1};
  wallObject.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials({green}); });

  Canvas& onCamera = MakeCanvas("CameraCanvas");
  onCamera.renderMode = CanvasRenderMode::screenSpaceCamera;
  onCamera.worldCamera = camera;
  // Twice as far away as the wall, so an ordinary depth test would hide the canvas. Red at the
  // centre proves that the 3D depth does not cut it off.
  onCamera.planeDistance = 10;
  ImageAt("Centre", onCamera, {0, 0}, {100, 100}, {1, 0, 0, 1});
  ImageAt("Offset", onCamera, {150, 200}, {60, 60}, {0, 0, 1, 1});

  // A camera canvas without a camera is drawn as an overlay.
  Canvas& orphan = MakeCanvas("Orphan");
  orphan.renderMode = CanvasRenderMode::screenSpaceCamera;
  ImageAt("OrphanImage", orphan, {-150, -200}, {60, 60}, {1, 1, 0, 1});

  const Picture p = Render("ui_camera_canvas");
  ExpectPixel(p, Px({0, 0}), {255, 0, 0}, "the canvas is drawn over nearer 3D");
  ExpectPixel(p, Px({80, 0}), {0, 255, 0}, "the wall around it");
  ExpectPixel(p, Px({150, 200}), {0, 0, 255}, "canvas units map to the same pixels as an overlay's");
  ExpectPixel(p, Px({150 + 36, 200}), {0, 255, 0}, "beside the offset element");
  ExpectPixel(p, Px({-150, -200}), {255, 255, 0}, "the orphan canvas as an overlay");

  // With the 3D drawn at a quarter of the size and stretched, the canvas stays sharp: it is
  // drawn at full size after the stretch (the wall's colour is the same everywhere, so only
  // a stretched canvas would blur the edge).
  GlRenderer& renderer = engine->System<GlRenderer>();
  renderer.renderScale = 0.25f;
  const Picture scaled = Render("ui_camera_canvas_render_scale");
  // The image's edge is 50 units from the centre, and this probe and the next sit 2 pixels to
  // either side. A quarter-size picture stretched four times would smear the edge across them,
  // which a tolerance of 2 would not accept.
  ExpectPixel(scaled, Px({48, 0}), {255, 0, 0}, "just inside the centre image, at a quarter scale", 2);
  ExpectPixel(scaled, Px({52, 0}), {0, 255, 0}, "just outside it", 2);
  ExpectPixel(scaled, Px({150 + 28, 200}), {0, 0, 255}, "the offset image's edge", 2);
  // Put back because the renderer keeps the setting, and the last picture is drawn with it.
  renderer.renderScale = 1;

  // A camera that does not take the canvas's layer does not draw it.
  camera.cullingMask = ~(1 << 5);
  // Only the canvas object's layer changes, not those of its images, so the canvas decides for its
  // whole content. The wall keeps its layer and shows through at the centre.
  onCamera.gameObject().layer = 5;
  ExpectPixel(Render("ui_camera_canvas_culled"), Px({0, 0}), {0, 255, 0}, "culled canvas");
}

TEST_F(UiWithSceneTest, OverlayParticlesAreDrawnInCanvasPixels) {
  Canvas& canvas = MakeCanvas("Canvas");
  // The particles come after the image of the object before theirs in the canvas.
  ImageAt("Under", canvas, {-100, 150}, {100, 100}, {0, 0, 1, 1});
  RectTransform& at = Element("Burst", canvas, {-100, 150}, {10, 10});
  // Set up for a single particle at a known place: nothing plays by itself and the emission rate
  // is 0, so only Emit makes one. Without speed or radius it stays on the emitter, and a lifetime
  // of 10 seconds outlasts the one frame of 1/60 second.
  ParticleSystem& burst = at.gameObject().AddComponent<ParticleSystem>([](ParticleSystem& s) {
    s.main.playOnAwake = false;
    s.main.startSpeed = 0;
    s.main.startSize = 40;
    s.main.startLifetime = 10;
    s.main.startColor = {1, 1, 0, 1};
    s.shape.shapeType = ParticleShapeType::sphere;
    s.shape.radius = 0;
    s.emission.rateOverTime = 0;
  });
  burst.Emit(1);
  EXPECT_TRUE(GlUiRenderer::DrawsParticlesOf(burst.gameObject()));

  const Picture p = Render("ui_particles");
  ExpectPixel(p, Px({-100, 150}), {255, 255, 0}, "the particle at its emitter's pixel", 6);
  // The dot is 40 wide and ends 20 units from its centre, while the image reaches 50, so at 35
  // only the image is left.
  ExpectPixel(p, Px({-100 + 35, 150}), {0, 0, 255}, "the image under it around the 40-unit dot");
}

}  // namespace
}  // namespace egg
