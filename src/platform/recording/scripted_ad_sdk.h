// The ad SDK of tests: writes down every call in order and does nothing by itself. The test
// decides every outcome (initialised, loaded, failed with a code, displayed, rewarded, closed)
// and the callbacks arrive, as from a real SDK, at the start of the next frame.
//
//   auto sdk = std::make_shared<ScriptedAdSdk>();
//   Engine engine({.ads = sdk});
//   ... sdk.CompleteInitialization(); engine.Frame(1.0 / 60);
//   sdk.FailLoad(AdFormat::interstitial, AdErrorCode::noFill); engine.Frame(1.0 / 60);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_sdk.h"

namespace egg {

class ScriptedAdSdk final : public AdSdk {
 public:
  struct Call {
    // "SetSdkKey" (the key itself is never written down), "InitializeSdk",
    // "ShowMediationDebugger", "<Format>.Load(<unit>)", "<Format>.IsReady(<unit>)",
    // "<Format>.Show(<unit>)", "<Format>.Create(<unit>, <position>)",
    // "<Format>.SetBackgroundColor(<unit>, <r> <g> <b> <a>)", "<Format>.Hide(<unit>)".
    std::string text;
    // Handlers registered when the call was made: on the initialised callback for the SDK's
    // own calls, on the call's format otherwise. Tells whether set-up came before the call.
    size_t handlers = 0;
  };

  const char* BackendName() const override { return "ScriptedAdSdk"; }
  Json StateJson() const override;

  // --- What the game did ---
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> CallTexts() const;
  // The calls whose text starts with `prefix`, in order ("Interstitial." for one format).
  std::vector<std::string> CallsStartingWith(std::string_view prefix) const;
  // How many calls read exactly `text`.
  int Count(std::string_view text) const;
  // Index of the first call reading exactly `text`, or -1.
  int IndexOf(std::string_view text) const;
  const Call* Find(std::string_view text) const;
  void ClearCalls() { calls_.clear(); }
  // The key SetSdkKey was given last, for checking it reached the SDK.
  const std::string& sdkKey() const { return sdkKey_; }

  // --- Outcomes; each queues callbacks for the next frame. False (with a warning) when
  // there is nothing to act on (no pending load, no shown ad).
  void CompleteInitialization(SdkConfiguration configuration = {});
  bool HasPendingLoad(AdFormat format) const;
  // The oldest pending load of `format` fills: its unit turns ready and "loaded" follows.
  bool CompleteLoad(AdFormat format);
  // The oldest pending load of `format` fails with `code`.
  bool FailLoad(AdFormat format, AdErrorCode code, std::string message = {});
  // Readiness without a load, for tests that start from a loaded ad.
  void SetReady(AdFormat format, std::string_view adUnit, bool ready);
  // The last ad shown of `format` (by Show) appears: "displayed", then "revenuePaid".
  bool Display(AdFormat format);
  bool GrantReward(AdFormat format, AdReward reward = {});
  bool Click(AdFormat format);
  // The player closes it: "hidden". Without GrantReward first, that is closing early.
  bool Hide(AdFormat format);
  // The last ad shown of `format` cannot be displayed: "displayFailed" with `code`.
  bool FailDisplay(AdFormat format, AdErrorCode code, std::string message = {});
  // A banner / MREC (or any format) callback for the unit last created or shown.
  bool CompleteViewLoad(AdFormat format);
  bool FailViewLoad(AdFormat format, AdErrorCode code);
  bool PayRevenue(AdFormat format);
  // Any callback of `format` for `adUnit`, as a network might send it unasked; `code` goes
  // with the failures.
  void Raise(AdFormat format, AdCallback callback, std::string_view adUnit,
             AdErrorCode code = AdErrorCode::unspecified);

  // State as the game left it.
  bool IsViewCreated(AdFormat format, std::string_view adUnit) const;
  bool IsViewVisible(AdFormat format, std::string_view adUnit) const;
  std::optional<Color> ViewBackground(AdFormat format, std::string_view adUnit) const;
  bool mediationDebuggerShown() const { return debuggerShows_ > 0; }

 protected:
  void DoSetSdkKey(std::string_view key) override;
  void DoInitialize() override;
  void DoShowMediationDebugger() override;
  void DoLoad(AdFormat format, std::string_view adUnit) override;
  bool DoIsReady(AdFormat format, std::string_view adUnit) const override;
  void DoShow(AdFormat format, std::string_view adUnit) override;
  void DoCreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) override;
  void DoSetViewBackgroundColor(AdFormat format, std::string_view adUnit, Color color) override;
  void DoShowView(AdFormat format, std::string_view adUnit) override;
  void DoHideView(AdFormat format, std::string_view adUnit) override;

 private:
  struct Unit {
    AdFormat format = AdFormat::interstitial;
    std::string adUnit;
    bool ready = false;
    bool created = false;
    bool visible = false;
    std::optional<Color> background;
  };
  struct PendingLoad {
    AdFormat format = AdFormat::interstitial;
    std::string adUnit;
  };

  void Record(std::string text, size_t handlers) const;
  void Record(AdFormat format, const std::string& operation, std::string_view arguments) const;
  Unit& UnitOf(AdFormat format, std::string_view adUnit);
  const Unit* FindUnit(AdFormat format, std::string_view adUnit) const;
  // The unit last shown (full-screen) or created (view) of `format`, or null with a warning.
  const std::string* Current(AdFormat format, const char* outcome) const;

  mutable std::vector<Call> calls_;  // IsReady is a const query but is written down too
  std::string sdkKey_;
  std::vector<Unit> units_;
  std::vector<PendingLoad> pendingLoads_;
  std::array<std::optional<std::string>, 5> lastUnit_;  // by AdFormat: the unit of the last Show / Create / ShowView
  int debuggerShows_ = 0;
};

}  // namespace egg
