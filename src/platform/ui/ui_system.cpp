// Pointer routing for the UI: the hit test over all canvases, the press → release rule of
// buttons, slider drags, the pointer-over-UI answer for game code, and the mirror of the
// layout into the Transforms of UI elements.
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Bit for bit: a value that reads the same in every bit gives the same results downstream.
// Word by word, for the small all-float structs compared here in every pass.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(uint32_t) == 0, "compared as whole words");
  constexpr size_t kWords = sizeof(T) / sizeof(uint32_t);
  uint32_t x[kWords], y[kWords];
  std::memcpy(x, &a, sizeof(T));
  std::memcpy(y, &b, sizeof(T));
  uint32_t differ = 0;
  for (size_t i = 0; i < kWords; ++i) differ |= x[i] ^ y[i];
  return differ == 0;
}

uint64_t WordOf(Vec2 v) {
  static_assert(sizeof(Vec2) == sizeof(uint64_t), "a Vec2 is two floats");
  uint64_t w;
  std::memcpy(&w, &v, sizeof w);
  return w;
}

void SyncCanvasTransform(const Canvas& canvas, float scale) {
  Transform& t = canvas.transform();
  const Engine& engine = Engine::Current();
  const Vec3 centre{static_cast<float>(engine.screenWidth()) * 0.5f, static_cast<float>(engine.screenHeight()) * 0.5f, 0};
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
      // The layout was synced a moment ago: the hit test reads it as it stands.
      bool over = false;
      VisitRaycastHits(p, true, [&over](Graphic*) {
        over = true;
        return true;
      });
      pointerOverUI_ = over;
      if (input->pressedThisFrame()) {
        PointerDown(p);
      } else if (input->releasedThisFrame()) {
        PointerUp(p);
      } else if (input->held()) {
        PointerMove(p);
      }
      break;
    }
    case FramePhase::animation:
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
  plans_.erase(std::remove_if(plans_.begin(), plans_.end(), [&canvas](const CanvasPlan& p) { return p.canvas == &canvas; }),
               plans_.end());
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() const {
  std::vector<Canvas*> out;
  SortedCanvases(out);
  return out;
}

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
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
}

std::vector<Graphic*> UiSystem::GraphicsInDrawOrder(const Canvas& canvas) const {
  std::vector<Graphic*> out;
  for (const DrawItem& item : DrawItemsOf(canvas)) out.push_back(item.graphic);
  return out;
}

// ---------------------------------------------------------------------------
// Hit tests

// Calls visit(Graphic*) for each graphic that takes the pointer at the point, top-most first,
// until visit returns true. The rectangle test comes before the walk up the canvas groups:
// both only read, and the first rules out nearly everything. `placementsCurrent`: the caller
// synced the layout just before, with nothing run in between.
template <class Visit>
void UiSystem::VisitRaycastHits(Vec2 screenPixels, bool placementsCurrent, Visit&& visit) const {
  std::vector<Canvas*>& canvases = canvasScratch_;
  SortedCanvases(canvases);
  for (size_t c = canvases.size(); c-- > 0;) {
    CanvasPlan* plan = nullptr;
    for (CanvasPlan& kept : plans_) {
      if (kept.canvas == canvases[c]) plan = &kept;
    }
    const bool current = placementsCurrent && plan != nullptr && plan->structure == Transform::structureVersion();
    CanvasPlan& p = current ? *plan : PlanOf(*canvases[c], false);
    const std::vector<CanvasPlan::Drawable>& drawables = Drawables(p);
    for (size_t i = drawables.size(); i-- > 0;) {
      const CanvasPlan::Drawable& d = drawables[i];
      Graphic* g = d.graphic;
      const UiPlacement& placement = d.element >= 0 ? p.placements[static_cast<size_t>(d.element)] : p.placement;
      if (!g->raycastTarget || !placement.ContainsScreenPoint(screenPixels)) continue;
      if (!CanvasGroup::AllowsRaycasts(g->gameObject())) continue;
      if (visit(g)) return;
    }
  }
}

