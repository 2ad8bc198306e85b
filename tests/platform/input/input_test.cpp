// Pointer input: per-frame pressed / held / released state as components see it in Update,
// taps that start and end between two frames, moves, touch phases and the UI hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/recording/scripted_input.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Writes what the Input facade reports during Update, one line per frame:
// "D" pressed this frame, "H" held, "U" released this frame, "-" for none of them.
class InputProbe : public Component {
  EGG_COMPONENT(InputProbe)
  std::vector<std::string>* frames = nullptr;
  std::vector<Touch>* touches = nullptr;
  std::vector<Vec3>* positions = nullptr;
  void Update() override {
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += "D";
    if (Input::GetMouseButton(0)) s += "H";
    if (Input::GetMouseButtonUp(0)) s += "U";
    // Other buttons never report anything.
    if (Input::GetMouseButtonDown(1) || Input::GetMouseButton(1) || Input::GetMouseButtonUp(2)) s += "!";
    frames->push_back(s.empty() ? "-" : s);
    touches->push_back(Input::touchCount() > 0 ? Input::GetTouch(0) : Touch{-1, {}, {}, 0, TouchPhase::ended});
    positions->push_back(Input::mousePosition());
  }
};

struct Action {
  char op;  // 'p' press, 'm' move, 'r' release; 'o' / 'c' a panel opens / closes, 'O' / 'C' an overlay
  float x = 0, y = 0;
};
Action P(float x, float y) { return {'p', x, y}; }
Action M(float x, float y) { return {'m', x, y}; }
Action R() { return {'r'}; }
Action Op(char op) { return {op}; }

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    engine.CreateGameObject("probe").AddComponent<InputProbe>([this](InputProbe& p) {
      p.frames = &frames;
      p.touches = &touches;
      p.positions = &positions;
    });
  }
  // Runs one frame per entry, applying that entry's actions just before the frame.
  void Play(const std::vector<std::vector<Action>>& script) {
    for (const auto& actions : script) {
      for (const Action& a : actions) {
        if (a.op == 'p') scripted.Press(a.x, a.y);
        if (a.op == 'm') scripted.MoveTo(a.x, a.y);
        if (a.op == 'r') scripted.Release();
        if (a.op == 'o' || a.op == 'c') Input::System().SetCapturedByPanel(a.op == 'o');
        if (a.op == 'O' || a.op == 'C') Input::System().SetCapturedByOverlay(a.op == 'O');
      }
      engine.Frame(kFrame);
    }
  }

  RecordingLogSink log;
  ScopedLogSink scope{log};
  std::shared_ptr<ScriptedInput> backend = std::make_shared<ScriptedInput>();
  Engine engine{{.input = backend}};
  ScriptedInput& scripted = *backend;
  std::vector<std::string> frames;
  std::vector<Touch> touches;
  std::vector<Vec3> positions;
};

struct ButtonCase {
  const char* name;
  std::vector<std::vector<Action>> script;
  std::vector<std::string> expected;
};

