// The autoplay bot, one function per play step, each a chain of taps and waits.
#include "app/bot/autoplay.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "app/bot/play_targets.h"
#include "app/headless/object_point.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/core/random.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::headless {

namespace {

// Plays levels by pressing, moving and releasing a scripted finger and running frames in between.
// Run calls PlayLevel for each level, which goes through Colour, Spray, Decorate and Finish in
// that order; the first three end by tapping Next, which lets the following step begin. The steps
// read scene objects to decide where and when to tap, then wait for the scene to show that the tap
// took effect. A step returns false at the first failure, and the message kept by Fail stays
// readable after Run returns. The class below adapts a HeadlessApp, so the steps deal with one
// screen interface.
class HeadlessScreen final : public AutoplayScreen {
 public:
  explicit HeadlessScreen(HeadlessApp& app) : app_(app) {}
  Engine& engine() override { return app_.engine(); }
  ScriptedInput& input() override { return app_.input(); }
  void Frame() override { app_.Frame(); }
  long long FramesFor(double seconds) const override { return app_.FramesFor(seconds); }

 private:
  // Held by reference: the app has to outlive this adapter.
  HeadlessApp& app_;
};

}  // namespace

// app_ is bound to the adapter just made, which works because headless_ is declared before app_
// and members are initialised in declaration order.
Autoplay::Autoplay(HeadlessApp& app, AutoplayOptions options, std::ostream& out)
    : headless_(std::make_unique<HeadlessScreen>(app)), app_(*headless_), options_(options), out_(out) {}

// headless_ stays null here: the caller owns the screen and must keep it alive as long as the bot.
Autoplay::Autoplay(AutoplayScreen& screen, AutoplayOptions options, std::ostream& out)
    : app_(screen), options_(options), out_(out) {}

// The first message wins, so a later failure cannot hide the cause. Returning false lets callers
// write `return Fail(...)`.
bool Autoplay::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

template <class Done>
bool Autoplay::WaitUntil(Done done, const std::string& what) {
  // The timeout is counted in frames, not wall-clock time: 60 s at 60 frames a second gives 3600
  // turns.
  const long long limit = app_.FramesFor(options_.stageTimeoutSeconds);
  for (long long i = 0; i < limit; ++i) {
    if (done()) return true;
    app_.Frame();
  }
  // The loop's last frame may have brought the condition about, so it is checked once more before
  // giving up.
  if (done()) return true;
  return Fail("autoplay: " + what + " did not happen within " + std::to_string(options_.stageTimeoutSeconds) +
              " simulated seconds");
}

// The frame between press and release lets the game see the finger down before it goes up. A tap
// therefore moves the game on by two frames, and anything read before it may have changed.
void Autoplay::TapAt(Vec2 screen) {
  app_.input().Press(screen.x, screen.y);
  app_.Frame();
  app_.input().Release();
  app_.Frame();
}

// True means only that a tap was made. Whether the object reacted is for the caller to check, as
// Colour does by watching isPlaying.
bool Autoplay::TapObject(const GameObject& object, const char* what) {
  Vec2 point;
  std::string why;
  if (!ScreenPointOfObject(object, point, why)) return Fail(std::string("autoplay: cannot tap ") + what + ": " + why);
  TapAt(point);
  return true;
}

bool Autoplay::TapNext() {
  // The wait must come first, because the button is dereferenced right after it.
  if (!WaitUntil(NextShown, "the Next button")) return false;
  return TapObject(*UIManager::instance->nextButton, "the Next button");
}

