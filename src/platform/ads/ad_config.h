// The ad settings of the game (content/ads.json): the SDK key, the ad unit identifiers per
// platform and the behaviour of the local test network. The loader validates the file and
// refuses a bad one with one error naming the file, the entry and the field.
//
// The SDK key is secret-ish: no error message, log line or dump written here contains it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_sdk.h"

namespace egg {

// Ad unit identifiers of one platform; empty means "not used".
struct AdUnitIds {
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  std::string rewardedInterstitial;
  std::string mrec;
};

// How the local test network behaves. Times are seconds of game time.
struct LocalTestAdNetworkSettings {
  double initSeconds = 0.2;   // from InitializeSdk to the initialised callback
  double loadSeconds = 0.5;   // from a load (or a view's creation) to its outcome
  float fillRate = 1;         // share of loads that fill, 0..1; the rest fail with NO_FILL
  std::optional<AdErrorCode> loadFailure;     // while set, every load fails with this code
  std::optional<AdErrorCode> displayFailure;  // while set, every show fails with this code
  double adSeconds = 5;       // countdown of a full-screen ad; a rewarded ad watched this long earns
  double autoCloseSeconds = 0;  // a shown ad closes itself after this long; 0: stays until closed
  double viewRetrySeconds = 30;  // a banner / MREC that did not fill tries again after this; 0: never
};

struct AdSettings {
  std::string sdkKey;  // secret: never logged
  AdUnitIds android;   // the identifiers every SDK call passes
  AdUnitIds ios;       // kept for the iOS build; nothing reads them yet
  LocalTestAdNetworkSettings testNetwork;
};

struct AdConfigResult {
  AdSettings settings;  // the file's settings; the built-in defaults when !ok
  bool ok = false;
  // When !ok: "<file>: entry "<entry>": field "<field>": <what is wrong>", or for faults of
  // the whole file "<file>: <what is wrong>" (syntax errors with line and column).
  std::string error;
};

// Reads the settings file at `path`. Never throws; a failure is logged once as a warning and
// the built-in test defaults are returned with the error.
AdConfigResult LoadAdConfig(const std::string& path);
// The same for text already in memory; `fileName` is what errors call it.
AdConfigResult ParseAdConfig(std::string_view text, std::string_view fileName);

// Settings that work with no file at all: obviously fake identifiers and a network that
// fills every load after 0.5 s.
AdSettings DefaultAdSettings();

// The settings as JSON for dumps, with the SDK key left out ("sdkKeySet" says whether there
// is one).
Json AdSettingsJson(const AdSettings& settings);

}  // namespace egg
