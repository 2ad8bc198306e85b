// Sharing a picture of the decorated egg: a copy of the level's egg is placed in a staging
// set with its own camera, the HUD and the main camera are put away for a few frames, the
// rendered screen is saved as "shared img.png" in the cache folder and handed to the share
// sheet with a subject and a link to the developer's store page; one frame later the scene
// is as it was. CaptureScreen() is bound to the win panel's share control, which this
// component shows only while a capture can run.
#pragma once

#include <string>

#include "platform/camera/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/canvas.h"

namespace egg {

// What the share stages, from the game above the services: the level's egg, of which a copy
// is staged, and the HUD, put away during the capture. The level's stage machine
// (LevelManager, game/progress) implements it; Current() is its registered instance, null when
// the scene has none (ShareSubject::Current is defined with LevelManager).
class ShareSubject {
 public:
  virtual ~ShareSubject() = default;
  static ShareSubject* Current();
  virtual GameObject* ShareEgg() const = 0;  // the level's egg; null when there is none
  virtual GameObject* ShareHud() const = 0;  // the HUD (UIManager's object); null when there is none
};

class ScreenCaptureUtil : public Component {
  EGG_COMPONENT(ScreenCaptureUtil)

  // The scene's references, set while the scene is authored (see Configure).
  struct Setup {
    Ref<Camera> mainCamera;
    Ref<Camera> myCam;
    Ref<Canvas> particlesCanvas;
    Ref<GameObject> screenShotHolder;
    Ref<GameObject> spawnPoint;
    std::string storeLink;
    Ref<GameObject> shareControl;
  };

  static constexpr const char* kSharedFileName = "shared img.png";  // in the cache folder
  static constexpr const char* kShareSubject = "Subject goes here";
  static constexpr float kCopyTweenSeconds = 0.01f;  // the egg copy's authored tween: over at once
  static constexpr float kSettleSeconds = 0.075f;    // game seconds the staged frame settles before it is read

 private:
  Ref<Camera> mainCamera;            // the game's main camera; its scene object is off during a capture
  Ref<Camera> myCam;                 // the staging camera that sees the egg copy
  Ref<Canvas> particlesCanvas;       // drawn through myCam during a capture, through mainCamera otherwise; may be unset
  Ref<GameObject> screenShotHolder;  // the staging set; shown only during a capture
  Ref<GameObject> spawnPoint;        // parent of the egg copy, which sits at its origin, unturned, at unit scale
  std::string storeLink;             // the share text: a link to the developer's store page
  Ref<GameObject> shareControl;      // the control bound to CaptureScreen; shown only while CanCapture()

 public:
  void Configure(const Setup& setup);

  // Shows the share control while a capture can run and hides it otherwise.
  void Update() override;

  // Starts TakeScreenshotAndShare on this component and returns at once. Another press
  // during a capture starts a second, independent one. When no capture can run it logs why
  // and starts nothing.
  void CaptureScreen();
  // A registered LevelManager with a current egg, a registered UIManager, and the staging
  // set and spawn point in place. `why`, when given, says what is missing.
  bool CanCapture(std::string* why = nullptr) const;

  // The capture, step by step with its waits (see the .cpp).
  Sequence TakeScreenshotAndShare();

 private:
  // Reads the whole screen as 24-bit RGB and writes it as a PNG to the shared file. False,
  // with a log line, when it cannot; `path` is the file's path either way (empty when the
  // cache folder cannot be had).
  bool SaveScreenshot(std::string& path) const;
  void SendShareRequest(const std::string& path) const;
};

}  // namespace egg
