// A share sheet for tests and the headless runner: it keeps every request in order, with
// the game time it came at, and answers only when told to, as a player would, so a test
// decides when (and whether) the result comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/share/share_sheet.h"

namespace egg {

class RecordingShareSheet final : public ShareSheet {
 public:
  struct Entry {
    ShareRequest request;
    double time = 0;        // game seconds (Time::time) when it came; 0 without an engine
    uint64_t frame = 0;     // Time::frameCount() when it came; 0 without an engine
    bool answered = false;  // Answer has been called for it
  };

  void Share(const ShareRequest& request) override;
  const char* BackendName() const override { return "RecordingShareSheet"; }

  // Every request, in the order they came.
  const std::vector<Entry>& requests() const { return requests_; }
  // Delivers `result` and `selectedApp` to request `index`'s callback. False, with a warning,
  // when there is no such request or it was answered already.
  bool Answer(size_t index, const std::string& result, const std::string& selectedApp);
  // Answers every request not answered yet, oldest first.
  void AnswerAll(const std::string& result, const std::string& selectedApp);
  void Clear() { requests_.clear(); }

 private:
  std::vector<Entry> requests_;
};

}  // namespace egg
