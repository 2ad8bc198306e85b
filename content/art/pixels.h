// Storing colours straight into a texture's bytes, for pictures made pixel by pixel: the
// same bytes Texture2D::SetPixel stores, without its per-call wrapping, deferred-write check
// and version bump (the caller marks the texture changed once when it is done).
#pragma once

#include <cstdint>

#include "platform/math/vec.h"

namespace egg::content::art {

// One channel as Texture2D stores it: clamped to [0, 1] (NaN as 0), times 255, rounded half
// away from zero. For the positive values left that rounding is floor(v + 0.5), and the sum
// is exact in double.
inline uint8_t ChannelByte(float channel) {
  if (!(channel > 0)) return 0;
  if (channel >= 1) return 255;
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(channel * 255.0f) + 0.5));
}

// Stores `c` at `rgba` (four bytes: red, green, blue, alpha).
inline void StorePixel(uint8_t* rgba, Color c) {
  rgba[0] = ChannelByte(c.r);
  rgba[1] = ChannelByte(c.g);
  rgba[2] = ChannelByte(c.b);
  rgba[3] = ChannelByte(c.a);
}

}  // namespace egg::content::art
