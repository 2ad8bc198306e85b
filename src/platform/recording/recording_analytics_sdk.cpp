// The recording analytics backend: a list of calls stamped with the engine's game time.
#include "platform/recording/recording_analytics_sdk.h"

#include "platform/scene/engine.h"

namespace egg {
namespace {

// Logs analytics calls in one list, in the order they arrive, and answers questions by scanning
// it. Each entry is stamped with game time, or 0 when no engine exists, so the recorder also works
// without one.
double GameTimeNow() { return Engine::Exists() ? Engine::Current().time().time : 0; }

}  // namespace

void RecordingAnalyticsSdk::Initialize() {
  Call call;
  call.kind = Call::Kind::initialize;
  call.time = GameTimeNow();
  calls_.push_back(std::move(call));
}

void RecordingAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, std::string_view name) {
  Call call;
  call.kind = Call::Kind::progression;
  call.status = status;
  // The name arrives as a view, so the entry takes its own copy and stays valid after the caller's
  // text is gone.
  call.name = std::string(name);
  call.time = GameTimeNow();
  calls_.push_back(std::move(call));
}

std::vector<std::string> RecordingAnalyticsSdk::Summary() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const Call& call : calls_) {
    if (call.kind == Call::Kind::initialize) {
      out.emplace_back("Initialize");
    } else {
      out.push_back(std::string(ProgressionStatusName(call.status)) + " " + call.name);
    }
  }
  return out;
}

int RecordingAnalyticsSdk::initializeCount() const {
  int count = 0;
  for (const Call& call : calls_) {
    if (call.kind == Call::Kind::initialize) ++count;
  }
  return count;
}

int RecordingAnalyticsSdk::Count(ProgressionStatus status, std::string_view name) const {
  int count = 0;
  for (const Call& call : calls_) {
    // The kind is tested as well because an initialize entry keeps the default status, start, and
    // an empty name, which could otherwise match a search.
    if (call.kind == Call::Kind::progression && call.status == status && call.name == name) ++count;
  }
  return count;
}

}  // namespace egg
