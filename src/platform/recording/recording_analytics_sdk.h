// An analytics backend for tests and the headless runner: it keeps every call in order,
// with the game time it came at, so a test can check what was sent and when.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics.h"

namespace egg {

class RecordingAnalyticsSdk final : public AnalyticsSdk {
 public:
  struct Call {
    enum class Kind { initialize, progression };
    Kind kind = Kind::initialize;
    ProgressionStatus status = ProgressionStatus::start;  // progression events only
    std::string name;                                      // progression events only
    double time = 0;  // game seconds (Time::time) at the call; 0 without an engine
  };

  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, std::string_view name) override;
  const char* BackendName() const override { return "RecordingAnalyticsSdk"; }

  const std::vector<Call>& calls() const { return calls_; }
  // Every call in words, in order: {"Initialize", "Start Game Launched", "Fail level 3"}.
  std::vector<std::string> Summary() const;
  int initializeCount() const;
  // Progression events with exactly this status and name.
  int Count(ProgressionStatus status, std::string_view name) const;
  void Clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

}  // namespace egg
