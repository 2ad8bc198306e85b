// The samples a device backend hands the input system: presses and releases kept apart, the
// moves between them merged into their last position, nothing merged across a drain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/pointer_queue.h"

namespace egg {
namespace {

// One event: 'p' press, 'r' release, 'm' move at (x, y); 'd' drains into the result.
struct Event {
  char op;
  float x = 0, y = 0;
};

// The samples as text: "D10,20" for a sample with the button down, "U10,20" up.
std::string Text(const std::vector<PointerSample>& samples) {
  std::string text;
  for (const PointerSample& s : samples) {
    if (!text.empty()) text += ' ';
    text += (s.down ? "D" : "U") + std::to_string(static_cast<int>(s.position.x)) + "," +
            std::to_string(static_cast<int>(s.position.y));
  }
  return text;
}

struct QueueCase {
  const char* name;
  std::vector<Event> events;
  std::string drained;  // every drain's samples in order, "|" after each drain
};

class PointerSampleQueueTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(PointerSampleQueueTest, GathersTheSamplesTheInputSystemNeeds) {
  PointerSampleQueue queue;
  std::string drained;
  for (const Event& e : GetParam().events) {
    switch (e.op) {
      case 'p': queue.Button(true, {e.x, e.y}); break;
      case 'r': queue.Button(false, {e.x, e.y}); break;
      case 'm': queue.Move({e.x, e.y}); break;
      default: {
        std::vector<PointerSample> out;
        queue.Drain(out);
        drained += Text(out) + "|";
      }
    }
  }
  EXPECT_EQ(drained, GetParam().drained);
}

INSTANTIATE_TEST_SUITE_P(
    Events, PointerSampleQueueTest,
    ::testing::Values(
        QueueCase{"DragMergesItsMovesBetweenPressAndRelease",
                  {{'p', 1, 2}, {'m', 3, 4}, {'m', 5, 6}, {'m', 7, 8}, {'r', 9, 9}, {'d'}},
                  "D1,2 D7,8 U9,9|"},
        QueueCase{"TapBetweenTwoDrainsKeepsBothEnds", {{'p', 5, 5}, {'r', 5, 5}, {'d'}, {'d'}}, "D5,5 U5,5||"},
        QueueCase{"MovesAreNotMergedIntoADrainedSample",
                  {{'p', 1, 1}, {'m', 2, 2}, {'d'}, {'m', 3, 3}, {'m', 4, 4}, {'d'}},
                  "D1,1 D2,2|D4,4|"},
        QueueCase{"RepeatedPressOrReleaseOnlyMoves",
                  {{'p', 1, 1}, {'p', 2, 2}, {'r', 3, 3}, {'r', 4, 4}, {'d'}},
                  "D1,1 D2,2 U3,3 U4,4|"},
        QueueCase{"MoveToWhereThePointerIsAddsNothing",
                  {{'p', 6, 7}, {'m', 6, 7}, {'r', 6, 7}, {'m', 6, 7}, {'d'}},
                  "D6,7 U6,7|"},
        QueueCase{"HoverBeforeAnyPressIsAnUpMove", {{'m', 30, 40}, {'m', 31, 41}, {'d'}}, "U31,41|"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PointerSampleQueue, KnowsTheButtonAndWhereTheLastEventPutThePointer) {
  PointerSampleQueue queue;
  queue.Button(true, {10, 20});
  queue.Move({15, 25});
  EXPECT_TRUE(queue.isDown());
  EXPECT_EQ(queue.position(), Vec2(15, 25));
  std::vector<PointerSample> out;
  queue.Drain(out);
  // Draining hands the samples over; the pointer's state stays.
  EXPECT_TRUE(queue.isDown());
  EXPECT_EQ(queue.position(), Vec2(15, 25));
}

}  // namespace
}  // namespace egg
