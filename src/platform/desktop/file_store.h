// The desktop preference backend: one small text file in the user's data folder,
// replaced atomically on every save so a crash or power cut never leaves half a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/prefs/preferences.h"

namespace egg {

// The file, byte for byte (LF line ends; a CR before an LF is tolerated when reading):
//
//   egg-boutique-preferences 1      header: format name and version
//   coinSaveId=120                  one entry per line, key=value, sorted by key;
//   levelSaveId=3                   value is a decimal 32-bit int, optional leading '-'
//   end                             end marker: a file without it was cut short
//
// Nothing else is allowed: no blank lines, no spaces, no comments, nothing after "end".
//
// Loading: a missing file is an empty store, silently. Any other problem (unreadable,
// bad header or version, a line that is not key=value, an invalid key, a value that is
// not an int or does not fit, a repeated key, no end marker, data after it, larger than
// kMaxPreferencesFileBytes) logs exactly one warning naming the file and the problem,
// yields no entries, and renames the file aside as evidence: to "<file>.bad", or when
// that exists to "<file>.bad.1", "<file>.bad.2", ... up to ".bad.999"; older evidence is
// never overwritten (when all names are taken the file stays where it is and the next
// save replaces it).
//
// Saving: creates the folder (and its parents) when missing, writes "<file>.tmp" in the
// same folder, fsyncs it, renames it over the file and fsyncs the folder. A failure at
// any step removes the temporary file and leaves the old file as it was; the first failure
// of a run of failures logs one warning naming the file and the reason, later ones stay
// quiet, and the first save that works again logs "prefs: saved <file> again". Keys that
// IsValidPreferenceKey rejects are skipped with a warning, so a saved file always loads
// back. One process at a time is assumed to use a file.
//
// For durability tests, the environment variable EGG_PREFS_KILL_AT=N:before (or N:after)
// ends the process with SIGKILL in its Nth save (counting from 1 in this process): before
// the rename (the temporary file is written and flushed) or right after it.
class FilePreferenceStore final : public PreferenceBackend {
 public:
  explicit FilePreferenceStore(std::string path) : path_(std::move(path)) {}

  PreferenceEntries Load() override;
  bool Save(const PreferenceEntries& entries) override;

  const std::string& path() const { return path_; }
  std::string Describe() const override;

 private:
  std::string path_;
  bool failing_ = false;  // the last save failed and its warning was logged
};

// The file's text for `entries`, as Save writes it. Keys that IsValidPreferenceKey rejects
// are left out, each with a warning naming `where` (the file or store being written).
std::string FormatPreferencesText(const PreferenceEntries& entries, std::string_view where);
// Reads the text of a whole file into `entries`. Returns an empty string when it is well
// formed, else what is wrong with it, worded to follow the store's name ("is empty",
// "has no end marker (cut short?)", ...). The web build's store shares this format.
std::string ParsePreferencesText(std::string_view text, PreferenceEntries& entries);

// A preferences file larger than this (in bytes) is treated as damaged rather than read.
inline constexpr std::size_t kMaxPreferencesFileBytes = 1024 * 1024;

// "$XDG_DATA_HOME/egg-boutique/preferences.txt" when XDG_DATA_HOME is an absolute path,
// else "$HOME/.local/share/egg-boutique/preferences.txt"; with neither, a path in the
// working folder (and an info line saying so).
std::string DefaultPreferencesPath();

}  // namespace egg
