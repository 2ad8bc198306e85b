// Pointer routing for the UI: the hit test over all canvases, the press → release rule of
// buttons, slider drags, the pointer-over-UI answer for game code, and the mirror of the
// layout into the Transforms of UI elements.
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

struct DrawItem {
  Graphic* graphic;
  UiPlacement placement;
};

// The graphics under `object` in draw order (parents before children, siblings in order),
// each with its placement. Inactive subtrees are left out.
void CollectDrawItems(const GameObject& object, const UiPlacement& parent, const Canvas* root,
                      std::vector<DrawItem>& out) {
  if (!object.activeInHierarchy()) return;
  UiPlacement mine = parent;
  if (root != nullptr) {
    mine = root->placement();
  } else if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    mine = RectTransform::PlaceIn(parent, *rect);
  }
  if (Graphic* g = object.GetComponent<Graphic>(); g != nullptr && g->isActiveAndEnabled() && g->rectTransform() != nullptr) {
    out.push_back({g, mine});
  }
  for (const Transform* child : object.transform().children()) {
    CollectDrawItems(child->gameObject(), mine, nullptr, out);
  }
}

std::vector<DrawItem> DrawItemsOf(const Canvas& canvas) {
  std::vector<DrawItem> items;
  CollectDrawItems(canvas.gameObject(), {}, &canvas, items);
  return items;
}

// Mirrors the layout into the Transforms below a canvas, inactive objects included, so that a
// hidden element reads its right world position the moment it is shown.
void SyncTree(GameObject& object, const UiPlacement& parent, bool direct, const Mat4& worldFromScreen) {
  UiPlacement mine = parent;
  bool childrenDirect = false;
  if (RectTransform* rect = object.GetComponent<RectTransform>()) {
    rect->SyncTransform(parent, direct, worldFromScreen);
    mine = RectTransform::PlaceIn(parent, *rect);
    childrenDirect = true;
  }
  for (Transform* child : object.transform().children()) {
    SyncTree(child->gameObject(), mine, childrenDirect, worldFromScreen);
  }
}

void SyncCanvasTransform(const Canvas& canvas) {
  Transform& t = canvas.transform();
  const Engine& engine = Engine::Current();
  const Vec3 centre{static_cast<float>(engine.screenWidth()) * 0.5f, static_cast<float>(engine.screenHeight()) * 0.5f, 0};
  const float scale = canvas.ScaleFactorInUse();
  Vec3 position = centre;
  Quat rotation = Quat::Identity();
  float worldPerUnit = scale;
  if (canvas.usesCamera()) {
    const Mat4 world = canvas.worldFromScreen();
    position = world.MultiplyPoint(centre);
    rotation = canvas.worldCamera->transform().rotation();
    worldPerUnit = scale * world.MultiplyVector({1, 0, 0}).Length();
  }
  // Written only when different: every write marks the whole UI tree below as moved.
  if (!(t.position() == position)) t.SetPosition(position);
  if (!(t.rotation() == rotation)) t.SetRotation(rotation);
  const Vec3 s{worldPerUnit, worldPerUnit, worldPerUnit};
  if (!(t.localScale() == s)) t.SetLocalScale(s);
}

std::string PixelText(Vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

}  // namespace

UiSystem::UiSystem() {
  // The input system is created before this one (if it is not there yet), so it samples the
  // pointer before the UI reads it in every input phase.
  InputSystem& input = Engine::Current().System<InputSystem>();
  input.SetPointerOverUIHook([] {
    const UiSystem* ui = Engine::Exists() ? Engine::Current().FindSystem<UiSystem>() : nullptr;
    return ui != nullptr && ui->IsPointerOverUI();
  });
}

void UiSystem::RunPhase(FramePhase phase) {
  switch (phase) {
    case FramePhase::input: {
      SyncTransforms();
      const InputSystem* input = Engine::Current().FindSystem<InputSystem>();
      if (input == nullptr) return;
      const Vec2 p = input->position();
      pointerOverUI_ = IsOverUI(p);
      if (input->pressedThisFrame()) {
        PointerDown(p);
      } else if (input->releasedThisFrame()) {
        PointerUp(p);
      } else if (input->held()) {
        PointerMove(p);
      }
      break;
    }
    case FramePhase::tweens:
    case FramePhase::render: SyncTransforms(); break;
    default: break;
  }
}

void UiSystem::OnSceneUnloaded() {
  if (Selectable* s = pointer_.pressed.get()) s->pressed_ = false;
  pointer_ = {};
  pointerOverUI_ = false;
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }),
                  canvases_.end());
}

// ---------------------------------------------------------------------------
// Canvases

void UiSystem::Register(Canvas& canvas) {
  Unregister(canvas);
  canvases_.emplace_back(canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&canvas](const Ref<Canvas>& c) { return !c || c.id() == canvas.id(); }),
                  canvases_.end());
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() const {
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* c = ref.get();
    if (c != nullptr && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    const bool aOverlay = !a->usesCamera(), bOverlay = !b->usesCamera();
    if (aOverlay != bOverlay) return bOverlay;  // camera-space first, under the overlays
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSerial() < b->enableSerial();
  });
  return out;
}

std::vector<Graphic*> UiSystem::GraphicsInDrawOrder(const Canvas& canvas) const {
  std::vector<Graphic*> out;
  for (const DrawItem& item : DrawItemsOf(canvas)) out.push_back(item.graphic);
  return out;
}

