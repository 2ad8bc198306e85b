// Log sinks and the process-wide current sink.
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace egg {
namespace {
StderrLogSink defaultSink;
// Holds a valid pointer at all times, since SetLogSink turns nullptr into &defaultSink; that is
// why Log and LogWarning call through it without a check.
LogSink* currentSink = &defaultSink;
}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Without this cast a signed char such as 0xE9 would widen to a negative number and print as
    // FFFFFFE9 instead of E9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

void RecordingLogSink::Write(LogLevel level, std::string_view text) {
  // Dropping the oldest entry first keeps the deque within kKeptLines. After 10001 writes it holds
  // 10000 entries, while totalLines_ says 10001.
  if (entries_.size() >= kKeptLines) entries_.pop_front();
  entries_.push_back({level, std::string(text)});
  ++totalLines_;
  if (forwardTo_ != nullptr) forwardTo_->Write(level, text);
}

bool RecordingLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

int RecordingLogSink::Count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; }));
}

bool RecordingLogSink::ContainsFragment(std::string_view fragment) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

void StderrLogSink::Write(LogLevel level, std::string_view text) {
  // A string_view need not end in a NUL, so the length is passed through %.*s.
  std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::warning ? "warning" : "info",
               static_cast<int>(text.size()), text.data());
}

void SetLogSink(LogSink* sink) { currentSink = sink != nullptr ? sink : &defaultSink; }
LogSink& CurrentLogSink() { return *currentSink; }

// previous_ is read before SetLogSink replaces the pointer. Nested scopes must end in reverse
// order, or a destructor would reinstall the wrong sink.
ScopedLogSink::ScopedLogSink(LogSink& sink) : previous_(currentSink) { SetLogSink(&sink); }
ScopedLogSink::~ScopedLogSink() { SetLogSink(previous_); }

namespace Debug {
void Log(std::string_view text) { currentSink->Write(LogLevel::info, text); }
void LogWarning(std::string_view text) { currentSink->Write(LogLevel::warning, text); }
}  // namespace Debug

}  // namespace egg