bool Autoplay::Colour() {
  LevelManager& lm = *LevelManager::instance;
  ColoringFirstStep& step = *lm.coloringFirstStep;
  // isPlaying is the signal the dips and mold moves are timed by: true while the step takes taps,
  // false while something moves.
  auto playing = [&step] { return step.isPlaying; };
  auto dip = [&](const std::string& colour) {
    ColorContainer* pot = PotOf(colour);
    if (pot == nullptr) return Fail("autoplay: no pot holds " + colour);
    // After the tap, wait for isPlaying to drop and then to return. Without the middle wait the
    // last one would be met at once by the old value, and the next tap would come during the dip.
    return WaitUntil(playing, "the colouring step taking taps") && TapObject(pot->gameObject(), "a pot") &&
           WaitUntil([&] { return !step.isPlaying; }, "the dip starting") &&
           WaitUntil(playing, "the dip ending");
  };
  auto toggle = [&](AttachableMold& mold) {
    // The mold set comes in once the stand has left; tap the mold once it is in view.
    return WaitUntil([&] { return step.isPlaying && step.eggHolder && !step.eggHolder->gameObject().activeSelf(); },
                     "the mold set arriving") &&
           TapObject(mold.gameObject(), "a mold") && WaitUntil([&] { return !step.isPlaying; }, "the mold moving") &&
           WaitUntil(playing, "the mold arriving");
  };

  const EggVariationData& v = *lm.eggVariationData;
  if (options_.skill == AutoplayOptions::Skill::random) {
    const auto& pots = GameManager::instance->colorContainers;
    int dips = Random::Range(1, 3);
    for (int i = 0; i < dips; ++i) {
      // The index is drawn from the size of containerMaterials but used on pots, so pots needs at
      // least that many entries. Draws are independent, so the same pot can come up twice.
      const auto& pot = pots[static_cast<size_t>(Random::Range(0, static_cast<int>(v.containerMaterials.size())))];
      if (!dip(pot->GetMaterial()->name)) return false;
    }
    return TapNext();
  }
  const std::string top = v.topMat->name, bottom = v.bottomMat->name;
  // With equal names one dip colours both halves, and no mold is needed.
  if (top == bottom) return dip(top) && TapNext();
  // Two colours: dip the whole egg in one, cover that half with a mold, dip the other.
  if (AttachableMold* bottomMold = MoldOf(MoldPos::bottom)) {
    // For a red top over a blue bottom: dip blue, cover the bottom, dip red. The covered half
    // keeps its blue.
    return dip(bottom) && toggle(*bottomMold) && dip(top) && TapNext();
  }
  // With only an upper mold the dips swap places, since the half to be covered must get its colour
  // first.
  if (AttachableMold* upperMold = MoldOf(MoldPos::upper)) {
    return dip(top) && toggle(*upperMold) && dip(bottom) && TapNext();
  }
  return Fail("autoplay: the level needs two colours but its mold set has no mold");
}

bool Autoplay::Spray() {
  SpraySecondStep& step = *LevelManager::instance->spraySecondStep;
  if (!WaitUntil([&] { return step.isPlaying; }, "the cover group arriving")) return false;
  if (!step.moldCoverHolder || !step.moldCoverHolder->upperPart) return Fail("autoplay: the level has no cover group");
  // Tap the group once it has slid in beside the egg.
  Transform& group = step.moldCoverHolder->transform();
  // A point worked out while the group still slides would be out of date when the tap lands.
  if (!WaitUntil([&] { return !IsTweening(group); }, "the cover group coming to rest")) return false;
  // Aim where the ray meets the group itself: a striped cover has gaps.
  Vec2 aim;
  if (!PointOnObject(step.moldCoverHolder->gameObject(), aim)) return Fail("autoplay: cannot see the cover group");
  TapAt(aim);
  if (!WaitUntil([&] { return step.isPlaying && step.moldCovered; }, "the covers closing")) return false;
  // Hold the finger on the egg and sweep it across the covers until the Next button returns.
  Vec2 centre;
  std::string why;
  if (!ScreenPointOfObject(step.currentEgg->gameObject(), centre, why)) return Fail("autoplay: cannot aim the gun: " + why);
  // The finger stays down from here until the Release after the loop; the moves between form one
  // long drag.
  app_.input().Press(centre.x, centre.y);
  // The sweep's reach is 120 × 220 pixels of a 1080 × 1920 screen, scaled to this one.
  const float reachX = 120 * (static_cast<float>(app_.engine().screenWidth()) / 1080);
  const float reachY = 220 * (static_cast<float>(app_.engine().screenHeight()) / 1920);
  const long long limit = app_.FramesFor(options_.stageTimeoutSeconds);
  for (long long i = 0; i < limit && !NextShown(); ++i) {
    // At 0.12 per frame the sideways swing repeats about every 52 frames and the vertical one
    // about every 142. The differing rates carry the path over the area instead of along one line.
    // At frame 0 both sines are 0, so the sweep starts where the finger was pressed.
    const float t = static_cast<float>(i) * 0.12f;
    app_.input().MoveTo(centre.x + reachX * std::sin(t), centre.y + reachY * std::sin(0.37f * t));
    app_.Frame();
  }
  // Let go whether or not the button came, as TapNext needs a fresh press.
  app_.input().Release();
  app_.Frame();
  // Without a sprayHolder there are no times to report, and TapNext waits and fails with its own
  // message.
  if (!NextShown() && step.sprayHolder) {
    return Fail("autoplay: the spray reached the covers for only " + std::to_string(step.sprayHolder->currentPainttime) +
                " s of the " + std::to_string(step.sprayHolder->paintTime) + " s the Next button needs");
  }
  return TapNext();
}