// ---------------------------------------------------------------------------
// Hit tests

std::vector<Graphic*> UiSystem::RaycastAll(Vec2 screenPixels) const {
  std::vector<Graphic*> hits;
  const std::vector<Canvas*> canvases = CanvasesInDrawOrder();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const std::vector<DrawItem> items = DrawItemsOf(**c);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const Graphic& g = *it->graphic;
      if (!g.raycastTarget || !CanvasGroup::AllowsRaycasts(g.gameObject())) continue;
      if (it->placement.ContainsScreenPoint(screenPixels)) hits.push_back(it->graphic);
    }
  }
  return hits;
}

Graphic* UiSystem::Raycast(Vec2 screenPixels) const {
  const std::vector<Canvas*> canvases = CanvasesInDrawOrder();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const std::vector<DrawItem> items = DrawItemsOf(**c);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const Graphic& g = *it->graphic;
      if (!g.raycastTarget || !CanvasGroup::AllowsRaycasts(g.gameObject())) continue;
      if (it->placement.ContainsScreenPoint(screenPixels)) return it->graphic;
    }
  }
  return nullptr;
}

Selectable* UiSystem::SelectableAt(Vec2 screenPixels) const {
  const Graphic* g = Raycast(screenPixels);
  if (g == nullptr) return nullptr;
  for (const Transform* t = &g->transform(); t != nullptr; t = t->parent()) {
    Selectable* s = t->gameObject().GetComponent<Selectable>();
    if (s != nullptr && s->isActiveAndEnabled()) return s;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Pointer

void UiSystem::Down(PointerState& state, Vec2 p) {
  const bool real = &state == &pointer_;
  if (Selectable* old = state.pressed.get(); old != nullptr && real) old->pressed_ = false;
  Selectable* s = SelectableAt(p);
  state.pressed = s;
  state.dragging = false;
  if (s == nullptr) return;
  if (real) s->pressed_ = true;
  if (auto* slider = dynamic_cast<Slider*>(s); slider != nullptr && slider->IsInteractable()) {
    state.dragging = true;
    slider->SetValueFromScreenPoint(p);
  }
}

void UiSystem::Move(PointerState& state, Vec2 p) {
  if (!state.dragging) return;
  auto* slider = dynamic_cast<Slider*>(state.pressed.get());
  if (slider != nullptr && slider->IsInteractable()) slider->SetValueFromScreenPoint(p);
}

bool UiSystem::Up(PointerState& state, Vec2 p) {
  Selectable* s = state.pressed.get();
  const bool dragging = state.dragging;
  state = {};
  if (s == nullptr) return false;
  if (&state == &pointer_) s->pressed_ = false;
  if (dragging) {
    // The pointer may have moved on the release frame before it lifted.
    auto* slider = dynamic_cast<Slider*>(s);
    if (slider != nullptr && slider->IsInteractable()) slider->SetValueFromScreenPoint(p);
    return false;
  }
  auto* button = dynamic_cast<Button*>(s);
  if (button == nullptr || !button->IsInteractable()) return false;
  // A click needs the release over the control that took the press.
  if (SelectableAt(p) != s) return false;
  button->onClick.Invoke();
  return true;
}

void UiSystem::PointerDown(Vec2 screenPixels) { Down(pointer_, screenPixels); }
void UiSystem::PointerMove(Vec2 screenPixels) { Move(pointer_, screenPixels); }
void UiSystem::PointerUp(Vec2 screenPixels) { Up(pointer_, screenPixels); }

// ---------------------------------------------------------------------------
// Helpers

Vec2 UiSystem::ScreenCenterOf(const RectTransform& rect) { return rect.ScreenCenter(); }

bool UiSystem::Click(Button& button) {
  UiSystem& ui = Engine::Current().System<UiSystem>();
  const std::string who = "UiSystem::Click('" + button.name() + "')";
  const RectTransform* rect = button.GetComponent<RectTransform>();
  if (rect == nullptr) {
    Debug::LogWarning(who + ": the button has no RectTransform; not clicked");
    return false;
  }
  const Vec2 centre = ScreenCenterOf(*rect);
  if (!button.isActiveAndEnabled()) {
    Debug::LogWarning(who + ": the button is inactive or disabled; not clicked");
    return false;
  }
  if (ui.SelectableAt(centre) != &button) {
    const Graphic* top = ui.Raycast(centre);
    Debug::LogWarning(who + ": not clicked at " + PixelText(centre) + ": " +
                      (top != nullptr ? "'" + top->name() + "' takes the pointer there"
                                      : std::string("nothing there takes the pointer (the button needs a graphic "
                                                    "with raycastTarget on an active canvas)")));
    return false;
  }
  PointerState tap;
  ui.Down(tap, centre);
  if (!ui.Up(tap, centre)) {
    Debug::LogWarning(who + ": the button is not interactable; not clicked");
    return false;
  }
  return true;
}

void UiSystem::SyncTransforms() {
  for (const Canvas* canvas : CanvasesInDrawOrder()) {
    SyncCanvasTransform(*canvas);
    const UiPlacement placement = canvas->placement();
    const Mat4 world = canvas->worldFromScreen();
    for (Transform* child : canvas->transform().children()) SyncTree(child->gameObject(), placement, true, world);
  }
}

}  // namespace egg
