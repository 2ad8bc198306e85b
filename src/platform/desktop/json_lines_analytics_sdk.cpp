// The JSON-lines analytics file: records built with the engine's JSON writer (names are
// data and are never pasted into JSON text), appended whole, with failures kept quiet
// after their first warning so a broken disk cannot flood the log.
#include "platform/desktop/json_lines_analytics_sdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/data_folder.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace egg {
namespace {

constexpr long long kMillisecondsPerDay = 86400000;
constexpr long long kLastMillisecond = 253402300799999;  // 9999-12-31T23:59:59.999Z
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

double SystemClockSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string ErrnoText(int error) { return std::strerror(error); }

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// `text` with each byte that does not belong to a well-formed UTF-8 sequence (stray
// continuation bytes, cut sequences, overlong forms, surrogates, beyond U+10FFFF) replaced
// by U+FFFD, since a JSON reader would reject the whole line for one of them.
std::string ToValidUtf8(std::string_view text, int& replaced) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += text[i];
      ++i;
      continue;
    }
    // Sequence length, payload bits of the lead byte, and the smallest code point that
    // needs this length (anything below is an overlong form).
    std::size_t length = 0;
    unsigned codePoint = 0;
    unsigned smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
      smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
      smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
      smallest = 0x10000;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0u) == 0x80u;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    valid = valid && codePoint >= smallest && codePoint <= 0x10FFFF &&
            (codePoint < 0xD800 || codePoint > 0xDFFF);
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacementCharacter;
      ++replaced;
      ++i;
    }
  }
  return out;
}

// Appends `line` (which ends in LF) to the file at `path`. On failure `problem` says which
// step went wrong.
bool AppendLine(const std::string& path, std::string line, std::string& problem) {
  FolderProblem folderProblem;
  if (!MakeFolders(ParentFolder(path), folderProblem)) {
    problem = folderProblem.error != 0
                  ? "its folder " + JsonQuote(folderProblem.folder) + " cannot be created (" +
                        ErrnoText(folderProblem.error) + ")"
                  : "its folder " + JsonQuote(folderProblem.folder) + " is not a folder";
    return false;
  }
  // Read access too, to look at the last byte an earlier run left.
  const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = "it cannot be opened for appending (" + ErrnoText(errno) + ")";
    return false;
  }
  struct stat info {};
  const off_t sizeBefore = fstat(fd, &info) == 0 ? info.st_size : -1;
  if (sizeBefore > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, sizeBefore - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
  }
  if (!WriteAllBytes(fd, line)) {
    const int failure = errno;
    // A part of a line would glue itself to the next one; take it back off.
    if (sizeBefore >= 0 && ftruncate(fd, sizeBefore) != 0) {
      problem = "it cannot be written (" + ErrnoText(failure) + "), and a part of a line stays at its end";
    } else {
      problem = "it cannot be written (" + ErrnoText(failure) + ")";
    }
    close(fd);
    return false;
  }
  if (close(fd) != 0) {
    problem = "it cannot be closed after writing (" + ErrnoText(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace

JsonLinesAnalyticsSdk::JsonLinesAnalyticsSdk(std::string path, Clock clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : Clock(SystemClockSeconds)) {}

void JsonLinesAnalyticsSdk::Initialize() {
  Json record;
  record.Set("time", FormatUtcTimestamp(clock_()));
  record.Set("event", "initialize");
  Append(record);
}

void JsonLinesAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, std::string_view name) {
  int replaced = 0;
  std::string text = ToValidUtf8(name, replaced);
  if (replaced > 0) {
    Debug::LogWarning("Analytics: progression event name " + JsonQuote(text) + " is not valid UTF-8; " +
                      std::to_string(replaced) + " byte(s) are written as U+FFFD");
  }
  Json record;
  record.Set("time", FormatUtcTimestamp(clock_()));
  record.Set("event", "progression");
  record.Set("status", ProgressionStatusName(status));
  record.Set("name", std::move(text));
  Append(record);
}

void JsonLinesAnalyticsSdk::Append(const Json& record) {
  std::string problem;
  if (AppendLine(path_, record.Dump() + '\n', problem)) {
    ++written_;
    if (droppedInStreak_ > 0) {
      Debug::Log("Analytics: " + JsonQuote(path_) + " can be written again; " +
                 std::to_string(droppedInStreak_) + " event(s) were dropped before");
      droppedInStreak_ = 0;
    }
    return;
  }
  ++dropped_;
  if (droppedInStreak_++ == 0) {
    Debug::LogWarning("Analytics: cannot write " + JsonQuote(path_) + ": " + problem +
                      "; the event is dropped, and so are later ones until a write succeeds");
  }
}

std::string DefaultAnalyticsPath() {
  bool inWorkingFolder = false;
  const std::string folder = DataFolder(&inWorkingFolder);
  if (inWorkingFolder) {
    Debug::Log("Analytics: neither XDG_DATA_HOME nor HOME is set; keeping analytics.jsonl in the working folder");
  }
  return folder + "/analytics.jsonl";
}

std::string FormatUtcTimestamp(double unixSeconds) {
  long long ms = 0;
  if (std::isfinite(unixSeconds) && unixSeconds > 0) {
    const double clamped = std::min(unixSeconds * 1000.0, static_cast<double>(kLastMillisecond));
    ms = std::min(std::llround(clamped), kLastMillisecond);
  }
  const long long days = ms / kMillisecondsPerDay;
  const long long msOfDay = ms % kMillisecondsPerDay;

  // Civil date from a day count (days since 1970-01-01), in 400-year eras starting on
  // 1 March so the leap day falls at the end of each year.
  const long long shifted = days + 719468;
  const long long era = shifted / 146097;
  const long long dayOfEra = shifted - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

  char text[192];  // room for seven of any long long the compiler imagines, not just the real 24 characters
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", year, month, day,
                msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60, msOfDay % 1000);
  return text;
}

}  // namespace egg
