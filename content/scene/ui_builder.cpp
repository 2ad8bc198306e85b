// UI authoring helpers.
#include "content/scene/ui_builder.h"

#include "platform/ui/ui_factory.h"

namespace egg::content {

// Builds UI objects in layers: UiElement makes the placed rectangle, UiImage and UiText add their
// graphic to it, and UiButton extends UiImage. The setup lambdas capture locals and parameters by
// reference, so they must run before the helper returns.
GameObject& UiElement(GameObject& parent, std::string name, const UiBox& box) {
  return CreateUiObject(parent, std::move(name), [&](RectTransform& r) {
    // Equal anchors make a point, so the size delta below is the element's full size and does not
    // follow the parent's.
    r.SetAnchorMin(box.anchor);
    r.SetAnchorMax(box.anchor);
    r.SetAnchoredPosition(box.position);
    r.SetSizeDelta(box.size);
  });
}

GameObject& UiStretched(GameObject& parent, std::string name) {
  return CreateUiObject(parent, std::move(name), [](RectTransform& r) { r.StretchToParent(); });
}

Image& UiImage(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite, Color color) {
  GameObject& g = UiElement(parent, std::move(name), box);
  return g.AddComponent<Image>([&](Image& image) {
    image.sprite = std::move(sprite);
    image.color = color;
  });
}

Text& UiText(GameObject& parent, std::string name, const UiBox& box, std::string text, int fontSize, Color color) {
  return AddCaption(UiElement(parent, std::move(name), box), std::move(text), fontSize, color);
}

Button& UiButton(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite,
                 std::function<void()> onClick, Color color) {
  Image& image = UiImage(parent, std::move(name), box, std::move(sprite), color);
  // The Button joins the image's own object, so hiding that object hides both.
  return image.gameObject().AddComponent<Button>(
      [&](Button& button) { button.onClick.AddListener(std::move(onClick)); });
}

}  // namespace egg::content