bool Autoplay::Decorate() {
  DecorationStep_Manager& step = *LevelManager::instance->decorationStep;
  if (!WaitUntil([&] { return step.isPlaying && step.decorationTopHolder; }, "the decoration sweeping")) return false;
  // Tap when the decoration passes over the egg (x near 0); a random player taps any time
  // and tries again after a miss.
  const bool aim = options_.skill == AutoplayOptions::Skill::match;
  auto ready = [&] {
    // Leave before reading decorationTopHolder once the step has stopped playing.
    if (!step.isPlaying) return true;
    const float x = step.decorationTopHolder->transform().position().x;
    // With a posThreshold of 0.4 the bot taps while x lies between -0.2 and 0.2. The narrower
    // window leaves room for movement during the tap's frames. The random player taps on roughly
    // one frame in thirty.
    return aim ? std::fabs(x) < step.posThreshold * 0.5f : Random::Range(0, 30) == 0;
  };
  const long long limit = app_.FramesFor(options_.stageTimeoutSeconds);
  // The limit counts turns: a turn that waits runs one frame, a turn that taps runs two.
  for (long long i = 0; i < limit && step.isPlaying; ++i) {
    if (ready() && step.isPlaying) {
      // Only the moment is chosen; each try goes to the middle of the screen.
      TapAt({static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f});
    } else {
      app_.Frame();
    }
  }
  if (step.isPlaying) return Fail("autoplay: the decoration was not placed in time");
  return TapNext();
}

