// Tests of the coin flight on a small canvas: when each coin is released, its drift, its jump
// to the counter with the 25 ms pulse, the spin, the spawner switching itself off (also
// before the last coin lands), a new flight on every enabling, and missing settings.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hud/win_panel_scene.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "game/hud/coins_collect_spawner.h"
#include "game/hud/spawner.h"

namespace egg {
namespace {

using testing::Placed;

// Frames of 1/64 s keep the release intervals, the 1 s drift and the jumps on exact frames.
constexpr double kFrame = 1.0 / 64;

// The z angle turned from `from` to `to`, the short way, in degrees.
float Turned(float from, float to) {
  // fmod keeps the sign of the difference and leaves it between -360 and 360; one shift by a full
  // turn then brings it into (-180, 180]. From 350 to 10 the difference is -340, which becomes 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class CoinFlightTest : public ::testing::Test {
 protected:
  CoinFlightTest() {
    coinTemplate = testing::MakeCoinTemplate(engine, assets);
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    // The start point lies under the same parent as the coins, so the two can be compared in local
    // positions. The end point hangs on the panel, and comparisons with it use world positions.
    panel = &Placed(engine, "WinPanel", canvasObject.transform(), {0, 0}, {900, 1100});
    coinsParent = Placed(engine, "CoinsParent", panel->transform(), {0, 0}, {900, 1100});
    pointStart = Placed(engine, "PointStart", coinsParent->transform(), {50, -100}, {10, 10})
                     .GetComponent<RectTransform>();
    pointEnd = Placed(engine, "TotalCoinsIcon", panel->transform(), {300, 480}, {70, 70}).GetComponent<RectTransform>();
    engine.Frame(kFrame);
    // Drops pulses recorded during setup, so the tests see only those of their own flights.
    motor->Clear();
  }

  // A coin-flight object, authored hidden, with the scene's points, parent and coin.
  CoinsCollectSpawner& AuthorFlight(const std::function<void(CoinsCollectSpawner&)>& setup, const std::string& name = "CollectCoins") {
    // Created inactive, so the settings are complete before the first enabling and a flight starts
    // only when Fly asks for it.
    GameObject& flight = Placed(engine, name, panel->transform(), {0, 0}, {10, 10}, false);
    return flight.AddComponent<CoinsCollectSpawner>([&](CoinsCollectSpawner& c) {
      c.pointStart = pointStart;
      c.pointEnd = pointEnd;
      c.parent = coinsParent;
      c.coin = coinTemplate;
      setup(c);
    });
  }
  // Enables the flight between frames and returns the time it started.
  double Fly(CoinsCollectSpawner& flight) {
    // Called between frames, so the time returned is that of the frame before and the first coin
    // belongs to time 0 of the flight.
    flight.gameObject().SetActive(true);
    return Time::timeAsDouble();
  }
  // Skips the start point, which is a child of the same parent. The tests also rely on the order:
  // a coin released later comes later in the list.
  std::vector<GameObject*> Coins() const {
    std::vector<GameObject*> out;
    for (Transform* child : coinsParent->transform().children()) {
      if (child != &pointStart->transform()) out.push_back(&child->gameObject());
    }
    return out;
  }

  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  // Declared before the engine, which takes it in its initializer; members are built in
  // declaration order, so moving it below would hand over a pointer that is not yet built.
  std::shared_ptr<RecordingVibrationBackend> motor = std::make_shared<RecordingVibrationBackend>();
  Engine engine{{.vibration = motor}};
  testing::WinPanelAssets assets;
  Ref<GameObject> coinTemplate;
  GameObject* panel = nullptr;
  Ref<GameObject> coinsParent;
  Ref<RectTransform> pointStart;
  Ref<RectTransform> pointEnd;
};

// --- Release times, pulses and the switch-off ---

struct ReleaseCase {
  const char* name;
  int numberOfCoins;
  float timeSpawning;  // seconds
  int released;
};

class CoinReleaseTest : public CoinFlightTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Replays a flight frame by frame, writes down when coins appear and when the spawner goes
// inactive, then compares these times and the recorded pulses with ones worked out from the case.
// Times are relative to the enabling.
TEST_P(CoinReleaseTest, CoinsAppearEvenlyOverTheSpawnTimeEachPulsesWhenItsJumpStartsAndTheSpawnerSwitchesOff) {
  const ReleaseCase& c = GetParam();
  CoinsCollectSpawner& flight = AuthorFlight([&](CoinsCollectSpawner& s) {
    s.numberOfCoins = c.numberOfCoins;
    s.TimeSpwaning = c.timeSpawning;
  });
  const double start = Fly(flight);
  // No frame has run since the enabling, so the first release happens within it.
  ASSERT_EQ(Coins().size(), 1u) << "the first coin at once";
  if (c.numberOfCoins <= 1) {
    EXPECT_EQ(engine.pendingInvokeCount(), 0u) << "no further release is scheduled";
  }

  // Holds the first coin, which is already there before the loop begins counting.
  std::vector<double> releases = {0};
  double switchedOff = -1;
  // Three seconds beyond the spawn time take in the last pulse, the switch-off 1.5 s after it and
  // the last landing.
  while (Time::timeAsDouble() - start < c.timeSpawning + 3) {
    const size_t before = Coins().size();
    engine.Frame(kFrame);
    // Adds one entry per new coin, so two coins released in the same frame would appear as two
    // equal times and not be merged.
    for (size_t k = before; k < Coins().size(); ++k) releases.push_back(Time::timeAsDouble() - start);
    // The starting value -1 means not seen yet; the test for it keeps the first inactive frame and
    // not the latest.
    if (switchedOff < 0 && !flight.gameObject().activeSelf()) switchedOff = Time::timeAsDouble() - start;
  }

  std::vector<double> expected;
  // A count of zero still releases one coin, and taking 1 here also keeps the division below from
  // dividing by zero.
  const int n = c.numberOfCoins > 0 ? c.numberOfCoins : 1;
  // Four coins over 0.5 s come at 0, 0.125, 0.25 and 0.375: the interval is the spawn time over
  // the count, so none comes at 0.5 itself.
  for (int k = 0; k < c.released; ++k) expected.push_back(k * static_cast<double>(c.timeSpawning) / n);
  // Doubles can be compared exactly because the intervals are whole numbers of 1/64 s, for example
  // 8 frames for 0.125 s. A new case has to keep to that.
  EXPECT_EQ(releases, expected);

  // Each coin's first frame comes one frame after it appears; its jump starts 1 s after that.
  std::vector<double> pulses;
  for (const auto& p : motor->pulses()) {
    EXPECT_EQ(p.milliseconds, 25);
    pulses.push_back(p.time - start);
  }
  std::vector<double> jumps;
  // A coin released at 0.375 s pulses at 0.375 + 0.015625 + 1 = 1.390625 s.
  for (double r : expected) jumps.push_back(r + kFrame + 1);
  EXPECT_EQ(pulses, jumps);

  // TimeFlying is not set by these cases; the sum counts on its default of 1 s, so a spawn time of
  // 0.5 s switches off at 2 s.
  EXPECT_EQ(switchedOff, c.timeSpawning + 1.0 + 0.5) << "TimeSpwaning + TimeFlying + 0.5 s";
  EXPECT_EQ(Coins().size(), static_cast<size_t>(c.released)) << "the coins are not destroyed";
}

INSTANTIATE_TEST_SUITE_P(Flights, CoinReleaseTest,
                         ::testing::Values(ReleaseCase{"FourOverHalfASecond", 4, 0.5f, 4},
                                           ReleaseCase{"EightOverOneSecond", 8, 1.0f, 8},
                                           ReleaseCase{"ThreeOverThreeQuarters", 3, 0.75f, 3},
                                           ReleaseCase{"One", 1, 0.5f, 1},
                                           ReleaseCase{"ZeroStillReleasesOne", 0, 0.5f, 1}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& c) { return c.param.name; });

TEST_F(CoinFlightTest, EveryEnablingStartsANewFlight) {
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.numberOfCoins = 2;
    s.TimeSpwaning = 0.5f;
  });
  Fly(flight);
  // 0.5 s of releases, 1 s of flight and the extra 0.5 s: the frame in which the spawner goes
  // inactive.
  engine.RunFor(2.0, kFrame);
  ASSERT_FALSE(flight.gameObject().activeSelf());
  ASSERT_EQ(Coins().size(), 2u);
  Fly(flight);
  engine.RunFor(0.25, kFrame);
  // Two coins over 0.5 s are 0.25 s apart, so both coins of the second flight are out by now, next
  // to the two left from the first.
  EXPECT_EQ(Coins().size(), 4u);
  EXPECT_TRUE(flight.gameObject().activeSelf());
}

