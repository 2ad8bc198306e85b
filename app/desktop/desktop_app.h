// The game in a desktop window: the engine on the real clock with the devices of a computer
// (GLFW window and mouse, OpenGL ES renderer, OpenAL sound, the player's preference file,
// JSON-lines analytics, the desktop share sheet). Built only where those libraries exist
// (EGG_DESKTOP); main.cpp falls back to the headless runner elsewhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/loading_card.h"
#include "app/host.h"
#include "platform/glfw/glfw_look_warmer.h"
#include "platform/glfw/glfw_window.h"
#include "platform/scene/engine.h"
#include "platform/render/render_scale_governor.h"

namespace egg {

class GlRenderer;
class OpenAlAudioBackend;

struct DesktopDesc {
  // The window's client area in screen coordinates (see GlfwWindowDesc); a portrait phone.
  int windowWidth = 540;
  int windowHeight = 960;
  uint32_t seed = 1;  // random seed of the engine
  // Empty preferences in memory and no analytics file: the run leaves the data folder alone.
  bool freshPreferences = false;
  // With freshPreferences false: the preference file ("" = the player's own,
  // DefaultPreferencesPath()); analytics are appended to DefaultAnalyticsPath().
  std::string preferencesFile;
  // Real seconds after the first frame at which the window closes by itself; 0: it stays
  // open until the player closes it.
  double quitAfterSeconds = 0;
  // A PNG of the last frame drawn, written when the window closes ("" = none).
  std::string screenshotFile;
  // Seconds of play each frame is given, whatever the real time between frames (a bot playing
  // in the window); 0: the real time, as a player plays.
  double fixedFrameSeconds = 0;
  // A person plays (HostDesc::personPlays: the test ads wait for them to close); false for a
  // bot playing in the window, for which the ads close themselves as headless.
  bool personPlays = true;
  // Frames per second at most, for displays where the swap does not wait for the refresh
  // (virtual displays, some drivers); 0: no limit beyond vsync.
  int frameRateCap = 240;
  // When the process started, for the "first frame shown" line.
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
  // Registers the scenes LoadScene may name (content's RegisterScenes for the game).
  std::function<void(Engine&)> registerScenes;
  // Called after each Engine::Frame with the real step it was given (a session recorder).
  std::function<void(double realSeconds)> afterFrame;
  // Draw the 3D at a smaller scale while frames miss 60 Hz (RenderScaleGovernor); a run that
  // saves a screenshot keeps full size.
  bool adaptiveRenderScale = true;
  // Samples per pixel of the 3D (GlRenderer::msaaSamples); below 0: 4 where the driver
  // rasterises in hardware and none on a software rasteriser, switched off for the rest of
  // the session once frames miss 60 Hz (before the render scale is lowered).
  int msaaSamples = -1;
  // The 3D's scale from the first frame on (GlRenderer::renderScale).
  float renderScale = 1;
  // Worker threads whose own GL contexts draw each look of the first frame ahead of the
  // window, so that a software rasteriser's shader cache has their code when the window
  // draws (GlfwLookWarmer); below 0: one fewer
  // than the processor's cores, 1 to 3; 0: none, every look built as the window draws it.
  int lookThreads = -1;
  // The loading card (loading_card.h) on screen at once, its bar filling while the game
  // starts, until the game's first frame.
  bool loadingCard = true;
  // Given the window's mouse, returns what the engine reads the pointer from (a session
  // recorder wraps it); null: the mouse itself.
  std::function<std::shared_ptr<InputBackend>(std::shared_ptr<InputBackend>)> wrapInput;
};

class DesktopApp {
 public:
  using Clock = std::chrono::steady_clock;
  // Opens the window and boots the engine with the desktop's devices. When the window or the
  // renderer cannot start, isOpen() is false and the reason has been logged.
  explicit DesktopApp(const DesktopDesc& desc = {});
  // Tears the scene down with the GL context still current; the engine then saves unsaved
  // preferences.
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  bool isOpen() const { return host_ != nullptr; }
  // Loads scene `name` before the first frame. False, with a warning, for an unknown name.
  bool LoadScene(std::string_view name);

  // Runs frames on the real clock until the window closes: each frame Engine::Frame(real
  // seconds since the previous one), which renders, then the swap and the window's events.
  // Returns the exit status: 0, or 1 when the screenshot could not be written.
  int Run();

  Engine& engine() { return host_->engine(); }
  Host& host() { return *host_; }
  GlfwWindow& window() { return *window_; }
  uint64_t framesShown() const { return framesShown_; }

 private:
  bool WriteScreenshot();
  // The longest time between two swaps in the first second after the first frame, logged
  // once: how long the window stood still while it was still drawing reference pictures.
  void NoteFrameShown(std::chrono::steady_clock::time_point swapped, bool closing);
  // Sets the renderer's msaaSamples from the desc and what the driver offers, with a log line;
  // on a software rasteriser the render-scale governor steps straight to half size.
  void ChooseMultisampling();
  int framesWithoutWork_ = 0;  // frames in a row that left the work after a frame for later
  // The first frame: its looks noted without drawing and drawn ahead by the look warmer
  // while the window waits, then the warmer stopped and the frame drawn for real.
  void DrawFirstFrameWithLooksAhead(double elapsed);
  // Ends the workers (after the look in hand), so that only the window builds shader code.
  void StopLookWarmer();

  DesktopDesc desc_;
  // Declared before the host, so the engine (and its renderer's GL objects) goes first.
  std::unique_ptr<GlfwWindow> window_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<LoadingCard> card_;  // until the game's first frame
  float cardProgress_ = 0;
  Clock::time_point cardShown_{};
  // Draws the card with its bar at `progress` and swaps (without waiting for the refresh).
  void ShowCard(float progress);
  std::unique_ptr<GlfwLookWarmer> lookWarmer_;  // until the first frame is drawn
  GlRenderer* renderer_ = nullptr;
  RenderScaleGovernor scaleGovernor_;
  OpenAlAudioBackend* sound_ = nullptr;  // the OpenAL device when one opened
  uint64_t framesShown_ = 0;
  std::chrono::steady_clock::time_point firstSwap_{}, lastSwap_{};
  double longestFrameMs_ = 0;
  bool longestFrameLogged_ = false;
};

}  // namespace egg
