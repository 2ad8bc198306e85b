// Booting the engine with its services and the first scene, one frame, and the work that
// waits until the first frame is on screen.
#include "app/host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "content/audio/sound_bank.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/core/log.h"

namespace egg {

Host::Host(HostDesc desc) : desc_(std::move(desc)) {
  const auto step = [this](const char* name) {
    if (desc_.onBootStep) desc_.onBootStep(name);
  };
  engine_ = std::make_unique<Engine>(desc_.engine);
  step("Engine and its services");
  if (desc_.startDevices) {
    const bool started = desc_.startDevices(*engine_);
    step("the devices' start (the renderer)");
    if (!started) {
      engine_.reset();
      return;
    }
  }
  if (desc_.registerScenes) {
    desc_.registerScenes(*engine_);
    step("scenes registered (content)");
  }
  if (desc_.personPlays) {
    if (auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk())) network->SetScreensEnabled(true);
    step("the ad network's screens on");
  }
  if (desc_.renderPicture || desc_.drawPictureOnGpu) RedrawPictures();
  if (!desc_.firstScene.empty()) {
    LoadScene(desc_.firstScene);
    step("the first scene loaded");
  }
}

// The engine takes its services with it: the scene's last OnDestroy hooks run first, then
// the preferences are saved where the description asks for it.
Host::~Host() = default;

bool Host::LoadScene(std::string_view name) {
  if (!running()) return false;
  const int before = engine_->sceneLoadCount();
  engine_->LoadSceneImmediate(name);  // warns itself about an unknown name
  return engine_->sceneLoadCount() != before;
}

void Host::Frame(double realSeconds) {
  if (!running()) return;
  engine_->Frame(realSeconds);
  ++framesRun_;
}

void Host::RedrawPictures() {
  pictures_.reset();  // drops a picture under way first
  pictures_ = std::make_unique<content::ReferencePictureQueue>();
  if (desc_.drawPictureOnGpu) pictures_->SetGpuDraw(desc_.drawPictureOnGpu);
}

bool Host::workAfterFrameDone() const {
  return pictures_ == nullptr || (pictures_->done() && soundsWarm_);
}

bool Host::RunWorkAfterFrame() {
  if (!running() || framesRun_ == 0 || pictures_ == nullptr) return false;
  const auto start = std::chrono::steady_clock::now();
  const bool worked = RunOnePieceOfWork();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (worked) slowestWorkSeconds_ = std::max(slowestWorkSeconds_, seconds);
  return worked;
}

bool Host::RunOnePieceOfWork() {
  if (!picturesPaused_ && !pictures_->done()) {
    // A few steps of one a frame, on a time budget, the current level's first, so that no
    // frame runs long; the textures are the HUD's own, so the picture on screen changes in
    // place.
    const auto start = std::chrono::steady_clock::now();
    pictures_->RunFor(content::kWarmUpSecondsPerFrame, desc_.renderPicture);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    slowestPictureMs_ = std::max(slowestPictureMs_, ms);
    if (pictures_->done()) {
      Debug::Log(desc_.logName + ": reference pictures done by frame " + std::to_string(framesRun_ + 1) +
                 "; the slowest step held its frame " + std::to_string(std::lround(slowestPictureMs_)) + " ms");
    }
    return true;
  }
  if (soundsWarm_) return false;
  // The sounds not played yet, synthesised one a frame (the tune, the longest, in about
  // 11 ms), so that no first play waits for its samples.
  soundsWarm_ = !content::WarmUpNextGameSound();
  return !soundsWarm_;
}

}  // namespace egg
