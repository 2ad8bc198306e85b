// The installed analytics backend. Process-wide on purpose: the SDK is initialised once
// per run of the program, whatever the engines and scenes do around it.
#include "platform/analytics/analytics.h"

namespace egg {
namespace {

std::unique_ptr<AnalyticsSdk>& Installed() {
  static std::unique_ptr<AnalyticsSdk> sdk = std::make_unique<NullAnalyticsSdk>();
  return sdk;
}

}  // namespace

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

void Analytics::Install(std::unique_ptr<AnalyticsSdk> sdk) {
  Installed() = sdk != nullptr ? std::move(sdk) : std::make_unique<NullAnalyticsSdk>();
}

AnalyticsSdk& Analytics::Sdk() { return *Installed(); }

}  // namespace egg
