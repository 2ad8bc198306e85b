// The bot playing in the desktop window. The window runs its frames as ever, each a fixed step
// of play, and draws them; the bot runs on a thread of its own and takes its turn between two
// frames (after each Engine::Frame), so that it and the game never run at once.
#pragma once

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/bot/autoplay.h"
#include "platform/recording/scripted_input.h"

namespace egg::headless {

class WindowAutoplay final : public AutoplayScreen {
 public:
  // `frameSeconds`: the step of play each of the window's frames is given.
  WindowAutoplay(AutoplayOptions options, double frameSeconds, std::ostream& out);
  ~WindowAutoplay() override;  // Stop()
  WindowAutoplay(const WindowAutoplay&) = delete;
  WindowAutoplay& operator=(const WindowAutoplay&) = delete;

  // What the engine reads the pointer from instead of the mouse (DesktopDesc::wrapInput).
  std::shared_ptr<ScriptedInput> finger() const { return finger_; }
  // The bot's turn, after each of the window's frames (DesktopDesc::afterFrame): it starts
  // playing on the first and runs until it asks for the next frame. False once it is done.
  bool AfterFrame(Engine& engine);
  // With the engine still there: a bot still playing (the window was closed) is let run out
  // without frames, which ends it at its next wait; then its thread is joined.
  void Stop();
  bool passed() const { return passed_; }
  const std::string& error() const { return error_; }

  Engine& engine() override { return *engine_; }
  ScriptedInput& input() override { return *finger_; }
  void Frame() override;  // on the bot's thread: gives the turn back until the next frame has run
  long long FramesFor(double seconds) const override;

 private:
  void Play();

  AutoplayOptions options_;
  double frameSeconds_;
  std::ostream& out_;
  std::shared_ptr<ScriptedInput> finger_ = std::make_shared<ScriptedInput>();
  Engine* engine_ = nullptr;
  std::mutex mutex_;
  std::condition_variable turn_;
  bool botTurn_ = false;  // who runs: the bot, or the window
  bool done_ = false;
  bool stopping_ = false;
  bool passed_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace egg::headless
