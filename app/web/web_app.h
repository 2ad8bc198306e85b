// The game in a phone's browser: the engine on the page's clock (one frame per animation
// frame), drawing with WebGL 2 into the page's canvas, with the browser's devices (touch and
// mouse, WebAudio, localStorage, navigator.vibrate, Web Share, the console) and the local test
// ad network's screens. The tab going to the background pauses the game and its sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/bot/session_record.h"
#include "app/host.h"
#include "platform/core/json.h"
#include "platform/scene/engine.h"
#include "platform/web/console_log_sink.h"
#include "platform/web/web_canvas.h"

namespace egg {

class AudioClip;
class GlRenderer;
class WebAudioBackend;
class WebInputBackend;

// The 3D's share of the drawing buffer where the GPU is drawn in software: one 3D pixel to
// 1.5 CSS pixels, no less than half the buffer and never more than all of it (1 at a
// device pixel ratio up to 1.5, 0.75 at 2, 0.5 at 3).
float SoftwareRenderScale(double pixelRatio);

struct WebAppDesc {
  uint32_t seed = 1;  // random seed of the engine
  std::string scene = "game";  // the scene loaded first
  // Longest real step one frame accounts for, seconds: a longer gap (a stall, a debugger
  // pause) counts as this much, so nothing jumps.
  double maximumStepSeconds = 0.25;
  // Registers the scenes LoadScene may name (content's RegisterScenes for the game).
  std::function<void(Engine&)> registerScenes;
  // Keep a session record (the page's ?record): RecordText() gives it for a download.
  bool record = false;
  std::string version;  // the build's version, for the record
};

class WebApp {
 public:
  // Opens the canvas and boots the engine with the browser's devices and the first scene.
  // When the canvas or WebGL 2 cannot start, isRunning() is false and the log says why.
  explicit WebApp(const WebAppDesc& desc);
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  bool isRunning() const { return host_ != nullptr; }

  // One animation frame at `nowMilliseconds` (the page's clock): the canvas follows the
  // window, then Engine::Frame(real seconds since the previous frame), which draws.
  // Nothing runs while the page is hidden.
  void Frame(double nowMilliseconds);
  // The page was hidden (another tab, the phone locked) or shown again.
  void SetHidden(bool hidden);
  bool hidden() const { return hidden_; }
  // The browser took the WebGL context away (nothing is drawn) or gave it back (the
  // renderer builds its GL objects again and draws on).
  void SetContextLost(bool lost);
  bool contextLost() const { return contextLost_; }

  // The state the browser test reads (window.eggState): see docs/web.md.
  Json StateJson() const;
  // The session record so far, closed with the state as it is now ("" when not recording).
  std::string RecordText() const;

  // The spoken thank-yous' pack the page fetched after the first frame (content/audio/
  // spoken_thanks.h): the customers speak them from now on instead of singing chimes. A
  // damaged pack is as if it had not come.
  void TakeVoices(const unsigned char* bytes, size_t size);
  // The pack did not come (`why`): one warning, and the chimes stay.
  void VoicesFailed(const std::string& why);
  // "chimes" until the pack has come, then "spoken"; "failed" when it did not come.
  const std::string& voices() const { return voices_; }

  uint64_t framesShown() const { return framesShown_; }
  // performance.now() when the first frame had been drawn, milliseconds; 0 before.
  double firstFrameMilliseconds() const { return firstFrameMs_; }

 private:
  void StartRecord();
  // The work that waits for the first frame, run before a frame: the shader programs, then
  // the reference pictures and sounds (Host::RunWorkAfterFrame). False when this frame is
  // not to be drawn, so that the GPU catches up before the driver is asked about programs.
  bool WorkAfterFrame();
  // Wall time the programs' questions may take before one frame, once the GPU has caught up.
  static constexpr double kProgramSecondsPerFrame = 0.004;
  // Programs handed to the driver at once: the first question about them waits for all their links.
  static constexpr int kProgramsAtATime = 4;
  void FitSoftwareRenderScale();

  WebAppDesc desc_;
  ConsoleLogSink log_;
  ScopedLogSink logScope_;
  WebCanvas canvas_;
  std::unique_ptr<Host> host_;
  GlRenderer* renderer_ = nullptr;
  WebAudioBackend* sound_ = nullptr;
  WebInputBackend* input_ = nullptr;
  bool hidden_ = false;
  bool contextLost_ = false;
  bool programsDone_ = false;  // every program the first frame did not need is built
  int caughtUpFrames_ = 0;
  bool softwareGpu_ = false;      // the browser draws WebGL on the CPU (SwiftShader)        // frames in a row that found the GPU caught up
  double lastMs_ = -1;  // the previous frame's clock; -1: none since start or since shown
  uint64_t framesShown_ = 0;
  double firstFrameMs_ = 0;
  double bootStartMs_ = 0;  // performance.now() when the boot began and ended, milliseconds
  double bootEndMs_ = 0;
  std::string voices_ = "chimes";
  std::vector<std::shared_ptr<AudioClip>> voicesToWarm_;  // spoken clips still to be fitted, one a frame
  std::unique_ptr<headless::SessionRecorder> recorder_;  // with desc.record
  std::ostringstream recordText_;
};

}  // namespace egg
