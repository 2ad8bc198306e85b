// The fault commands: each one sets a switch of the test ad network or of the preference store
// from now on, or acts on the ad that is showing, and says nothing unless it fails.
#include "app/bot/fault_commands.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "app/headless/dump.h"
#include "game/services/max_manager.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/prefs/preferences.h"

namespace egg::headless {
namespace {

// Registers script commands that make the test ad network and the preference store fail on demand,
// and builds the ad part of the state dump. The ad-changing commands first ask Network for the
// test network, then check their arguments, and only then set a switch, so a rejected command
// changes nothing. The switches are kept by the network and the store and so outlast the command.
// AdStateJson joins the SDK's own state with the retry counters of MaxManager, and serves both the
// dump and the ads command.
constexpr AdFormat kFormats[] = {AdFormat::interstitial, AdFormat::rewarded, AdFormat::rewardedInterstitial,
                                 AdFormat::banner, AdFormat::mrec};

// "interstitial", "rewarded", "rewardedInterstitial", "banner", "mrec" (any case).
std::optional<AdFormat> FormatNamed(std::string name) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold. Both names are lowered before they are compared, so REWARDED finds the rewarded
  // format.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (AdFormat format : kFormats) {
    std::string known = AdFormatName(format);
    std::transform(known.begin(), known.end(), known.begin(), [](unsigned char c) { return std::tolower(c); });
    if (known == name) return format;
  }
  return std::nullopt;
}

// The test network, or null after failing the command (another SDK is installed).
LocalTestAdNetwork* Network(CommandContext& c) {
  auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk());
  if (network == nullptr) c.Fail(std::string("the ad SDK is ") + Ads::Sdk().BackendName() + ", not the test network");
  return network;
}

// FORMAT fail [CODE] | FORMAT ok, for ad-load and ad-show. `code` is empty for ok.
bool ReadSwitch(CommandContext& c, bool fullScreenOnly, AdErrorCode fallback, AdFormat& format,
                std::optional<AdErrorCode>& code) {
  const std::optional<AdFormat> named = FormatNamed(c.Arg(0));
  // The empty case is tested first because IsFullScreen needs a value. With fullScreenOnly, banner
  // and mrec are turned down here although their names are known.
  if (!named || (fullScreenOnly && !IsFullScreen(*named))) {
    c.Fail("'" + c.Arg(0) + "' is not " +
           (fullScreenOnly ? "interstitial, rewarded or rewardedInterstitial"
                           : "interstitial, rewarded, rewardedInterstitial, banner or mrec"));
    return false;
  }
  // Written before the second argument is checked, so callers may use format and code only when
  // the result is true.
  format = *named;
  if (c.Arg(1) == "ok") {
    // The count includes FORMAT and the ok or fail word, so more than 2 means a third argument was
    // given.
    if (c.argCount() > 2) {
      c.Fail("'ok' takes no error code");
      return false;
    }
    code.reset();
    return true;
  }
  if (c.Arg(1) != "fail") {
    c.Fail("the second argument is fail or ok, not '" + c.Arg(1) + "'");
    return false;
  }
  // `ad-load banner fail` keeps the caller's fallback, while a third argument replaces it below.
  // An unknown name is an error and does not fall back.
  code = fallback;
  if (c.argCount() > 2) {
    code = AdErrorCodeFromName(c.Arg(2));
    if (!code) {
      c.Fail("no error code is named '" + c.Arg(2) + "' (known: " + AdErrorCodeNames() + ")");
      return false;
    }
  }
  return true;
}

// These strings have to match the names under which MaxManager schedules its retries; otherwise
// retryPending would read false during a wait.
const char* RetryLoadName(AdFormat format) {
  switch (format) {
    case AdFormat::interstitial: return "LoadInterstitial";
    case AdFormat::rewarded: return "LoadRewardedAd";
    case AdFormat::rewardedInterstitial: return "LoadRewardedInterstitialAd";
    default: return "";
  }
}

}  // namespace

Json AdStateJson() {
  Json ads = Json::Object();
  const AdSdk& sdk = Ads::Sdk();
  const auto* network = dynamic_cast<const LocalTestAdNetwork*>(&sdk);
  const Json sdkState = sdk.StateJson();
  // Null when the SDK reports no formats; the entries then hold just the manager's fields.
  const Json* formats = sdkState.Find("formats");
  MaxManager* manager = MaxManager::ins.get();
  Json perFormat = Json::Object();
  for (AdFormat format : {AdFormat::interstitial, AdFormat::rewarded, AdFormat::rewardedInterstitial}) {
    Json entry = Json::Object();
    if (formats != nullptr) {
      // Starts from a copy of the network's entry, to which the retry fields are added.
      if (const Json* known = formats->Find(AdFormatName(format))) entry = *known;
    }
    if (manager != nullptr) {
      const int32_t attempts = format == AdFormat::interstitial ? manager->interstitialRetryAttempt
                               : format == AdFormat::rewarded   ? manager->rewardedRetryAttempt
                                                                : manager->rewardedInterstitialRetryAttempt;
      entry.Set("retryAttempt", attempts);
      // The wait the ad manager chose after its last failed load (2 to 64 s), while a retry is pending.
      const bool pending = manager->IsInvoking(RetryLoadName(format));
      entry.Set("retryPending", pending);
      // The delay doubles with each failure and stops growing at the sixth: 1 attempt gives 2, 3
      // give 8, 6 or more give 64. With no failures it is 0. It depends on the attempts alone, so
      // it can be above 0 while retryPending is false.
      entry.Set("retryDelaySeconds", attempts > 0 ? (int32_t{1} << std::min(6, attempts)) : 0);
    }
    perFormat.Set(AdFormatName(format), std::move(entry));
  }
  ads.Set("formats", std::move(perFormat));
  if (network != nullptr) {
    if (const Json* timing = sdkState.Find("rewardTiming")) ads.Set("rewardTiming", *timing);
    if (const Json* held = sdkState.Find("heldRewards")) ads.Set("heldRewards", *held);
    const Json* showing = sdkState.Find("showing");
    // With the test network this key is present even when no ad shows, holding null then.
    ads.Set("showing", showing != nullptr ? *showing : Json(nullptr));
  }
  ads.Set("network", sdkState);
  return ads;
}

