// The preferences file: strict parsing that turns any damage into one warning and a
// kept-aside copy, and a write-temp-fsync-rename save that never harms the old file.
#include "platform/desktop/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/core/data_folder.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// Kept apart from the full header so that the parser can tell a file of another format version
// from a file that is something else altogether.
constexpr std::string_view kHeaderName = "egg-boutique-preferences";
constexpr std::string_view kHeader = "egg-boutique-preferences 1";
// Cannot be mistaken for an entry: a key named "end" is written as "end=5", and the parser
// compares the whole line.
constexpr std::string_view kEndMarker = "end";
constexpr int kMaxBadCopies = 1000;
// How much of a damaged line a warning quotes; the rest is in the .bad file.
constexpr std::size_t kExcerptLength = 40;

std::string ErrnoText(int error) { return std::strerror(error); }

std::string Quoted(std::string_view path) { return QuotedPreferenceKey(path); }

// Quotes at most kExcerptLength bytes of the input; the dots stand outside the quotes, so they
// cannot be read as part of the damaged text.
std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerptLength) return QuotedPreferenceKey(text);
  return QuotedPreferenceKey(text.substr(0, kExcerptLength)) + "...";
}

// True unless the name is certainly free: an entry we cannot inspect counts as taken,
// so evidence is never renamed over.
bool Exists(const std::string& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
  // taken.
  return lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

enum class ReadResult { ok, missing, failed };

// Reads the whole file into `text`; on failure `problem` says why.
ReadResult ReadWholeFile(const std::string& path, std::string& text, std::string& problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a file that is not there counts as missing, which Load treats as a normal first run.
    // Any other error, such as denied permission, is a failure that gets a warning.
    if (errno == ENOENT) return ReadResult::missing;
    problem = "cannot be opened (" + ErrnoText(errno) + ")";
    return ReadResult::failed;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal arrived before any byte was read; nothing is lost, so the read is simply
      // repeated.
      if (errno == EINTR) continue;
      problem = "cannot be read (" + ErrnoText(errno) + ")";
      close(fd);
      return ReadResult::failed;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // Checked after each chunk, so `text` passes the limit by at most one 4096-byte buffer before
    // reading stops, however large the file is.
    if (text.size() > kMaxPreferencesFileBytes) {
      problem = "is larger than " + std::to_string(kMaxPreferencesFileBytes) + " bytes";
      close(fd);
      return ReadResult::failed;
    }
  }
  close(fd);
  return ReadResult::ok;
}

// Moves a damaged file to the first free evidence name. Returns that name, or an empty
// string with `problem` set.
std::string MoveAside(const std::string& path, std::string& problem) {
  for (int copy = 0; copy < kMaxBadCopies; ++copy) {
    std::string name = path + ".bad";
    if (copy > 0) name += "." + std::to_string(copy);
    // rename replaces an existing target without asking, so a taken name has to be skipped
    // beforehand. The names run .bad, .bad.1, .bad.2 and so on.
    if (Exists(name)) continue;
    if (rename(path.c_str(), name.c_str()) != 0) {
      problem = "it could not be renamed to " + Quoted(name) + " (" + ErrnoText(errno) + ")";
      return {};
    }
    return name;
  }
  problem = "every name from .bad to .bad." + std::to_string(kMaxBadCopies - 1) +
            " is taken, so it stays in place";
  return {};
}

