// A fresh folder under the system's temporary folder for one test, removed with all it
// holds when the test ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace egg::test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "egg-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // Gives back the owner's rights on the folder first, in case a test took them away.
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // The names of the entries of `folder` (this one by default).
  std::set<std::string> Entries(const std::string& folder = "") const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? path_ : folder, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string path_;
};

// Returns a folder the current user cannot create files in, or an empty string. A
// read-only folder works for ordinary users; root ignores permissions, so it falls back
// on a kernel file system that refuses new files to everyone.
inline std::string UnwritableFolder(const std::string& scratch) {
  const auto refusesNewFiles = [](const std::string& folder) {
    const std::string probe = folder + "/egg-test-probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
  };
  const std::string readOnly = scratch + "/read-only";
  if (mkdir(readOnly.c_str(), 0755) == 0 && chmod(readOnly.c_str(), 0555) == 0 && refusesNewFiles(readOnly)) {
    return readOnly;
  }
  if (std::filesystem::is_directory("/sys") && refusesNewFiles("/sys")) return "/sys";
  return {};
}

// Places where a file named `file` cannot be written, each with a name for the test's trace:
// under a plain file, one folder deeper under it, where a folder squats on the name (holding
// an entry, so nothing can be renamed over it), and, when `folder` can give one, in a
// read-only folder and in a folder under that.
struct UnusablePlace {
  const char* name;
  std::string path;
};
inline std::vector<UnusablePlace> UnusablePlaces(const TempFolder& folder, const std::string& file) {
  std::ofstream(folder / "plain-file") << "x";
  std::error_code ignored;
  std::filesystem::create_directories(folder / ("squatter/" + file + "/inside"), ignored);
  std::vector<UnusablePlace> places = {
      {"folder is a file", folder / ("plain-file/" + file)},
      {"parent folder is a file", folder / ("plain-file/egg-boutique/" + file)},
      {"file is a folder", folder / ("squatter/" + file)},
  };
  const std::string unwritable = UnwritableFolder(folder.path());
  if (unwritable.empty()) {
    ADD_FAILURE() << "no unwritable folder could be found for this user";
  } else {
    places.push_back({"read-only folder", unwritable + "/egg-test-" + file});
    places.push_back({"read-only parent", unwritable + "/egg-test/" + file});
  }
  return places;
}

}  // namespace egg::test

namespace egg {

// Replaces the file at `path` with `bytes`; fails the test when it cannot.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write test file " << path;
}

// The whole file at `path`, or nothing when it cannot be read.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace egg
