// The native share sheet as the game sees it: build a request (a file, a subject, a text and
// a callback for the result), then share it. One sheet per process, as with the phone's
// plug-in: the engine's description names it (EngineDesc::shareSheet); without one a request
// is only logged and answered "NotShared".
//
//   ShareRequest()
//       .AddFile(path)                       // no MIME type: the sheet tells from the name
//       .SetSubject("Subject goes here")
//       .SetText(storeLink)
//       .SetCallback([](const std::string& result, const std::string& app) { ... })
//       .Share();
//
//   auto sheet = std::make_shared<RecordingShareSheet>();   // tests keep the recorder
//   Engine engine({.shareSheet = sheet});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/engine.h"

namespace egg {

// Result names the sheets of this engine report; a sheet may have others of its own.
namespace ShareResults {
inline constexpr const char* completed = "Completed";  // the file was handed on (or saved)
inline constexpr const char* cancelled = "Cancelled";  // the player closed the sheet
inline constexpr const char* notShared = "NotShared";  // nothing could take the request
}  // namespace ShareResults

// A file to hand on.
struct SharedFile {
  std::string path;      // as given: an absolute path of an existing file
  std::string mimeType;  // empty: the sheet tells the type from the file name
};

// The sheet's answer: its name for the result and the id of the app the player picked
// (empty when none was). Called on the main thread, between frames or inside Share, at
// most once per request.
using ShareResultCallback = std::function<void(const std::string& result, const std::string& selectedApp)>;

class ShareRequest {
 public:
  // Each setter returns the request, so a request reads as one chain.
  ShareRequest& AddFile(std::string path, std::string mimeType = "");
  ShareRequest& SetSubject(std::string subject);
  ShareRequest& SetText(std::string text);
  ShareRequest& SetCallback(ShareResultCallback callback);
  // Hands a copy of the request to the current engine's sheet.
  void Share() const;

  const std::vector<SharedFile>& files() const { return files_; }
  const std::string& subject() const { return subject_; }
  const std::string& text() const { return text_; }
  bool hasCallback() const { return static_cast<bool>(callback_); }
  // For sheets: delivers the answer to the callback, if the request has one.
  void Report(const std::string& result, const std::string& selectedApp) const;

 private:
  std::vector<SharedFile> files_;
  std::string subject_;
  std::string text_;
  ShareResultCallback callback_;
};

// A backend: the device's share sheet, or a stand-in.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Opens the sheet for `request` and later reports through request.Report (a copy may be
  // kept for that). Problems are the sheet's to log; it never fails the game.
  virtual void Share(const ShareRequest& request) = 0;
  // "NullShareSheet", "RecordingShareSheet", ... for dumps.
  virtual const char* BackendName() const = 0;

  // The current engine's sheet.
  static ShareSheet& Installed();
};

// No sheet: the request is logged and answered "NotShared" with no app, at once.
class NullShareSheet final : public ShareSheet {
 public:
  void Share(const ShareRequest& request) override;
  const char* BackendName() const override { return "NullShareSheet"; }
};

// Holds the current engine's sheet.
class ShareSystem final : public EngineSystem {
 public:
  ShareSystem();
  ShareSheet& sheet() { return *sheet_; }

 private:
  std::shared_ptr<ShareSheet> sheet_;
};

// "a.png", "a.png, b.png", or "no file": the files of a request for log lines.
std::string DescribeSharedFiles(const ShareRequest& request);

}  // namespace egg
