// The app icon: a tile with a vertical sky-to-lawn gradient, a soft contact shadow, and an
// egg whose upper half is pink and lower half sunny yellow, with a zigzag band of white
// between them, a highlight and a sparkle. Anti-aliased from signed distances.
#include "content/art/app_icon.h"

#include <algorithm>
#include <cmath>

#include "content/art/pixels.h"
#include "content/art/shapes.h"
#include "platform/math/vec.h"

namespace egg::content::art {
namespace {

// "Over" compositing of `top` (straight alpha) onto `under`.
Color Over(Color under, Color top) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Color WithAlpha(Color c, float a) {
  c.a *= std::clamp(a, 0.0f, 1.0f);
  return c;
}

}  // namespace

std::vector<uint8_t> PaintAppIcon(int size, IconShape shape) {
  size = std::clamp(size, 16, 1024);
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  const bool maskable = shape == IconShape::maskable;
  const float pixel = 2.0f / static_cast<float>(size);  // one pixel in tile units ([-1, 1])
  // The egg's half height in tile units: a maskable icon keeps it in the safe circle.
  const float eggScale = maskable ? 0.52f : 0.62f;
  const Vec2 eggCentre{0, maskable ? 0.0f : 0.04f};

  const Color sky{0.62f, 0.84f, 0.97f, 1}, lawn{0.55f, 0.85f, 0.55f, 1};
  const Color pink{0.98f, 0.55f, 0.72f, 1}, yellow{1.0f, 0.83f, 0.33f, 1};
  const Color outline{0.30f, 0.17f, 0.30f, 1}, white{1, 1, 1, 1};

  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Tile units, y up; row 0 of the buffer is the bottom row.
      const float x = (static_cast<float>(px) + 0.5f) * pixel - 1;
      const float y = (static_cast<float>(py) + 0.5f) * pixel - 1;
      Color c{0, 0, 0, 0};

      // The tile: full bleed for maskable icons, a rounded square otherwise.
      const float tile = maskable ? -1.0f : SdRoundBox({x, y}, {0.94f, 0.94f}, 0.36f);
      const float tileCover = std::clamp(0.5f - tile / pixel, 0.0f, 1.0f);
      if (tileCover <= 0) continue;
      const float t = std::clamp(0.5f + 0.5f * y, 0.0f, 1.0f);
      c = WithAlpha(Lerp(lawn, sky, std::clamp((t - 0.25f) * 1.6f, 0.0f, 1.0f)), tileCover);

      // A soft shadow on the lawn under the egg.
      const float shadow = SdEllipse({x - eggCentre.x, y - (eggCentre.y - eggScale * 0.98f)},
                                     {eggScale * 0.62f, eggScale * 0.14f});
      c = Over(c, WithAlpha({0.12f, 0.25f, 0.12f, 1}, 0.35f * std::clamp(-shadow / (eggScale * 0.12f) + 0.5f, 0.0f, 1.0f)));

      // The egg, in its own units (half height 1).
      const float ex = (x - eggCentre.x) / eggScale, ey = (y - eggCentre.y) / eggScale;
      const float eggPixel = pixel / eggScale;
      const float d = EggDistance(ex, ey);
      const float eggCover = std::clamp(0.5f - d / eggPixel, 0.0f, 1.0f);
      if (eggCover > 0) {
        // Halves split by a zigzag band.
        const float zig = 0.09f * std::fabs(std::fmod(ex * 5.0f + 10.5f, 2.0f) - 1.0f) - 0.045f;
        const float band = std::fabs(ey - 0.02f - zig) - 0.085f;
        Color fill = ey - 0.02f - zig > 0 ? pink : yellow;
        fill = Lerp(fill, white, std::clamp(0.5f - band / eggPixel, 0.0f, 1.0f));
        // Polka dots on the pink half.
        const float dots = std::min({SdCircle({ex + 0.25f, ey - 0.45f}, 0.07f), SdCircle({ex - 0.22f, ey - 0.3f}, 0.07f),
                                     SdCircle({ex + 0.02f, ey - 0.66f}, 0.06f)});
        if (ey - zig > 0.1f) fill = Lerp(fill, white, 0.85f * std::clamp(0.5f - dots / eggPixel, 0.0f, 1.0f));
        // Shading: a highlight up and to the left, a darker rim towards the outline.
        const float highlight = std::clamp(1 - Hypot(ex + 0.28f, ey - 0.5f) / 0.32f, 0.0f, 1.0f);
        fill = Lerp(fill, white, 0.5f * highlight * highlight);
        fill = Lerp(fill, outline, std::clamp(1 + d / (3.5f * std::max(eggPixel, 0.012f)), 0.0f, 1.0f));
        c = Over(c, WithAlpha(fill, eggCover));
      }

      // A sparkle up and to the right of the egg.
      const Vec2 s{x - (eggCentre.x + eggScale * 0.78f), y - (eggCentre.y + eggScale * 0.72f)};
      const float r = eggScale * 0.2f;
      const float sparkle = std::min(SdRoundBox(s, {r, r * 0.14f}, r * 0.12f), SdRoundBox(s, {r * 0.14f, r}, r * 0.12f));
      const float core = SdCircle(s, r * 0.3f);
      c = Over(c, WithAlpha(white, std::clamp(0.5f - std::min(sparkle, core) / pixel, 0.0f, 1.0f)));

      StorePixel(rgba.data() + (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4, c);
    }
  }
  return rgba;
}

}  // namespace egg::content::art
