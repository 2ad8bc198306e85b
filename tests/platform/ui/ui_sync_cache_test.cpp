// The UI system works an element's placement out again only when something it depends on
// changed, and its list of what is drawn only when something was switched on or off. These
// tests change each such thing in turn and check, after the next frame (or the next sync
// point of the same frame), that every element's Transform and hit rectangle agree with the
// layout worked out from scratch (RectTransform::position(), placement()), and that exactly
// the shown images take the pointer.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

bool Close(Vec3 a, Vec3 b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

class UiSyncCacheTest : public ::testing::Test {
 protected:
  UiSyncCacheTest() {
    overlay = &MakeCanvas("Overlay");
    GameObject& camObject = engine.CreateGameObject("camera");
    camObject.transform().SetPosition({0, 1, -10});
    camera = &camObject.AddComponent<Camera>();
    world = &MakeCanvas("World");
    world->renderMode = CanvasRenderMode::screenSpaceCamera;
    world->worldCamera = camera;
    world->planeDistance = 5;

    panel = &Element("panel", overlay->gameObject(), {100, -200}, {400, 300});
    child = &Element("child", panel->gameObject(), {20, 30}, {120, 80});
    stretched = &Element("stretched", panel->gameObject(), {0, 0}, {-40, -40});
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    GameObject& plain = engine.CreateGameObject("plain", &panel->transform());  // no RectTransform
    plain.transform().SetLocalPosition({5, 5, 0});
    throughPlain = &Element("throughPlain", plain, {-50, 10}, {60, 60});
    hidden = &Element("hidden", panel->gameObject(), {-100, 0}, {50, 50});
    hidden->gameObject().SetActive(false);
    label = &Element("label", world->gameObject(), {-200, 300}, {200, 100});
    engine.Frame(kFrame);
  }

  Canvas& MakeCanvas(const std::string& name) {
    GameObject& g = engine.CreateGameObject(name);
    g.AddComponent<RectTransform>();
    g.AddComponent<CanvasScaler>();
    return g.AddComponent<Canvas>();
  }
  RectTransform& Element(const std::string& name, GameObject& parent, Vec2 at, Vec2 size) {
    GameObject& g = engine.CreateGameObject(name, &parent.transform());
    RectTransform& r = g.AddComponent<RectTransform>([&](RectTransform& rt) {
      rt.SetAnchoredPosition(at);
      rt.SetSizeDelta(size);
    });
    g.AddComponent<Image>();
    return r;
  }

  // Every element's Transform sits at its pivot as worked out from scratch, every shown image
  // is hit at its centre (over a region the layout from scratch gives it), and no image that
  // is switched off is hit anywhere.
  void ExpectAgreement(const std::string& what) {
    UiSystem& ui = engine.System<UiSystem>();
    for (RectTransform* r : engine.FindObjectsOfType<RectTransform>(true)) {
      if (r->GetComponent<Canvas>() != nullptr) continue;
      EXPECT_TRUE(Close(r->transform().position(), r->position(), 1e-3f))
          << what << ": '" << r->name() << "' Transform at (" << r->transform().position().x << ", "
          << r->transform().position().y << ", " << r->transform().position().z << "), layout at ("
          << r->position().x << ", " << r->position().y << ", " << r->position().z << ")";
      const Image* image = r->GetComponent<Image>();
      if (image == nullptr) continue;
      bool hit = false;
      for (const Graphic* g : ui.RaycastAll(UiSystem::ScreenCenterOf(*r))) hit = hit || g == image;
      const bool shown = image->isActiveAndEnabled() && r->canvas() != nullptr && r->canvas()->isActiveAndEnabled();
      EXPECT_EQ(hit, shown) << what << ": '" << r->name() << (shown ? "' is not hit at its centre" : "' is hit though not shown");
    }
  }

  void MakeEveryKindOfChange();

  Engine engine;
  Canvas* overlay = nullptr;
  Canvas* world = nullptr;
  Camera* camera = nullptr;
  RectTransform* panel = nullptr;
  RectTransform* child = nullptr;
  RectTransform* stretched = nullptr;
  RectTransform* throughPlain = nullptr;
  RectTransform* hidden = nullptr;
  RectTransform* label = nullptr;
};

// Each change after a frame in which the UI found nothing to do: a canvas whose elements all
// hang directly below one another is passed over until a layout field, an element's Transform,
// the tree or the canvas's placement changes, so every one of those must be noticed.
void UiSyncCacheTest::MakeEveryKindOfChange() {
  ExpectAgreement("at the start");
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the parent's anchored position", [&] { panel->SetAnchoredPosition({-250, 400}); }},
      {"the parent's size, which the stretched child follows", [&] { panel->SetSizeDelta({700, 500}); }},
      {"a child's anchors and pivot", [&] {
         child->SetAnchorMin({1, 1});
         child->SetAnchorMax({1, 1});
         child->SetPivot({1, 1});
       }},
      {"the parent's Transform scale and turn", [&] {
         panel->transform().SetLocalScale({1.5f, 1.5f, 1});
         panel->transform().SetLocalRotation(Quat::Euler({0, 0, 20}));
       }},
      {"a child's Transform moved by game code", [&] { child->transform().SetPosition({300, 900, 0}); }},
      {"the object without a RectTransform moved", [&] {
         if (throughPlain != nullptr) throughPlain->transform().parent()->SetLocalPosition({80, -60, 0});
       }},
      {"the same anchored position written again, then the child's offsets", [&] {
         panel->SetAnchoredPosition(panel->anchoredPosition());
         engine.Frame(kFrame);
         child->SetOffsetMin({-70, -20});
         child->SetOffsetMax({90, 60});
       }},
      {"a child stretched over its parent", [&] { child->StretchToParent(); }},
      {"a child's Transform moved locally", [&] { child->transform().SetLocalPosition({-35, 45, 0}); }},
      {"the screen size", [&] { engine.SetScreenSize(720, 1280); }},
      {"the scaler's reference", [&] { overlay->GetComponent<CanvasScaler>()->referenceResolution = {720, 1280}; }},
      {"the scaler switched off for the canvas's own factor", [&] {
         overlay->GetComponent<CanvasScaler>()->SetEnabled(false);
         overlay->scaleFactor = 0.75f;
       }},
      {"a hidden element's fields", [&] { hidden->SetAnchoredPosition({150, 150}); }},
      {"a hidden element shown", [&] { hidden->gameObject().SetActive(true); }},
      {"an image switched off", [&] { child->GetComponent<Image>()->SetEnabled(false); }},
      {"the image switched on again, another one's element hidden", [&] {
         child->GetComponent<Image>()->SetEnabled(true);
         stretched->gameObject().SetActive(false);
       }},
      {"the element shown again", [&] { stretched->gameObject().SetActive(true); }},
      {"a child moved to another parent", [&] { child->transform().SetParent(&stretched->transform(), false); }},
      {"a new element", [&] { Element("late", stretched->gameObject(), {10, -10}, {30, 30}); }},
      {"the camera moved and turned", [&] {
         camera->transform().SetPosition({2, 0, -8});
         camera->transform().SetEulerAngles({10, -15, 0});
       }},
      {"the camera's field of view", [&] { camera->fieldOfView = 40; }},
      {"the camera's lens shift", [&] { camera->lensShift = {0.05f, 0.08f}; }},
      {"the plane distance", [&] { world->planeDistance = 2; }},
      {"a canvas switched off and on", [&] {
         world->SetEnabled(false);
         engine.Frame(kFrame);
         label->SetAnchoredPosition({0, -300});
         world->SetEnabled(true);
       }},
  };
  for (const Case& c : cases) {
    engine.Frame(kFrame);  // nothing changes: the passes after the first find nothing to do
    c.change();
    engine.Frame(kFrame);
    ExpectAgreement(c.what);
  }
}

