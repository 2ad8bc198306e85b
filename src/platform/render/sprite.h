// Sprites: a rectangle of a texture with a pivot and a pixel density, drawn by SpriteRenderer
// (and later by UI images). Shared through shared_ptr like textures.
#pragma once

#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace egg {

// A rectangle in texture pixels, origin at the texture's bottom-left corner.
struct PixelRect {
  float x = 0, y = 0;           // pixels
  float width = 0, height = 0;  // pixels
  constexpr bool operator==(const PixelRect&) const = default;
};

class Sprite {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100;

  // A checked sprite: the rect is clipped to the texture, a pivot outside [0, 1] is clamped
  // and pixelsPerUnit <= 0 becomes 100, each with a warning. A null texture gives a sprite
  // that draws nothing.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, PixelRect rect,
                                        Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = kDefaultPixelsPerUnit, std::string name = "");
  // The whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture,
                                             float pixelsPerUnit = kDefaultPixelsPerUnit);

  std::string name;
  std::shared_ptr<Texture2D> texture;
  PixelRect rect;                     // the part of the texture shown, pixels
  Vec2 pivot{0.5f, 0.5f};             // fraction of the rect that sits on the transform's origin
  float pixelsPerUnit = kDefaultPixelsPerUnit;  // texture pixels per world unit

  // World units covered at scale 1.
  Vec2 size() const;
  // The pivot in pixels from the rect's bottom-left corner.
  Vec2 pivotPixels() const { return {pivot.x * rect.width, pivot.y * rect.height}; }
  // The rect in texture coordinates ([0, 1] over the texture); (0, 0)-(1, 1) without texture.
  void UvRect(Vec2& uvMin, Vec2& uvMax) const;
  // Local bounds of the quad (z extent 0), world units.
  Bounds bounds() const;
};

}  // namespace egg
