// Web Share with a PNG, or a download when the browser cannot share files.
#include "platform/web/web_share_sheet.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/log.h"

namespace egg {
namespace {

// The answers JavaScript gives for a request.
enum Outcome { kShared = 0, kCancelled = 1, kDownloaded = 2, kRefused = 3 };

WebShareSheet* current = nullptr;  // the installed sheet, for answers that come later

// The part after the last slash: "shots/img.png" gives "img.png", and a path without a slash comes
// back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A type set on the file wins; otherwise the extension decides. It is taken from the base name, so
// a dot in a folder does not count: "v1.2/photo" has no extension and becomes
// application/octet-stream.
std::string MimeTypeOf(const SharedFile& file) {
  if (!file.mimeType.empty()) return file.mimeType;
  const std::string name = BaseName(file.path);
  const size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "txt") return "text/plain";
  return "application/octet-stream";
}

// Shares the bytes as a file through navigator.share when the browser can share that file,
// else downloads them. Returns kDownloaded or kRefused when decided at once, -1 when the
// answer comes later through _egg_web_share_answer(id, outcome).
EM_JS(int, egg_web_share, (int id, const unsigned char* bytes, int size, const char* name, const char* type,
                           const char* title, const char* text), {
  var fileName = UTF8ToString(name);
  var mime = UTF8ToString(type);
  var data = HEAPU8.slice(bytes, bytes + size);
  var blob = new Blob([data], {type: mime});
  var file = null;
  try {
    // When the File constructor throws, file stays null, which makes canShare false and leads to
    // the download below.
    file = new File([blob], fileName, {type: mime});
  } catch (e) {
  }
  var shareData = {files: file ? [file] : []};
  var titleText = UTF8ToString(title);
  var bodyText = UTF8ToString(text);
  if (titleText) shareData.title = titleText;
  if (bodyText) shareData.text = bodyText;
  var canShare = false;
  try {
    canShare = !!(file && navigator.share && navigator.canShare && navigator.canShare({files: [file]}));
  } catch (e) {
  }
  if (canShare) {
    // Promise callbacks run only after the current call stack has finished, so the answer cannot
    // arrive before Share has stored the request under this id.
    navigator.share(shareData).then(function() {
      _egg_web_share_answer(id, 0);
    }, function(error) {
      // Web Share rejects with AbortError when the player closes the sheet. The numbers here and
      // below are Outcome's values written out, since JavaScript cannot see the enum: change both
      // together.
      _egg_web_share_answer(id, error && error.name === 'AbortError' ? 1 : 3);
    });
    // The share goes on after this return, but it works on the copy that slice made, so the caller
    // may free its bytes.
    return -1;
  }
  try {
    var url = URL.createObjectURL(blob);
    var link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    // The click only starts the download, so the URL has to stay valid for a while; it is released
    // after 60 seconds.
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    return 2;
  } catch (e) {
    return 3;
  }
});

// A download counts as completed too; only AppOf tells it from a real share. An unknown outcome
// falls to notShared.
const char* ResultOf(int outcome) {
  switch (outcome) {
    case kShared: return ShareResults::completed;
    case kCancelled: return ShareResults::cancelled;
    case kDownloaded: return ShareResults::completed;
    default: return ShareResults::notShared;
  }
}

const char* AppOf(int outcome) {
  switch (outcome) {
    case kShared: return WebShareSheet::kShareApp;
    case kDownloaded: return WebShareSheet::kDownloadApp;
    default: return "";
  }
}

// On failure `problem` holds the end of a sentence that Share begins with the file's name.
bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be opened";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure. A file of exactly kMaxFileBytes (67108864) still passes, and the
  // limit keeps the size within the int that Share casts it to.
  if (size < 0 || size > WebShareSheet::kMaxFileBytes) {
    problem = size < 0 ? "cannot be read" : "is larger than " + std::to_string(WebShareSheet::kMaxFileBytes) + " bytes";
    return false;
  }
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  // An empty file skips the read and succeeds with no bytes.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    problem = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

WebShareSheet::WebShareSheet() { current = this; }

WebShareSheet::~WebShareSheet() {
  // A newer sheet may already have taken over `current`; destroying the older one must not clear
  // it.
  if (current == this) current = nullptr;
}

// Each path either reports the request at once or keeps a copy in pending_ for Answer to report.
void WebShareSheet::Share(const ShareRequest& request) {
  if (request.files().empty()) {
    Debug::Log("share: nothing to share (no file); NotShared");
    request.Report(ShareResults::notShared, "");
    return;
  }
  // The browser shares one picture well; further files of a request are not sent.
  const SharedFile& file = request.files().front();
  std::vector<unsigned char> bytes;
  std::string problem;
  if (!ReadFile(file.path, bytes, problem)) {
    Debug::Log("share: the file \"" + file.path + "\" " + problem + "; NotShared");
    request.Report(ShareResults::notShared, "");
    return;
  }
  const int id = nextId_++;
  // The temporary strings live until this call returns, and the script copies them with
  // UTF8ToString before that.
  const int outcome = egg_web_share(id, bytes.data(), static_cast<int>(bytes.size()), BaseName(file.path).c_str(),
                                    MimeTypeOf(file).c_str(), request.subject().c_str(), request.text().c_str());
  if (outcome < 0) {
    Debug::Log("share: " + DescribeSharedFiles(request) + " handed to the browser's share sheet");
    pending_.emplace(id, request);
    return;
  }
  Debug::Log(outcome == kDownloaded ? "share: this browser cannot share files; \"" + BaseName(file.path) + "\" is downloaded"
                                    : std::string("share: the browser refused both sharing and downloading the file"));
  request.Report(ResultOf(outcome), AppOf(outcome));
}

void WebShareSheet::Answer(int id, int outcome) {
  if (current == nullptr) return;
  auto found = current->pending_.find(id);
  if (found == current->pending_.end()) return;
  // Taken out of the map before reporting, so nothing here touches the sheet or the entry after
  // Report, whatever the receiver does. A second answer to the same id finds nothing and is
  // ignored.
  const ShareRequest request = std::move(found->second);
  current->pending_.erase(found);
  request.Report(ResultOf(outcome), AppOf(outcome));
}

}  // namespace egg

// The script calls this as _egg_web_share_answer: extern "C" keeps the name unmangled, and
// EMSCRIPTEN_KEEPALIVE stops the linker from dropping a function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void egg_web_share_answer(int id, int outcome) { egg::WebShareSheet::Answer(id, outcome); }
