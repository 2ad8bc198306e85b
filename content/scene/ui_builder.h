// Small helpers for authoring UI trees: an element with its rectangle, a label, an image,
// a button bound to a handler.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/sprite.h"
#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace egg::content {

struct UiBox {
  Vec2 anchor{0.5f, 0.5f};  // anchorMin = anchorMax: a point anchor, fraction of the parent
  Vec2 position;            // anchored position, canvas units
  Vec2 size{100, 100};      // canvas units
};

// A UI object under `parent` with a RectTransform placed by `box`.
GameObject& UiElement(GameObject& parent, std::string name, const UiBox& box);
// A UI object stretched over its whole parent.
GameObject& UiStretched(GameObject& parent, std::string name);
Image& UiImage(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite,
               Color color = Color::White());
Text& UiText(GameObject& parent, std::string name, const UiBox& box, std::string text, int fontSize,
             Color color = Color::White());
// An image with a Button that calls `onClick`.
Button& UiButton(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite,
                 std::function<void()> onClick, Color color = Color::White());

}  // namespace egg::content