TEST_F(InputTest, ButtonStateFrameByFrame) {
  const ButtonCase cases[] = {
      {"press, hold, release", {{P(1, 2)}, {}, {}, {R()}, {}}, {"DH", "H", "H", "U", "-"}},
      {"tap inside one frame", {{P(1, 2), R()}, {}, {}}, {"DH", "U", "-"}},
      {"two taps inside one frame", {{P(1, 2), R(), P(3, 4), R()}, {}, {}, {}, {}}, {"DH", "U", "DH", "U", "-"}},
      {"release and press again between two frames", {{P(1, 2)}, {R(), P(5, 5)}, {}, {}}, {"DH", "U", "DH", "H"}},
      {"moves alone press nothing", {{M(1, 1)}, {M(2, 2)}}, {"-", "-"}},
      {"tap arriving while the previous one drains", {{P(1, 1), R()}, {P(2, 2), R()}, {}, {}, {}},
       {"DH", "U", "DH", "U", "-"}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    frames.clear();
    Play(c.script);
    EXPECT_EQ(frames, c.expected);
    // Drain whatever a case left queued or held before the next one.
    if (scripted.isDown()) scripted.Release();
    engine.RunFrames(4);
  }
}

// A panel of the game's UI open over the play holds the pointer as an overlay does: the game
// sees no press while it is open, nor the release of a press made while it was open (the tap
// that closes it), nor the release of the tap that opened it; the next fresh press is the
// game's again. The panel's hold and an overlay's are kept apart.
TEST_F(InputTest, AnOpenPanelKeepsTheGameFromThePointer) {
  const ButtonCase cases[] = {
      {"a tap on the open panel that closes it", {{Op('o'), P(1, 1)}, {}, {Op('c'), R()}, {}, {P(2, 2)}, {R()}},
       {"-", "-", "-", "-", "DH", "U"}},
      {"the tap whose release opens the panel", {{P(1, 1)}, {Op('o'), R()}, {}, {Op('c')}, {P(2, 2)}},
       {"DH", "-", "-", "-", "DH"}},
      {"an overlay ending while the panel is open", {{Op('o')}, {Op('O')}, {Op('C'), P(1, 1)}, {R()}, {Op('c')}, {P(2, 2)}},
       {"-", "-", "-", "-", "-", "DH"}},
      {"the panel closing while an overlay holds on", {{Op('O'), Op('o')}, {Op('c'), P(1, 1)}, {R()}, {Op('C')}, {P(2, 2)}},
       {"-", "-", "-", "-", "DH"}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    frames.clear();
    Play(c.script);
    EXPECT_EQ(frames, c.expected);
    if (scripted.isDown()) scripted.Release();
    Input::System().SetCapturedByPanel(false);
    Input::System().SetCapturedByOverlay(false);
    engine.RunFrames(4);
  }
}

TEST_F(InputTest, PressTakesItsOwnPositionAndLaterMovesWaitForTheNextFrame) {
  Play({{M(5, 5), P(10, 10), M(20, 20), R()}, {}});
  ASSERT_EQ(frames, (std::vector<std::string>{"DH", "U"}));
  EXPECT_EQ(positions[0], Vec3(10, 10, 0));  // where the raycast of a tap must go
  EXPECT_EQ(positions[1], Vec3(20, 20, 0));
}

TEST_F(InputTest, MousePositionFollowsHoverAndStaysAfterRelease) {
  Play({{M(7, 8)}, {P(30, 40)}, {R()}, {}});
  EXPECT_EQ(positions[0], Vec3(7, 8, 0));
  EXPECT_EQ(positions[3], Vec3(30, 40, 0));
}

TEST_F(InputTest, TouchPhasesAndDeltas) {
  Play({{P(10, 10)}, {}, {M(15, 12)}, {M(15, 12)}, {R()}, {}});
  ASSERT_EQ(touches.size(), 6u);
  const TouchPhase expected[] = {TouchPhase::began, TouchPhase::stationary, TouchPhase::moved,
                                 TouchPhase::stationary, TouchPhase::ended};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(touches[i].fingerId, 0);
    EXPECT_EQ(touches[i].phase, expected[i]);
  }
  EXPECT_EQ(touches[0].deltaPosition, Vec2(0, 0));
  EXPECT_EQ(touches[2].deltaPosition, Vec2(5, 2));
  EXPECT_EQ(touches[2].position, Vec2(15, 12));
  EXPECT_FLOAT_EQ(touches[2].deltaTime, static_cast<float>(kFrame));
  EXPECT_EQ(touches[5].fingerId, -1) << "no touch once the ended frame has passed";
}

TEST_F(InputTest, GetTouchOutOfRangeWarnsAndReturnsAnEndedTouch) {
  Play({{P(10, 10)}});
  Touch t = Input::GetTouch(1);
  EXPECT_EQ(t.phase, TouchPhase::ended);
  EXPECT_TRUE(log.ContainsFragment("Input::GetTouch(1)"));
  engine.Frame(kFrame);
  scripted.Release();
  engine.RunFrames(2);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ended);
}

TEST_F(InputTest, ScriptedMisuseWarnsAndKeepsAConsistentState) {
  scripted.Release();
  EXPECT_TRUE(log.ContainsFragment("Release while the pointer is up"));
  scripted.Press(1, 1);
  scripted.Press(2, 2);
  EXPECT_TRUE(log.ContainsFragment("already down"));
  Play({{}, {}});
  EXPECT_EQ(frames, (std::vector<std::string>{"DH", "H"}));
  EXPECT_EQ(positions[1], Vec3(2, 2, 0));
}

TEST_F(InputTest, PointerOverUIHook) {
  EXPECT_FALSE(Input::IsPointerOverUI());
  bool over = true;
  Input::SetPointerOverUIHook([&] { return over; });
  EXPECT_TRUE(Input::IsPointerOverUI());
  over = false;
  EXPECT_FALSE(Input::IsPointerOverUI());
}

TEST(InputWithoutEngine, ReportsNothing) {
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), Vec3());
  EXPECT_FALSE(Input::IsPointerOverUI());
}

}  // namespace
}  // namespace egg
