// The desktop share sheet: the saved file's path in the log and in a toast made of engine UI
// objects, which destroys itself after a few seconds.
#include "platform/desktop/desktop_share_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/log.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {
namespace {

constexpr int kUiLayer = 5;
// The panel in canvas units of a 1080 × 1920 layout: almost the screen's width, low down
// and clear of the win panel's buttons.
constexpr float kPanelWidth = 1000;
constexpr float kPanelHeight = 120;
constexpr float kPanelBottom = 160;

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A pill of the panel's own shape at half its size, so the stretched corners stay round.
std::shared_ptr<Sprite> PanelSprite() {
  static std::shared_ptr<Sprite> sprite = [] {
    const int width = static_cast<int>(kPanelWidth / 2), height = static_cast<int>(kPanelHeight / 2);
    auto texture = std::make_shared<Texture2D>(width, height, "ShareToastPanel");
    const float radius = static_cast<float>(height) * 0.5f;
    const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        const float qx = std::fabs(static_cast<float>(px) + 0.5f - hw) - (hw - radius);
        const float qy = std::fabs(static_cast<float>(py) + 0.5f - hh) - (hh - radius);
        const float distance =
            std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
        const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
        texture->SetPixel(px, py, {1, 1, 1, coverage});
      }
    }
    return Sprite::FromTexture(texture);
  }();
  return sprite;
}

}  // namespace

void DesktopShareSheet::Share(const ShareRequest& request) {
  std::string saved;
  for (const SharedFile& file : request.files()) {
    if (IsFile(file.path)) {
      saved = file.path;
      break;
    }
  }
  if (saved.empty()) {
    Debug::LogWarning("DesktopShareSheet: " + DescribeSharedFiles(request) + " is not a saved file; nothing shared");
    request.Report(ShareResults::notShared, "");
    return;
  }
  Debug::Log("DesktopShareSheet: the picture is saved to \"" + saved + "\"");
  if (Engine::Exists()) ShowToast("Saved to " + saved);
  request.Report(ShareResults::completed, kSelectedApp);
}

void DesktopShareSheet::ShowToast(const std::string& text) {
  Engine& engine = Engine::Current();
  if (GameObject* old = toast_.get()) engine.Destroy(*old);

  GameObject& root = engine.CreateGameObject("ShareToast");
  root.layer = kUiLayer;
  root.AddComponent<Canvas>([](Canvas& c) { c.sortingOrder = kToastSortingOrder; });
  root.AddComponent<CanvasScaler>();

  GameObject& panel = engine.CreateGameObject("Panel", &root.transform());
  panel.layer = kUiLayer;
  panel.AddComponent<RectTransform>([](RectTransform& r) {
    r.SetAnchorMin({0.5f, 0});
    r.SetAnchorMax({0.5f, 0});
    r.SetPivot({0.5f, 0});
    r.SetAnchoredPosition({0, kPanelBottom});
    r.SetSizeDelta({kPanelWidth, kPanelHeight});
  });
  panel.AddComponent<Image>([](Image& image) {
    image.sprite = PanelSprite();
    image.color = {0.1f, 0.1f, 0.13f, 0.88f};
    image.raycastTarget = false;  // a notice: taps go through to the game
  });

  GameObject& label = engine.CreateGameObject("Label", &panel.transform());
  label.layer = kUiLayer;
  label.AddComponent<RectTransform>([](RectTransform& r) {
    r.StretchToParent();
    r.SetSizeDelta({-60, 0});  // side margins inside the pill
  });
  label.AddComponent<Text>([&](Text& t) {
    t.text = text;
    t.fontSize = 32;
    t.color = Color::White();
    t.alignment = TextAnchor::middleCenter;
    t.supportRichText = false;  // a path is shown as it is
    t.raycastTarget = false;
  });

  engine.Destroy(root, kToastSeconds);
  toast_ = root;
}

}  // namespace egg
