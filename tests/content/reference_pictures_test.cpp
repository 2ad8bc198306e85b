// The reference pictures: one a frame through ReferencePictureQueue, the level being played
// first, a level that cannot be drawn keeping its stand-in, and the filtered picture with its
// white sticker outline. A fake renderer stands in for the GPU: it paints a centred opaque
// square, so the outline around it is known.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/progress/game_scene_fixture.h"
#include "content/art/sprites.h"
#include "content/eggs/reference_pictures.h"
#include "content/scene/game_scene.h"
#include "platform/render/texture.h"

namespace egg {
namespace {

constexpr int kSquareHalf = 100;  // of the fake render's square, in render pixels (2 a picture pixel)

void PaintSquare(Texture2D& target) {
  const int cx = target.width() / 2, cy = target.height() / 2;
  for (int y = cy - kSquareHalf; y < cy + kSquareHalf; ++y) {
    for (int x = cx - kSquareHalf; x < cx + kSquareHalf; ++x) target.SetPixel(x, y, {0.2f, 0.4f, 0.6f, 1});
  }
}

bool DrawSquare(Camera&, Texture2D& target) {
  PaintSquare(target);
  return true;
}

class ReferencePictures : public test::GameSceneTest {
 protected:
  ReferencePictures() {
    Boot();  // GameManager picks the level: level 1 of fresh preferences is catalogue entry 1
    // A copy of the catalogue with stand-ins of its own, so the shared sprites stay as they are.
    levels = content::GameCatalogue();
    for (EggVariationData& level : levels) {
      level.itemSprite = content::art::DrawTwoToneEgg("Test " + level.name, Color::White(), Color::Black(), 256);
    }
  }
  // The levels whose picture changed since the last call, by catalogue index.
  std::vector<int> Changed() {
    std::vector<int> changed;
    versions.resize(levels.size(), 0);
    for (size_t i = 0; i < levels.size(); ++i) {
      const uint64_t v = levels[i].itemSprite->texture->version();
      if (versions[i] != 0 && v != versions[i]) changed.push_back(static_cast<int>(i));
      versions[i] = v;
    }
    return changed;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& e : log.entries()) n += e.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  std::vector<EggVariationData> levels;
  std::vector<uint64_t> versions;
};

TEST_F(ReferencePictures, OneAFrameThePlayedLevelFirstThenTheCatalogueInOrder) {
  ASSERT_GE(levels.size(), 8u);
  ASSERT_EQ(game().currentLevelIndex, 1);
  content::ReferencePictureQueue queue(levels);
  Changed();
  std::vector<int> order;
  for (size_t call = 0; call < levels.size(); ++call) {
    ASSERT_FALSE(queue.done());
    // Half way the player moves on: the new level's picture is next.
    if (call == 3) game().currentLevelIndex = 7;
    ASSERT_TRUE(queue.RenderNext(DrawSquare));
    const std::vector<int> changed = Changed();
    ASSERT_EQ(changed.size(), 1u) << "call " << call;
    order.push_back(changed[0]);
  }
  std::vector<int> expected = {1, 0, 2, 7, 3, 4, 5, 6};
  for (int i = 8; i < static_cast<int>(levels.size()); ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(queue.done());
  EXPECT_FALSE(queue.RenderNext(DrawSquare));
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(queue.rendered(), static_cast<int>(levels.size()));
  EXPECT_EQ(Count("Reference pictures: " + std::to_string(levels.size()) + " rendered from the target eggs"), 1);
}

// Spread over frames: RunFor with no time to spare takes one step a frame, never two draws
// in one frame, and ends with every picture drawn, even when the scene drops the picture's
// egg between two steps (as a level load does): the egg is built again.
TEST_F(ReferencePictures, StepsSpreadOverFramesDrawEveryPictureOnceEvenAcrossASceneLoad) {
  content::ReferencePictureQueue queue(levels);
  int draws = 0;
  const auto counting = [&draws](Camera& camera, Texture2D& target) {
    ++draws;
    return DrawSquare(camera, target);
  };
  int frames = 0;
  bool dropped = false;
  while (!queue.done() && frames < 1000) {
    const int before = draws;
    EXPECT_EQ(queue.RunFor(0, counting), 1);
    EXPECT_LE(draws - before, 1);
    ++frames;
    if (!dropped) {
      for (GameObject* g : Engine::Current().AllObjects()) {
        if (g->name.rfind("ReferenceEgg", 0) == 0) {
          Engine::Current().DestroyImmediate(*g);
          dropped = true;
          break;
        }
      }
    }
  }
  EXPECT_TRUE(dropped) << "no picture's egg was seen between steps";
  EXPECT_TRUE(queue.done());
  EXPECT_EQ(queue.rendered(), static_cast<int>(levels.size()));
  EXPECT_EQ(draws, static_cast<int>(levels.size()));
  EXPECT_GT(frames, static_cast<int>(levels.size()) * 3) << "the pictures were not spread over frames";
  EXPECT_EQ(Count("Reference pictures: " + std::to_string(levels.size()) + " rendered from the target eggs"), 1);
}

TEST_F(ReferencePictures, ALevelThatCannotBeDrawnKeepsItsStandInAndIsNotTriedAgain) {
  const std::vector<uint8_t> standIn = levels[1].itemSprite->texture->data();
  content::ReferencePictureQueue queue(levels);
  int calls = 0;
  const auto failing = [&calls](Camera&, Texture2D&) {
    ++calls;
    return false;
  };
  while (queue.RenderNext(failing)) {
  }
  EXPECT_EQ(calls, static_cast<int>(levels.size()));
  EXPECT_TRUE(queue.done());
  EXPECT_EQ(queue.rendered(), 0);
  EXPECT_EQ(levels[1].itemSprite->texture->data(), standIn);
  EXPECT_EQ(Count("Reference picture of \"" + levels[1].name + "\": the renderer could not draw it"), 1);
  EXPECT_EQ(Count("rendered from the target eggs"), 0);

  // Without a renderer nothing is tried.
  content::ReferencePictureQueue idle(levels);
  EXPECT_FALSE(idle.RenderNext(nullptr));
  EXPECT_FALSE(idle.done());
}

// With a finish callback (the page's read-back that arrives in a later frame): the draw only
// starts a picture, RunFor stops at a read still on its way, and the picture is the same as
// drawn at once; a read that fails keeps the stand-in.
TEST_F(ReferencePictures, ReadBacksThatArriveLaterWaitTheirFramesAndGiveTheSamePictures) {
  std::vector<EggVariationData> atOnce = {levels[0]};
  atOnce[0].itemSprite = content::art::DrawTwoToneEgg("At once", Color::White(), Color::Black(), 256);
  ASSERT_EQ(content::RenderReferencePictures(atOnce, DrawSquare), 1);
  const std::vector<uint8_t> standIn = levels[1].itemSprite->texture->data();

  content::ReferencePictureQueue queue(levels);
  Texture2D* started = nullptr;
  int asked = 0;
  const auto start = [&started](Camera&, Texture2D& target) {
    started = &target;
    return true;
  };
  // Each read is there on the third time of asking; level 1's (the played one, first) fails.
  int pictures = 0;
  queue.SetFinish([&](Texture2D& target) {
    EXPECT_EQ(&target, started);
    if (++asked % 3 != 0) return content::PictureRead::waiting;
    if (pictures++ == 0) return content::PictureRead::failed;
    PaintSquare(target);
    return content::PictureRead::done;
  });
  int frames = 0;
  while (!queue.done() && frames < 2000) {
    const int before = asked;
    queue.RunFor(1.0, start);  // time to spare: only a waiting read ends the frame's share
    EXPECT_LE(asked - before, 1) << "a read asked for twice in one frame";
    ++frames;
  }
  ASSERT_TRUE(queue.done());
  EXPECT_EQ(asked, static_cast<int>(levels.size()) * 3);
  EXPECT_EQ(queue.rendered(), static_cast<int>(levels.size()) - 1);
  EXPECT_EQ(levels[1].itemSprite->texture->data(), standIn);
  EXPECT_EQ(Count("Reference picture of \"" + levels[1].name + "\": the renderer could not draw it"), 1);
  EXPECT_EQ(levels[0].itemSprite->texture->data(), atOnce[0].itemSprite->texture->data());
}

// The render filtered down to the picture: the shape keeps its colour, a white band of about
// five pixels rings it, and beyond that the picture is clear.
TEST_F(ReferencePictures, ThePictureIsTheRenderFilteredDownWithAWhiteOutline) {
  std::vector<EggVariationData> one = {levels[0]};
  ASSERT_EQ(content::RenderReferencePictures(one, DrawSquare), 1);
  const Texture2D& picture = *one[0].itemSprite->texture;
  const int centre = picture.width() / 2, edge = centre + kSquareHalf / 2;  // the square's right edge
  const struct {
    int x;
    Color expected;
  } cases[] = {
      {centre, {0.2f, 0.4f, 0.6f, 1}},  // inside
      {edge - 1, {0.2f, 0.4f, 0.6f, 1}},
      {edge, {1, 1, 1, 1}},  // the outline, solid for five pixels
      {edge + 4, {1, 1, 1, 1}},
      {edge + 5, {0, 0, 0, 0}},  // clear beyond it
      {picture.width() - 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const Color got = picture.GetPixel(c.x, centre);
    EXPECT_NEAR(got.r, c.expected.r, 0.01f);
    EXPECT_NEAR(got.g, c.expected.g, 0.01f);
    EXPECT_NEAR(got.b, c.expected.b, 0.01f);
    EXPECT_NEAR(got.a, c.expected.a, 0.01f);
  }
  // Round the corners the outline's last pixel is soft.
  const int top = centre + kSquareHalf / 2;
  const float soft = picture.GetPixel(edge + 3, top + 3).a;
  EXPECT_GT(soft, 0.0f);
  EXPECT_LT(soft, 1.0f);
}

}  // namespace
}  // namespace egg
