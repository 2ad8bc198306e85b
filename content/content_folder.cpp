// Finding the content folder beside the executable, in the install prefix, or where the
// player points; see content_folder.h for the order.
#include "content/content_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace egg::content {
namespace {

namespace fs = std::filesystem;

// Decides which folder the data files are read from and words the message when one cannot be read.
// A search record goes in, filled by the caller or from this process's option, environment and
// executable path; out comes a folder with the list of places tried, which the message uses. The
// option lives in one static string, so it has to be set before a path is asked for. Nothing is
// cached: each path request searches again.
std::string& OptionFolder() {
  static std::string folder;
  return folder;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Normalising works on the text alone: "/opt/egg/bin" with "../share/egg-boutique" becomes
  // "/opt/egg/share/egg-boutique", without touching the disk.
  return (fs::path(folder) / name).lexically_normal().string();
}

bool IsFile(const std::string& path) {
  // With an error code passed in, a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool Readable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// The message for a data file of `folder` that is missing or cannot be read; "" when it reads.
std::string FileProblem(const ContentFolder& folder, const std::string& name, const std::string& what) {
  const std::string path = Join(folder.path, name);
  if (IsFile(path)) {
    if (Readable(path)) return "";
    return "the " + what + " at " + path + " cannot be read: check its permissions, or name another content " +
           "folder with --content DIR";
  }
  std::string where = path;
  if (!folder.found) {
    // Nothing named a folder and none of the usual places holds the files: name them all.
    where.clear();
    for (size_t i = 0; i < folder.searched.size(); ++i) {
      where += (i == 0 ? "" : i + 1 == folder.searched.size() ? " or " : ", ") + Join(folder.searched[i], name);
    }
  }
  return "no " + what + " at " + where +
         ": put the game's content folder (levels.json, ads.json) beside the executable as content/ or install "
         "it in share/egg-boutique/, or name the folder with --content DIR or " + kContentEnvironment;
}

}  // namespace

ContentFolder FindContentFolder(const ContentSearch& search) {
  ContentFolder result;
  // The option comes first, so it wins over the environment. A named folder ends the search even
  // without levels.json; found then stays false and the message points at that folder, not at a
  // fallback.
  for (const std::string* named : {&search.option, &search.environment}) {
    if (named->empty()) continue;
    result.path = *named;
    result.searched = {*named};
    result.found = IsFile(Join(*named, "levels.json"));
    return result;
  }
  if (!search.executableFolder.empty()) {
    result.searched = {Join(search.executableFolder, "content"), Join(search.executableFolder, "../share/egg-boutique")};
  } else {
#ifdef __EMSCRIPTEN__
    result.searched = {"/content"};  // embedded in the module (app/web/CMakeLists.txt)
#else
    result.searched = {"content"};
#endif
  }
  for (const std::string& folder : result.searched) {
    if (IsFile(Join(folder, "levels.json"))) {
      result.path = folder;
      result.found = true;
      return result;
    }
  }
  // Both branches above put at least one folder in the list, so front() is valid.
  result.path = result.searched.front();
  return result;
}

ContentSearch ProcessContentSearch() {
  ContentSearch search;
  search.option = OptionFolder();
  if (const char* value = std::getenv(kContentEnvironment)) search.environment = value;
#ifndef __EMSCRIPTEN__
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the folder stays empty and the search falls back to "content"
  // under the working directory.
  if (!error) search.executableFolder = self.parent_path().string();
#endif
  return search;
}

void SetContentFolder(std::string folder) { OptionFolder() = std::move(folder); }

std::string ContentFilePath(const std::string& name) {
  return Join(FindContentFolder(ProcessContentSearch()).path, name);
}

std::string CheckContentFiles(const ContentSearch& search) {
  const ContentFolder folder = FindContentFolder(search);
  std::string problem = FileProblem(folder, "levels.json", "level catalogue");
  // The second file is checked only when the first one reads, so just one problem is reported at a
  // time.
  if (problem.empty()) problem = FileProblem(folder, "ads.json", "ad settings");
  return problem;
}

}  // namespace egg::content
