// What a stroke paints with: a colour, a size on the surface and how its edge fades.
// Plain data, set at design time on the components that paint; copies freely.
#pragma once

#include <cmath>

#include "platform/math/vec.h"

namespace egg {

struct PaintBrush {
  Color color = Color::White();  // RGBA in [0, 1]; alpha scales the cover like opacity does
  float radius = 0.1f;           // world units, measured on the surface from the stamp point
  float hardness = 1;            // 0..1: 1 paints a hard-edged disc, 0 fades from the centre out
  float opacity = 1;             // 0..1: how much of the old colour one stamp covers at its centre
};

// The cover a stamp gives at fraction `distance` (0 at the centre, 1 at the radius) of the
// brush radius, before opacity: 1 inside `hardness` × radius, then a smooth fall to 0 at the
// radius. Outside [0, 1) it is 0; `hardness` is clamped to [0, 1]. Inline: it runs per texel.
inline float BrushFalloff(float distance, float hardness) {
  if (!(distance >= 0) || distance >= 1) return 0;
  float h = std::isnan(hardness) ? 1.0f : Clamp01(hardness);
  if (distance <= h) return 1;
  // Smoothstep from the hard core out to the rim: no visible ring where the fall starts.
  float t = (distance - h) / (1 - h);
  return 1 - t * t * (3 - 2 * t);
}

}  // namespace egg