// --- One coin's way ---

TEST_F(CoinFlightTest, ACoinDriftsForASecondThenJumpsInAnArcToTheCounterShrinkingToNothing) {
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.numberOfCoins = 1;
    s.SpawnDistance = 40;
    s.JumpPower = 30;
    s.numberOfJumps = 1;
    s.TimeFlying = 1;
  });
  Fly(flight);
  ASSERT_EQ(Coins().size(), 1u);
  Transform& coin = Coins()[0]->transform();
  const Vec3 startLocal = pointStart->transform().localPosition();
  EXPECT_EQ(coin.localPosition(), startLocal);
  EXPECT_EQ(coin.localScale(), Vec3::One());

  engine.RunFrames(64, kFrame);  // the drift ends
  const Vec3 drifted = coin.localPosition();
  // SpawnDistance limits the drift on each axis separately, so a coin may end up in a corner
  // farther than 40 away in a straight line.
  EXPECT_LE(std::fabs(drifted.x - startLocal.x), 40.0f);
  EXPECT_LE(std::fabs(drifted.y - startLocal.y), 40.0f);
  EXPECT_NE(drifted, startLocal) << "a random side";
  EXPECT_EQ(drifted.z, startLocal.z);
  EXPECT_TRUE(motor->pulses().empty());
  EXPECT_EQ(coin.localScale(), Vec3::One());

  // Taken one frame before the jump starts, so this is the point where the arc begins.
  const Vec3 from = coin.position();
  const Vec3 to = pointEnd->position();
  engine.Frame(kFrame);  // the jump starts
  EXPECT_EQ(motor->Durations(), std::vector<int>{25});
  engine.RunFrames(31, kFrame);
  // x and y follow the same eased fraction, so the arc's height over the chord at this x is
  // JumpPower × |sin(pi × fraction)|.
  const Vec3 mid = coin.position();
  // The fraction is read back from x instead of being worked out from the time, so the check does
  // not depend on the easing curve. At a fraction of 0.5 the coin has to be 30 above the chord.
  const float e = (mid.x - from.x) / (to.x - from.x);
  const float chordY = from.y + (to.y - from.y) * e;
  EXPECT_NEAR(mid.y - chordY, 30 * std::fabs(std::sin(3.14159265f * e)), 0.5f);
  EXPECT_GT(coin.localScale().x, 0);

  engine.RunFrames(32, kFrame);  // one frame before landing, 1 s after the jump's frame
  EXPECT_GT(coin.localScale().x, 0);
  engine.Frame(kFrame);
  EXPECT_NEAR(coin.position().x, to.x, 0.01f);
  EXPECT_NEAR(coin.position().y, to.y, 0.01f);
  EXPECT_EQ(coin.localScale(), Vec3::Zero());
  // Still the one pulse from the start of the jump; landing adds none.
  EXPECT_EQ(motor->pulses().size(), 1u);
}

