// The coin flight of the win panel: enabling the object releases a stream of coin pictures
// at a start point; each drifts a little to a random side, then jumps to the coin counter
// (see Spawner). The object switches itself off afterwards. Decoration only: the panel
// credits the coins whatever the flight does.
#pragma once

#include <cstdint>

#include "game/effects/coin_flight_timing.h"
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/rect_transform.h"

namespace egg {

class GameObject;

// Authored inactive (enabling starts a flight). pointStart should be a child of `parent`:
// its local position becomes each coin's local position under `parent`.
class CoinsCollectSpawner : public Component, public CoinFlightTiming {
  EGG_COMPONENT(CoinsCollectSpawner)

  static Ref<CoinsCollectSpawner> instance;  // the registered spawner; the coins read their settings here
  Ref<RectTransform> pointStart;             // where coins appear; its local position is used
  Ref<RectTransform> pointEnd;               // the coin counter; its world position is used
  Ref<GameObject> parent;                    // the coins are placed under it
  float _scaleStart = 1;                     // scale factor; nothing reads it
  int32_t numberOfCoins = 0;                 // coins per flight; 0 or 1 releases one
  float TimeSpwaning = 0;                    // seconds over which the coins appear
  float TimeFlying = 1;                      // seconds of each coin's jump to the counter
  float SpawnDistance = 0;                   // largest drift offset on each of x and y, parent-space units
  bool RandSpeed = false;                    // each coin spins at a random speed in ±speedOfCoinRotation
  float speedOfCoinRotation = 15;            // spin about z, degrees per second
  float JumpPower = 0.1f;                    // height of the jump arc, world units
  int32_t numberOfJumps = 1;                 // arcs per jump
  Ref<GameObject> coin;                      // the coin template; carries a Spawner

  float FlightSeconds() const override;

 private:
  Vec3 posStart;            // local position of pointStart, taken when a flight starts
  int32_t coinCounter = 0;  // coins still to appear
  float outCounter = 0;     // numberOfCoins as a float; divides TimeSpwaning into release intervals

 public:
  void Awake() override;
  // Every enabling starts a new flight.
  void OnEnable() override;
  void RegisterMethods(MethodTable& table) override;

  // Releases the first coin at once, the others every TimeSpwaning / numberOfCoins seconds,
  // and switches the object off TimeSpwaning + TimeFlying + 0.5 s later.
  void SpawnCoins();
  // Releases one coin and, while coins remain, calls itself again by name after the interval.
  void Transform_pickup();

  // Waits TimeSpwaning + TimeFlying + 0.5 s, then deactivates this object.
  Sequence DisAbleAfter();
};

}  // namespace egg
