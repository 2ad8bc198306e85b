// Tests of stamps whose texel work waits until the paint texture is used: the texels come out
// byte for byte as when every stamp is blended at once, whatever happened in between (moves,
// fills, single texels, the canvas destroyed), each call answers as it would have, and the
// queue a texture holds stays bounded.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/paint/paint_canvas.h"
#include "platform/paint/texel_raster.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// A 2 × 2 sheet folded along x = 0 like a roof (each side 40° off the x/y plane, facing -z),
// 4 × 4 quads, uv over the whole texture: stamps cross many triangles and the fold.
std::shared_ptr<Mesh> Roof() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "roof";
  constexpr int kCells = 4;
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      float x = -1 + 2.0f * static_cast<float>(i) / kCells, y = -1 + 2.0f * static_cast<float>(j) / kCells;
      mesh->vertices.push_back({x, y, 0.84f * std::fabs(x)});
      mesh->uv.push_back({static_cast<float>(i) / kCells, static_cast<float>(j) / kCells});
    }
  }
  std::vector<uint32_t> triangles;
  for (uint32_t j = 0; j < kCells; ++j) {
    for (uint32_t i = 0; i < kCells; ++i) {
      uint32_t a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
      triangles.insert(triangles.end(), {a, d, b, a, c, d});
    }
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateBounds();
  return mesh;
}

PaintBrush Brush(Color color, float radius, float hardness = 1, float opacity = 1) {
  PaintBrush b;
  b.color = color;
  b.radius = radius;
  b.hardness = hardness;
  b.opacity = opacity;
  return b;
}

// One thing done to a canvas or its texture.
struct Step {
  enum Kind { stamp, nearest, move, fill, setPixel, destroy } kind;
  PaintBrush brush{};
  Vec3 point{};  // world units: where to stamp, search from, or move the object to
  Vec3 euler{};  // degrees, for a move
};

Step Stamp(PaintBrush brush, Vec3 point) { return {Step::stamp, brush, point}; }
Step Nearest(PaintBrush brush, Vec3 point) { return {Step::nearest, brush, point}; }
Step Move(Vec3 position, Vec3 euler) { return {Step::move, {}, position, euler}; }
Step Fill(Color c) { return {Step::fill, Brush(c, 1), {}}; }
Step SetPixel(Color c, int x, int y) {
  return {Step::setPixel, Brush(c, 1), {static_cast<float>(x), static_cast<float>(y), 0}};
}
Step DestroyCanvas() { return {Step::destroy}; }

// How the texture's pixels are first used after the last step.
enum class Read { data, pixel, bilinear, coverage };

struct Outcome {
  std::vector<uint8_t> bytes;
  std::vector<bool> painted;  // what each stamp call returned
  std::vector<uint64_t> versions;  // the texture's version after each step
};

class PaintDeferredTest : public ::testing::Test {
 protected:
  RecordingLogSink log;
  ScopedLogSink scoped{log};
  Engine engine;
  int objects = 0;

  PaintCanvas& Canvas(std::shared_ptr<Mesh> mesh, Color look, int size) {
    auto material = std::make_shared<Material>("Plastic");
    material->color = look;
    GameObject& g = engine.CreateGameObject("canvas " + std::to_string(objects++));
    g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = mesh; });
    g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterial(material); });
    return g.AddComponent<PaintCanvas>([&](PaintCanvas& c) { c.textureWidth = c.textureHeight = size; });
  }

  // Runs `steps` on a fresh roof canvas. `eager` uses the pixels after every step, so every
  // stamp is blended when it is made; otherwise they are first used through `read` at the end.
  Outcome Run(const std::vector<Step>& steps, bool eager, Read read, Color look = Color::White()) {
    PaintCanvas* canvas = &Canvas(Roof(), look, 96);
    std::shared_ptr<Texture2D> texture = canvas->texture();
    GameObject* object = &canvas->gameObject();
    Outcome out;
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::stamp: out.painted.push_back(canvas->PaintAtPoint(s.brush, s.point)); break;
        case Step::nearest: out.painted.push_back(canvas->PaintAtNearestSurface(s.brush, s.point)); break;
        case Step::move:
          object->transform().SetPosition(s.point);
          object->transform().SetRotation(Quat::Euler(s.euler.x, s.euler.y, s.euler.z));
          break;
        case Step::fill: texture->Fill(s.brush.color); break;
        case Step::setPixel:
          texture->SetPixel(static_cast<int>(s.point.x), static_cast<int>(s.point.y), s.brush.color);
          break;
        case Step::destroy:
          engine.Destroy(*object);
          engine.Frame(1.0 / 60);
          canvas = nullptr;
          object = nullptr;
          break;
      }
      out.versions.push_back(texture->version());
      if (eager) texture->ApplyDeferredWrites();
    }
    if (!eager) {
      EXPECT_TRUE(texture->hasDeferredWrites()) << "the stamps wait for the read";
      switch (read) {
        case Read::data: break;
        case Read::pixel: texture->GetPixel(48, 48); break;
        case Read::bilinear: texture->GetPixelBilinear(0.5f, 0.5f); break;
        case Read::coverage: PaintCoverage(*texture, Color::White(), 0); break;
      }
    }
    out.bytes = texture->data();
    return out;
  }
};