std::string ParentFolder(const std::string& path) {
  // "save/p.txt" gives "save", a bare "p.txt" gives "." and "/p.txt" gives "/", so the result is
  // never empty and can be opened as a folder.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// mkdir -p. On failure `problem` says which folder and why.
bool MakeFolders(const std::string& folder, std::string& problem) {
  FolderProblem failure;
  if (egg::MakeFolders(folder, failure)) return true;
  // A nonzero error is an errno value and can be put into words; with zero there is no system
  // reason to quote, so the message names only the folder.
  if (failure.error != 0) {
    problem = "cannot create folder " + Quoted(failure.folder) + " (" + ErrnoText(failure.error) + ")";
  } else {
    problem = Quoted(failure.folder) + " is not a usable folder";
  }
  return false;
}

// Writes `bytes` to `temp`, flushed to the disk. On failure `problem` says which step.
bool WriteDurably(const std::string& temp, std::string_view bytes, std::string& problem) {
  FileProblem failure;
  if (WriteFileDurably(temp, bytes, failure)) return true;
  problem = std::string("cannot ") + failure.step + " " + Quoted(temp) + " (" + ErrnoText(failure.error) + ")";
  return false;
}

// The durability tests' switch: EGG_PREFS_KILL_AT=N:before or N:after.
struct KillPoint {
  long save = 0;  // 0: never
  bool afterRename = false;
};

// "3:after" gives save 3 with afterRename true. An unset, empty or malformed value leaves save at
// 0, which matches no save because Save counts from 1.
KillPoint ReadKillPoint() {
  KillPoint point;
  const char* value = std::getenv("EGG_PREFS_KILL_AT");
  if (value == nullptr || *value == '\0') return point;
  const std::string_view text(value);
  const std::size_t colon = text.find(':');
  const char* numberEnd = text.data() + (colon == std::string_view::npos ? text.size() : colon);
  long n = 0;
  const auto [stop, error] = std::from_chars(text.data(), numberEnd, n);
  const std::string_view when = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  // Comparing `stop` with numberEnd rejects trailing characters: "3x:before" parses a 3 but stops
  // at the x. Without a colon `when` is empty, so a plain "3" is refused too.
  if (error != std::errc() || stop != numberEnd || n < 1 || (when != "before" && when != "after")) {
    Debug::LogWarning("prefs: EGG_PREFS_KILL_AT=" + QuotedPreferenceKey(text) +
                      " is not N:before or N:after (N from 1); no save is interrupted");
    return point;
  }
  point.save = n;
  point.afterRename = when == "after";
  return point;
}

// Ends the process the hard way when this save is the one the switch names.
void MaybeKill(long saveNumber, bool afterRename) {
  // Being static, the switch is read once, at the first save, so a malformed value is warned about
  // once and not on every save.
  static const KillPoint point = ReadKillPoint();
  // SIGKILL cannot be caught, so no destructor or exit handler runs and the files stay exactly as
  // the save left them at this step.
  if (point.save == saveNumber && point.afterRename == afterRename) std::raise(SIGKILL);
}

}  // namespace

// Returns an empty string on success, otherwise a phrase that Load places after the file's name.
// On failure `entries` may already hold the pairs read before the damage, so the caller must not
// use them.
std::string ParsePreferencesText(std::string_view text, PreferenceEntries& entries) {
  if (text.empty()) return "is empty";
  std::size_t lineStart = 0;
  int lineNumber = 0;
  bool sawHeader = false;
  while (lineStart < text.size()) {
    const std::size_t newline = text.find('\n', lineStart);
    // A last line without a newline is still parsed, so a file ending in a bare "end" is accepted.
    const std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = newline == std::string_view::npos ? text.size() : newline + 1;
    ++lineNumber;
    // Accepts files whose lines end in CR LF, as some editors save them; only one CR is removed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = "line " + std::to_string(lineNumber);

    if (!sawHeader) {
      if (line == kHeader) {
        sawHeader = true;
        continue;
      }
      if (line.substr(0, kHeaderName.size() + 1) == std::string(kHeaderName) + ' ') {
        return "has unsupported format version " + Excerpt(line.substr(kHeaderName.size() + 1));
      }
      return "does not start with the header \"" + std::string(kHeader) + "\" (found " +
             Excerpt(line) + ")";
    }

    if (line == kEndMarker) {
      // lineStart is already past the marker's newline, so "end\n" passes, while even one blank
      // line after it is reported as extra data.
      if (lineStart < text.size()) {
        return "has data after the end marker on " + where;
      }
      return {};
    }

    // Splits at the first '=': "a=1=2" gives key "a" and value "1=2", which the number check then
    // refuses.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return "has " + where + " " + Excerpt(line) + " that is not key=value";
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view valueText = line.substr(equals + 1);
    if (!IsValidPreferenceKey(key)) {
      return "has an invalid key " + Excerpt(key) + " on " + where;
    }
    int value = 0;
    const char* first = valueText.data();
    const char* last = valueText.data() + valueText.size();
    const auto [stop, error] = std::from_chars(first, last, value);
    // from_chars reports 2147483648 this way, one more than an int holds, so the value is refused
    // rather than wrapped or clamped.
    if (error == std::errc::result_out_of_range) {
      return "has value " + Excerpt(valueText) + " on " + where + " that does not fit a 32-bit int";
    }
    // `stop` must reach the end, or "12x" would pass as 12. An empty value, a leading space or a
    // plus sign sets `error` instead.
    if (error != std::errc() || stop != last) {
      return "has value " + Excerpt(valueText) + " on " + where + " that is not an integer";
    }
    // emplace leaves the first value in place and reports false for a repeated key. Neither value
    // can be preferred, so the whole file is treated as damaged.
    if (!entries.emplace(std::string(key), value).second) {
      return "repeats key " + Excerpt(key) + " on " + where;
    }
  }
  if (!sawHeader) return "does not start with the header \"" + std::string(kHeader) + "\"";
  // The marker catches cuts that otherwise look valid: "score=123" cut to "score=12" still parses
  // as a number, but the "end" line is gone.
  return "has no end marker (cut short?)";
}