TEST_F(CoinFlightTest, WithNoSpawnDistanceACoinWaitsOnTheSpotForASecond) {
  // SpawnDistance keeps its default here, which leaves the drift no room. The jump starts only in
  // frame 65, so the position must stay exactly the same through all 64 frames checked.
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) { s.numberOfCoins = 1; });
  Fly(flight);
  Transform& coin = Coins()[0]->transform();
  const Vec3 startLocal = coin.localPosition();
  for (int k = 0; k < 64; ++k) {
    engine.Frame(kFrame);
    ASSERT_EQ(coin.localPosition(), startLocal) << "frame " << k;
  }
}

TEST_F(CoinFlightTest, TheLastCoinStillLandsWhenTheSpawnerSwitchesOffFirst) {
  // 4 coins over 0.5 s: the last appears at 0.375 s, starts the next frame and lands 2 s after
  // that; the switch-off is at 2 s.
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.numberOfCoins = 4;
    s.TimeSpwaning = 0.5f;
  });
  Fly(flight);
  // The last coin began its jump at 1.390625 s and lands at 2.390625 s. At 2 s it is still in
  // flight, 0.375 s later it is one frame short, and the next frame brings it home.
  engine.RunFor(2.0, kFrame);
  ASSERT_FALSE(flight.gameObject().activeSelf());
  Transform& last = Coins().back()->transform();
  EXPECT_GT(last.localScale().x, 0) << "still on its way";
  engine.RunFor(0.375, kFrame);
  EXPECT_GT(last.localScale().x, 0) << "a frame before it lands";
  engine.Frame(kFrame);
  EXPECT_EQ(last.localScale(), Vec3::Zero());
  EXPECT_NEAR(last.position().x, pointEnd->position().x, 0.01f);
  EXPECT_NEAR(last.position().y, pointEnd->position().y, 0.01f);
}

// --- The spin ---

TEST_F(CoinFlightTest, ACoinSpinsAboutZAtTheSpawnersSpeedFromItsFirstFrame) {
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.numberOfCoins = 1;
    s.speedOfCoinRotation = 90;
  });
  Fly(flight);
  Transform& coin = Coins()[0]->transform();
  // The angle is written back at each end of frame, from the first frame on.
  for (int k = 1; k <= 32; ++k) {
    engine.Frame(kFrame);
    // At 90 degrees per second, frame k stands at 90k / 64, which reaches 45 degrees in frame 32.
    // The very first frame already turns the coin.
    ASSERT_NEAR(Turned(0, coin.localEulerAngles().z), 90.0f * static_cast<float>(k) / 64, 0.01f) << "frame " << k;
  }
  EXPECT_NEAR(coin.localEulerAngles().x, 0, 0.01f);
  // Goes through Turned because an angle a hair below zero may be reported as nearly 360.
  EXPECT_NEAR(Turned(0, coin.localEulerAngles().y), 0, 0.01f);
}

