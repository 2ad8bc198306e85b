// The game-analytics SDK as the game sees it: initialise it, then send progression events
// (a status and a name). One SDK per engine, named by its description (EngineDesc::analytics;
// none: events go nowhere); it outlives scene loads.
//
//   auto sdk = std::make_shared<RecordingAnalyticsSdk>();   // tests keep the recorder
//   Engine engine({.analytics = sdk});
//   Analytics::Initialize();
//   Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
#pragma once

#include <memory>
#include <string_view>

#include "platform/scene/engine.h"

namespace egg {

// The SDK's progression statuses.
enum class ProgressionStatus { start, complete, fail };
// "Start", "Complete", "Fail": the words every backend stores.
const char* ProgressionStatusName(ProgressionStatus status);

// A backend. Every call of the game reaches it unchanged, in order: a second Initialize,
// or an event sent before Initialize, is the backend's to record or ignore. Backends report
// their own problems as warnings and never fail the game.
class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Initialize() = 0;
  // `name` is the game's text as it is: it may be empty or hold quotes, newlines or any
  // other bytes, and is stored without changes wherever the medium allows.
  virtual void NewProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
  // "NullAnalyticsSdk", "RecordingAnalyticsSdk", ... for dumps.
  virtual const char* BackendName() const = 0;
};

// Sends nothing. The default, and what a build without analytics keeps.
class NullAnalyticsSdk final : public AnalyticsSdk {
 public:
  void Initialize() override {}
  void NewProgressionEvent(ProgressionStatus /*status*/, std::string_view /*name*/) override {}
  const char* BackendName() const override { return "NullAnalyticsSdk"; }
};

// Holds the current engine's SDK.
class AnalyticsSystem final : public EngineSystem {
 public:
  AnalyticsSystem();
  AnalyticsSdk& sdk() { return *sdk_; }

 private:
  std::shared_ptr<AnalyticsSdk> sdk_;
};

// The facade the game calls; each call reaches the current engine's SDK.
class Analytics {
 public:
  static void Initialize();
  static void NewProgressionEvent(ProgressionStatus status, std::string_view name);
  static AnalyticsSdk& Sdk();
};

}  // namespace egg
