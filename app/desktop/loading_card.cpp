// The loading card: laid out like the page's loading screen (CSS pixels of a 390-wide phone,
// scaled to the window), painted with coverage-based antialiasing, text from the UI font's
// distance atlas.
#include "app/desktop/loading_card.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/log.h"
#include "platform/gl/gl_font.h"
#include "platform/gl/gl_shaders.h"

namespace egg {
namespace {

struct Rgb {
  float r, g, b;
};

// Channels become 0 to 1: 0xff7fa3 gives r = 255/255 = 1, g = 127/255 = 0.498, b = 163/255 =
// 0.639.
constexpr Rgb Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f};
}

// The page's loading screen colours (app/web/index.html).
constexpr Rgb kCard = Hex(0xf7d6e0);
constexpr Rgb kInk = Hex(0x40284a);
constexpr Rgb kEggTop = Hex(0xffb3c7);
constexpr Rgb kEggBottom = Hex(0xffe08a);
constexpr Rgb kFill = Hex(0xff7fa3);

// Where everything goes, in window pixels from the top.
struct Layout {
  float unit = 1;  // window pixels per CSS pixel
  float centerX = 0;
  float eggTop = 0, eggWidth = 0, eggHeight = 0;
  float titleTop = 0, titleSize = 0;
  float barLeft = 0, barTop = 0, barWidth = 0, barHeight = 0;
  float statusTop = 0, statusSize = 0;
};

// Stacks egg, title, bar and status line with equal gaps and centres the column, 196 units tall.
// At 540x960 the unit is min(1.385, 1.371) = 1.371, the column 268.8 pixels and eggTop
// round(345.6) = 346. Draw() and PaintLoadingCard() each call this, so it must depend on the size
// alone for their rows to agree.
Layout LayOut(int width, int height) {
  Layout l;
  l.unit = std::max(0.5f, std::min(static_cast<float>(width) / 390.0f, static_cast<float>(height) / 700.0f));
  const float u = l.unit;
  const float gap = 18 * u;
  l.eggWidth = 64 * u;
  l.eggHeight = 84 * u;
  l.titleSize = 20 * u;
  // At 540x960 the 70 % limit wins: 378 pixels against 280 units = 384.
  l.barWidth = std::min(0.7f * static_cast<float>(width), 280 * u);
  l.barHeight = 12 * u;
  l.statusSize = 15 * u;
  const float titleLine = 26 * u, statusLine = 20 * u;
  const float column = l.eggHeight + gap + titleLine + gap + l.barHeight + gap + statusLine;
  l.centerX = static_cast<float>(width) * 0.5f;
  // Rounded to a whole pixel, as are the bar's top and left, so that straight edges there do not
  // blur over two pixels.
  l.eggTop = std::round((static_cast<float>(height) - column) * 0.5f);
  l.titleTop = l.eggTop + l.eggHeight + gap;
  l.barTop = std::round(l.titleTop + titleLine + gap);
  l.barLeft = std::round(l.centerX - l.barWidth * 0.5f);
  l.statusTop = l.barTop + l.barHeight + gap;
  return l;
}

