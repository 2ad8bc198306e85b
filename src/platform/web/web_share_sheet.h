// The browser's share sheet: the Web Share API with the file, where the browser accepts
// files (navigator.canShare({files})), which phones do; otherwise the file is downloaded
// under its own name ("shared img.png"). Both need the tap that asked for the share to be
// recent, which it is: the game shares within a second of the tap.
//
//   desc.shareSheet = std::make_shared<WebShareSheet>();   // EngineDesc
//
// Answers: "Completed" with the app "web-share" when the sheet handed the file on,
// "Cancelled" when the player closed it, "Completed" with the app "download" for the
// download, and "NotShared" when the request has no readable file or the browser refused.
// The sheet's answer comes later, between frames; the download's at once.
#pragma once

#include <map>
#include <string>

#include "platform/share/share_sheet.h"

namespace egg {

class WebShareSheet final : public ShareSheet {
 public:
  static constexpr const char* kShareApp = "web-share";    // the app id of a Web Share hand-over
  static constexpr const char* kDownloadApp = "download";  // the app id of the download fallback
  // Largest file handed to the browser, bytes.
  static constexpr long kMaxFileBytes = 64L * 1024 * 1024;

  WebShareSheet();
  ~WebShareSheet() override;
  WebShareSheet(const WebShareSheet&) = delete;
  WebShareSheet& operator=(const WebShareSheet&) = delete;

  void Share(const ShareRequest& request) override;
  const char* BackendName() const override { return "WebShareSheet"; }

  // Requests whose answer has not come yet.
  size_t pendingCount() const { return pending_.size(); }

  // The browser's answer to request `id` (called from JavaScript). A request of a sheet that
  // no longer exists is dropped.
  static void Answer(int id, int outcome);

 private:
  std::map<int, ShareRequest> pending_;
  int nextId_ = 1;
};

}  // namespace egg
