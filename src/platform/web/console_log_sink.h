// The debug log in the browser: info lines to console.log, warnings to console.warn, and the
// last lines kept in memory so the page's state report can show what the game just said.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace egg {

class ConsoleLogSink final : public LogSink {
 public:
  explicit ConsoleLogSink(size_t keptLines = 40) : kept_(keptLines) {}
  void Write(LogLevel level, std::string_view text) override;

  // The newest lines, oldest first (at most keptLines).
  const std::deque<RecordingLogSink::Entry>& recent() const { return recent_; }
  // Warnings written so far.
  int warningCount() const { return warnings_; }

 private:
  size_t kept_;
  std::deque<RecordingLogSink::Entry> recent_;
  int warnings_ = 0;
};

}  // namespace egg
