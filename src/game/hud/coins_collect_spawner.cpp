// CoinsCollectSpawner: the release schedule of one flight and the first drift of each coin.
#include "game/hud/coins_collect_spawner.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"

namespace egg {

Ref<CoinsCollectSpawner> CoinsCollectSpawner::instance;
const CoinFlightTiming* CoinFlightTiming::Current() { return CoinsCollectSpawner::instance.get(); }
float CoinsCollectSpawner::FlightSeconds() const { return TimeFlying + TimeSpwaning; }

namespace {

constexpr float kDriftSeconds = 1;
constexpr float kSwitchOffMarginSeconds = 0.5f;

}  // namespace

void CoinsCollectSpawner::Awake() {
  // A second live spawner still flies its coins, but they read the first one's settings.
  if (!instance) instance = this;
}

void CoinsCollectSpawner::OnEnable() { SpawnCoins(); }

void CoinsCollectSpawner::RegisterMethods(MethodTable& table) {
  table.Add("Transform_pickup", &CoinsCollectSpawner::Transform_pickup);
}

void CoinsCollectSpawner::SpawnCoins() {
  coinCounter = numberOfCoins;
  outCounter = static_cast<float>(numberOfCoins);
  if (RectTransform* start = pointStart.get()) posStart = start->transform().localPosition();
  Transform_pickup();
  StartCoroutine(DisAbleAfter());
}

void CoinsCollectSpawner::Transform_pickup() {
  RectTransform* start = pointStart.get();
  GameObject* holder = parent.get();
  if (!coin || holder == nullptr || start == nullptr) {
    Debug::Log("CoinsCollectSpawner: coin, parent or pointStart is not set, so no coins fly");
    return;
  }
  GameObject& copy = Engine::Current().Instantiate(*coin, &holder->transform());
  Transform& t = copy.transform();
  t.SetLocalRotation(Quat::Identity());
  t.SetLocalScale(Vec3::One());
  t.SetLocalPosition(posStart);
  // A fresh copy's rectangle has never been laid out, so the UI would put it back where the
  // template's layout says; the rectangle is moved to the same point.
  if (RectTransform* rect = copy.GetComponent<RectTransform>()) rect->SetPosition(t.position());

  const Vec3 from = start->transform().localPosition();
  const float rx = Random::Range(-SpawnDistance, SpawnDistance);
  const float ry = Random::Range(-SpawnDistance, SpawnDistance);
  DOLocalPath(t, std::vector<Vec3>{from, from + Vec3(rx, ry, 0)}, kDriftSeconds);

  coinCounter -= 1;
  // With 0 or 1 coins nothing follows, so the zero divisor is never used.
  if (coinCounter > 0) Invoke("Transform_pickup", TimeSpwaning / outCounter);
}

Sequence CoinsCollectSpawner::DisAbleAfter() {
  co_await Wait(TimeSpwaning + TimeFlying + kSwitchOffMarginSeconds);
  gameObject().SetActive(false);
}

}  // namespace egg
