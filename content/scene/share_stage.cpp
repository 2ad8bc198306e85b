// The staging set of the screenshot and the win panel's share button. The set is hidden; the
// capture shows it (and with it its camera) for the few frames it takes.
#include "content/scene/share_stage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/art/meshes.h"
#include "content/art/sprites.h"
#include "content/scene/ui_builder.h"
#include "content/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::content {
namespace {

const Color kButtonPink{1.0f, 0.55f, 0.7f, 1};

// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a, ap = p - a;
  const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
  return std::hypot(ap.x - ab.x * t, ap.y - ab.y * t);
}

// The share glyph: three dots, the left one joined to the two on the right, in white on a
// transparent square `size` pixels wide.
std::shared_ptr<Sprite> DrawShareGlyph(int size) {
  auto texture = std::make_shared<Texture2D>(size, size, "ShareGlyph");
  const Vec2 left{0.30f, 0.50f}, top{0.70f, 0.74f}, bottom{0.70f, 0.26f};
  const float dot = 0.11f, line = 0.04f;  // radii, fractions of the square
  const float pixel = 1.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const Vec2 p{(static_cast<float>(px) + 0.5f) * pixel, (static_cast<float>(py) + 0.5f) * pixel};
      float d = std::min({std::hypot(p.x - left.x, p.y - left.y) - dot, std::hypot(p.x - top.x, p.y - top.y) - dot,
                          std::hypot(p.x - bottom.x, p.y - bottom.y) - dot});
      d = std::min({d, SegmentDistance(p, left, top) - line, SegmentDistance(p, left, bottom) - line});
      const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
      if (coverage > 0) texture->SetPixel(px, py, {1, 1, 1, coverage});
    }
  }
  return Sprite::Create(texture, PixelRect{0, 0, static_cast<float>(size), static_cast<float>(size)}, {0.5f, 0.5f},
                        100, "ShareGlyph");
}

// Built once: they outlive scene loads.
struct StageAssets {
  std::shared_ptr<Mesh> pedestal = art::Revolve({"SharePedestal",
                                                  {{0, 0}, {0.95f, 0}, {1.0f, -0.06f}, {1.0f, -0.35f}, {0, -0.35f}},
                                                  {},
                                                  {},
                                                  48});
  std::shared_ptr<Mesh> backdrop = art::Box("ShareBackdrop", {40, 40, 0.2f});
  std::shared_ptr<Material> pedestalMaterial = [] {
    auto m = std::make_shared<Material>("SharePedestal", ShaderKind::lit);
    m->color = {1.0f, 0.97f, 0.95f, 1};
    return m;
  }();
  std::shared_ptr<Material> backdropMaterial = [] {
    auto m = std::make_shared<Material>("ShareBackdrop", ShaderKind::unlit);
    m->color = share_layout::kBackground;
    return m;
  }();
  std::shared_ptr<Sprite> buttonDisc = art::DrawDisc("ShareButton", Color::White(), 96);
  std::shared_ptr<Sprite> glyph = DrawShareGlyph(96);
};

StageAssets& Assets() {
  static StageAssets assets;
  return assets;
}

// The camera-space canvas drawn through `camera`, if the scene has one.
Canvas* CameraCanvasOf(const Camera& camera) {
  for (Canvas* canvas : Engine::Current().FindObjectsOfType<Canvas>(true)) {
    if (canvas->renderMode == CanvasRenderMode::screenSpaceCamera && canvas->worldCamera.get() == &camera) {
      return canvas;
    }
  }
  return nullptr;
}

// The holder of the win panel's buttons, if the scene has a HUD with a win panel.
GameObject* WinPanelButtons() {
  UIManager* ui = Engine::Current().FindObjectOfType<UIManager>(true);
  WinPanel* panel = ui != nullptr ? ui->winPanel.get() : nullptr;
  return panel != nullptr ? panel->nextLevelButtonsHolder.get() : nullptr;
}

}  // namespace

ShareStage AuthorShareStage(Camera& mainCamera) {
  StageAssets& assets = Assets();
  ShareStage stage;

  GameObject& holder = Create("ShareStage", nullptr, share_layout::kHolderPosition);
  GameObject& spawn = Create("ShareSpawnPoint", &holder.transform());
  // The egg's centre is its origin and eggs stand about 2 units tall: the pedestal's top
  // meets the bottom of the egg.
  GameObject& pedestal = Create("SharePedestal", &holder.transform(), {0, -0.95f, 0});
  AddMesh(pedestal, assets.pedestal, {assets.pedestalMaterial});
  GameObject& backdrop = Create("ShareBackdrop", &holder.transform(), {0, 0, -4});
  AddMesh(backdrop, assets.backdrop, {assets.backdropMaterial});
  GameObject& cameraObject = Create("ShareCamera", &holder.transform(), share_layout::kCameraOffset);
  cameraObject.transform().LookAt(spawn.transform().position() + Vec3{0, 0.25f, 0});
  Camera& camera = cameraObject.AddComponent<Camera>([](Camera& c) {
    c.fieldOfView = share_layout::kCameraFieldOfView;
    c.backgroundColor = share_layout::kBackground;
  });
  holder.SetActive(false);

  Ref<GameObject> control;
  if (GameObject* buttons = WinPanelButtons()) {
    // Right of the NEXT button (400 wide at the holder's centre line, 90 below it).
    Button& button = UiButton(*buttons, "ShareButton", {{0.5f, 0.5f}, {330, -90}, {120, 120}}, assets.buttonDisc, {},
                              kButtonPink);
    Image& glyph = UiImage(button.gameObject(), "ShareGlyph", {{0.5f, 0.5f}, {0, 0}, {96, 96}}, assets.glyph);
    glyph.raycastTarget = false;
    button.gameObject().SetActive(false);  // the capture component offers it once a capture can run
    stage.shareButton = button;
    control = button.gameObject();
  }

  GameObject& captureObject = Create("ScreenCaptureUtil", nullptr);
  ScreenCaptureUtil& capture = captureObject.AddComponent<ScreenCaptureUtil>([&](ScreenCaptureUtil& c) {
    c.Configure({mainCamera, camera, CameraCanvasOf(mainCamera), holder, spawn, kDeveloperStorePage, control});
  });
  if (Button* button = stage.shareButton.get()) {
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(capture, &ScreenCaptureUtil::CaptureScreen);
  }

  stage.capture = capture;
  stage.holder = holder;
  stage.camera = camera;
  stage.spawnPoint = spawn;
  return stage;
}

}  // namespace egg::content
