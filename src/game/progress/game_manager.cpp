// GameManager: progress in the preference store and the building of one level.
#include "game/progress/game_manager.h"

#include <cstdint>
#include <limits>

#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/progress/level_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/preferences.h"
#include "game/hud/ui_manager.h"
#include "game/services/max_manager.h"

namespace egg {

// Turns the stored level number and coin balance into a playable scene, and stores both again as
// they change. Awake reads the values, then Start maps the level onto a catalogue entry, fills in
// the HUD and has InstantiateGamePrefab build the egg and its props. Those props go to the step
// objects before LevelManager::SetupLevel starts play. Level changes reach the screen only through
// a scene reload, which runs Awake and Start again.
Ref<GameManager> GameManager::instance;
GameProgress* GameProgress::Current() { return GameManager::instance.get(); }

// Wraps like Start does: with 5 entries, level 7 gives entry 2. Null for an empty catalogue, which
// also keeps the modulo from dividing by zero.
std::shared_ptr<Sprite> GameManager::LevelPicture(int level) const {
  if (eggVariationDatas.empty()) return nullptr;
  return eggVariationDatas[static_cast<size_t>(level) % eggVariationDatas.size()].itemSprite;
}
// Static, so the count carries over scene reloads; it is not stored, so a new process starts at 0.
int GameManager::AdsCount = 0;

namespace {

constexpr int kMostCoins = std::numeric_limits<int>::max();
constexpr int kLastLevel = std::numeric_limits<int>::max();

// a + b held to [low, high]: a balance or a level number never wraps around.
int SaturatingAdd(int a, int b, int low, int high) {
  // Widened before adding, because int overflow is undefined: 2147483647 + 1 becomes 2147483648
  // here and is returned as `high`.
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum < low) return low;
  if (sum > high) return high;
  return static_cast<int>(sum);
}

// The stored value of `key` held to [low, high]. A value outside (a damaged or hand-edited
// store) is clamped with one warning and written back, so the next load reads it clean.
int ReadStoredInRange(const std::string& key, int fallback, int low, int high) {
  // Both callers pass a fallback inside the range, so a store without the key returns here and
  // writes nothing.
  const int stored = PlayerPrefs::GetInt(key, fallback);
  if (stored >= low && stored <= high) return stored;
  const int clamped = stored < low ? low : high;
  Debug::LogWarning("GameManager: stored " + key + " " + std::to_string(stored) + " is outside " +
                    std::to_string(low) + ".." + std::to_string(high) + "; using " + std::to_string(clamped));
  PlayerPrefs::SetInt(key, clamped);
  PlayerPrefs::Save();
  return clamped;
}

}  // namespace

void GameManager::Awake() {
  if (instance) {
    Engine::Current().Destroy(gameObject());
  } else {
    instance = this;
  }
  // Both values must be in place before Start, which shows them and derives the catalogue index
  // from the level.
  currentCoinAmount = ReadStoredInRange(coinSaveID, 0, 0, kMostCoins);
  currentLevel = ReadStoredInRange(levelSaveId, 1, 1, kLastLevel);
  if (MaxManager* ads = MaxManager::ins.get()) ads->ToggleBannerVisibility();
}

void GameManager::Start() {
  if (eggVariationDatas.empty()) {
    Debug::Log("GameManager: the level catalogue is empty, so no level can be built");
    return;
  }
  int n = static_cast<int>(eggVariationDatas.size());
  // C++ % keeps the sign, so the second step lifts a negative remainder into 0..n-1. With n = 5,
  // level 7 gives 2 and level 5 gives 0; entry 0 therefore comes up at level n, not at level 1.
  currentLevelIndex = ((currentLevel % n) + n) % n;
  const EggVariationData& entry = eggVariationDatas[static_cast<size_t>(currentLevelIndex)];
  if (UIManager* ui = UIManager::instance.get()) {
    ui->ChangeRefrenceImage(entry.itemSprite);
    ui->UpdateCoinsText(currentCoinAmount);
    ui->ChangeLevelNumber(currentLevel);
  }
  // Set before the build, because SetupLevel passes showHint on to the colouring step at once.
  if (currentLevel <= showHintToLevel) {
    if (LevelManager* level = LevelManager::instance.get()) level->showHint = true;
  }
  InstantiateGamePrefab();
}

