// Fitting the game to the screen's shape: StepFraming turns the main camera for the spray
// step once the stage machine opens it, and closes in on the covered egg on a landscape
// screen (layout.h has the angles and why; the other steps keep the camera as the level and
// its finale set it); BannerFit lifts the picture clear of the ad banner's strip; HudScaleFit
// lets the HUD grow on a landscape screen, where the portrait layout would shrink to a fifth;
// SafeAreaFit keeps the HUD out of a phone's notch and rounded corners.
#pragma once

#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace egg {
class Camera;
}

namespace egg::content {

class StepFraming : public Component {
  EGG_COMPONENT(StepFraming)

  Vec3 sprayEuler;        // world Euler angles of the spray step's view
  float turnSeconds = 1;  // how long the turn takes
  // The camera's narrowest view across from the spray step on: the pots have gone, so on a
  // narrow phone the egg may fill more of the screen (0 keeps the camera's own).
  float sprayMinHorizontalFieldOfView = 0;
  // The widest view across from the spray step on: a landscape screen would otherwise take in
  // the whole garden, the gun and the mold set where they park beside the play included, so
  // the camera narrows its view to this (0: no limit).
  float sprayMaxHorizontalFieldOfView = 0;
  // Narrower still once the covers have closed round the egg, reached in coveredZoomSeconds
  // (0: no change).
  float coveredMaxHorizontalFieldOfView = 0;
  float coveredZoomSeconds = 0.65f;

  void LateUpdate() override;

 private:
  // Tweens the vertical field of view to show at most `degrees` across.
  void NarrowTo(Camera& camera, float degrees, float seconds);
  bool turned_ = false;
  bool zoomed_ = false;
};

// On the main camera: the 3D picture is lifted by the ad banner's strip along the bottom of
// the screen (the camera's lens shift), so that the scene's lower edge meets the banner's top
// and nothing the player works on stands behind the banner. The hint frame, from whose middle
// the tutorial hand's sweeps are laid out, is lifted alike, so the sweeps stay on the objects.
// Every frame, since the screen may change its size.
class BannerFit : public Component {
  EGG_COMPONENT(BannerFit)

  Ref<Camera> camera;
  Ref<Canvas> canvas;            // the HUD's: its scale turns pixels into canvas units
  Ref<RectTransform> hintFrame;  // stretched over the HUD; design-time
  float bannerHeight = 150;      // canvas units of the ad screens' 1080 × 1920 layout, kept in view

  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
};

// On the canvas's object: the scaler's reference is the portrait layout on a portrait screen
// and a shorter one on a landscape screen, where the HUD's corners are far apart anyway;
// every panel still fits its height.
class HudScaleFit : public Component {
  EGG_COMPONENT(HudScaleFit)

  // An element placed elsewhere on a landscape screen (its portrait place is the authored one).
  struct Placement {
    Ref<RectTransform> rect;
    Vec2 landscapeAnchor;
    Vec2 landscapePosition;
    Vec2 portraitAnchor;    // taken from the element on the first frame
    Vec2 portraitPosition;
  };

  Ref<CanvasScaler> scaler;
  Vec2 portraitReference{1080, 1920};
  Vec2 landscapeReference{1080, 1300};
  std::vector<Placement> placements;

  void Start() override;
  void Update() override;

 private:
  int landscape_ = -1;  // the orientation last applied: 1 landscape, 0 portrait, -1 none yet
};

// On the canvas's object: its stretched roots are inset by the screen's safe-area margins
// (pixels, as the web page reads them from the browser; zero elsewhere), so no HUD element
// sits under a notch, a rounded corner or the home indicator.
class SafeAreaFit : public Component {
  EGG_COMPONENT(SafeAreaFit)

  Ref<Canvas> canvas;                      // whose scale turns pixels into canvas units
  std::vector<Ref<RectTransform>> roots;  // stretched over the canvas; design-time

  // The margins of the screen that may be covered, pixels; negative or not-a-number counts
  // as 0. Kept for every scene load.
  static void SetInsets(float top, float right, float bottom, float left);
  static Vec4 Insets();  // x top, y right, z bottom, w left

  void Start() override { Update(); }
  void Update() override;

 private:
  Vec4 applied_{-1, -1, -1, -1};
  float appliedScale_ = 0;
};

}  // namespace egg::content
