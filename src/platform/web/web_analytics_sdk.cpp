// Analytics records to the console and to a capped array in localStorage.
#include "platform/web/web_analytics_sdk.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/desktop/json_lines_analytics_sdk.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// Logs the record on the console and appends it to the array under `key`, keeping the last
// `max`. Returns 0 when stored, 1 when the text under the key was not an array and was
// replaced, 2 when the storage refused (the record reached the console only), 3 when the
// record did not read as JSON (nothing was sent).
EM_JS(int, egg_web_analytics_append, (const char* key, const char* record, int max), {
  var entry;
  try {
    entry = JSON.parse(UTF8ToString(record));
  } catch (e) {
    return 3;
  }
  console.log('analytics', entry);
  var name = UTF8ToString(key);
  var result = 0;
  try {
    var list = [];
    var text = window.localStorage.getItem(name);
    if (text !== null) {
      try {
        list = JSON.parse(text);
      } catch (e) {
        list = null;
      }
      if (!Array.isArray(list)) {
        list = [];
        result = 1;
      }
    }
    list.push(entry);
    if (list.length > max) list.splice(0, list.length - max);
    window.localStorage.setItem(name, JSON.stringify(list));
  } catch (e) {
    return 2;
  }
  return result;
});

}  // namespace

WebAnalyticsSdk::WebAnalyticsSdk(std::string key, Clock clock) : key_(std::move(key)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return emscripten_date_now() / 1000.0; };
}

void WebAnalyticsSdk::Initialize() {
  Json record = Json::Object();
  record.Set("time", FormatUtcTimestamp(clock_()));
  record.Set("event", "initialize");
  Record(record.Dump());
}

void WebAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, std::string_view name) {
  Json record = Json::Object();
  record.Set("time", FormatUtcTimestamp(clock_()));
  record.Set("event", "progression");
  record.Set("status", ProgressionStatusName(status));
  record.Set("name", std::string(name));
  Record(record.Dump());
}

void WebAnalyticsSdk::Record(const std::string& recordJson) {
  switch (egg_web_analytics_append(key_.c_str(), recordJson.c_str(), kMaxEvents)) {
    case 1:
      Debug::LogWarning("analytics: the stored events under \"" + key_ +
                        "\" were not a JSON array; starting a new list");
      break;
    case 2:
      if (!storageFailed_) {
        storageFailed_ = true;
        Debug::LogWarning("analytics: the browser's storage cannot be used; events go to the console only");
      }
      break;
    case 3:
      Debug::LogWarning("analytics: an event could not be written as JSON and was dropped");
      break;
    default:
      break;
  }
}

}  // namespace egg