TEST_F(UiSyncCacheTest, EveryKindOfChangeReachesTheTransformsAndTheHitTest) { MakeEveryKindOfChange(); }

TEST_F(UiSyncCacheTest, EveryKindOfChangeReachesASettledCanvas) {
  engine.Destroy(throughPlain->transform().parent()->gameObject());  // the object without a RectTransform
  throughPlain = nullptr;
  engine.Frame(kFrame);
  MakeEveryKindOfChange();
}

// A canvas is a root canvas while no ancestor holds a Canvas; the answer is kept until a tree
// changes shape, so every change of that kind must show in the canvases drawn.
TEST_F(UiSyncCacheTest, RootCanvasesFollowTheTreesTheyAreIn) {
  UiSystem& ui = engine.System<UiSystem>();
  GameObject& holder = engine.CreateGameObject("holder");
  GameObject& innerObject = engine.CreateGameObject("inner", &panel->transform());
  innerObject.AddComponent<RectTransform>();
  Canvas& inner = innerObject.AddComponent<Canvas>();
  auto drawn = [&] {
    const std::vector<Canvas*> roots = ui.CanvasesInDrawOrder();
    return std::find(roots.begin(), roots.end(), &inner) != roots.end();
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool root;
  };
  const Case cases[] = {
      {"under the overlay canvas", [] {}, false},
      {"moved out to the top", [&] { innerObject.transform().SetParent(nullptr); }, true},
      {"under an object without a canvas", [&] { innerObject.transform().SetParent(&holder.transform()); }, true},
      {"that object given a canvas", [&] { holder.AddComponent<Canvas>(); }, false},
      {"that canvas destroyed", [&] { engine.Destroy(*holder.GetComponent<Canvas>()); }, true},
      {"under the world canvas's child", [&] { innerObject.transform().SetParent(&label->transform()); }, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawn(), inner.isRootCanvas()) << c.what << ": before";
    c.change();
    engine.Frame(kFrame);
    EXPECT_EQ(inner.isRootCanvas(), c.root) << c.what;
    EXPECT_EQ(drawn(), c.root) << c.what;
    ExpectAgreement(c.what);
  }
}

// Moves an element in Update and looks in LateUpdate: the sync after Update (the tween phase)
// has brought its Transform along within the same frame.
class MoverProbe final : public Component {
  EGG_COMPONENT(MoverProbe)
  RectTransform* target = nullptr;
  bool agreed = false;
  void Update() override { target->SetAnchoredPosition(target->anchoredPosition() + Vec2{37, -11}); }
  void LateUpdate() override { agreed = Close(target->transform().position(), target->position(), 1e-3f); }
};

TEST_F(UiSyncCacheTest, AnElementMovedInUpdateIsInPlaceByLateUpdate) {
  MoverProbe& probe = engine.CreateGameObject("mover").AddComponent<MoverProbe>();
  probe.target = child;
  for (int i = 0; i < 3; ++i) {
    engine.Frame(kFrame);
    EXPECT_TRUE(probe.agreed) << "frame " << i;
    probe.agreed = false;
  }
  ExpectAgreement("after the moves");
}

}  // namespace
}  // namespace egg
