// libFuzzer target for the preference file: any bytes on disk either load as entries that
// save and load back the same, or are one warning naming the file, with the damaged file kept
// aside byte for byte and the game on its defaults.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/core/log.h"
#include "platform/desktop/file_store.h"

namespace {

std::string folder;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/egg-prefs-fuzz.XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  folder = made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using egg::fuzz::Expect;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The parser alone: a well-formed text saves back to a text with the same entries.
  egg::PreferenceEntries parsed;
  const std::string problem = egg::ParsePreferencesText(text, parsed);
  Expect(!egg::fuzz::HasControlBytes(problem), "a parse error has no control bytes", problem);
  if (problem.empty()) {
    egg::PreferenceEntries again;
    const std::string formatted = egg::FormatPreferencesText(parsed, "fuzz");
    Expect(egg::ParsePreferencesText(formatted, again).empty() && again == parsed,
           "a file that loads saves back to the same entries", formatted);
  }

  // Through the store, as the game reads it at start.
  const std::string path = folder + "/preferences.txt";
  const std::string bad = path + ".bad";
  unlink(bad.c_str());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  egg::RecordingLogSink log;
  egg::PreferenceEntries loaded;
  {
    egg::ScopedLogSink scope(log);
    egg::FilePreferenceStore store(path);
    loaded = store.Load();
  }
  size_t warnings = 0;
  for (const auto& line : log.entries()) {
    Expect(!egg::fuzz::HasControlBytes(line.text), "a log line has no control bytes", line.text);
    if (line.level == egg::LogLevel::warning) ++warnings;
  }
  if (problem.empty()) {
    Expect(warnings == 0 && loaded == parsed, "a good file loads silently, as parsed");
    Expect(ReadAll(path) == text, "loading a good file leaves it as it is");
  } else {
    Expect(warnings == 1, "a damaged file gives exactly one warning");
    Expect(loaded.empty(), "a damaged file gives the defaults");
    const std::string& warning = log.entries().back().text;
    Expect(warning.find("preferences.txt") != std::string::npos, "the warning names the file", warning);
    Expect(Exists(bad) && !Exists(path), "the damaged file is moved aside", warning);
    Expect(ReadAll(bad) == text, "the damaged copy is kept byte for byte", warning);
  }
  unlink(path.c_str());
  unlink(bad.c_str());
  return 0;
}