std::vector<Graphic*> UiSystem::RaycastAll(Vec2 screenPixels) const {
  std::vector<Graphic*> hits;
  VisitRaycastHits(screenPixels, false, [&hits](Graphic* g) {
    hits.push_back(g);
    return false;
  });
  return hits;
}

Graphic* UiSystem::Raycast(Vec2 screenPixels) const {
  Graphic* hit = nullptr;
  VisitRaycastHits(screenPixels, false, [&hit](Graphic* g) {
    hit = g;
    return true;
  });
  return hit;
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

// Mirrors the layout into the Transforms below each canvas, inactive objects included, so
// that a hidden element reads its right world position the moment it is shown.
void UiSystem::SyncTransforms() {
  ++syncRound_;
  std::vector<Canvas*>& canvases = canvasScratch_;
  SortedCanvases(canvases);
  for (Canvas* canvas : canvases) {
    // Asked once for both: writing the canvas's Transform leaves the scale as it is.
    const float scale = canvas->ScaleFactorInUse();
    SyncCanvasTransform(*canvas, scale);
    PlanOf(*canvas, true, &scale);
  }
  // The writes of these passes are their own (each writes its canvas's elements only); a plan
  // synced in this round reads the writes after it on the list in the next.
  Transform::ClearWatchedWrites();
}

// ---------------------------------------------------------------------------
// Plans

UiSystem::CanvasPlan& UiSystem::PlanOf(Canvas& canvas, bool sync, const float* scale) const {
  CanvasPlan* plan = nullptr;
  for (CanvasPlan& p : plans_) {
    if (p.canvas == &canvas) plan = &p;
  }
  if (plan == nullptr) {
    plans_.emplace_back();
    plan = &plans_.back();
    plan->canvas = &canvas;
  }
  if (plan->objects.empty() || plan->structure != Transform::structureVersion()) BuildPlan(*plan);
  RefreshPlan(*plan, sync, scale);
  return *plan;
}

void UiSystem::BuildPlan(CanvasPlan& plan) const {
  plan.structure = Transform::structureVersion();
  plan.objects.clear();
  plan.elements.clear();
  plan.known = false;
  plan.indirect = false;
  plan.settled = CanvasPlan::kNone;
  plan.serial = ++planSerial_;
  plan.subtreeEnd.clear();
  struct Walk {
    CanvasPlan& plan;
    void Run(GameObject& object, int layoutParent, bool direct) {
      const size_t index = plan.objects.size();
      PlanObject o;
      o.object = &object;
      o.graphic = object.GetComponent<Graphic>();
      int childLayout = layoutParent;
      if (RectTransform* rect = object.GetComponent<RectTransform>()) {
        object.transform().WatchLocalWrites(uint64_t{plan.serial} << 32 | plan.elements.size());
        rect->watched_.on = true;
        plan.indirect = plan.indirect || !direct;
        PlanElement e;
        e.rect = rect;
        e.transform = &object.transform();
        e.parentSlot = static_cast<uint32_t>(layoutParent + 1);
        e.state = direct ? PlanElement::kDirect : 0;
        o.element = static_cast<int>(plan.elements.size());
        childLayout = o.element;
        plan.elements.push_back(e);
        plan.subtreeEnd.push_back(0);
      }
      plan.objects.push_back(o);
      const bool childrenDirect = o.element >= 0;
      for (Transform* child : object.transform().children()) Run(child->gameObject(), childLayout, childrenDirect);
      plan.objects[index].end = plan.objects.size();
      if (o.element >= 0) plan.subtreeEnd[static_cast<size_t>(o.element)] = static_cast<uint32_t>(plan.elements.size());
    }
  };
  GameObject& root = plan.canvas->gameObject();
  PlanObject top;
  top.object = &root;
  top.graphic = root.GetComponent<Graphic>();
  top.element = root.GetComponent<RectTransform>() != nullptr ? -2 : -1;  // -2: drawn at the canvas's placement
  plan.objects.push_back(top);
  Walk walk{plan};
  for (Transform* child : root.transform().children()) walk.Run(child->gameObject(), -1, true);
  plan.objects[0].end = plan.objects.size();
  plan.placements.assign(plan.elements.size(), UiPlacement{});
  plan.serials.assign(plan.elements.size() + 1, 0);
  plan.drawKnown = false;
}

// Works each element's placement out again only where an input moved: its layout fields (bit
// for bit), its Transform (localVersion), or its layout parent's placement (serial). With
// `sync` the element's Transform is brought in line as well; SyncTransform on an element whose
// inputs are as they were when it last ran changes nothing, so it is skipped, except below
// objects without a RectTransform, where it follows their world placement and always runs.
void UiSystem::RefreshPlan(CanvasPlan& plan, bool sync, const float* scale) const {
  uint64_t stamp = 0;
  const UiPlacement& canvasPlacement = plan.canvas->CachedPlacement(stamp, scale);
  if (!plan.known || stamp != plan.canvasStamp) {
    if (!plan.known || !SameBits(canvasPlacement, plan.placement)) {
      plan.placement = canvasPlacement;
      plan.serials[0] = ++placementSerial_;
      plan.known = true;
    }
    plan.canvasStamp = stamp;
  }
  const CanvasPlan::Settled wanted = sync ? CanvasPlan::kSynced : CanvasPlan::kPlaced;
  const bool settled = plan.settled >= wanted && !plan.indirect && plan.settledCanvasStamp == stamp &&
                       plan.settledLayout == RectTransform::layoutVersion() &&
                       plan.settledLocal == Transform::watchedLocalVersion();
  const bool syncedLastRound = plan.syncRound + 1 == syncRound_;
  if (sync) plan.syncRound = syncRound_;
  if (settled) return;
  if (sync) {
    if (!syncedLastRound || !SyncWritten(plan, stamp)) RefreshElements<true>(plan, 0, plan.elements.size());
  } else {
    RefreshElements<false>(plan, 0, plan.elements.size());
  }
  // Taken after the pass, which writes Transforms and takes moved ones in itself.
  plan.settled = wanted;
  plan.settledLayout = RectTransform::layoutVersion();
  plan.settledLocal = Transform::watchedLocalVersion();
  plan.settledCanvasStamp = stamp;
}

bool UiSystem::SyncWritten(CanvasPlan& plan, uint64_t canvasStamp) const {
  // The last pass was a sync pass of the last round, at this canvas placement and in this
  // tree, and since then nothing freed anything: then the elements whose fields or Transform
  // were written are on the list, and only their subtrees can read other inputs (a parent's
  // placement) than the pass left them with.
  if (plan.settled != CanvasPlan::kSynced || plan.indirect || plan.settledCanvasStamp != canvasStamp ||
      !Transform::WatchedWritesIntact()) {
    return false;
  }
  std::vector<uint32_t>& written = writtenScratch_;
  written.clear();
  for (const Transform* t : Transform::WatchedWrites()) {
    // The tag: the plan's serial and the element's place in it (checked all the same).
    const uint64_t tag = t->watchTag();
    const size_t i = static_cast<uint32_t>(tag);
    if (tag >> 32 == plan.serial && i < plan.elements.size() && plan.elements[i].transform == t) {
      written.push_back(static_cast<uint32_t>(i));
    }
  }
  std::sort(written.begin(), written.end());
  size_t done = 0;
  for (uint32_t i : written) {
    if (i < done) continue;  // inside a subtree already passed over
    done = plan.subtreeEnd[i];
    RefreshElements<true>(plan, i, done);
  }
  return true;
}

template <bool kSync>
void UiSystem::RefreshElements(CanvasPlan& plan, size_t begin, size_t end) const {
  // Unchanged inputs leave an element as it is: with a sync, only once SyncTransform has run
  // on those inputs and the element is a direct child.
  constexpr uint8_t kSkip = kSync ? PlanElement::kKnown | PlanElement::kSynced | PlanElement::kDirect
                                  : PlanElement::kKnown;
  Mat4 world;
  bool haveWorld = false;
  PlanElement* elements = plan.elements.data();
  UiPlacement* placements = plan.placements.data();
  uint64_t* serials = plan.serials.data();
  const size_t count = end;
  for (size_t i = begin; i < count; ++i) {
    PlanElement& e = elements[i];
    // The elements' own objects lie all over the heap and a pass touches little else: ask for
    // the next ones' while this one is compared.
    if (i + 3 < count) {
      const PlanElement& ahead = elements[i + 3];
      __builtin_prefetch(ahead.rect);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.rect) + 64);
      __builtin_prefetch(ahead.transform);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.transform) + 64);
    }
    RectTransform& rect = *e.rect;
    const uint64_t parentSerial = serials[e.parentSlot];
    PlanElement::Fields fields{{WordOf(rect.anchoredPosition()), WordOf(rect.sizeDelta()), WordOf(rect.anchorMin()),
                                WordOf(rect.anchorMax()), WordOf(rect.pivot())}};
    // All compared without branching: nearly every element is unchanged.
    const uint64_t differ = (parentSerial ^ e.parentSerial) | (e.transform->localVersion() ^ e.localVersion) |
                            (fields.words[0] ^ e.fields.words[0]) | (fields.words[1] ^ e.fields.words[1]) |
                            (fields.words[2] ^ e.fields.words[2]) | (fields.words[3] ^ e.fields.words[3]) |
                            (fields.words[4] ^ e.fields.words[4]);
    if (differ == 0 && (e.state & kSkip) == kSkip) continue;
    const UiPlacement& parentPlacement = e.parentSlot == 0 ? plan.placement : placements[e.parentSlot - 1];
    if constexpr (kSync) {
      if (!haveWorld) {
        world = plan.canvas->worldFromScreen();
        haveWorld = true;
      }
      rect.SyncTransform(parentPlacement, (e.state & PlanElement::kDirect) != 0, world);
      fields = {{WordOf(rect.anchoredPosition()), WordOf(rect.sizeDelta()), WordOf(rect.anchorMin()), WordOf(rect.anchorMax()),
                 WordOf(rect.pivot())}};
    }
    const UiPlacement placement = RectTransform::PlaceIn(parentPlacement, rect);
    if ((e.state & PlanElement::kKnown) == 0 || !SameBits(placement, placements[i])) {
      placements[i] = placement;
      serials[i + 1] = ++placementSerial_;
    }
    e.state = static_cast<uint8_t>((e.state & PlanElement::kDirect) | PlanElement::kKnown |
                                   (kSync ? PlanElement::kSynced : 0));
    e.fields = fields;
    e.localVersion = e.transform->localVersion();
    e.parentSerial = parentSerial;
  }
}

const std::vector<UiSystem::CanvasPlan::Drawable>& UiSystem::Drawables(CanvasPlan& plan) const {
  const uint64_t activity = Engine::Current().activityVersion();
  if (plan.drawKnown && plan.drawActivity == activity) return plan.drawables;
  plan.drawKnown = true;
  plan.drawActivity = activity;
  std::vector<CanvasPlan::Drawable>& out = plan.drawables;
  out.clear();
  const std::vector<PlanObject>& objects = plan.objects;
  for (size_t i = 0; i < objects.size();) {
    const PlanObject& o = objects[i];
    if (!o.object->activeInHierarchy()) {
      i = o.end;  // an inactive object hides its whole subtree
      continue;
    }
    ++i;
    Graphic* g = o.graphic;
    if (g == nullptr || !g->isActiveAndEnabled()) continue;
    // Without a RectTransform the graphic is not drawn; rectTransform() says so once.
    if (o.element == -1) {
      g->rectTransform();
      continue;
    }
    out.push_back({g, o.element >= 0 ? o.element : -1});
  }
  return out;
}

}  // namespace egg
