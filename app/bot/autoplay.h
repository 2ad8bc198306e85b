// The autoplay bot: plays levels of the game scene through the scripted finger only, aiming
// its taps at what it reads in the scene, the way a player looks at the screen. It prints one
// line per level and a summary, and stops with a clear message when a stage does not move on.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/headless/headless_app.h"

namespace egg::headless {

// What the bot plays on: the game's engine, the scripted finger it reads the pointer from,
// and frames of a fixed length run when the bot asks. A headless app is one; the desktop
// window is another (window_autoplay.h).
class AutoplayScreen {
 public:
  virtual ~AutoplayScreen() = default;
  virtual Engine& engine() = 0;
  virtual ScriptedInput& input() = 0;
  // Runs one frame.
  virtual void Frame() = 0;
  // Frames that cover `seconds` of play, rounded up (0 for none).
  virtual long long FramesFor(double seconds) const = 0;
  void RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) Frame();
  }
};

struct AutoplayOptions {
  int levels = 3;
  enum class Skill { match, random } skill = Skill::match;   // dip the target colours, or any
  enum class Reward { normal, twice } reward = Reward::normal;  // next-level button or the rewarded ad
  double stageTimeoutSeconds = 60;  // simulated seconds a stage may take before the bot gives up
};

struct AutoplayLevel {
  int level = 0;               // the level number played
  std::string variation;       // the catalogue entry's name
  std::string upper, lower;    // the egg's two slot colours at the end
  float rating = 0;            // 0..1, as the win panel showed it
  int coinsEarned = 0;         // the balance's change
  int balance = 0;             // coins after the level
  double seconds = 0;          // simulated seconds from the level's load to the next load
};

class Autoplay {
 public:
  Autoplay(HeadlessApp& app, AutoplayOptions options, std::ostream& out);
  Autoplay(AutoplayScreen& screen, AutoplayOptions options, std::ostream& out);
  // Plays the levels from the stored progress; false with error() set when something did not
  // happen in time or the scene is not the game.
  bool Run();
  const std::vector<AutoplayLevel>& played() const { return played_; }
  const std::string& error() const { return error_; }

 private:
  bool PlayLevel();
  bool Colour();
  bool Spray();
  bool Decorate();
  bool Finish(AutoplayLevel& report);

  // Taps: press where the finger should go, one frame, release, one frame.
  void TapAt(Vec2 screen);
  bool TapObject(const GameObject& object, const char* what);
  bool TapNext();
  // Runs frames until `done` holds, or fails after the stage timeout naming `what`.
  template <class Done>
  bool WaitUntil(Done done, const std::string& what);
  bool Fail(std::string message);

  std::unique_ptr<AutoplayScreen> headless_;  // the screen of a headless app, when given one
  AutoplayScreen& app_;
  AutoplayOptions options_;
  std::ostream& out_;
  std::vector<AutoplayLevel> played_;
  std::string error_;
};

}  // namespace egg::headless
