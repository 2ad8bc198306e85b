// The debug log: info and warning lines, written to a sink that tests and the headless
// runner can swap for their own. The default sink prints to standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace egg {

enum class LogLevel { info, warning };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Keeps every line in memory, optionally passing each on to another sink.
class RecordingLogSink final : public LogSink {
 public:
  struct Entry {
    LogLevel level;
    std::string text;
  };

  explicit RecordingLogSink(LogSink* forwardTo = nullptr) : forwardTo_(forwardTo) {}
  void Write(LogLevel level, std::string_view text) override;

  const std::vector<Entry>& entries() const { return entries_; }
  // True when some line equals `text` exactly.
  bool Contains(std::string_view text) const;
  // How many lines equal `text` exactly.
  int Count(std::string_view text) const;
  // True when some line contains `fragment`.
  bool ContainsFragment(std::string_view fragment) const;
  void Clear() { entries_.clear(); }

 private:
  LogSink* forwardTo_;
  std::vector<Entry> entries_;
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
