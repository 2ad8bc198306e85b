// The game's icon, painted from the same shapes as its sprites: a decorated egg on a soft
// garden-coloured tile. Used for the desktop menu icons and the web app's install icons.
#pragma once

#include <cstdint>
#include <vector>

namespace egg::content::art {

enum class IconShape {
  rounded,   // a rounded tile on a transparent square (desktop menus, browser tabs)
  maskable,  // the tile fills the square and the egg stays inside the middle 80 % circle
};

// RGBA8 rows of a `size` × `size` icon (size clamped to 16..1024), bottom row first as
// EncodePng expects.
std::vector<uint8_t> PaintAppIcon(int size, IconShape shape);

}  // namespace egg::content::art
