// The game's data folder by the XDG rules, creating it with its parents, and writing a buffer
// whole and flushed.
#include "platform/core/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace egg {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string DataFolder(bool* inWorkingFolder) {
  std::string base;
  bool fallback = false;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  if (dataHome != nullptr && dataHome[0] == '/') {
    base = dataHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/.local/share";
  } else {
    base = ".";
    fallback = true;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  if (inWorkingFolder != nullptr) *inWorkingFolder = fallback;
  return base + "/egg-boutique";
}

bool MakeFolders(const std::string& folder, FolderProblem& problem) {
  std::size_t slash = 0;
  do {
    slash = folder.find('/', slash + 1);
    const std::string prefix = folder.substr(0, slash);
    // Folders that exist are skipped rather than mkdir'ed: on a read-only or foreign
    // parent mkdir may report EACCES or EROFS instead of EEXIST.
    if (IsFolder(prefix)) continue;
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      problem = {prefix, errno};
      return false;
    }
  } while (slash != std::string::npos);
  if (!IsFolder(folder)) {
    problem = {folder, 0};
    return false;
  }
  return true;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool WriteFileDurably(const std::string& path, std::string_view bytes, FileProblem& problem) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = {"create", errno};
    return false;
  }
  const char* step = nullptr;
  if (!WriteAllBytes(fd, bytes)) {
    step = "write";
  } else if (fsync(fd) != 0 && errno != EINVAL && errno != ENOSYS) {
    step = "flush";
  }
  const int failure = errno;
  if (close(fd) != 0 && step == nullptr) {
    problem = {"close", errno};
    return false;
  }
  if (step != nullptr) {
    problem = {step, failure};
    return false;
  }
  return true;
}

}  // namespace egg
