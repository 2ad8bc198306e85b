// The screenshot's staging set and the share control: a hidden holder far below the play
// area with its own camera looking at a spawn point over a little pedestal and a soft
// backdrop, the ScreenCaptureUtil that stages the egg copy there, and a round share button
// next to the win panel's buttons.
#pragma once

#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/ui/selectable.h"
#include "game/services/screen_capture_util.h"

namespace egg::content {

// The share text: the developer's page in the app store.
inline constexpr const char* kDeveloperStorePage = "https://play.google.com/store/apps/developer?id=Egg+Boutique";

namespace share_layout {
// Where the staging set stands, world units: far under the play area, out of the main
// camera's view, which is off during a capture anyway.
inline constexpr Vec3 kHolderPosition{0, -200, 0};
// The staging camera, from the spawn point: in front of the egg and a little above it, on
// the side its face looks to (+z, as for the game's camera), so eyes, visor and the
// avocado's stone show.
inline constexpr Vec3 kCameraOffset{0, 1.1f, 8};
inline constexpr float kCameraFieldOfView = 32;  // degrees: a 2-unit egg fills half the portrait frame
inline constexpr Color kBackground{1.0f, 0.9f, 0.93f, 1};  // the staging camera's clear colour
}  // namespace share_layout

// What AuthorShareStage built.
struct ShareStage {
  Ref<ScreenCaptureUtil> capture;  // on the always-active object "ScreenCaptureUtil"
  Ref<GameObject> holder;          // "ShareStage": screenShotHolder, hidden
  Ref<Camera> camera;              // "ShareCamera": myCam
  Ref<GameObject> spawnPoint;      // "ShareSpawnPoint"
  Ref<Button> shareButton;         // "ShareButton" on the win panel; null without a win panel
};

// Builds the staging set and the capture component for the scene being authored, whose main
// camera is `mainCamera`. The camera-space canvas drawn through `mainCamera` becomes the
// particles canvas and the share button joins the win panel's buttons (the panel of the
// scene's UIManager), when the scene has them. Call it last in the scene's authoring.
ShareStage AuthorShareStage(Camera& mainCamera);

}  // namespace egg::content
