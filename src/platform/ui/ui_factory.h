// Making UI objects in code, for the engine's own overlays and for scene authoring alike: a
// child on the UI layer with its RectTransform, and the centred caption that lets taps
// through to what lies under it.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {

constexpr int kUiLayer = 5;  // the layer every UI object is on

// A child of `parent` called `name`, on the UI layer, with a RectTransform that `place`
// sets up before anything sees it.
GameObject& CreateUiObject(GameObject& parent, std::string name, const std::function<void(RectTransform&)>& place);

// A Text on `g` showing `text` in the middle of its rectangle, `fontSize` canvas units high,
// in `color`. It takes no taps: they go to the button or card underneath.
Text& AddCaption(GameObject& g, std::string text, int fontSize, Color color);

}  // namespace egg
