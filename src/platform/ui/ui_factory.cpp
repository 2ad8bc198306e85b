// The shared first steps of every UI object made in code.
#include "platform/ui/ui_factory.h"

#include <utility>

namespace egg {

GameObject& CreateUiObject(GameObject& parent, std::string name, const std::function<void(RectTransform&)>& place) {
  GameObject& g = Engine::Current().CreateGameObject(std::move(name), &parent.transform());
  g.layer = kUiLayer;
  // `place` is handed to AddComponent rather than called on the result, so the rectangle is set up
  // as part of adding it.
  g.AddComponent<RectTransform>(place);
  return g;
}

Text& AddCaption(GameObject& g, std::string text, int fontSize, Color color) {
  // The captures are references to this call's parameters, and `text` is moved from, so the
  // callback must run once, before AddCaption returns.
  return g.AddComponent<Text>([&](Text& caption) {
    caption.text = std::move(text);
    caption.fontSize = fontSize;
    caption.color = color;
    caption.alignment = TextAnchor::middleCenter;
    caption.raycastTarget = false;
  });
}

}  // namespace egg
