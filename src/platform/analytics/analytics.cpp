// The engine's analytics backend: initialised once per engine, whatever the scenes do
// around it.
#include "platform/analytics/analytics.h"

namespace egg {

AnalyticsSystem::AnalyticsSystem() : sdk_(Engine::Current().desc().analytics) {
  if (!sdk_) sdk_ = std::make_shared<NullAnalyticsSdk>();
}

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::start: return "Start";
    case ProgressionStatus::complete: return "Complete";
    case ProgressionStatus::fail: return "Fail";
  }
  return "Undefined";
}

void Analytics::Initialize() { Sdk().Initialize(); }

void Analytics::NewProgressionEvent(ProgressionStatus status, std::string_view name) {
  Sdk().NewProgressionEvent(status, name);
}

AnalyticsSdk& Analytics::Sdk() { return Engine::Current().System<AnalyticsSystem>().sdk(); }

}  // namespace egg
