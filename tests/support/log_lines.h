// Reading what a test's RecordingLogSink caught: how many warnings, and every line as one
// string for a failure message.
#pragma once

#include <string>

#include "platform/core/log.h"

namespace egg {

inline int WarningCount(const RecordingLogSink& log) {
  int count = 0;
  for (const auto& entry : log.entries()) {
    if (entry.level == LogLevel::warning) ++count;
  }
  return count;
}

inline std::string AllLines(const RecordingLogSink& log) {
  std::string all;
  for (const auto& entry : log.entries()) all += entry.text + "\n";
  return all;
}

}  // namespace egg
