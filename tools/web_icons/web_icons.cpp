// Build-time tool of the web build: the home-screen icons of the installable page, painted
// from the game's own drawn art (the sky's gradient, the two-tone egg of the reference
// picture, a sparkle) and written as PNG files. Built with Emscripten and run under Node.
//
//   egg-web-icons <folder> [size...]      (sizes default to 192 512; icon-<size>.png each)
//
// The icons are "maskable": the sky fills every pixel, and the egg and sparkle stay inside
// the middle circle of 80 % of the side that every launcher's mask keeps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/art/sprites.h"
#include "platform/core/png.h"
#include "platform/render/texture.h"

namespace {

using egg::Color;

// Blends the sprite's texture (its RGBA, rows bottom first) over `canvas` with its
// bottom-left corner at (x, y) in canvas pixels.
void DrawOver(std::vector<uint8_t>& canvas, int side, const egg::Sprite& sprite, int x, int y) {
  const egg::Texture2D& t = *sprite.texture;
  for (int sy = 0; sy < t.height(); ++sy) {
    for (int sx = 0; sx < t.width(); ++sx) {
      const int cx = x + sx;
      const int cy = y + sy;
      if (cx < 0 || cy < 0 || cx >= side || cy >= side) continue;
      const Color c = t.GetPixel(sx, sy);
      uint8_t* out = &canvas[(static_cast<size_t>(cy) * static_cast<size_t>(side) + static_cast<size_t>(cx)) * 4];
      const float under[3] = {out[0] / 255.0f, out[1] / 255.0f, out[2] / 255.0f};
      const float over[3] = {c.r, c.g, c.b};
      for (int i = 0; i < 3; ++i) {
        const float v = over[i] * c.a + under[i] * (1 - c.a);
        out[i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
      out[3] = 255;
    }
  }
}

std::vector<uint8_t> PaintIcon(int side) {
  std::vector<uint8_t> canvas(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 255);
  // The sky behind the shop: clear blue at the top to the warm haze at the horizon.
  const auto sky = egg::content::art::DrawGradient("IconSky", {0.42f, 0.7f, 0.98f}, {0.7f, 0.86f, 1.0f},
                                                   {1.0f, 0.91f, 0.88f}, side, side);
  DrawOver(canvas, side, *sky, 0, 0);
  // A pink-over-yellow egg (two of the dip colours), 60 % of the side, a little below the
  // middle; a sparkle at its upper right, both within the mask's safe circle.
  const int eggSide = side * 60 / 100;
  const auto egg = egg::content::art::DrawTwoToneEgg("IconEgg", {1.00f, 0.56f, 0.76f}, {1.00f, 0.85f, 0.16f}, eggSide);
  DrawOver(canvas, side, *egg, (side - eggSide) / 2, (side - eggSide) / 2 - side / 40);
  const int sparkleSide = side * 22 / 100;
  const auto sparkle = egg::content::art::DrawSparkle("IconSparkle", sparkleSide);
  DrawOver(canvas, side, *sparkle, side * 60 / 100, side * 58 / 100);
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [size...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {192, 512};
  for (int side : sizes) {
    if (side < 16 || side > 1024) {
      std::fprintf(stderr, "egg-web-icons: icon size %d is outside 16..1024\n", side);
      return 1;
    }
    std::string problem;
    const std::string path = folder + "/icon-" + std::to_string(side) + ".png";
    if (!egg::WritePngFile(path, PaintIcon(side), side, side, 4, problem)) {
      std::fprintf(stderr, "egg-web-icons: %s: %s\n", path.c_str(), problem.c_str());
      return 1;
    }
    std::printf("egg-web-icons: %s\n", path.c_str());
  }
  return 0;
}