TEST_F(PaintDeferredTest, DeferredStampsLandByteForByteAsStampsBlendedAtOnce) {
  const Color red{0.9f, 0.1f, 0.15f, 1}, blue{0.1f, 0.3f, 0.95f, 1}, green{0.2f, 0.8f, 0.3f, 0.6f};
  const Step strokes[] = {
      Stamp(Brush(red, 0.3f, 0.6f), {0.1f, 0.1f, 0.084f}),
      Nearest(Brush(blue, 0.25f, 0, 0.7f), {-0.3f, 0.2f, -0.2f}),
      Stamp(Brush(green, 0.4f, 0.3f, 0.5f), {0, -0.2f, 0}),
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Read read;
    Color look = Color::White();
  };
  const Case cases[] = {
      {"one hard stamp", {Stamp(Brush(red, 0.3f), {0.2f, 0.3f, 0.168f})}, Read::data},
      {"soft stamps of several colours over each other, read through GetPixel",
       {strokes[0], strokes[1], strokes[2], Stamp(Brush(red, 0.2f, 0.5f), {-0.1f, -0.1f, 0.084f})}, Read::pixel},
      {"the object moved between stamps and before the read",
       {strokes[0], Move({3, 1, 0}, {0, 30, 10}), Stamp(Brush(blue, 0.3f, 0.4f), {3.1f, 1.2f, 0.05f}),
        Nearest(Brush(green, 0.2f, 0.7f), {2.8f, 0.8f, -0.3f}), Move({-2, 0, 1}, {20, 0, 0})},
       Read::bilinear},
      {"a fill and a single texel between stamps",
       {strokes[0], strokes[1], Fill({0.5f, 0.5f, 0.5f, 1}), strokes[2], SetPixel(blue, 48, 48), strokes[0]},
       Read::data},
      {"the canvas destroyed before the read", {strokes[0], strokes[1], strokes[2], DestroyCanvas()}, Read::coverage},
      {"over a half-transparent look", {strokes[0], strokes[2], strokes[1]}, Read::data, {1, 1, 0.5f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome eager = Run(c.steps, true, c.read, c.look);
    const Outcome deferred = Run(c.steps, false, c.read, c.look);
    EXPECT_EQ(deferred.painted, eager.painted);
    EXPECT_EQ(deferred.versions, eager.versions);
    for (bool painted : eager.painted) EXPECT_TRUE(painted);
    ASSERT_EQ(deferred.bytes.size(), eager.bytes.size());
    size_t differing = 0;
    for (size_t i = 0; i < eager.bytes.size(); ++i) differing += deferred.bytes[i] != eager.bytes[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "bytes differ";
    EXPECT_NE(eager.bytes, Run({}, true, c.read, c.look).bytes) << "the steps painted something";
  }
}

// A fresh canvas's fill waits like its stamps: nothing is written (or even allocated) until the
// texture is first used, and then every texel holds what the fill at Install gave. The roof's
// right half is sub-mesh 1 here, so the second slot's colour lands on its triangles only; the
// reference bakes the same colours through a white texture, which Install does at once.
TEST_F(PaintDeferredTest, AFreshCanvasFillsOnFirstUseAsTheFillAtInstall) {
  auto split = Roof();
  std::vector<uint32_t> left, right;
  const std::vector<uint32_t>& all = split->subMeshes[0];
  for (size_t t = 0; t + 2 < all.size(); t += 3) {
    float x = split->vertices[all[t]].x + split->vertices[all[t + 1]].x + split->vertices[all[t + 2]].x;
    (x < 0 ? left : right).insert((x < 0 ? left : right).end(), {all[t], all[t + 1], all[t + 2]});
  }
  split->subMeshes = {left, right};
  auto white = std::make_shared<Texture2D>(1, 1);
  white->Fill(Color::White());
  const Color colors[2] = {{0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.3f, 0.1f, 0.5f}};
  auto canvasOn = [&](bool textured, int slots, bool renderer) -> PaintCanvas& {
    GameObject& g = engine.CreateGameObject("split " + std::to_string(objects++));
    g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = slots > 1 ? split : Roof(); });
    if (renderer) {
      std::vector<std::shared_ptr<Material>> list;
      for (int s = 0; s < slots; ++s) {
        list.push_back(std::make_shared<Material>("Plastic"));
        list.back()->color = colors[s];
        if (textured) list.back()->mainTexture = white;
      }
      g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(list); });
    }
    return g.AddComponent<PaintCanvas>([](PaintCanvas& c) { c.textureWidth = c.textureHeight = 96; });
  };
  struct Case {
    const char* what;
    int slots;
    bool renderer;
    std::vector<uint8_t> expected;  // empty: the textured canvas's bytes
  };
  Texture2D one(96, 96), plainWhite(96, 96);
  one.Fill(colors[0]);
  plainWhite.Fill(Color::White());
  const Case cases[] = {
      {"one slot", 1, true, one.data()},
      {"two slots on two sub-meshes", 2, true, {}},
      {"no renderer: white", 1, false, plainWhite.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintCanvas& canvas = canvasOn(false, c.slots, c.renderer);
    std::shared_ptr<Texture2D> texture = canvas.texture();
    EXPECT_TRUE(texture->hasDeferredWrites());
    EXPECT_FALSE(texture->pixelsAllocated()) << "nobody has used the texture yet";
    const std::vector<uint8_t> expected = c.expected.empty() ? canvasOn(true, c.slots, true).texture()->data() : c.expected;
    EXPECT_EQ(texture->data(), expected);
  }
  // The reference really shows two looks: the second slot's texels differ from the first's.
  const std::vector<uint8_t>& twoLooks = canvasOn(true, 2, true).texture()->data();
  EXPECT_NE(twoLooks, one.data());
  EXPECT_EQ(twoLooks[0], one.data()[0]) << "texel (0, 0) lies on the left half";
}

