// Tests of the writes a texture holds until its pixels are used: every accessor does them first,
// replacing every pixel drops them, copies and moves keep each write landing once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace egg {
namespace {

// Adds `step` to the red byte of texel 0 when applied, and counts what the texture asked.
class AddToFirstTexel final : public DeferredPixelWrites {
 public:
  explicit AddToFirstTexel(uint8_t step) : step_(step) {}
  void Apply(uint8_t* rgba, int width, int height) override {
    ++applied;
    lastSize = {width, height};
    rgba[0] = static_cast<uint8_t>(rgba[0] + step_);
  }
  void Discard() override { ++discarded; }

  int applied = 0, discarded = 0;
  std::pair<int, int> lastSize{0, 0};

 private:
  uint8_t step_;
};

TEST(TextureDeferredWrites, EveryPixelAccessorDoesThemFirstAndOnlyOnce) {
  struct Case {
    const char* what;
    std::function<uint8_t(Texture2D&)> access;  // returns texel 0's red byte as the access saw it
  };
  const Case cases[] = {
      {"data", [](Texture2D& t) { return t.data()[0]; }},
      {"GetPixel", [](Texture2D& t) { return static_cast<uint8_t>(t.GetPixel(0, 0).r * 255 + 0.5f); }},
      {"GetPixelBilinear",
       [](Texture2D& t) { return static_cast<uint8_t>(t.GetPixelBilinear(0.1f, 0.1f).r * 255 + 0.5f); }},
      {"MutablePixels", [](Texture2D& t) { return t.MutablePixels()[0]; }},
      {"SetPixel elsewhere", [](Texture2D& t) {
         t.SetPixel(1, 1, Color::White());
         return t.data()[0];
       }},
      {"ApplyDeferredWrites", [](Texture2D& t) {
         t.ApplyDeferredWrites();
         return t.data()[0];
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D t(3, 2);  // GetPixelBilinear at (0.1, 0.1) reads texel 0 alone
    auto writes = std::make_shared<AddToFirstTexel>(10);
    t.DeferWrites(writes);
    t.DeferWrites(writes);  // the same writes again stay queued once
    EXPECT_TRUE(t.hasDeferredWrites());
    EXPECT_EQ(writes->applied, 0) << "nothing is done before the pixels are used";

    EXPECT_EQ(c.access(t), 10);
    EXPECT_EQ(writes->applied, 1);
    EXPECT_EQ(writes->lastSize, std::make_pair(3, 2));
    EXPECT_FALSE(t.hasDeferredWrites());
    EXPECT_EQ(t.data()[0], 10) << "done once, not again on the next read";
    EXPECT_EQ(writes->applied, 1);
  }
}

TEST(TextureDeferredWrites, ReplacingEveryPixelDropsThemAndARefusedReplacementDoesNot) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  struct Case {
    const char* what;
    std::function<void(Texture2D&)> edit;
    bool dropped;
    uint8_t red;  // texel 0 afterwards
  };
  const Case cases[] = {
      {"Fill", [](Texture2D& t) { t.Fill({0.2f, 0, 0, 1}); }, true, 51},
      {"SetData", [](Texture2D& t) { t.SetData(std::vector<uint8_t>(2 * 2 * 4, 7)); }, true, 7},
      {"SetData of the wrong size", [](Texture2D& t) { t.SetData(std::vector<uint8_t>(3, 7)); }, false, 10},
      {"assigned another image", [](Texture2D& t) { t = Texture2D(2, 2); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D t(2, 2);
    auto writes = std::make_shared<AddToFirstTexel>(10);
    t.DeferWrites(writes);
    c.edit(t);
    EXPECT_EQ(writes->discarded, c.dropped ? 1 : 0);
    EXPECT_EQ(t.hasDeferredWrites(), !c.dropped);
    EXPECT_EQ(t.data()[0], c.red);
    EXPECT_EQ(writes->applied, c.dropped ? 0 : 1);
  }
}

TEST(TextureDeferredWrites, CopiesMovesAndASecondSourceKeepEveryWriteLandingOnceInOrder) {
  // A copy sees the writes done, and the source keeps them done rather than doing them twice.
  Texture2D source(2, 2, "source");
  auto first = std::make_shared<AddToFirstTexel>(10);
  source.DeferWrites(first);
  Texture2D copy(source);
  EXPECT_EQ(copy.data()[0], 10);
  EXPECT_FALSE(source.hasDeferredWrites());
  EXPECT_EQ(source.data()[0], 10);
  EXPECT_EQ(first->applied, 1);
  EXPECT_EQ(copy.version(), source.version());

  // Writes from a second source go after the first one's.
  auto second = std::make_shared<AddToFirstTexel>(5);
  source.DeferWrites(first);
  source.DeferWrites(second);
  EXPECT_EQ(first->applied, 2) << "the first source's writes were done before the second's were queued";
  EXPECT_EQ(second->applied, 0);
  EXPECT_EQ(source.data()[0], 25);

  // A moved image takes its pending writes along.
  source.DeferWrites(first);
  Texture2D moved(std::move(source));
  EXPECT_TRUE(moved.hasDeferredWrites());
  EXPECT_EQ(moved.data()[0], 35);
  EXPECT_EQ(moved.name, "source");
}

}  // namespace
}  // namespace egg
