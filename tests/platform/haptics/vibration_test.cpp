// Tests of the vibration switch: pulses pass only while it is on, Enable is felt as one
// 20 ms pulse, the switch is the engine's (it spans scene loads and starts allowed with each
// engine), and bad durations are refused with a warning.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

class VibrationTest : public ::testing::Test {
 protected:
  // Each test starts as the program does, with a recorder as the engine's motor.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<RecordingVibrationBackend> recorder = std::make_shared<RecordingVibrationBackend>();
  RecordingVibrationBackend& motor = *recorder;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(EngineDesc{.vibration = recorder});
};

TEST_F(VibrationTest, PulsesPassWhileAllowedWhichIsTheStartState) {
  EXPECT_TRUE(Vibration::IsEnabled());
  Vibration::Vibrate(25);
  Vibration::Vibrate(100);
  Vibration::Vibrate(5);
  EXPECT_EQ(motor.Durations(), (std::vector<int>{25, 100, 5}));
}

struct SwitchCase {
  const char* label;
  std::vector<char> steps;  // 'd' Disable, 'e' Enable, 'v' Vibrate(50)
  std::vector<int> pulses;  // what reaches the motor
  bool enabledAfter;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.label; }

class VibrationSwitchTest : public VibrationTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(VibrationSwitchTest, OnlyAllowedPulsesAndEnablePulsesReachTheMotor) {
  const SwitchCase& c = GetParam();
  for (char step : c.steps) {
    if (step == 'd') Vibration::Disable();
    if (step == 'e') Vibration::Enable();
    if (step == 'v') Vibration::Vibrate(50);
  }
  EXPECT_EQ(motor.Durations(), c.pulses);
  EXPECT_EQ(Vibration::IsEnabled(), c.enabledAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, VibrationSwitchTest,
    ::testing::Values(SwitchCase{"DisableSilences", {'d', 'v', 'v'}, {}, false},
                      SwitchCase{"DisableTwiceThenEnableGivesOnePulse", {'d', 'd', 'e'}, {20}, true},
                      SwitchCase{"EnableGivesItsPulseBeforeLaterOnes", {'d', 'v', 'e', 'v'}, {20, 50}, true},
                      SwitchCase{"EnableWhileAllowedStillPulses", {'e', 'v'}, {20, 50}, true},
                      SwitchCase{"DisableGivesNoPulse", {'v', 'd'}, {50}, false}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(VibrationTest, SwitchSpansSceneLoadsAndStartsAllowedWithEachEngine) {
  engine->RegisterScene("game", [] {});
  engine->LoadSceneImmediate("game");
  Vibration::Disable();
  engine->LoadScene("game");
  engine->RunFrames(2);
  Vibration::Vibrate(25);
  EXPECT_FALSE(Vibration::IsEnabled()) << "only Enable turns it back on within an engine";
  EXPECT_TRUE(motor.pulses().empty());

  engine.reset();
  Engine next({.vibration = recorder});
  EXPECT_TRUE(Vibration::IsEnabled()) << "a new engine starts as the program does";
  Vibration::Vibrate(25);
  EXPECT_EQ(motor.Durations(), std::vector<int>{25});
}

TEST_F(VibrationTest, PulsesCarryTheGameClock) {
  engine->RunFrames(30);
  Vibration::Vibrate(25);
  ASSERT_EQ(motor.pulses().size(), 1u);
  EXPECT_NEAR(motor.pulses()[0].time, 0.5, 1e-6);
  EXPECT_NEAR(motor.pulses()[0].realtime, 0.5, 1e-6);
  EXPECT_EQ(motor.Count(25), 1);
  EXPECT_EQ(motor.Count(20), 0);
}

TEST_F(VibrationTest, DurationsOfZeroOrLessAreRefusedWithAWarning) {
  for (int bad : {0, -5}) Vibration::Vibrate(bad);
  EXPECT_TRUE(motor.pulses().empty());
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[1].level, LogLevel::warning);
  EXPECT_TRUE(log.ContainsFragment("(got -5)"));
}

TEST_F(VibrationTest, AnEngineWithoutAMotorVibratesNowhereSafely) {
  engine.reset();
  Engine bare;
  Vibration::Vibrate(25);  // goes to the null motor
  Vibration::Disable();
  Vibration::Enable();
  EXPECT_TRUE(Vibration::IsEnabled());
  EXPECT_TRUE(motor.pulses().empty()) << "the recorder belonged to the engine that ended";
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace egg
