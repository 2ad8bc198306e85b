// Share requests and the engine's sheet, which spans its scene loads.
#include "platform/share/share_sheet.h"

#include "platform/core/log.h"

namespace egg {

// Collects files, a subject, a text and a callback through chained setters and passes the request
// to the current engine's sheet, which answers through Report. ShareSystem takes that sheet from
// the engine's description or falls back to NullShareSheet, so sheet() has one to return.
ShareRequest& ShareRequest::AddFile(std::string path, std::string mimeType) {
  files_.push_back({std::move(path), std::move(mimeType)});
  return *this;
}

ShareRequest& ShareRequest::SetSubject(std::string subject) {
  subject_ = std::move(subject);
  return *this;
}

ShareRequest& ShareRequest::SetText(std::string text) {
  text_ = std::move(text);
  return *this;
}

ShareRequest& ShareRequest::SetCallback(ShareResultCallback callback) {
  callback_ = std::move(callback);
  return *this;
}

void ShareRequest::Share() const { ShareSheet::Installed().Share(*this); }

void ShareRequest::Report(const std::string& result, const std::string& selectedApp) const {
  if (callback_) callback_(result, selectedApp);
}

ShareSheet& ShareSheet::Installed() { return Engine::Current().System<ShareSystem>().sheet(); }

ShareSystem::ShareSystem() : sheet_(Engine::Current().desc().shareSheet) {
  if (!sheet_) sheet_ = std::make_shared<NullShareSheet>();
}

// The callback runs inside the caller's Share call, before it returns.
void NullShareSheet::Share(const ShareRequest& request) {
  Debug::Log("Share: no share sheet on this device; " + DescribeSharedFiles(request) + " not shared");
  request.Report(ShareResults::notShared, "");
}

std::string DescribeSharedFiles(const ShareRequest& request) {
  if (request.files().empty()) return "no file";
  std::string text;
  for (const SharedFile& file : request.files()) {
    // Empty text marks the first file, so the separator goes between entries and not before them.
    if (!text.empty()) text += ", ";
    text += "\"" + file.path + "\"";
  }
  return text;
}

}  // namespace egg
