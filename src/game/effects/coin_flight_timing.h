// The coin flight's timing, for the effects timed to it (DestroyMeAfter), from the HUD above
// the effects: CoinsCollectSpawner (game/hud) implements it; Current() is its registered
// spawner, null when none (CoinFlightTiming::Current is defined with CoinsCollectSpawner).
#pragma once

namespace egg {

class CoinFlightTiming {
 public:
  virtual ~CoinFlightTiming() = default;
  static const CoinFlightTiming* Current();
  // TimeFlying + TimeSpwaning: seconds from the first coin's release to the last one's landing.
  virtual float FlightSeconds() const = 0;
};

}  // namespace egg
