// Spawner: a coin's spin and its jump to the counter.
#include "game/hud/spawner.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/haptics/vibration.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "game/hud/coins_collect_spawner.h"

namespace egg {

namespace {

// The spawner's drift lasts 1 s; the jump starts when it has ended.
constexpr float kDriftSeconds = 1;
constexpr int kPickupVibrationMilliseconds = 25;

}  // namespace

// The settings are copied once here, so a later change on the registered spawner does not reach
// this coin. Without a spawner the early return leaves the coin with neither spin nor jump.
void Spawner::Start() {
  const CoinsCollectSpawner* spawner = CoinsCollectSpawner::instance.get();
  if (spawner == nullptr) {
    Debug::Log("Spawner on '" + name() + "': no CoinsCollectSpawner is registered, so the coin stays where it is");
    return;
  }
  speed = spawner->speedOfCoinRotation;
  JumpPower = spawner->JumpPower;
  numberOfJumps = spawner->numberOfJumps;
  // Both bounds use the copied speed, so a coin may turn either way: a setting of 90 gives a value
  // from -90 to 90.
  if (spawner->RandSpeed) speed = Random::Range(-speed, speed);
  StartCoroutine(rotateNow());
  if (const RectTransform* end = spawner->pointEnd.get()) {
    PointEnd = end->position();
  } else {
    Debug::Log("Spawner on '" + name() + "': the spawner's pointEnd is not set, so the coin jumps on the spot");
    PointEnd = transform().position();
  }
  Time2 = spawner->TimeFlying;
  // The jump is looked up by this string, which must match the name added in RegisterMethods.
  Invoke("transform_pickup", kDriftSeconds);
}

void Spawner::RegisterMethods(MethodTable& table) { table.Add("transform_pickup", &Spawner::transform_pickup); }

void Spawner::transform_pickup() {
  DOJump(transform(), PointEnd, JumpPower, numberOfJumps, Time2);
  DOScale(transform(), 0.0f, Time2);
  Vibration::Vibrate(kPickupVibrationMilliseconds);
}

Sequence Spawner::rotateNow() {
  for (;;) {
    // The angle is read and advanced before the wait and written after it. At 90 degrees per
    // second, a frame of 0.02 s adds 1.8 degrees.
    euler = transform().localEulerAngles() + Vec3(0, 0, speed * Time::deltaTime());
    co_await EndOfFrame();
    transform().SetLocalEulerAngles(euler);
  }
}

}  // namespace egg
