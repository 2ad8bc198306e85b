// The desktop build's analytics: every call of the game appended to a JSON-lines file in
// the game's data folder, one object per line, so a run can be read back with any JSON tool.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/analytics/analytics.h"

namespace egg {

class Json;

// The file: UTF-8, one JSON object per call and per line (LF), appended, never rewritten:
//
//   {"time":"2024-05-01T12:34:56.789Z","event":"initialize"}
//   {"time":"2024-05-01T12:34:56.790Z","event":"progression","status":"Start","name":"Game Launched"}
//
// "time" is the wall clock in UTC (FormatUtcTimestamp); "status" is "Start", "Complete" or
// "Fail"; "name" is the game's text, JSON-escaped (quotes, backslashes, newlines and other
// control characters), with each byte that is not part of valid UTF-8 written as U+FFFD
// (and a warning saying so). Runs follow one another in the same file; each begins with
// the line of its Initialize.
//
// Each line is one open-append-close, so a crash loses at most the line being written. A
// last line left unfinished by an earlier crash is ended with a newline first, and a write
// that fails half-way is cut back off, so every complete line stands on its own. A failure
// (folder or file not writable, disk full) logs one warning and drops the event; while
// writes keep failing no further warning comes, and the first write that succeeds again
// logs an info line with the number of events dropped.
class JsonLinesAnalyticsSdk final : public AnalyticsSdk {
 public:
  // Seconds since 1970-01-01 00:00 UTC, for the "time" field.
  using Clock = std::function<double()>;

  // The folder of `path` (and its parents) is created when the first line is written.
  // Without a `clock` the system's wall clock is used.
  explicit JsonLinesAnalyticsSdk(std::string path, Clock clock = nullptr);

  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, std::string_view name) override;
  const char* BackendName() const override { return "JsonLinesAnalyticsSdk"; }

  const std::string& path() const { return path_; }
  // Lines appended to the file, and events dropped because the file could not be written.
  int writtenLineCount() const { return written_; }
  int droppedLineCount() const { return dropped_; }

 private:
  void Append(const Json& record);

  std::string path_;
  Clock clock_;
  int written_ = 0;
  int dropped_ = 0;
  int droppedInStreak_ = 0;  // events dropped since the last successful write
};

// DataFolder() + "/analytics.jsonl": "$XDG_DATA_HOME/egg-boutique/analytics.jsonl" or
// "~/.local/share/egg-boutique/analytics.jsonl" (an info line when neither is set and the
// working folder is used).
std::string DefaultAnalyticsPath();

// "2024-05-01T12:34:56.789Z": `unixSeconds` (seconds since 1970-01-01 00:00 UTC) rounded to
// the nearest millisecond. Values before 1970 or not finite give the epoch; values after
// 9999 give its last millisecond, so the text always has this shape.
std::string FormatUtcTimestamp(double unixSeconds);

}  // namespace egg
