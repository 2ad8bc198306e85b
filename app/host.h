// The one way the game starts, whatever runs it: the desktop window, the web page, the
// headless runner and the render benchmark each describe their devices and their loop, and
// the host does the rest the same way for all of them.
//
//   HostDesc desc;
//   desc.engine.audio = std::make_shared<RecordingAudioBackend>();   // the device's backends
//   desc.registerScenes = content::RegisterScenes;
//   desc.firstScene = "game";
//   Host host(desc);
//   while (playing) {
//     host.Frame(realSeconds);     // Engine::Frame, which renders
//     ... present the frame ...
//     host.RunWorkAfterFrame();    // one piece of the work that waits for a shown frame
//   }
//
// Boot, in this order: the engine with every service of desc.engine, the devices' own start
// (desc.startDevices: the renderer), the scenes, the local test network's screens when a
// person plays, then the first scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "content/eggs/reference_pictures.h"
#include "platform/scene/engine.h"

namespace egg {

struct HostDesc {
  // The engine and its services: the device's backends; left out, the silent or in-memory
  // ones (see EngineDesc).
  EngineDesc engine;
  // Runs right after the engine is made, before anything else: the device's own start (the
  // renderer). False: the boot stops there, the engine is gone and running() is false.
  std::function<bool(Engine&)> startDevices;
  // Registers the scenes LoadScene may name (content::RegisterScenes for the game).
  std::function<void(Engine&)> registerScenes;
  // Loaded at the end of the boot; "" loads none (the caller does, or the test builds its own).
  std::string firstScene;
  // A person plays: the local test ad network draws its banner and full-screen ads for them
  // to close. Off in headless runs, where nobody could.
  bool personPlays = false;
  // Draws one camera into a texture (GlRenderer::RenderCameraToTexture). With it, the frames
  // after the first draw each level's reference picture, then warm the game's sounds; without
  // it (headless) the levels keep their drawn stand-ins and sounds are made on first play.
  content::RenderCameraToTexture renderPicture;
  // Given, the pictures are drawn with this instead, on the GPU, and never read back (the
  // page's: renderPicture is then not needed); see content::DrawCameraOnGpu.
  content::DrawCameraOnGpu drawPictureOnGpu;
  // Prefix of the host's own log lines ("Desktop", "web").
  std::string logName = "Host";
  // Told the name of each boot step as it ends, for the start-up benchmark.
  std::function<void(const char* step)> onBootStep;
};

class Host {
 public:
  explicit Host(HostDesc desc);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // False when desc.startDevices refused; the log says why.
  bool running() const { return engine_ != nullptr; }
  Engine& engine() { return *engine_; }
  const Engine& engine() const { return *engine_; }

  // Loads scene `name` now, between two frames. False, with a warning, for an unknown name.
  bool LoadScene(std::string_view name);

  // One frame of `realSeconds` of real time: Engine::Frame, which renders where a renderer is.
  void Frame(double realSeconds);
  uint64_t framesRun() const { return framesRun_; }

  // After a frame is on screen: a few steps of the reference pictures on a time budget (the
  // level being played first), or, once they are all drawn, one of the game's sounds
  // synthesised; never both, so the two never add up in one frame. Nothing before the first frame, nothing without
  // desc.renderPicture or desc.drawPictureOnGpu, nothing once all is done. True when it did
  // something.
  bool RunWorkAfterFrame();
  // While set, pictures wait (the web page's WebGL context is lost); sounds go on.
  void SetPicturesPaused(bool paused) { picturesPaused_ = paused; }
  // Every picture to be drawn again (they lived only on the GPU, and a new context has lost
  // them): the queue starts over, the level being played first.
  void RedrawPictures();
  // Reference pictures drawn so far, and whether every piece of the work is done.
  int picturesRendered() const { return pictures_ ? pictures_->rendered() : 0; }
  bool picturesDone() const { return pictures_ == nullptr || pictures_->done(); }
  bool workAfterFrameDone() const;
  // The longest one RunWorkAfterFrame has taken so far (wall seconds): what the next one may
  // add to a frame.
  double slowestWorkSeconds() const { return slowestWorkSeconds_; }

 private:
  bool RunOnePieceOfWork();

  HostDesc desc_;
  std::unique_ptr<Engine> engine_;
  uint64_t framesRun_ = 0;
  std::unique_ptr<content::ReferencePictureQueue> pictures_;
  bool picturesPaused_ = false;
  bool soundsWarm_ = false;
  double slowestPictureMs_ = 0;  // the longest the pictures' steps held a frame back
  double slowestWorkSeconds_ = 0;
};

}  // namespace egg