TEST_F(PaintDeferredTest, AStampAnswersWhetherItReachedATexelBeforeAnyTexelIsBlended) {
  // 96 texels over 2 world units across: texel centres 1/48 apart, the first at -1 + 1/96.
  const float centre = -1 + 1.0f / 96, between = -1 + 2.0f / 96;
  const Color red{1, 0, 0, 1};
  struct Case {
    const char* what;
    PaintBrush brush;
    Vec3 point;
    bool paints;
  };
  const Case cases[] = {
      {"a brush smaller than a texel on a texel centre", Brush(red, 0.004f), {centre, centre, 0.84f * -centre}, true},
      {"the same brush between texel centres", Brush(red, 0.004f), {between, between, 0.84f * -between}, false},
      {"an opacity of 0", Brush(red, 0.3f, 1, 0), {0, 0, 0}, false},
      {"a soft brush", Brush(red, 0.3f, 0), {0.5f, 0.5f, 0.42f}, true},
      {"off the surface by more than the radius", Brush(red, 0.2f), {0, 0, -0.5f}, false},
      {"beside the rim, within the radius", Brush(red, 0.1f), {1.05f, 0, 0.84f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintCanvas& canvas = Canvas(Roof(), Color::White(), 96);
    auto texture = canvas.texture();
    const std::vector<uint8_t> before = texture->data();
    EXPECT_EQ(canvas.PaintAtPoint(c.brush, c.point), c.paints);
    EXPECT_EQ(texture->hasDeferredWrites(), c.paints);
    EXPECT_EQ(texture->data() != before, c.paints) << "what the blend did agrees";
  }

  // Many stamps of every size, each in a colour no texel holds yet: a hard, opaque brush then
  // changes a texel exactly when it reaches one, so each answer can be checked on the texels.
  PaintCanvas& canvas = Canvas(Roof(), Color::White(), 96);
  auto texture = canvas.texture();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  int painted = 0, missed = 0;
  for (int k = 0; k < 250; ++k) {
    const Color unique{static_cast<float>(k + 1) / 255, 0.5f, 0, 1};
    const float x = 2.4f * next() - 1.2f, y = 2.4f * next() - 1.2f;
    const Vec3 point{x, y, 0.84f * std::fabs(x) + 0.05f * (next() - 0.5f)};
    const float radius = 0.002f + 0.2f * next() * next();
    const std::vector<uint8_t> before = texture->data();
    const bool answer = canvas.PaintAtPoint(Brush(unique, radius), point);
    ASSERT_EQ(texture->data() != before, answer) << "stamp " << k << " of radius " << radius;
    (answer ? painted : missed) += 1;
  }
  EXPECT_GT(painted, 50);
  EXPECT_GT(missed, 20);
}

// A snapshot of a texture nobody has read keeps its stamps pending without blending them, and
// lands them as the source would have then: stamps made on the source afterwards stay off it.
TEST_F(PaintDeferredTest, ASnapshotLandsTheStampsMadeBeforeItAndNoneAfter) {
  const Color red{0.9f, 0.1f, 0.15f, 1}, blue{0.1f, 0.3f, 0.95f, 1};
  const std::vector<Step> before = {Stamp(Brush(red, 0.3f, 0.6f), {0.1f, 0.1f, 0.084f}),
                                    Nearest(Brush(blue, 0.25f, 0, 0.7f), {-0.3f, 0.2f, -0.2f})};
  const std::vector<Step> after = {Stamp(Brush(blue, 0.4f, 0.3f), {0, -0.2f, 0}), Move({1, 0, 0}, {0, 20, 0}),
                                   Nearest(Brush(red, 0.3f), {1, 0.3f, -0.2f})};
  std::vector<Step> all = before;
  all.insert(all.end(), after.begin(), after.end());

  PaintCanvas& canvas = Canvas(Roof(), Color::White(), 96);
  std::shared_ptr<Texture2D> texture = canvas.texture();
  ASSERT_TRUE(canvas.PaintAtPoint(before[0].brush, before[0].point));
  ASSERT_TRUE(canvas.PaintAtNearestSurface(before[1].brush, before[1].point));
  Texture2D snapshot = texture->Snapshot();
  EXPECT_TRUE(snapshot.hasDeferredWrites());
  EXPECT_FALSE(snapshot.pixelsAllocated()) << "nothing is blended to take the snapshot";
  EXPECT_FALSE(texture->pixelsAllocated());
  ASSERT_TRUE(canvas.PaintAtPoint(after[0].brush, after[0].point));
  canvas.transform().SetPosition(after[1].point);
  canvas.transform().SetRotation(Quat::Euler(after[1].euler.x, after[1].euler.y, after[1].euler.z));
  ASSERT_TRUE(canvas.PaintAtNearestSurface(after[2].brush, after[2].point));
  const std::vector<uint8_t> source = texture->data();
  engine.Destroy(canvas.gameObject());
  engine.Frame(1.0 / 60);

  EXPECT_EQ(snapshot.data(), Run(before, true, Read::data).bytes);
  EXPECT_EQ(source, Run(all, true, Read::data).bytes);
  EXPECT_NE(snapshot.data(), source);
}

TEST_F(PaintDeferredTest, ATextureNobodyReadsHoldsABoundedQueue) {
  PaintCanvas& canvas = Canvas(Roof(), Color::White(), 16);
  auto texture = canvas.texture();
  const PaintBrush brush = Brush({1, 0, 0, 1}, 0.3f);
  for (size_t k = 1; k < PaintCanvas::kMaxQueuedStamps; ++k) ASSERT_TRUE(canvas.PaintAtPoint(brush, {0, 0, 0}));
  EXPECT_TRUE(texture->hasDeferredWrites());
  ASSERT_TRUE(canvas.PaintAtPoint(brush, {0, 0, 0}));
  EXPECT_FALSE(texture->hasDeferredWrites()) << "a full queue is applied";
  ASSERT_TRUE(canvas.PaintAtPoint(brush, {0, 0, 0}));
  EXPECT_TRUE(texture->hasDeferredWrites()) << "and then fills again";
  // The same hard stamp over and over paints what one does.
  PaintCanvas& once = Canvas(Roof(), Color::White(), 16);
  ASSERT_TRUE(once.PaintAtPoint(brush, {0, 0, 0}));
  EXPECT_GT(once.Coverage({1, 0, 0, 1}), 0.02f);
  EXPECT_EQ(texture->data(), once.texture()->data());
}

}  // namespace
}  // namespace egg
