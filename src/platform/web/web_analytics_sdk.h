// The web build's analytics: every call of the game printed to the browser's console and
// kept in localStorage as a JSON array under "egg-boutique-analytics", newest last, at most
// kMaxEvents (the oldest go first), so a visit can be read back from the page:
//
//   [{"time":"2024-05-01T12:34:56.789Z","event":"initialize"},
//    {"time":"2024-05-01T12:34:56.790Z","event":"progression","status":"Start","name":"Game Launched"}]
//
// The records are those of the desktop's JSON-lines file (json_lines_analytics_sdk.h). Text
// under the key that is not such an array is replaced by a fresh one, with a warning; a
// storage that cannot be used leaves only the console, with one warning.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/analytics/analytics.h"

namespace egg {

class WebAnalyticsSdk final : public AnalyticsSdk {
 public:
  static constexpr const char* kDefaultKey = "egg-boutique-analytics";
  static constexpr int kMaxEvents = 200;
  // Seconds since 1970-01-01 00:00 UTC, for the "time" field.
  using Clock = std::function<double()>;

  // Without a clock the browser's Date.now() is used.
  explicit WebAnalyticsSdk(std::string key = kDefaultKey, Clock clock = nullptr);

  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, std::string_view name) override;
  const char* BackendName() const override { return "WebAnalyticsSdk"; }

  const std::string& key() const { return key_; }
  bool storageFailed() const { return storageFailed_; }

 private:
  void Record(const std::string& recordJson);

  std::string key_;
  Clock clock_;
  bool storageFailed_ = false;
};

}  // namespace egg