void AddFaultCommands(ScriptRunner& runner) {
  // The function is passed, not a finished value, so the state can be built anew for each dump.
  runner.app().AddStatePart("ads", [] { return AdStateJson(); });

  runner.AddCommand(
      "ad-load", "FORMAT fail|ok [CODE]",
      [](CommandContext& c) {
        LocalTestAdNetwork* network = Network(c);
        AdFormat format{};
        std::optional<AdErrorCode> code;
        // The order keeps failures single: when Network has already failed the command, ReadSwitch
        // is not run and adds no second message.
        if (network == nullptr || !ReadSwitch(c, false, AdErrorCode::noFill, format, code)) return;
        // For ok the code is empty, which lifts the forced failure.
        network->SetLoadFailure(format, code);
      },
      "from now on every load of FORMAT fails with CODE (default NO_FILL), or follows the settings again (ok)");

  runner.AddCommand(
      "ad-show", "FORMAT fail|ok [CODE]",
      [](CommandContext& c) {
        LocalTestAdNetwork* network = Network(c);
        AdFormat format{};
        std::optional<AdErrorCode> code;
        // Passing true limits this command to the full-screen formats, which ad-load does not do.
        if (network == nullptr || !ReadSwitch(c, true, AdErrorCode::displayFailed, format, code)) return;
        network->SetDisplayFailure(format, code);
      },
      "from now on every show of FORMAT fails with CODE (default DISPLAY_FAILED; the loaded ad is used up), or works (ok)");

  runner.AddCommand(
      "ad-complete", "",
      [](CommandContext& c) {
        LocalTestAdNetwork* network = Network(c);
        // A null network has already failed the command, so only the missing ad is reported here.
        if (network != nullptr && !network->CompleteShowingAd()) c.Fail("no ad is showing");
      },
      "the showing ad is watched to its end now: a rewarded ad earns its reward, then it hides");

  runner.AddCommand(
      "ad-close", "",
      [](CommandContext& c) {
        LocalTestAdNetwork* network = Network(c);
        if (network != nullptr && !network->CloseShowingAd()) c.Fail("no ad is showing");
      },
      "the close button of the showing ad, now: a reward only when its countdown has run out");

  runner.AddCommand(
      "ad-reward", "TIMING [SECONDS]",
      [](CommandContext& c) {
        LocalTestAdNetwork* network = Network(c);
        if (network == nullptr) return;
        const std::string& timing = c.Arg(0);
        if (timing == "late") {
          double seconds = 0;
          if (c.argCount() < 2) return c.Fail("late needs SECONDS");
          if (!c.Number(1, seconds)) return;
          // Written as a negation so that NaN is turned down too, along with 0 and negative
          // numbers.
          if (!(seconds > 0)) return c.Fail("SECONDS must be above 0");
          network->SetRewardTiming(LocalTestAdNetwork::RewardTiming::late, seconds);
          return;
        }
        // From here on no timing takes a number, so an extra argument is refused before the word
        // itself is looked at.
        if (c.argCount() > 1) return c.Fail(timing + " takes no SECONDS");
        if (timing == "with-close") {
          network->SetRewardTiming(LocalTestAdNetwork::RewardTiming::withClose);
        } else if (timing == "after-hide") {
          network->SetRewardTiming(LocalTestAdNetwork::RewardTiming::afterHide);
        } else if (timing == "after-reload") {
          network->SetRewardTiming(LocalTestAdNetwork::RewardTiming::afterReload);
        } else {
          c.Fail("TIMING is with-close, after-hide, after-reload or late, not '" + timing + "'");
        }
      },
      "from now on an earned reward arrives with-close (normal), after-hide, after-reload or late SECONDS after the ad hid");

  runner.AddCommand(
      "ads", "", [](CommandContext& c) { c.out() << DumpText(AdStateJson()) << "\n"; },
      "print the ad state: per format loaded, loading, showing, forced failures, retry counter and delay");

  // The switch is static, so it reaches saves made by the game as well as those made by script
  // commands such as set-pref.
  runner.AddCommand(
      "prefs-fail", "", [](CommandContext&) { PlayerPrefs::SetSavesFail(true); },
      "from now on every save of the preferences fails (one warning; nothing stored is touched)");

  runner.AddCommand(
      "prefs-ok", "", [](CommandContext&) { PlayerPrefs::SetSavesFail(false); },
      "saves of the preferences work again; the next save stores everything kept since");
}

}  // namespace egg::headless
