// Sprite: checked creation, size and texture-coordinate helpers.
#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace egg {
namespace {
// NaN fails the first comparison and infinity the second test, so both give the default.
float PositiveOrDefault(float ppu) { return ppu > 0 && std::isfinite(ppu) ? ppu : Sprite::kDefaultPixelsPerUnit; }
}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, PixelRect rect, Vec2 pivot,
                                       float pixelsPerUnit, std::string spriteName) {
  auto sprite = std::make_shared<Sprite>();
  // The texture's name stands in only when the given one is empty. `texture` is read here and
  // below, which is why it is moved into the sprite last.
  sprite->name = spriteName.empty() && texture ? texture->name : std::move(spriteName);
  const std::string label = "Sprite '" + sprite->name + "': ";
  if (texture) {
    auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    PixelRect clipped;
    clipped.x = std::clamp(std::isfinite(rect.x) ? rect.x : 0.0f, 0.0f, w);
    clipped.y = std::clamp(std::isfinite(rect.y) ? rect.y : 0.0f, 0.0f, h);
    // The lower limit clipped.x keeps the width from going negative. On a 64-pixel texture, x =
    // -10 with width 30 gives 0 to 20, so width 20; x = 100 gives 64 to 64, so width 0.
    float right = std::clamp(std::isfinite(rect.width) ? rect.x + rect.width : w, clipped.x, w);
    float top = std::clamp(std::isfinite(rect.height) ? rect.y + rect.height : h, clipped.y, h);
    clipped.width = right - clipped.x;
    clipped.height = top - clipped.y;
    if (!(clipped == rect)) {
      Debug::LogWarning(label + "the rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                        std::to_string(rect.width) + " x " + std::to_string(rect.height) +
                        " pixels) does not fit the " + std::to_string(texture->width()) + "x" +
                        std::to_string(texture->height()) + " texture; clipped to it");
    }
    sprite->rect = clipped;
  } else {
    Debug::LogWarning(label + "created without a texture; it draws nothing");
    sprite->rect = {};
  }
  // A non-finite coordinate has no nearest edge to clamp to, so it becomes the centre.
  Vec2 fixedPivot{std::isfinite(pivot.x) ? Clamp01(pivot.x) : 0.5f, std::isfinite(pivot.y) ? Clamp01(pivot.y) : 0.5f};
  if (!(fixedPivot == pivot)) {
    Debug::LogWarning(label + "pivot (" + std::to_string(pivot.x) + ", " + std::to_string(pivot.y) +
                      ") is outside [0, 1]; clamped");
  }
  sprite->pivot = fixedPivot;
  sprite->pixelsPerUnit = PositiveOrDefault(pixelsPerUnit);
  // NaN compares unequal to everything, so it is reported here as well.
  if (sprite->pixelsPerUnit != pixelsPerUnit) {
    Debug::LogWarning(label + "pixelsPerUnit " + std::to_string(pixelsPerUnit) + " must be above 0; using 100");
  }
  sprite->texture = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
  PixelRect whole;
  // Measured before the move below empties `texture`. A null one leaves the rect at zero and
  // Create gives the warning.
  if (texture) whole = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

Vec2 Sprite::size() const {
  // Checked again because the field is public and can change after Create; a zero would divide by
  // zero. A 200-pixel rect at 100 pixels per unit is 2 units wide.
  float ppu = PositiveOrDefault(pixelsPerUnit);
  return {rect.width / ppu, rect.height / ppu};
}

void Sprite::UvRect(Vec2& uvMin, Vec2& uvMax) const {
  if (!texture) {
    uvMin = {0, 0};
    uvMax = {1, 1};
    return;
  }
  auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // On a 64 x 32 texture, a 32 x 16 rect at (16, 8) gives (0.25, 0.25) to (0.75, 0.75). The
  // Texture2D constructor holds both sides to at least 1, so neither divisor is zero.
  uvMin = {rect.x / w, rect.y / h};
  uvMax = {(rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

Bounds Sprite::bounds() const {
  Vec2 s = size();
  // The pivot sits on the origin: the quad spans -pivot .. 1 - pivot of its size.
  Vec3 center{(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0};
  // The second value is half the size: a 2 x 1 sprite with pivot (0, 0) has centre (1, 0.5) and
  // extents (1, 0.5). Flips belong to SpriteRenderer and are not counted here.
  return {center, {s.x * 0.5f, s.y * 0.5f, 0}};
}

}  // namespace egg
