// Sprites drawn in code from signed distance shapes.
#pragma once

#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"

namespace egg::content::art {

// An upright egg on a transparent square `size` pixels wide, its upper half in `top` and its
// lower half in `bottom`, with a soft outline and a highlight: the stand-in reference picture
// of a level until pictures are rendered from the target egg.
std::shared_ptr<Sprite> DrawTwoToneEgg(std::string name, Color top, Color bottom, int size = 128);

// A rounded rectangle `width` × `height` pixels of one colour with soft edges; corner radius
// in pixels (half the shorter side makes a pill).
std::shared_ptr<Sprite> DrawRoundedRect(std::string name, Color color, int width, int height, float radius);
// A filled disc of one colour on a transparent square `size` pixels wide.
std::shared_ptr<Sprite> DrawDisc(std::string name, Color color, int size = 64);

}  // namespace egg::content::art
