// What the HUD and the decorating steps ask of the game's progress, which sits above them
// (game/progress): the game's folders include one way, so they reach it through this
// interface. GameManager implements it; Current() is its registered instance, null when the
// scene has none (GameProgress::Current is defined with GameManager).
#pragma once

#include <memory>

#include "platform/render/sprite.h"

namespace egg {

class GameObject;

class GameProgress {
 public:
  virtual ~GameProgress() = default;
  static GameProgress* Current();

  // The scene object of colour container `index`.
  virtual GameObject* GetColorContainerPos(int index) const = 0;
  virtual void AddCoinsAmount(int value) = 0;
  // Advances and stores the level; asks for an interstitial every third completed level.
  virtual void LevelCompleted() = 0;
  // Reloads the game scene.
  virtual void OnRestartLevel() = 0;
  // Skips ahead one level and reloads at once.
  virtual void LoadNextLevel() = 0;
  // The level number being played, from 1.
  virtual int CurrentLevel() const = 0;
  // The reference picture of level `level`'s egg, as the level is picked (the level number
  // modulo the catalogue's size); null when the catalogue is empty.
  virtual std::shared_ptr<Sprite> LevelPicture(int level) const = 0;
};

}  // namespace egg
