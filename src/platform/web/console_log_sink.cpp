// Log lines to the browser's console.
#include "platform/web/console_log_sink.h"

#include <emscripten/console.h>

namespace egg {

// Copies the text to get the terminating null the console calls need, counts warnings, and keeps
// at most kept_ entries by dropping the oldest first.
void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
  const std::string line(text);
  if (level == LogLevel::warning) {
    ++warnings_;
    emscripten_console_warn(line.c_str());
  } else {
    emscripten_console_log(line.c_str());
  }
  if (kept_ == 0) return;
  if (recent_.size() >= kept_) recent_.pop_front();
  recent_.push_back({level, line});
}

}  // namespace egg
