// The screen point of an object: a UI element's centre, or a scene object's world position
// through the main camera.
#include "app/headless/object_point.h"

#include <cmath>

#include "platform/core/json.h"
#include "platform/camera/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/ui/rect_transform.h"

namespace egg::headless {

bool ScreenPointOfObject(const GameObject& object, Vec2& point, std::string& error) {
  // A UI element is where its rectangle is drawn: the centre of it, in pixels.
  if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    point = rect->ScreenCenter();
    return true;
  }
  Camera* camera = Camera::main();
  if (camera == nullptr) {
    error = "cannot be located: there is no active camera tagged MainCamera";
    return false;
  }
  const Vec3 world = object.transform().position();
  const Vec3 screen = camera->WorldToScreenPoint(world);
  if (!(screen.z > 0) || !std::isfinite(screen.x) || !std::isfinite(screen.y)) {
    error = "is behind the main camera";
    return false;
  }
  if (screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(Screen::width()) ||
      screen.y > static_cast<float>(Screen::height())) {
    error = "is off screen, at pixel (" + JsonNumber(screen.x) + ", " + JsonNumber(screen.y) + ")";
    return false;
  }
  point = {screen.x, screen.y};
  return true;
}

}  // namespace egg::headless
