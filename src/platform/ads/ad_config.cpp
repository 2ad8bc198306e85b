// Reading content/ads.json: every entry and field is checked, unknown names are refused (a
// misspelt field would otherwise silently keep its default), and the first fault becomes the
// one error of the file. Values of the "sdk" entry are never echoed in an error.
#include "platform/ads/ad_config.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// Turns JSON text into AdSettings and settings back into JSON for dumps. LoadAdConfig reads the
// whole file and hands it to ParseAdConfig, which checks the top-level names and then wraps one
// entry at a time in an EntryReader. The checks of an entry are chained with &&, so the first
// false skips the rest and its message survives in the error string that the readers of one parse
// share. Failure logs that message and pairs it with the default settings; the half-filled result
// is dropped, so a caller never gets a mix of a bad file and the defaults.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string NameList(std::initializer_list<const char*> names) {
  std::string out;
  for (const char* name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Reads one entry (a JSON object) of the file. Every Read* returns false after storing the
// one error message.
class EntryReader {
 public:
  // Copies the file and entry names but keeps references to the JSON value and the error string,
  // so both must outlive the reader.
  EntryReader(std::string_view file, std::string entry, const Json& value, std::string& error)
      : file_(file), entry_(std::move(entry)), value_(value), error_(error) {}

  // Goes first in every chain, because the other checks look up members of the value.
  bool IsObject() {
    if (value_.isObject()) return true;
    return Fail(std::string("must be an object (got ") + value_.typeName() + ")");
  }

  // Refuses members not in `known`.
  bool OnlyFields(std::initializer_list<const char*> known) {
    // Walks the members present in the file, not the known list, so an absent field passes here
    // and is left to the Read* calls. An "sdk" entry holding only "keys" is therefore reported as
    // an unknown field "keys", not as a missing "key".
    for (const auto& [name, member] : value_.AsObject()) {
      bool found = false;
      for (const char* k : known) found = found || name == k;
      if (!found) return FailField(name, "unknown field (known fields: " + NameList(known) + ")");
    }
    return true;
  }

  // A string field. Messages name the field, never its value (the SDK key is one).
  bool ReadString(const char* field, std::string& out, bool required, bool nonEmpty) {
    // The two flags are independent: required refuses an absent field, nonEmpty refuses an empty
    // text that is present. An absent optional field leaves out as it was.
    const Json* member = value_.Find(field);
    if (member == nullptr) return required ? FailField(field, "missing") : true;
    if (!member->isString()) {
      return FailField(field, std::string("must be a string (got ") + member->typeName() + ")");
    }
    if (nonEmpty && member->AsString().empty()) return FailField(field, "must not be empty");
    out = member->AsString();
    return true;
  }

  // An optional number in [low, high].
  template <class T>
  bool ReadNumber(const char* field, T& out, double low, double high, const char* range) {
    const Json* member = value_.Find(field);
    if (member == nullptr) return true;
    if (!member->isNumber()) {
      return FailField(field, std::string("must be a number (got ") + member->typeName() + ")");
    }
    const double value = member->AsNumber();
    // NaN compares false with both bounds and would slip through the range test, hence isfinite.
    // Both bounds are inclusive: with 0 and 1, a fillRate of 1 is accepted and 1.5 is refused.
    if (!std::isfinite(value) || value < low || value > high) {
      return FailField(field, std::string("must be ") + range + " (got " + JsonNumber(value) + ")");
    }
    // The range is checked on the double, before a float target such as fillRate rounds it.
    out = static_cast<T>(value);
    return true;
  }

  // An optional error code: null for none, or a code's name.
  bool ReadErrorCode(const char* field, std::optional<AdErrorCode>& out) {
    const Json* member = value_.Find(field);
    // Absent and null both clear the code, whereas an absent number or string keeps what out held.
    if (member == nullptr || member->isNull()) {
      out.reset();
      return true;
    }
    if (!member->isString()) {
      return FailField(field, std::string("must be null or an error code name (got ") + member->typeName() + ")");
    }
    // The match is exact and case-sensitive: "NO_FILL" is found, "no_fill" is refused.
    const std::optional<AdErrorCode> code = AdErrorCodeFromName(member->AsString());
    if (!code) {
      return FailField(field, Quoted(member->AsString()) + " is not an error code (one of " + AdErrorCodeNames() + ")");
    }
    out = code;
    return true;
  }

 private:
  // Returns false so that a check can end with "return Fail(...)". It overwrites error_, so the
  // first fault is kept only because callers stop at the first false.
  bool Fail(const std::string& what) {
    error_ = file_ + ": entry " + Quoted(entry_) + ": " + what;
    return false;
  }
  // Gives messages such as: ads.json: entry "android": field "banner": missing.
  bool FailField(std::string_view field, const std::string& what) {
    error_ = file_ + ": entry " + Quoted(entry_) + ": field " + Quoted(field) + ": " + what;
    return false;
  }

  std::string file_;
  std::string entry_;
  const Json& value_;
  std::string& error_;
};

// Passing required for both flags means that the first three identifiers must be present and
// non-empty for Android, but may be absent or empty for iOS. The last two are optional on both
// platforms.
bool ReadUnits(EntryReader& reader, AdUnitIds& units, bool required) {
  return reader.IsObject() &&
         reader.OnlyFields({"banner", "interstitial", "rewarded", "rewardedInterstitial", "mrec"}) &&
         reader.ReadString("banner", units.banner, required, required) &&
         reader.ReadString("interstitial", units.interstitial, required, required) &&
         reader.ReadString("rewarded", units.rewarded, required, required) &&
         reader.ReadString("rewardedInterstitial", units.rewardedInterstitial, false, false) &&
         reader.ReadString("mrec", units.mrec, false, false);
}

// Every field is optional and keeps the struct's initial value when absent, so an empty object is
// a valid entry; loadSeconds then stays 0.5.
bool ReadNetwork(EntryReader& reader, LocalTestAdNetworkSettings& network) {
  constexpr double kLongest = 3600;  // seconds; anything longer is a typo, not a test setting
  // Message text for the bounds 0 and kLongest. It is not derived from them, so a change to the
  // limit has to be made here too.
  const char* seconds = "seconds from 0 to 3600";
  return reader.IsObject() &&
         reader.OnlyFields({"initSeconds", "loadSeconds", "fillRate", "loadFailure", "displayFailure", "adSeconds",
                            "autoCloseSeconds", "viewRetrySeconds"}) &&
         reader.ReadNumber("initSeconds", network.initSeconds, 0, kLongest, seconds) &&
         reader.ReadNumber("loadSeconds", network.loadSeconds, 0, kLongest, seconds) &&
         reader.ReadNumber("fillRate", network.fillRate, 0, 1, "a share from 0 to 1") &&
         reader.ReadErrorCode("loadFailure", network.loadFailure) &&
         reader.ReadErrorCode("displayFailure", network.displayFailure) &&
         reader.ReadNumber("adSeconds", network.adSeconds, 0, kLongest, seconds) &&
         reader.ReadNumber("autoCloseSeconds", network.autoCloseSeconds, 0, kLongest, seconds) &&
         reader.ReadNumber("viewRetrySeconds", network.viewRetrySeconds, 0, kLongest, seconds);
}

AdConfigResult Failure(std::string error) {
  // Must come before the move below, which takes the text out of error.
  Debug::LogWarning(error + "; using the built-in test ad settings");
  AdConfigResult result;
  result.settings = DefaultAdSettings();
  result.error = std::move(error);
  return result;
}

}  // namespace