bool Autoplay::Finish(AutoplayLevel& report) {
  // Taken before any tap, so a scene load that happens during the tap's own frames still shows as
  // a change.
  const int loads = app_.engine().sceneLoadCount();
  const char* button = options_.reward == AutoplayOptions::Reward::twice ? "DoubleCoinsButton" : "NextLevelButton";
  if (!WaitUntil([&] { return ShownButton(button) != nullptr; }, std::string("the win panel's ") + button)) return false;
  // Every third level's interstitial may still be up when the panel opens: a player asking for
  // the double-coins ad waits for it to close first, or the rewarded ad cannot show.
  if (options_.reward == AutoplayOptions::Reward::twice) {
    auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk());
    // With another ad SDK the cast gives null and this wait ends at once.
    if (!WaitUntil([&] { return network == nullptr || !network->showingFormat().has_value(); },
                   "the interstitial closing")) {
      return false;
    }
    // Frames may have run while the ad closed, so the button is looked for again.
    if (!WaitUntil([&] { return ShownButton(button) != nullptr; }, std::string("the win panel's ") + button)) {
      return false;
    }
  }
  if (!TapObject(ShownButton(button)->gameObject(), button)) return false;
  // Read right after the tap, while the panel can still be there. A percent of 87 becomes 0.87;
  // with no panel or no percent the rating stays 0.
  if (WinPanel* panel = WinPanel::ins.get()) {
    if (auto percent = panel->ReceivedPercent()) report.rating = *percent / 100.0f;
  }
  // An ad that is not ready leaves the panel as it was: take the plain reward then.
  if (options_.reward == AutoplayOptions::Reward::twice) {
    // Watch the ad to its end (the test network closes it itself), then give the panel time.
    auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk());
    const long long patience = app_.FramesFor(3);
    for (long long i = 0; app_.engine().sceneLoadCount() == loads && i < app_.FramesFor(options_.stageTimeoutSeconds); ++i) {
      const bool adShowing = network != nullptr && network->showingFormat().has_value();
      // For the first three seconds a missing ad is no reason to stop, as it may not be up yet.
      // After that the loop goes on only while an ad shows.
      if (!adShowing && i >= patience) break;
      app_.Frame();
    }
    WinPanel* panel = WinPanel::ins.get();
    const bool buttonsStillShown = panel != nullptr && panel->nextLevelButtonsHolder &&
                                   panel->nextLevelButtonsHolder->activeInHierarchy();
    // The load count is compared again so that the plain button is not tapped in a scene that has
    // already changed.
    if (Button* plain = ShownButton("NextLevelButton");
        plain != nullptr && buttonsStillShown && app_.engine().sceneLoadCount() == loads) {
      if (!TapObject(plain->gameObject(), "NextLevelButton")) return false;
    }
  }
  return WaitUntil([&] { return app_.engine().sceneLoadCount() != loads; }, "the next level loading");
}

bool Autoplay::PlayLevel() {
  if (!GameManager::instance || !LevelManager::instance || !LevelManager::instance->currentEgg) {
    return Fail("autoplay: the game scene has no level to play (see the log)");
  }
  AutoplayLevel report;
  const double start = app_.engine().time().unscaledTime;
  // Kept now because Finish loads a new scene, after which the balance already includes the
  // reward.
  const int coinsBefore = GameManager::instance->currentCoinAmount;
  report.level = GameManager::instance->currentLevel;
  report.variation = LevelManager::instance->eggVariationData->name;
  if (!Colour() || !Spray() || !Decorate()) return false;
  // The colours must be read before Finish, while this level's egg still exists.
  Egg& egg = *LevelManager::instance->currentEgg;
  report.upper = egg.GetSelectedTopMatName();
  report.lower = egg.GetSelectedBottomMatName();
  if (!Finish(report)) return false;
  app_.Frame();  // the new scene's first frame reads the stored progress
  // If the new scene has no GameManager the old balance stands in, so the level counts as 0 coins
  // earned.
  report.balance = GameManager::instance ? GameManager::instance->currentCoinAmount : coinsBefore;
  report.coinsEarned = report.balance - coinsBefore;
  report.seconds = app_.engine().time().unscaledTime - start;
  played_.push_back(report);
  char line[256];
  std::snprintf(line, sizeof line, "level %3d  %-24s  rating %5.1f%%  coins +%-4d balance %6d  %6.1f s", report.level,
                report.variation.c_str(), static_cast<double>(report.rating) * 100.0, report.coinsEarned,
                report.balance, report.seconds);
  out_ << line << "\n";
  return true;
}

bool Autoplay::Run() {
  // PlayLevel refuses a scene without a current egg, so the scene gets two frames to start up
  // first.
  app_.RunFrames(2);
  for (int i = 0; i < options_.levels; ++i) {
    // A failed level ends the run without the summary line; the levels finished before it remain
    // in played_.
    if (!PlayLevel()) return false;
  }
  int coins = 0;
  double seconds = 0;
  for (const auto& l : played_) {
    coins += l.coinsEarned;
    seconds += l.seconds;
  }
  char line[200];
  // With no levels played, back() would be undefined, so the balance is printed as 0.
  std::snprintf(line, sizeof line, "autoplay: %d levels, %d coins earned, balance %d, %.1f simulated seconds",
                static_cast<int>(played_.size()), coins, played_.empty() ? 0 : played_.back().balance, seconds);
  out_ << line << "\n";
  return true;
}

}  // namespace egg::headless
