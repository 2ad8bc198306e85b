// The bot and the window taking turns.
#include "app/bot/window_autoplay.h"

#include <cmath>

namespace egg::headless {

WindowAutoplay::WindowAutoplay(AutoplayOptions options, double frameSeconds, std::ostream& out)
    : options_(options), frameSeconds_(frameSeconds), out_(out) {}

WindowAutoplay::~WindowAutoplay() { Stop(); }

bool WindowAutoplay::AfterFrame(Engine& engine) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (done_) return false;
  engine_ = &engine;
  // Starting the thread under the lock is fine: Play() blocks on the mutex until the wait below
  // releases it.
  if (!thread_.joinable()) thread_ = std::thread([this] { Play(); });
  botTurn_ = true;
  turn_.notify_all();
  turn_.wait(lock, [this] { return !botTurn_; });
  return !done_;
}

void WindowAutoplay::Play() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [this] { return botTurn_; });
  }
  Autoplay bot(*this, options_, out_);
  const bool passed = bot.Run();
  std::lock_guard<std::mutex> lock(mutex_);
  passed_ = passed;
  error_ = bot.error();
  done_ = true;
  botTurn_ = false;
  turn_.notify_all();
}

void WindowAutoplay::Frame() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Once stopping, no frame will follow, so waiting here would hang the join in Stop().
  if (stopping_) return;
  botTurn_ = false;
  turn_.notify_all();
  turn_.wait(lock, [this] { return botTurn_; });
}

void WindowAutoplay::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Wakes a bot already waiting in Frame(), which would otherwise never see stopping_.
    botTurn_ = true;
    turn_.notify_all();
  }
  thread_.join();
}

long long WindowAutoplay::FramesFor(double seconds) const {
  if (!(seconds > 0)) return 0;
  // The 1e-9 absorbs division noise: 30.0000000001 steps count as 30 frames, not 31, while 1.2
  // steps still round up to 2.
  return static_cast<long long>(std::ceil(seconds / frameSeconds_ - 1e-9));
}

}  // namespace egg::headless
