// The debug log: info and warning lines, written to a sink that tests and the headless
// runner can swap for their own. The default sink prints to standard error.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

enum class LogLevel { info, warning };

// `text` in double quotes, with control bytes, quotes, backslashes and bytes from 0x7F up
// written as \xNN, so a name read from a file can neither split a log line, send a terminal
// escape nor cut a message short at a NUL.
std::string QuotedText(std::string_view text);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Keeps the last kKeptLines lines in memory (so a run of any length stays flat), optionally
// passing each on to another sink. Searches look at the kept lines.
class RecordingLogSink final : public LogSink {
 public:
  struct Entry {
    LogLevel level;
    std::string text;
  };

  static constexpr std::size_t kKeptLines = 10000;

  explicit RecordingLogSink(LogSink* forwardTo = nullptr) : forwardTo_(forwardTo) {}
  void Write(LogLevel level, std::string_view text) override;

  // The kept lines, oldest first.
  const std::deque<Entry>& entries() const { return entries_; }
  // Every line written since the start or the last Clear(), kept or not.
  long long totalLines() const { return totalLines_; }
  // True when some line equals `text` exactly.
  bool Contains(std::string_view text) const;
  // How many lines equal `text` exactly.
  int Count(std::string_view text) const;
  // True when some line contains `fragment`.
  bool ContainsFragment(std::string_view fragment) const;
  void Clear() {
    entries_.clear();
    totalLines_ = 0;
  }

 private:
  LogSink* forwardTo_;
  std::deque<Entry> entries_;
  long long totalLines_ = 0;
};

// Prints "info: text" / "warning: text" lines to standard error.
class StderrLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

// Installs `sink` for every later line; nullptr restores the standard-error sink.
// The caller keeps ownership and must reinstall the old sink before destroying it
// (ScopedLogSink does both).
void SetLogSink(LogSink* sink);
LogSink& CurrentLogSink();

class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink& sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* previous_;
};

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
}  // namespace Debug

}  // namespace egg
