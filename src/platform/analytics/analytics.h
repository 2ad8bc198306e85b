// The game-analytics SDK as the game sees it: initialise it, then send progression events
// (a status and a name). One SDK per process, as with the phone's plug-in: it outlives
// scene loads and engines. Until something is installed, events go nowhere.
//
//   Analytics::Install<JsonLinesAnalyticsSdk>(DefaultAnalyticsPath());   // desktop
//   auto& sdk = Analytics::Install<RecordingAnalyticsSdk>();             // tests
//   Analytics::Initialize();
//   Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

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

// The facade the game calls.
class Analytics {
 public:
  static void Initialize();
  static void NewProgressionEvent(ProgressionStatus status, std::string_view name);

  // Makes `sdk` the process's SDK, dropping the previous one; nullptr installs the null
  // backend (test fixtures do so after each test, since the SDK outlives engines).
  static void Install(std::unique_ptr<AnalyticsSdk> sdk);
  // Builds a T as the SDK and returns it (valid until the next Install):
  //   auto& sdk = Analytics::Install<RecordingAnalyticsSdk>();
  template <class T, class... Args>
  static T& Install(Args&&... args) {
    static_assert(std::is_base_of_v<AnalyticsSdk, T>, "Install<T> needs an AnalyticsSdk");
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& sdk = *made;
    Install(std::move(made));
    return sdk;
  }
  static AnalyticsSdk& Sdk();
};

}  // namespace egg