std::string FormatPreferencesText(const PreferenceEntries& entries, std::string_view where) {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, value] : entries) {
    // Such a key is left out because ParsePreferencesText would reject the whole file over it at
    // the next load, losing the other entries as well.
    if (!IsValidPreferenceKey(key)) {
      Debug::LogWarning("prefs: not saving key " + QuotedPreferenceKey(key) + " to " + Quoted(where) +
                        ": keys are 1-" + std::to_string(kMaxPreferenceKeyLength) +
                        " characters from A-Z a-z 0-9 _ . -");
      continue;
    }
    text += key;
    text += '=';
    text += std::to_string(value);
    text += '\n';
  }
  text += kEndMarker;
  text += '\n';
  return text;
}

PreferenceEntries FilePreferenceStore::Load() {
  std::string text;
  std::string problem;
  PreferenceEntries entries;
  switch (ReadWholeFile(path_, text, problem)) {
    case ReadResult::missing:
      return entries;
    case ReadResult::ok:
      // The parser's result reuses `problem`, so read failures and damaged contents share the
      // warning path below.
      problem = ParsePreferencesText(text, entries);
      if (problem.empty()) return entries;
      break;
    case ReadResult::failed:
      break;
  }

  std::string moveProblem;
  // Moved away before anything else, because the next Save renames its new file over path_ and
  // would destroy the damaged one.
  const std::string keptAs = MoveAside(path_, moveProblem);
  std::string warning =
      "prefs: preferences file " + Quoted(path_) + " " + problem + "; using defaults";
  if (!keptAs.empty()) {
    warning += ", damaged file kept as " + Quoted(keptAs);
  } else {
    warning += "; " + moveProblem;
  }
  Debug::LogWarning(warning);
  // A fresh empty map, not `entries`, which may be partly filled from the lines ahead of the
  // damage.
  return {};
}

std::string FilePreferenceStore::Describe() const { return Quoted(path_); }

bool FilePreferenceStore::Save(const PreferenceEntries& entries) {
  // Shared by all stores in the process and raised for failed saves too; this is the N that
  // EGG_PREFS_KILL_AT counts.
  static long saveNumber = 0;
  ++saveNumber;
  const std::string text = FormatPreferencesText(entries, path_);
  // A run of failures (a full disk, a folder made read-only) is reported once, at its start.
  auto failed = [this](const std::string& why) {
    if (!failing_) Debug::LogWarning("prefs: could not save " + Quoted(path_) + ": " + why);
    failing_ = true;
    return false;
  };

  const std::string folder = ParentFolder(path_);
  // Placed beside the target because rename works only within one file system.
  const std::string temp = path_ + ".tmp";
  std::string problem;
  // path_ is not touched until both steps succeed. If the folder cannot be made, the write is not
  // tried and `problem` describes the folder.
  if (!MakeFolders(folder, problem) || !WriteDurably(temp, text, problem)) {
    if (Exists(temp)) unlink(temp.c_str());
    return failed(problem + "; any previous file is unchanged");
  }
  // Here the new text is complete in the temporary file and path_ still has the old contents, so a
  // process ending now loses only this save.
  MaybeKill(saveNumber, false);
  if (rename(temp.c_str(), path_.c_str()) != 0) {
    // Saved first, since unlink may overwrite errno before the message is built.
    const int failure = errno;
    unlink(temp.c_str());
    return failed("cannot replace it with " + Quoted(temp) + " (" + ErrnoText(failure) +
                  "); any previous file is unchanged");
  }
  MaybeKill(saveNumber, true);
  // Clearing the flag reports the recovery once and lets a later run of failures warn again.
  if (failing_) {
    Debug::Log("prefs: saved " + Quoted(path_) + " again");
    failing_ = false;
  }

  // The rename is only durable once the folder entry is on the disk too. Some file
  // systems (the web build's among them) cannot flush a folder; that is not a failure.
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    // Even a real flush error only warns: the rename has already happened, so the new contents are
    // in place and the save still returns true.
    if (fsync(folderFd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EBADF &&
        errno != EROFS) {
      Debug::LogWarning("prefs: saved " + Quoted(path_) + " but could not flush folder " +
                        Quoted(folder) + " (" + ErrnoText(errno) + ")");
    }
    close(folderFd);
  }
  return true;
}

std::string DefaultPreferencesPath() {
  bool inWorkingFolder = false;
  const std::string folder = DataFolder(&inWorkingFolder);
  if (inWorkingFolder) {
    Debug::Log("prefs: neither XDG_DATA_HOME nor HOME is set; keeping preferences in the working folder");
  }
  return folder + "/preferences.txt";
}

}  // namespace egg
