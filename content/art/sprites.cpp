// Two-tone egg pictures from an egg-shaped distance field.
#include "content/art/sprites.h"

#include <algorithm>
#include <cmath>

#include "platform/render/texture.h"

namespace egg::content::art {
namespace {

// Approximate signed distance (in units of the half-height) from (x, y) to an egg whose top
// is narrower than its bottom: an ellipse whose width shrinks with height.
float EggDistance(float x, float y) {
  const float halfWidth = 0.72f * (1 - 0.12f * y);
  const float k = std::sqrt((x / halfWidth) * (x / halfWidth) + y * y);
  return (k - 1) * std::min(halfWidth, 1.0f);
}

Color Mix(Color a, Color b, float t) { return Lerp(a, b, t); }

}  // namespace

std::shared_ptr<Sprite> DrawTwoToneEgg(std::string name, Color top, Color bottom, int size) {
  size = std::clamp(size, 16, 1024);
  auto texture = std::make_shared<Texture2D>(size, size, name);
  const Color outline{0.12f, 0.1f, 0.14f, 1};
  const float pixel = 2.2f / static_cast<float>(size);  // one pixel in shape units
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Shape units: the egg spans y in [-1, 1] with a little margin around it.
      const float x = (static_cast<float>(px) + 0.5f) * pixel - 1.1f;
      const float y = (static_cast<float>(py) + 0.5f) * pixel - 1.1f;
      const float d = EggDistance(x, y);
      const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
      if (coverage <= 0) continue;
      Color fill = y >= 0 ? top : bottom;
      // A soft highlight up and to the left, a darker rim towards the outline.
      const float highlight = std::clamp(1 - std::hypot(x + 0.25f, y - 0.45f) / 0.35f, 0.0f, 1.0f);
      fill = Mix(fill, Color::White(), 0.45f * highlight);
      const float rim = std::clamp(1 + d / (4 * pixel), 0.0f, 1.0f);
      fill = Mix(fill, outline, rim);
      fill.a = coverage;
      texture->SetPixel(px, py, fill);
    }
  }
  return Sprite::Create(texture, PixelRect{0, 0, static_cast<float>(size), static_cast<float>(size)}, {0.5f, 0.5f},
                        static_cast<float>(size), std::move(name));
}

namespace {

// Fills a texture from a signed distance (negative inside, in pixels) with one colour.
template <class Distance>
std::shared_ptr<Sprite> FillShape(std::string name, Color color, int width, int height, Distance distance) {
  width = std::clamp(width, 1, 1024);
  height = std::clamp(height, 1, 1024);
  auto texture = std::make_shared<Texture2D>(width, height, name);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const float coverage = std::clamp(0.5f - distance(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f),
                                        0.0f, 1.0f);
      if (coverage <= 0) continue;
      Color c = color;
      c.a *= coverage;
      texture->SetPixel(px, py, c);
    }
  }
  return Sprite::Create(texture, PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                        100, std::move(name));
}

}  // namespace

std::shared_ptr<Sprite> DrawRoundedRect(std::string name, Color color, int width, int height, float radius) {
  const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
  const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
  return FillShape(std::move(name), color, width, height, [=](float x, float y) {
    const float qx = std::fabs(x - hw) - (hw - r), qy = std::fabs(y - hh) - (hh - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  });
}

std::shared_ptr<Sprite> DrawDisc(std::string name, Color color, int size) {
  const float c = static_cast<float>(size) * 0.5f;
  return FillShape(std::move(name), color, size, size,
                   [=](float x, float y) { return std::hypot(x - c, y - c) - (c - 1); });
}

}  // namespace egg::content::art
