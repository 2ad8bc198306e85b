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
  explicit AddToFirstTexel(uint8_t step, bool copyable = false) : step_(step), copyable_(copyable) {}
  void Apply(uint8_t* rgba, int width, int height) override {
    ++applied;
    lastSize = {width, height};
    rgba[0] = static_cast<uint8_t>(rgba[0] + step_);
  }
  void Discard() override { ++discarded; }
  std::shared_ptr<DeferredPixelWrites> Copy() const override {
    return copyable_ ? std::make_shared<AddToFirstTexel>(step_, true) : nullptr;
  }

  int applied = 0, discarded = 0;
  std::pair<int, int> lastSize{0, 0};

 private:
  uint8_t step_;
  bool copyable_;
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

TEST(TextureDeferredWrites, ASnapshotKeepsCopyableWritesPendingApartAndDoesTheOthersFirst) {
  struct Case {
    const char* what;
    bool copyable;
    bool used;  // a texel written before the writes were queued, so the pixels exist
  };
  const Case cases[] = {
      {"copyable writes on an unused image", true, false},
      {"copyable writes over written pixels", true, true},
      {"writes that cannot be copied", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D source(2, 2, "source");
    source.wrapMode = TextureWrapMode::repeat;
    if (c.used) source.SetPixel(0, 0, {4.0f / 255, 0, 0, 1});
    const uint8_t start = c.used ? 4 : 0;
    auto writes = std::make_shared<AddToFirstTexel>(10, c.copyable);
    source.DeferWrites(writes);
    source.MarkChanged();
    Texture2D snapshot = source.Snapshot();
    EXPECT_EQ(snapshot.name, "source");
    EXPECT_EQ(snapshot.wrapMode, TextureWrapMode::repeat);
    EXPECT_EQ(snapshot.version(), source.version());
    EXPECT_EQ(snapshot.hasDeferredWrites(), c.copyable);
    EXPECT_EQ(snapshot.pixelsAllocated(), c.used);
    EXPECT_EQ(writes->applied, c.copyable ? 0 : 1);

    // Later writes to either image leave the other alone.
    source.DeferWrites(std::make_shared<AddToFirstTexel>(5));
    snapshot.SetPixel(1, 1, Color::White());
    EXPECT_EQ(snapshot.data()[0], start + 10);
    EXPECT_EQ(source.data()[0], start + 15);
    EXPECT_EQ(source.data()[12], 0) << "the snapshot's own write stays on it";
    EXPECT_EQ(writes->applied, 1) << "the source did its writes once, the snapshot its copy";
  }
}

TEST(TextureDeferredWrites, PixelMemoryWaitsForTheFirstUseAndReadsAsTransparentBlack) {
  // Queued writes, version steps and copies of an unused image touch no pixel memory.
  Texture2D t(64, 32, "lazy");
  auto writes = std::make_shared<AddToFirstTexel>(9);
  t.DeferWrites(writes);
  t.MarkChanged();
  Texture2D unusedCopy(Texture2D(8, 8));
  EXPECT_FALSE(unusedCopy.pixelsAllocated());
  Texture2D plain(64, 32);
  Texture2D plainCopy(plain);
  EXPECT_FALSE(plain.pixelsAllocated());
  EXPECT_FALSE(plainCopy.pixelsAllocated());
  EXPECT_FALSE(t.pixelsAllocated());

  // A refused SetData leaves it unused; the first read gives black plus the queued writes.
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  EXPECT_FALSE(t.SetData(std::vector<uint8_t>(5, 1)));
  EXPECT_TRUE(log.ContainsFragment("SetData needs 8192 bytes"));
  EXPECT_FALSE(t.pixelsAllocated());
  EXPECT_EQ(writes->applied, 0);
  const std::vector<uint8_t>& bytes = t.data();
  ASSERT_EQ(bytes.size(), 64u * 32u * 4u);
  EXPECT_EQ(bytes[0], 9);
  for (size_t i = 1; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;

  // Each first use makes the whole image, whichever accessor it is.
  struct Case {
    const char* what;
    std::function<void(Texture2D&)> use;
    uint8_t firstRed, lastAlpha;  // texel 0's red byte, the last texel's alpha byte
  };
  const Case cases[] = {
      {"GetPixel", [](Texture2D& u) { u.GetPixel(5, 5); }, 0, 0},
      {"SetPixel", [](Texture2D& u) { u.SetPixel(0, 0, {1, 0, 0, 1}); }, 255, 0},
      {"Fill", [](Texture2D& u) { u.Fill({0.2f, 0, 0, 1}); }, 51, 255},
      {"SetData", [](Texture2D& u) { u.SetData(std::vector<uint8_t>(4 * 4 * 4, 3)); }, 3, 3},
      {"MutablePixels", [](Texture2D& u) { u.MutablePixels()[0] = 7; }, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D u(4, 4);
    c.use(u);
    EXPECT_TRUE(u.pixelsAllocated());
    EXPECT_EQ(u.data().size(), 64u);
    EXPECT_EQ(u.data()[0], c.firstRed);
    EXPECT_EQ(u.data()[63], c.lastAlpha);
  }
}

}  // namespace
}  // namespace egg
