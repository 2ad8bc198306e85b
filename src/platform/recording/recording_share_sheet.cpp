// The recording share sheet: requests kept with their clocks, answers on demand.
#include "platform/recording/recording_share_sheet.h"

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace egg {

void RecordingShareSheet::Share(const ShareRequest& request) {
  Entry entry;
  entry.request = request;
  if (Engine::Exists()) {
    entry.time = Engine::Current().time().time;
    entry.frame = Engine::Current().time().frameCount;
  }
  requests_.push_back(std::move(entry));
}

bool RecordingShareSheet::Answer(size_t index, const std::string& result, const std::string& selectedApp) {
  if (index >= requests_.size()) {
    Debug::LogWarning("RecordingShareSheet: no request " + std::to_string(index) + " to answer (" +
                      std::to_string(requests_.size()) + " came)");
    return false;
  }
  if (requests_[index].answered) {
    Debug::LogWarning("RecordingShareSheet: request " + std::to_string(index) + " was answered already");
    return false;
  }
  requests_[index].answered = true;
  // A copy: the callback may share again, which grows the list under us.
  const ShareRequest request = requests_[index].request;
  request.Report(result, selectedApp);
  return true;
}

void RecordingShareSheet::AnswerAll(const std::string& result, const std::string& selectedApp) {
  // Only those that came before this call; any the callbacks send wait for the next one.
  const size_t count = requests_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!requests_[i].answered) Answer(i, result, selectedApp);
  }
}

}  // namespace egg