TEST_F(CoinFlightTest, RandomSpeedsSpinSomeCoinsEachWayWithinTheSpawnersSpeed) {
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.numberOfCoins = 16;
    // 16 coins over 0.25 s come 1/64 s apart, one per frame, so all are out when the angles are
    // first read.
    s.TimeSpwaning = 0.25f;
    s.RandSpeed = true;
    s.speedOfCoinRotation = 15;
  });
  Fly(flight);
  engine.RunFor(0.25, kFrame);
  ASSERT_EQ(Coins().size(), 16u);
  std::vector<float> before;
  for (GameObject* coin : Coins()) before.push_back(coin->transform().localEulerAngles().z);
  engine.RunFrames(16, kFrame);
  int clockwise = 0;
  int anticlockwise = 0;
  // Coins stay in the same order and none is added meanwhile, so index i means the same coin in
  // both readings.
  const std::vector<GameObject*> coins = Coins();
  for (size_t i = 0; i < coins.size(); ++i) {
    const float speed = coins[i]->GetComponent<Spawner>()->speed;
    EXPECT_LE(std::fabs(speed), 15.0f);
    // 16 frames are a quarter of a second, so a coin turns by at most 3.75 degrees and the short
    // way round is the real one.
    EXPECT_NEAR(Turned(before[i], coins[i]->transform().localEulerAngles().z), speed * 16 / 64, 0.01f);
    (speed < 0 ? clockwise : anticlockwise) += 1;
  }
  // Checks that the random speeds take both signs; a range from 0 up to the spawner's speed would
  // leave one of the counts at zero.
  EXPECT_GT(clockwise, 0);
  EXPECT_GT(anticlockwise, 0);
}

// --- Registration and missing settings ---

TEST_F(CoinFlightTest, CoinsOfASecondSpawnerTakeTheRegisteredSpawnersSettings) {
  CoinsCollectSpawner& first = AuthorFlight([](CoinsCollectSpawner& s) { s.speedOfCoinRotation = 90; });
  Fly(first);
  CoinsCollectSpawner& second = AuthorFlight([](CoinsCollectSpawner& s) { s.speedOfCoinRotation = 10; }, "Second");
  Fly(second);
  // The first spawner to fly stays registered, and enabling another does not replace it.
  EXPECT_EQ(CoinsCollectSpawner::instance.get(), &first);
  engine.Frame(kFrame);
  ASSERT_EQ(Coins().size(), 2u);
  // The second flight's coin turns at 90 and not at its own spawner's 10, because coins read their
  // settings from the registered instance.
  EXPECT_EQ(Coins()[1]->GetComponent<Spawner>()->speed, 90);
}

TEST_F(CoinFlightTest, MissingSettingsLogALineAndFlyNoCoins) {
  CoinsCollectSpawner& flight = AuthorFlight([](CoinsCollectSpawner& s) {
    s.coin = nullptr;
    s.numberOfCoins = 3;
    s.TimeSpwaning = 0.5f;
  });
  Fly(flight);
  // Runs past the switch-off at 2 s, so the three releases that were asked for have had their
  // time; the single log line shows that it is not repeated for each of them.
  engine.RunFor(2.5, kFrame);
  EXPECT_TRUE(Coins().empty());
  EXPECT_EQ(log.Count("CoinsCollectSpawner: coin, parent or pointStart is not set, so no coins fly"), 1);
  EXPECT_FALSE(flight.gameObject().activeSelf()) << "it still switches itself off";

  // A coin with no registered spawner stays put.
  engine.Destroy(flight.gameObject());
  // The registration is checked only after a frame has run, which gives the destruction time to be
  // carried out.
  engine.Frame(kFrame);
  ASSERT_EQ(CoinsCollectSpawner::instance.get(), nullptr);
  Ref<GameObject> lone = engine.Instantiate(*coinTemplate, &coinsParent->transform());
  const Vec3 at = lone->transform().position();
  // Long enough for a full second of drift and a one-second jump, so a coin that flew would have
  // left its place and shrunk by now.
  engine.RunFor(2.5, kFrame);
  EXPECT_EQ(lone->transform().position(), at);
  EXPECT_EQ(lone->transform().localScale(), Vec3::One());
  EXPECT_TRUE(log.ContainsFragment("no CoinsCollectSpawner is registered"));
}

}  // namespace
}  // namespace egg
