// GameAnalyticsManager: registration on creation, the launch event on the first frame.
#include "game/services/game_analytics_manager.h"

#include "platform/analytics/analytics.h"
#include "platform/core/log.h"

namespace egg {

Ref<GameAnalyticsManager> GameAnalyticsManager::instance;

void GameAnalyticsManager::Awake() {
  // A second live manager is only reported: it is neither destroyed nor registered.
  if (instance) {
    Debug::LogWarning(" GA Singletone Error");
    return;
  }
  instance = this;
}

void GameAnalyticsManager::Start() {
  Analytics::Initialize();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
}

void GameAnalyticsManager::ReportEventComplete(const std::string& eventName) {
  Analytics::NewProgressionEvent(ProgressionStatus::complete, eventName);
}

void GameAnalyticsManager::ReportEventFail(const std::string& eventName) {
  Analytics::NewProgressionEvent(ProgressionStatus::fail, eventName);
}

}  // namespace egg