float CardClamp(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of the pixel whose centre is (x, y) by a rounded rectangle.
float RoundedBox(float x, float y, float left, float top, float w, float h, float radius) {
  const float cx = left + w * 0.5f, cy = top + h * 0.5f;
  // Distances past the inner rectangle, which is the box shrunk by the radius on each side. Both
  // are positive only in a corner region, where the hypotenuse below rounds the corner.
  const float qx = std::abs(x - cx) - (w * 0.5f - radius);
  const float qy = std::abs(y - cy) - (h * 0.5f - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float inside = std::min(std::max(qx, qy), 0.0f);
  // The bracket is the signed distance to the edge, negative inside. A centre on the edge gets
  // 0.5, half a pixel inside gets 1 and half a pixel outside gets 0.
  return CardClamp(0.5f - (outside + inside - radius));
}

// Coverage by the egg: an ellipse of the full width, 60 % of the height above its widest
// line and 40 % below (the page's border-radius).
float Egg(float x, float y, const Layout& l) {
  const float rx = l.eggWidth * 0.5f;
  const float widest = l.eggTop + l.eggHeight * 0.6f;
  const float ry = y < widest ? l.eggHeight * 0.6f : l.eggHeight * 0.4f;
  const float dx = (x - l.centerX) / rx, dy = (y - widest) / ry;
  // An approximate distance in pixels: the relative overshoot times the smaller radius. It is
  // exact at the sides of a 64x84 egg (rx 32), but half a pixel inside the tip it gives -0.32
  // rather than -0.5, so the edge is a little softer there.
  const float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
  return CardClamp(0.5f - d);
}

// Mixes the colour into the 8-bit pixel in place, so repeated calls add up. Alpha must not exceed
// 1, or the result could leave the byte's range. Red 247 under ink red 64 at 0.15 becomes 219.55,
// stored as 220.
void Blend(uint8_t* pixel, Rgb colour, float alpha) {
  if (alpha <= 0) return;
  const float c[3] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < 3; ++i) {
    const float under = static_cast<float>(pixel[i]) / 255.0f;
    pixel[i] = static_cast<uint8_t>(std::lround((under + (c[i] - under) * alpha) * 255.0f));
  }
  pixel[3] = 255;
}

// One line of text centred on the card, its em box's top at `top`.
void PaintText(std::vector<uint8_t>& rgba, int width, int height, std::string_view text, float top, float size,
          float opacity) {
  // Font and decoded atlas are built on the first call and kept, so the second line of text does
  // not decode again.
  static const GlFont font;
  static const std::vector<uint8_t> atlas =
      DecodeAtlasPixels(kBakedFont.pixels, kBakedFont.atlasWidth, kBakedFont.atlasHeight);
  TextLayoutSettings settings;
  settings.fontSize = size;
  settings.alignment = TextAnchor::upperCenter;
  settings.richText = false;
  settings.wrap = false;
  // Layout is y up: the rectangle's top edge is the line's top.
  const float h = static_cast<float>(height);
  // Two font sizes tall to leave the line room; the upper alignment keeps it at the top edge
  // whatever the spare height.
  const UiRect rect{{0, h - top - size * 2}, {static_cast<float>(width), h - top}};
  const TextLayout layout = font.Layout(text, settings, rect);
  // Half the width of the soft edge, in the atlas's distance units. Distance per em over pixels
  // per em is the change across one pixel, so the whole edge is 1.5 pixels wide at any text size.
  const float ramp = 0.75f * font.DistancePerEm() / std::max(size, 1.0f);
  const int atlasW = kBakedFont.atlasWidth, atlasH = kBakedFont.atlasHeight;
  for (const GlyphQuad& q : layout.glyphs) {
    // Two opposite corners are enough because the quads are taken as upright rectangles.
    const Vec2 low = q.corners[0], high = q.corners[2];  // bottom-left, top-right (y up)
    const int x0 = std::max(0, static_cast<int>(std::floor(low.x))), x1 = std::min(width, static_cast<int>(std::ceil(high.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(h - high.y))),
              y1 = std::min(height, static_cast<int>(std::ceil(h - low.y)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f - low.x) / (high.x - low.x);
        // Rows count down from the top while the layout is y up, hence the flip by h.
        const float fy = (h - (static_cast<float>(y) + 0.5f) - low.y) / (high.y - low.y);  // 0 bottom, 1 top
        const float u = q.uv[0].x + (q.uv[2].x - q.uv[0].x) * fx;
        const float v = q.uv[0].y + (q.uv[2].y - q.uv[0].y) * fy;
        // Bilinear read of the distance (0.5 on the edge).
        const float ax = u * static_cast<float>(atlasW) - 0.5f, ay = v * static_cast<float>(atlasH) - 0.5f;
        const int ix = static_cast<int>(std::floor(ax)), iy = static_cast<int>(std::floor(ay));
        const float tx = ax - static_cast<float>(ix), ty = ay - static_cast<float>(iy);
        const auto at = [&](int px, int py) {
          // At the atlas border the outermost texel is repeated instead of reading past the array.
          px = std::clamp(px, 0, atlasW - 1);
          py = std::clamp(py, 0, atlasH - 1);
          return static_cast<float>(atlas[static_cast<size_t>(py) * static_cast<size_t>(atlasW) + static_cast<size_t>(px)]) /
                 255.0f;
        };
        const float top0 = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
        const float top1 = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
        const float distance = top0 + (top1 - top0) * ty;
        const float t = CardClamp((distance - (0.5f - ramp)) / (2 * ramp));
        // Smoothstep: a distance of 0.5 gives t = 0.5 and coverage 0.5, with no visible kink at
        // either end of the ramp.
        const float coverage = t * t * (3 - 2 * t);
        Blend(&rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4], kInk,
              coverage * opacity);
      }
    }
  }
}

