// Progress and level building: reads the stored level and coins, picks the level's variation
// from the catalogue, builds the level under the level holder, stores progress and paces
// the interstitial ads.
#pragma once

#include <string>
#include <vector>

#include "game/hud/game_progress.h"
#include "game/progress/egg_variation_data.h"
#include "platform/scene/engine.h"

namespace egg {

class ColorContainer;

class GameManager : public Component, public GameProgress {
  EGG_COMPONENT(GameManager)
  static Ref<GameManager> instance;  // the registered instance of this scene

  Ref<Transform> levelHolder;                          // parent of everything built for the level
  Ref<Transform> eggSpawnPos;                          // world position where the egg is created
  std::vector<EggVariationData> eggVariationDatas;     // the level catalogue, in order (at least one)
  std::vector<Ref<ColorContainer>> colorContainers;    // the scene's colour containers, by index
  int showHintToLevel = 3;                             // levels up to this one show hints
  static int AdsCount;                                 // completed levels since the last interstitial request
  int currentCoinAmount = 0;                           // the coin balance
  int currentLevel = 1;                                // the level number, from 1
  std::string coinSaveID = "coinSaveId";               // preference key of the balance
  std::string levelSaveId = "levelSaveId";             // preference key of the level number
  int currentLevelIndex = 0;                           // this level's index in the catalogue

  void Awake() override;
  void Start() override;

  // The scene object of colour container `index`.
  GameObject* GetColorContainerPos(int index) const override;
  void AddCoinsAmount(int value) override;
  int GetCoinsAmount() const { return currentCoinAmount; }
  // Advances and stores the level; asks for an interstitial every third completed level.
  void LevelCompleted() override;
  // Reloads the game scene.
  void OnRestartLevel() override;
  // Skips ahead one level and reloads at once.
  void LoadNextLevel() override;
  int CurrentLevel() const override { return currentLevel; }
  std::shared_ptr<Sprite> LevelPicture(int level) const override;

  // The name of the scene this manager reloads.
  static constexpr const char* kGameScene = "game";

 private:
  void InstantiateGamePrefab();
};

}  // namespace egg
