// UI authoring helpers.
#include "content/scene/ui_builder.h"

namespace egg::content {

GameObject& UiElement(GameObject& parent, std::string name, const UiBox& box) {
  GameObject& g = Engine::Current().CreateGameObject(std::move(name), &parent.transform());
  g.layer = 5;  // the UI layer
  g.AddComponent<RectTransform>([&](RectTransform& r) {
    r.anchorMin = box.anchor;
    r.anchorMax = box.anchor;
    r.anchoredPosition = box.position;
    r.sizeDelta = box.size;
  });
  return g;
}

GameObject& UiStretched(GameObject& parent, std::string name) {
  GameObject& g = Engine::Current().CreateGameObject(std::move(name), &parent.transform());
  g.layer = 5;
  g.AddComponent<RectTransform>([](RectTransform& r) { r.StretchToParent(); });
  return g;
}

Image& UiImage(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite, Color color) {
  GameObject& g = UiElement(parent, std::move(name), box);
  return g.AddComponent<Image>([&](Image& image) {
    image.sprite = std::move(sprite);
    image.color = color;
  });
}

Text& UiText(GameObject& parent, std::string name, const UiBox& box, std::string text, int fontSize, Color color) {
  GameObject& g = UiElement(parent, std::move(name), box);
  return g.AddComponent<Text>([&](Text& label) {
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = TextAnchor::middleCenter;
    label.raycastTarget = false;
  });
}

Button& UiButton(GameObject& parent, std::string name, const UiBox& box, std::shared_ptr<Sprite> sprite,
                 std::function<void()> onClick, Color color) {
  Image& image = UiImage(parent, std::move(name), box, std::move(sprite), color);
  return image.gameObject().AddComponent<Button>(
      [&](Button& button) { button.onClick.AddListener(std::move(onClick)); });
}

}  // namespace egg::content