// The bar's rows: the track, then the fill to `progress`, over the card's colour.
void PaintBar(std::vector<uint8_t>& rgba, int width, const Layout& l, float progress) {
  const int top = static_cast<int>(std::floor(l.barTop)), bottom = static_cast<int>(std::ceil(l.barTop + l.barHeight));
  const float radius = l.barHeight * 0.5f;
  // Never narrower than the bar is tall, so the rounded ends keep their shape: on a 378 by 16.5
  // bar, progress 0.02 would be 7.6 pixels and is drawn as 16.5.
  const float filled = std::max(l.barHeight, l.barWidth * CardClamp(progress));
  for (int y = top; y < bottom; ++y) {
    for (int x = std::max(0, static_cast<int>(l.barLeft) - 1);
         x < std::min(width, static_cast<int>(l.barLeft + l.barWidth) + 1); ++x) {
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      // Back to the plain card colour first. Draw() repaints these same pixels for each new
      // progress, and the translucent track would darken every time if blended over the last one.
      pixel[0] = static_cast<uint8_t>(std::lround(kCard.r * 255));
      pixel[1] = static_cast<uint8_t>(std::lround(kCard.g * 255));
      pixel[2] = static_cast<uint8_t>(std::lround(kCard.b * 255));
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      Blend(pixel, kInk, 0.15f * RoundedBox(px, py, l.barLeft, l.barTop, l.barWidth, l.barHeight, radius));
      if (progress > 0) Blend(pixel, kFill, RoundedBox(px, py, l.barLeft, l.barTop, filled, l.barHeight, radius));
    }
  }
}

}  // namespace

// Returns RGBA rows from the top down, all opaque. Background, egg and text are painted once here;
// the bar comes last through the same PaintBar() that later updates use on this buffer.
std::vector<uint8_t> PaintLoadingCard(int width, int height, float progress) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<uint8_t>(std::lround(kCard.r * 255));
    rgba[i + 1] = static_cast<uint8_t>(std::lround(kCard.g * 255));
    rgba[i + 2] = static_cast<uint8_t>(std::lround(kCard.b * 255));
    rgba[i + 3] = 255;
  }
  const Layout l = LayOut(width, height);
  const float shadowX = 6 * l.unit, shadowY = 8 * l.unit;  // the page's inset shadow, lower right
  // A small margin around the egg keeps its partly covered edge pixels inside the loop.
  const int y0 = std::max(0, static_cast<int>(l.eggTop) - 1);
  const int y1 = std::min(height, static_cast<int>(l.eggTop + l.eggHeight) + 2);
  const int x0 = std::max(0, static_cast<int>(l.centerX - l.eggWidth * 0.5f) - 1);
  const int x1 = std::min(width, static_cast<int>(l.centerX + l.eggWidth * 0.5f) + 2);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float coverage = Egg(px, py, l);
      if (coverage <= 0) continue;
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      // Two halves, split across the middle with a pixel-wide edge.
      const float lower = CardClamp(py - (l.eggTop + l.eggHeight * 0.5f) + 0.5f);
      const Rgb colour{kEggTop.r + (kEggBottom.r - kEggTop.r) * lower, kEggTop.g + (kEggBottom.g - kEggTop.g) * lower,
                       kEggTop.b + (kEggBottom.b - kEggTop.b) * lower};
      Blend(pixel, colour, coverage);
      // Looks up the egg at a point shifted to the lower right. Near that rim the shifted point
      // falls outside, so shade rises to 1; in the middle it is 0. Multiplying by coverage keeps
      // the shadow within the egg.
      const float shade = 1 - Egg(px + shadowX, py + shadowY, l);
      Blend(pixel, {0, 0, 0}, 0.08f * coverage * shade);
    }
  }
  PaintText(rgba, width, height, "Egg Boutique", l.titleTop, l.titleSize, 1);
  PaintText(rgba, width, height, "Loading\u2026", l.statusTop, l.statusSize, 0.8f);
  PaintBar(rgba, width, l, progress);
  return rgba;
}