GameObject* GameManager::GetColorContainerPos(int index) const {
  if (index < 0 || index >= static_cast<int>(colorContainers.size()) || !colorContainers[static_cast<size_t>(index)]) {
    Debug::Log("GameManager: there is no colour container " + std::to_string(index));
    return nullptr;
  }
  return &colorContainers[static_cast<size_t>(index)]->gameObject();
}

// A negative value spends coins and stops at zero: 30 plus -50 leaves 0.
void GameManager::AddCoinsAmount(int value) {
  currentCoinAmount = SaturatingAdd(currentCoinAmount, value, 0, kMostCoins);
  PlayerPrefs::SetInt(coinSaveID, currentCoinAmount);
  PlayerPrefs::Save();
}

void GameManager::LevelCompleted() {
  currentLevel = SaturatingAdd(currentLevel, 1, 1, kLastLevel);
  AdsCount += 1;
  PlayerPrefs::SetInt(levelSaveId, currentLevel);
  PlayerPrefs::Save();
  // Counts 1 and 2 pass; the third completion asks for the ad. The count restarts even if no ad
  // was ready, so a missed one waits for three more levels.
  if (AdsCount > 2) {
    if (MaxManager* ads = MaxManager::ins.get()) ads->ShowInterstitial();
    AdsCount = 0;
  }
}

void GameManager::OnRestartLevel() { Engine::Current().LoadScene(kGameScene); }

void GameManager::LoadNextLevel() {
  currentLevel = SaturatingAdd(currentLevel, 1, 1, kLastLevel);
  // Stored before the reload, because the new scene's Awake takes the level from the store.
  // AdsCount is untouched, so a skip does not bring an interstitial closer.
  PlayerPrefs::SetInt(levelSaveId, currentLevel);
  PlayerPrefs::Save();
  Engine::Current().LoadScene(kGameScene);
}

void GameManager::InstantiateGamePrefab() {
  const EggVariationData& entry = eggVariationDatas[static_cast<size_t>(currentLevelIndex)];
  LevelManager* level = LevelManager::instance.get();
  Transform* holder = levelHolder.get();
  // Checked before anything is created, so a failed build leaves no loose objects under the
  // holder.
  if (level == nullptr || holder == nullptr || !entry.eggPrefab) {
    Debug::Log("GameManager: the level cannot be built: the stage machine, the level holder or the egg is missing");
    return;
  }

  Vec3 spawn = eggSpawnPos ? eggSpawnPos->position() : holder->position();
  GameObject& eggObject = Engine::Current().Instantiate(*entry.eggPrefab, spawn, Quat::Identity(), holder);
  Egg* egg = eggObject.GetComponent<Egg>();

  if (entry.selectingMold) {
    GameObject& molds = Engine::Current().Instantiate(*entry.selectingMold, holder);
    if (ColoringFirstStep* step = level->coloringFirstStep.get()) step->moldHolder = molds;
  }
  if (entry.coverSprayMold) {
    GameObject& cover = Engine::Current().Instantiate(*entry.coverSprayMold, holder);
    MoldCoverHolder* coverHolder = cover.GetComponent<MoldCoverHolder>();
    if (SpraySecondStep* step = level->spraySecondStep.get(); step != nullptr && coverHolder != nullptr) {
      step->SetSprayMold(*coverHolder, entry.sprayColor);
    }
  }
  if (entry.eggTopDecoration) {
    GameObject& decoration = Engine::Current().Instantiate(*entry.eggTopDecoration, holder);
    if (DecorationStep_Manager* step = level->decorationStep.get()) step->decorationTopHolder = decoration;
  }
  for (size_t i = 0; i < entry.containerMaterials.size(); ++i) {
    // With 4 materials and 3 containers, 0 to 2 are recoloured and the loop ends. An empty slot
    // also ends it, leaving later containers as they were.
    if (i >= colorContainers.size() || !colorContainers[i]) {
      Debug::Log("GameManager: the level names more container colours than the scene has containers");
      break;
    }
    colorContainers[i]->ChangeMaterial(entry.containerMaterials[i]);
  }
  if (egg == nullptr) {
    Debug::Log("GameManager: the egg template '" + entry.eggPrefab->name + "' has no Egg component");
    return;
  }
  // Comes last because it starts the colouring step, which needs its mold holder by then.
  // LevelManager keeps a pointer to `entry`, so eggVariationDatas must not be resized during the
  // level.
  level->SetupLevel(entry, *egg);
}

}  // namespace egg