// testNetwork is not touched, so it keeps the initial values declared in its struct.
AdSettings DefaultAdSettings() {
  AdSettings settings;
  settings.sdkKey = "test-sdk-key-local";
  // Positional values in the member order of AdUnitIds; reordering that struct would assign
  // identifiers to the wrong formats without a compile error.
  settings.android = {"test-banner", "test-interstitial", "test-rewarded", "", ""};
  settings.ios = {"test-ios-banner", "test-ios-interstitial", "test-ios-rewarded", "", ""};
  return settings;
}

AdConfigResult ParseAdConfig(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  JsonParseResult parsed = ParseJson(text);
  if (!parsed.ok) return Failure(file + ": " + parsed.error);
  // root and the readers below refer into parsed, which therefore has to live until the function
  // returns.
  const Json& root = parsed.value;
  if (!root.isObject()) return Failure(file + ": must hold an object (got " + root.typeName() + ")");

  // Runs before the test for missing entries, so a misspelt "andriod" is named as unknown instead
  // of "android" being reported missing.
  for (const auto& [name, value] : root.AsObject()) {
    if (name != "sdk" && name != "android" && name != "ios" && name != "testNetwork") {
      return Failure(file + ": entry " + Quoted(name) + ": unknown entry (known entries: sdk, android, ios, testNetwork)");
    }
  }

  // Starts from plain AdSettings, not from DefaultAdSettings, so identifiers the file omits stay
  // empty and are not filled with test ones.
  AdConfigResult result;
  std::string error;
  for (const char* required : {"sdk", "android"}) {
    // Guarantees that the two Find results dereferenced below are not null.
    if (root.Find(required) == nullptr) return Failure(file + ": entry " + Quoted(required) + ": missing");
  }
  {
    // The key's value is never part of a message: ReadString only names the field.
    EntryReader reader(file, "sdk", *root.Find("sdk"), error);
    if (!(reader.IsObject() && reader.OnlyFields({"key"}) &&
          reader.ReadString("key", result.settings.sdkKey, true, true))) {
      return Failure(error);
    }
  }
  {
    EntryReader reader(file, "android", *root.Find("android"), error);
    if (!ReadUnits(reader, result.settings.android, true)) return Failure(error);
  }
  // Without this entry all iOS identifiers stay empty; when it is present, its field names and
  // types are still checked.
  if (const Json* ios = root.Find("ios")) {
    EntryReader reader(file, "ios", *ios, error);
    if (!ReadUnits(reader, result.settings.ios, false)) return Failure(error);
  }
  if (const Json* network = root.Find("testNetwork")) {
    EntryReader reader(file, "testNetwork", *network, error);
    if (!ReadNetwork(reader, result.settings.testNetwork)) return Failure(error);
  }
  // Set only after the last check; the early returns go through Failure, whose result keeps ok
  // false.
  result.ok = true;
  return result;
}