LoadingCard::~LoadingCard() { Release(); }

// Paints everything on the first call or after a size change, otherwise only the bar, then draws
// the texture over the window's framebuffer. The caller swaps. False means no pixels or no usable
// program, on which ShowCard() drops the card.
bool LoadingCard::Draw(int width, int height, float progress) {
  if (width <= 0 || height <= 0) return false;
  if (!programTried_) {
    // Set before the build, so a failed program is not compiled again on each call.
    programTried_ = true;
    if (program_.Build("loading card", gl_shaders::kUpscaleVertex, gl_shaders::kUpscaleFragment)) {
      program_.Use();
      glUniform1i(program_.Uniform("uPicture"), 0);
      glGenVertexArrays(1, &array_);
    }
  }
  if (!program_.valid()) return false;
  glActiveTexture(GL_TEXTURE0);
  const Layout l = LayOut(width, height);
  const size_t row = static_cast<size_t>(width) * 4;
  if (texture_ == 0 || width != width_ || height != height_) {
    // Kept in top-down order, since the bar updates repaint this copy; only the upload is flipped.
    card_ = PaintLoadingCard(width, height, progress);
    std::vector<uint8_t> upward(card_.size());  // GL's rows run from the bottom
    for (int y = 0; y < height; ++y) {
      std::copy_n(&card_[static_cast<size_t>(y) * row], row, &upward[static_cast<size_t>(height - 1 - y) * row]);
    }
    if (texture_ == 0) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // As the renderer's picture of the 3D: the same look as its stretch over the window.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
    width_ = width;
    height_ = height;
  } else {
    // The bar's rows alone, painted again and sent up.
    PaintBar(card_, width, l, progress);
    // The same floor and ceil as in PaintBar(), so the rows sent are the rows it repainted.
    const int top = std::clamp(static_cast<int>(std::floor(l.barTop)), 0, height);
    const int bottom = std::clamp(static_cast<int>(std::ceil(l.barTop + l.barHeight)), top, height);
    std::vector<uint8_t> upward(static_cast<size_t>(bottom - top) * row);
    for (int y = top; y < bottom; ++y) {
      std::copy_n(&card_[static_cast<size_t>(y) * row], row, &upward[static_cast<size_t>(bottom - 1 - y) * row]);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (bottom > top) {
      // The offset counts from GL's bottom row. At 540x960 the bar covers rows 546 to 562, so
      // bottom is 563 and the 17 rows start at 960 - 563 = 397.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - bottom, width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                      upward.data());
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // The card must cover every pixel as it is, so tests and blending left on by other drawing are
  // turned off.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  program_.Use();
  glBindVertexArray(array_);
  // The vertex array has no buffers attached; the vertex shader has to place the three corners
  // itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  return true;
}

void LoadingCard::Release() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  if (array_ != 0) glDeleteVertexArrays(1, &array_);
  // Zero names and a cleared programTried_ let a later Draw() build the program, texture and
  // picture anew.
  texture_ = 0;
  array_ = 0;
  program_.Release();
  programTried_ = false;
  card_.clear();
}

}  // namespace egg
