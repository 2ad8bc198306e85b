// Where a scene object appears on screen, so that scripts can tap objects by name.
#pragma once

#include <string>

#include "platform/math/vec.h"

namespace egg {
class GameObject;
}

namespace egg::headless {

// The pixel (origin bottom-left) to tap `object` at: the centre of a UI element's rectangle,
// or where the main camera sees a scene object's world position.
// False, with `error` saying why ("is behind the camera", "there is no main camera", ...),
// when that point cannot be tapped.
bool ScreenPointOfObject(const GameObject& object, Vec2& point, std::string& error);

}  // namespace egg::headless