AdConfigResult LoadAdConfig(const std::string& path) {
  // Binary mode hands the bytes to the parser without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure(path + ": cannot be read (missing file or no permission)");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseAdConfig(text.str(), path);
}

// The dump cannot be fed back to ParseAdConfig: "sdkKeySet" is not a known entry, and the required
// "sdk" entry is absent.
Json AdSettingsJson(const AdSettings& settings) {
  auto units = [](const AdUnitIds& ids) {
    Json j;
    j.Set("banner", ids.banner);
    j.Set("interstitial", ids.interstitial);
    j.Set("rewarded", ids.rewarded);
    j.Set("rewardedInterstitial", ids.rewardedInterstitial);
    j.Set("mrec", ids.mrec);
    return j;
  };
  // An unset code is written as null, the same form ReadErrorCode accepts for none.
  auto code = [](const std::optional<AdErrorCode>& c) { return c ? Json(AdErrorCodeName(*c)) : Json(nullptr); };
  const LocalTestAdNetworkSettings& n = settings.testNetwork;
  Json network;
  network.Set("initSeconds", n.initSeconds);
  network.Set("loadSeconds", n.loadSeconds);
  network.Set("fillRate", n.fillRate);
  network.Set("loadFailure", code(n.loadFailure));
  network.Set("displayFailure", code(n.displayFailure));
  network.Set("adSeconds", n.adSeconds);
  network.Set("autoCloseSeconds", n.autoCloseSeconds);
  network.Set("viewRetrySeconds", n.viewRetrySeconds);

  Json out;
  out.Set("sdkKeySet", !settings.sdkKey.empty());
  out.Set("android", units(settings.android));
  out.Set("ios", units(settings.ios));
  out.Set("testNetwork", std::move(network));
  return out;
}

}  // namespace egg
