// Rendering data without a renderer: textures, materials and their per-renderer copies,
// mesh draw lists, sprite quads and renderer bounds.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"
#include "support/near.h"

namespace egg {
namespace {

// Counts the warning entries the sink holds. Tests put the sink in place with ScopedLogSink before
// the calls they check, then compare this count with an exact number, so a warning that is missing
// and one that repeats both fail. Entries at other levels add nothing.
int Warnings(const RecordingLogSink& log) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.level == LogLevel::warning ? 1 : 0;
  return n;
}

// Returns a shared_ptr because the renderer tests tell a shared material from a copy by comparing
// pointers. The name matters too: each copy appends a suffix to it, which shows how often a
// material was copied.
std::shared_ptr<Material> MakeMaterial(const std::string& name, Color color) {
  auto m = std::make_shared<Material>(name);
  m->color = color;
  return m;
}

// ---------------------------------------------------------------------------
// Textures

TEST(Texture2D, StoresPixelsAsEightBitsClampedPerChannel) {
  Texture2D t(4, 2, "paint");
  EXPECT_TRUE(Near(t.GetPixel(3, 1), Color::Clear()));
  t.SetPixel(3, 1, {0.2f, 0.4f, 0.6f, 0.8f});
  EXPECT_TRUE(Near(t.GetPixel(3, 1), {0.2f, 0.4f, 0.6f, 0.8f}));
  EXPECT_TRUE(Near(t.GetPixel(2, 1), Color::Clear())) << "a write touches one pixel";
  // One value below the range, one above it and a NaN: they store as 0, 1 and 0. NaN fails every
  // ordered comparison, so a clamp has to be written with it in mind to end at 0.
  t.SetPixel(0, 0, {-1, 2, std::nanf(""), 1});
  EXPECT_TRUE(Near(t.GetPixel(0, 0), {0, 1, 0, 1}));
  // The bytes the renderer uploads: rows bottom to top, RGBA.
  const auto& d = t.data();
  ASSERT_EQ(d.size(), 4u * 2 * 4);
  // Texel (3, 1) of a 4-wide image starts at byte (1 * 4 + 3) * 4 = 28. Its red is 0.2 * 255 = 51
  // and its alpha, three bytes on, is 0.8 * 255 = 204.
  EXPECT_EQ(d[(1 * 4 + 3) * 4 + 0], 51);
  EXPECT_EQ(d[(1 * 4 + 3) * 4 + 3], 204);
}

TEST(Texture2D, EveryEditMovesTheVersionAndRefusedDataDoesNot) {
  RecordingLogSink log;
  // Declared after the log, so it is destroyed first and never outlives the sink it was given.
  ScopedLogSink scoped(log);
  Texture2D t(2, 2);
  uint64_t v = t.version();
  t.SetPixel(0, 0, Color::White());
  EXPECT_GT(t.version(), v);
  v = t.version();
  t.Fill({1, 0, 0, 1});
  EXPECT_GT(t.version(), v);
  EXPECT_TRUE(Near(t.GetPixel(1, 1), {1, 0, 0, 1}));
  v = t.version();
  EXPECT_TRUE(t.SetData(std::vector<uint8_t>(16, 255)));
  EXPECT_GT(t.version(), v);
  v = t.version();

  // A 2 x 2 RGBA image needs 2 * 2 * 4 = 16 bytes. With 15 the call returns false and leaves both
  // version and pixels as they were, so a caller that watches the version sees no edit.
  EXPECT_FALSE(t.SetData(std::vector<uint8_t>(15, 0)));
  EXPECT_EQ(t.version(), v);
  EXPECT_TRUE(Near(t.GetPixel(0, 0), Color::White())) << "a refused SetData keeps the image";
  EXPECT_TRUE(log.ContainsFragment("SetData needs 16 bytes"));
}

// One lookup, possibly outside a 4 x 3 image, and the texel inside it that the mode must resolve
// to.
struct WrapCase {
  TextureWrapMode mode;
  int x, y;
  int expectX, expectY;  // the texel read
};

class TextureWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextureWrapTest, OutsideCoordinatesFollowTheWrapMode) {
  const WrapCase& c = GetParam();
  Texture2D t(4, 3);
  t.wrapMode = c.mode;
  for (int y = 0; y < 3; ++y) {
    // Each texel gets its own red and green pair, so reading a wrong texel cannot match by luck.
    // Blue stays 0 here, which makes the blue written below differ from all of them.
    for (int x = 0; x < 4; ++x) t.SetPixel(x, y, {static_cast<float>(x) / 4, static_cast<float>(y) / 4, 0, 1});
  }
  EXPECT_TRUE(Near(t.GetPixel(c.x, c.y), t.GetPixel(c.expectX, c.expectY)));
  // Writes go to the same texel as reads.
  t.SetPixel(c.x, c.y, {0, 0, 1, 1});
  EXPECT_TRUE(Near(t.GetPixel(c.expectX, c.expectY), {0, 0, 1, 1}));
}

// Clamp stops at the nearest edge: (9, 7) becomes (3, 2). Repeat wraps each axis by its own size:
// x = 5 gives 5 - 4 = 1, and y = -4 gives -4 + 6 = 2. The negative cases matter because % in C++
// keeps the sign of the dividend, so a plain remainder would give a negative index.
INSTANTIATE_TEST_SUITE_P(WrapModes, TextureWrapTest,
                         ::testing::Values(WrapCase{TextureWrapMode::clamp, -5, 1, 0, 1},
                                           WrapCase{TextureWrapMode::clamp, 9, 7, 3, 2},
                                           WrapCase{TextureWrapMode::repeat, -1, 0, 3, 0},
                                           WrapCase{TextureWrapMode::repeat, 5, -4, 1, 2},
                                           WrapCase{TextureWrapMode::repeat, 8, 3, 0, 0}));

TEST(Texture2D, BadSizesAreClampedWithAWarning) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  Texture2D empty(0, -3, "bad");
  EXPECT_EQ(empty.width(), 1);
  EXPECT_EQ(empty.height(), 1);
  // One texel of four bytes: even an image asked for with no area has a pixel to read.
  EXPECT_EQ(empty.data().size(), 4u);
  Texture2D huge(Texture2D::kMaxSize * 4, 2, "huge");
  EXPECT_EQ(huge.width(), Texture2D::kMaxSize);
  // One warning for each bad dimension, not for each texture: width 0 and height -3 of the first,
  // and the width of the second.
  EXPECT_EQ(Warnings(log), 3);
  EXPECT_TRUE(log.ContainsFragment("Texture2D 'bad': width 0"));
}

// Across two texels the centres lie at u = 0.25 and 0.75. Halfway, at 0.5, both weigh the same and
// give grey. At u = 0 the left neighbour is outside the image; clamping reads the black texel
// again, where wrapping would mix in white.
TEST(Texture2D, BilinearLookupBlendsNeighbouringTexels) {
  Texture2D t(2, 1);
  t.SetPixel(0, 0, Color::Black());
  t.SetPixel(1, 0, Color::White());
  EXPECT_TRUE(Near(t.GetPixelBilinear(0.25f, 0.5f), Color::Black())) << "texel centres read exactly";
  EXPECT_TRUE(Near(t.GetPixelBilinear(0.5f, 0.5f), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(t.GetPixelBilinear(0.0f, 0.5f), Color::Black())) << "clamped past the edge";
}

// ---------------------------------------------------------------------------
// Materials

TEST(Material, EachCopyAddsTheInstanceSuffixOnce) {
  Material red("Red");
  red.color = {1, 0, 0, 1};
  red.mainTexture = std::make_shared<Texture2D>(2, 2);
  auto first = Material::CreateInstanceOf(red);
  // Copying a copy appends the suffix again; it is not recognised and skipped. The renderer tests
  // below rely on this to notice a second copy.
  auto second = Material::CreateInstanceOf(*first);
  EXPECT_EQ(first->name, "Red (Instance)");
  EXPECT_EQ(second->name, "Red (Instance) (Instance)");
  EXPECT_EQ(red.name, "Red");
  EXPECT_EQ(second->color, red.color);
  EXPECT_EQ(second->mainTexture, red.mainTexture) << "copies share the texture";
  first->color = {0, 1, 0, 1};
  EXPECT_EQ(red.color, (Color{1, 0, 0, 1}));
}

TEST(Material, NamedPropertiesReachTheFieldsAndUnknownOnesWarnOnce) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  Material m("Shell");
  m.SetColor("_Color", {0.5f, 0.5f, 0, 1});
  m.SetColor("_EmissionColor", {0, 0, 1, 1});
  m.SetTextureOffset("_MainTex", {0.25f, 0});
  m.SetTextureScale("_MainTex", {2, 3});
  EXPECT_EQ(m.color, (Color{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0, 0, 1, 1}));
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vec2{0.25f, 0}));
  EXPECT_EQ(m.mainTextureScale, (Vec2{2, 3}));
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_BumpMap"));
  EXPECT_EQ(Warnings(log), 0);

  // Three sets and the get that follows name the same unknown property and give one warning
  // between them; "_Tint" gives the second. Unknown reads fall back to a zero offset and black.
  // HasProperty asks without warning, as the count of 0 above shows.
  for (int frame = 0; frame < 3; ++frame) m.SetTextureOffset("_BumpMap", {1, 1});
  EXPECT_EQ(m.GetTextureOffset("_BumpMap"), (Vec2{0, 0}));
  EXPECT_EQ(m.GetColor("_Tint"), Color::Black());
  EXPECT_EQ(m.mainTextureOffset, (Vec2{0.25f, 0})) << "an unknown name changes nothing";
  EXPECT_EQ(Warnings(log), 2) << "once per unknown property, not per call";
  EXPECT_TRUE(log.ContainsFragment("Material 'Shell': no texture property '_BumpMap'"));
}

TEST(Material, RenderQueueFollowsTheShaderUnlessSet) {
  Material opaque("a", ShaderKind::lit);
  Material glass("b", ShaderKind::transparent);
  EXPECT_FALSE(opaque.isTransparent());
  EXPECT_TRUE(glass.isTransparent());
  EXPECT_EQ(glass.renderQueue(), Material::kTransparentQueue);
  // Transparency follows the queue in effect, not the shader: a lit material moved to 3100 counts
  // as transparent. Setting -1 removes the override, and the shader's own queue applies again.
  opaque.SetRenderQueue(3100);
  EXPECT_TRUE(opaque.isTransparent());
  opaque.SetRenderQueue(-1);
  EXPECT_EQ(opaque.renderQueue(), Material::kGeometryQueue);
}

// ---------------------------------------------------------------------------
// Renderers and their materials

class RendererTest : public ::testing::Test {
 protected:
  // Builds an object with a renderer whose slots hold the given materials as shared ones, so none
  // is owned yet and the first material() call makes a copy. The engine of the fixture keeps the
  // object; the reference must not be used beyond the test.
  MeshRenderer& NewRenderer(const std::string& name, std::vector<std::shared_ptr<Material>> materials) {
    GameObject& g = engine.CreateGameObject(name);
    auto& r = g.AddComponent<MeshRenderer>();
    r.SetSharedMaterials(std::move(materials));
    return r;
  }

  Engine engine;
  // GoogleTest builds a new fixture for each test, so a test may change these materials without
  // affecting the next one.
  std::shared_ptr<Material> red = MakeMaterial("Red", {1, 0, 0, 1});
  std::shared_ptr<Material> blue = MakeMaterial("Blue", {0, 0, 1, 1});
};

TEST_F(RendererTest, MaterialIsOneOwnCopyThatLeavesTheSharedOneAlone) {
  MeshRenderer& a = NewRenderer("a", {red});
  MeshRenderer& b = NewRenderer("b", {red});
  std::shared_ptr<Material> own = a.material();
  EXPECT_NE(own, red);
  EXPECT_EQ(own->name, "Red (Instance)");
  EXPECT_EQ(a.material(), own) << "later calls return the same copy";
  EXPECT_EQ(a.material()->name, "Red (Instance)") << "no second suffix";
  // The copy is written into the slot itself, so after material() has been called sharedMaterial()
  // no longer returns the material that was assigned.
  EXPECT_EQ(a.sharedMaterial(), own) << "the copy takes the shared one's place";
  EXPECT_TRUE(a.OwnsMaterial(0));

  own->color = {0, 1, 0, 1};
  EXPECT_EQ(red->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(b.sharedMaterial(), red) << "other renderers keep the shared material";
}

TEST_F(RendererTest, MaterialsCopiesEverySlotOnce) {
  auto alreadyOwn = MakeMaterial("Mine", Color::White());
  MeshRenderer& r = NewRenderer("r", {red, blue});
  r.SetMaterials({red, alreadyOwn, blue});
  // SetMaterials marked the slots as owned; assigning shared materials must clear those marks. If
  // they stayed, materials() would hand out red and blue themselves, and an edit through this
  // renderer would change them for every other user.
  r.SetSharedMaterials({red, blue, red});
  std::vector<std::shared_ptr<Material>> first = r.materials();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]->name, "Red (Instance)");
  EXPECT_EQ(first[1]->name, "Blue (Instance)");
  EXPECT_EQ(first[2]->name, "Red (Instance)");
  EXPECT_NE(first[0], first[2]) << "each slot gets its own copy, even of the same material";
  EXPECT_EQ(r.materials(), first);
  EXPECT_EQ(r.material(), first[0]);
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(blue->name, "Blue");
}

TEST_F(RendererTest, InstanceSettersStoreWithoutCopyingAndSharedSettersDoNot) {
  MeshRenderer& r = NewRenderer("r", {red, blue});
  auto mine = MakeMaterial("Mine", Color::White());
  // A material given through SetMaterial counts as the renderer's own already, so material()
  // returns that very pointer and its name gets no suffix.
  r.SetMaterial(mine);
  EXPECT_EQ(r.material(), mine);
  EXPECT_EQ(mine->name, "Mine");
  EXPECT_EQ(r.sharedMaterials()[1], blue) << "SetMaterial replaces the first slot only";

  r.SetSharedMaterial(red);
  std::shared_ptr<Material> own = r.material();
  EXPECT_NE(own, red);
  EXPECT_EQ(own->name, "Red (Instance)");

  auto list = std::vector<std::shared_ptr<Material>>{mine, blue};
  r.SetMaterials(list);
  EXPECT_EQ(r.materials(), list);
  EXPECT_EQ(blue->name, "Blue");
}

TEST_F(RendererTest, ACopiedRendererSharesInstancesUntilItAsksForItsOwn) {
  MeshRenderer& original = NewRenderer("egg", {red});
  std::shared_ptr<Material> originalOwn = original.material();
  // Instantiate copies the slot's pointer but not the ownership mark. The first material() call on
  // the copy therefore clones the original's instance, hence the doubled suffix, and the two
  // renderers can then be changed apart.
  GameObject& copyObject = engine.Instantiate(original.gameObject());
  auto* copy = copyObject.GetComponent<MeshRenderer>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sharedMaterial(), originalOwn) << "the copy starts with the same pointer";
  EXPECT_FALSE(copy->OwnsMaterial(0));

  std::shared_ptr<Material> copyOwn = copy->material();
  EXPECT_NE(copyOwn, originalOwn);
  EXPECT_EQ(copyOwn->name, "Red (Instance) (Instance)");
  EXPECT_EQ(original.material(), originalOwn) << "the original keeps its own copy";
  EXPECT_EQ(originalOwn->name, "Red (Instance)");
}

TEST_F(RendererTest, ARendererWithoutMaterialGetsADefaultOneWithAWarning) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  MeshRenderer& r = NewRenderer("bare", {});
  // With no slots at all, material() creates slot 0 and stores a default material there. The
  // second call below finds it filled, so it returns the same pointer and does not warn again.
  std::shared_ptr<Material> m = r.material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(r.materialCount(), 1);
  EXPECT_EQ(r.material(), m);
  EXPECT_EQ(Warnings(log), 1);
  EXPECT_TRUE(log.ContainsFragment("MeshRenderer on 'bare': material slot 0 is empty"));
}

// A mesh with some sub-meshes, a renderer with some material slots, and what should be drawn.
// Entry i of the list is the sub-mesh that slot i draws.
struct SlotCase {
  int subMeshes;
  int slots;
  std::vector<int> drawnSubMeshes;  // one per draw, in order
  bool warns;
};

class SubMeshSlotTest : public ::testing::TestWithParam<SlotCase> {
 protected:
  Engine engine;
};

TEST_P(SubMeshSlotTest, EachSlotDrawsItsSubMesh) {
  const SlotCase& c = GetParam();
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cup";
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->subMeshes.assign(static_cast<size_t>(c.subMeshes), std::vector<uint32_t>{0, 1, 2});
  GameObject& g = engine.CreateGameObject("cup");
  g.AddComponent<MeshFilter>().sharedMesh = mesh;
  auto& r = g.AddComponent<MeshRenderer>();
  std::vector<std::shared_ptr<Material>> list;
  for (int i = 0; i < c.slots; ++i) list.push_back(MakeMaterial("m" + std::to_string(i), Color::White()));
  r.SetSharedMaterials(list);

  // The second pass must give the same draws but no further warning, since a renderer is asked for
  // its draw calls again and again.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<SubMeshDraw> draws = r.DrawCalls();
    ASSERT_EQ(draws.size(), c.drawnSubMeshes.size());
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].subMesh, c.drawnSubMeshes[i]);
      EXPECT_EQ(draws[i].material, list[i]);
    }
  }
  EXPECT_EQ(Warnings(log), c.warns ? 1 : 0) << "a mismatch is reported once per renderer";
}

// The slots decide the number of draws. One slot for three sub-meshes draws only sub-mesh 0, three
// slots for one sub-mesh draw it three times, and no slots draw nothing. Each mismatch warns.
INSTANTIATE_TEST_SUITE_P(SlotCounts, SubMeshSlotTest,
                         ::testing::Values(SlotCase{2, 2, {0, 1}, false}, SlotCase{3, 1, {0}, true},
                                           SlotCase{1, 3, {0, 0, 0}, true}, SlotCase{2, 0, {}, true}));

TEST_F(RendererTest, MeshBoundsAreReportedInWorldSpace) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, 0, 0}, {3, 2, 0}, {0, 0, 1}};
  mesh->RecalculateBounds();
  MeshRenderer& r = NewRenderer("box", {red});
  r.gameObject().AddComponent<MeshFilter>().sharedMesh = mesh;
  r.transform().SetPosition({10, 0, 0});
  r.transform().SetEulerAngles({0, 90, 0});  // local +x turns to world -z, +z to +x
  r.transform().SetLocalScale({2, 1, 1});
  Bounds b = r.bounds();
  // The local box runs from (-1, 0, 0) to (3, 2, 1). Scaling x by 2 gives -2 to 6, which the turn
  // maps to z from 2 down to -6; local z from 0 to 1 becomes x from 0 to 1, moved to 10 to 11. The
  // minimum and maximum swap ends on z, so transforming the two corners alone, without sorting
  // them, would be wrong.
  EXPECT_TRUE(Near(b.min(), {10, 0, -6}));
  EXPECT_TRUE(Near(b.max(), {11, 2, 2}));
}

// ---------------------------------------------------------------------------
// Sprites

TEST_F(RendererTest, SpriteRendererTintsFlipsAndBoundsItsQuad) {
  auto texture = std::make_shared<Texture2D>(256, 128, "atlas");
  auto sprite = Sprite::Create(texture, {128, 0, 128, 64}, {0, 0}, 64, "coin");
  GameObject& g = engine.CreateGameObject("coin");
  g.transform().SetPosition({1, 1, 0});
  // The callback fills in the fields while the component is being added, before its OnEnable runs.
  auto& r = g.AddComponent<SpriteRenderer>([&](SpriteRenderer& s) {
    s.sprite = sprite;
    s.color = {1, 0.8f, 0, 0.5f};
    s.sortingOrder = 3;
  });
  SpriteQuad q;
  ASSERT_TRUE(r.GetQuad(q));
  EXPECT_EQ(q.color, (Color{1, 0.8f, 0, 0.5f}));
  EXPECT_TRUE(Near(q.corners[0], {0, 0, 0}));  // pivot at the bottom-left corner
  EXPECT_TRUE(Near(q.corners[2], {2, 1, 0}));  // 128 x 64 pixels at 64 per unit
  // The rectangle starts at pixel 128 of 256, so u runs from 0.5 to 1; its 64 of 128 rows give v
  // from 0 to 0.5.
  EXPECT_EQ(q.uv[0], (Vec2{0.5f, 0}));
  EXPECT_EQ(q.uv[2], (Vec2{1, 0.5f}));
  EXPECT_TRUE(Near(r.bounds().min(), {1, 1, 0}));
  EXPECT_TRUE(Near(r.bounds().max(), {3, 2, 0}));

  r.flipX = true;
  ASSERT_TRUE(r.GetQuad(q));
  // The pivot is at the left edge, so the mirrored quad covers x from -2 to 0. Corner 0 is still
  // the bottom left one; u is swapped between the corners instead, which keeps their order around
  // the quad.
  EXPECT_TRUE(Near(q.corners[0], {-2, 0, 0})) << "mirrored about the pivot";
  EXPECT_EQ(q.uv[0], (Vec2{1, 0}));
  EXPECT_EQ(q.uv[1], (Vec2{0.5f, 0}));
  EXPECT_TRUE(Near(r.bounds().min(), {-1, 1, 0}));

  r.sprite = nullptr;
  EXPECT_FALSE(r.GetQuad(q));
  EXPECT_TRUE(Near(r.bounds().extents, {0, 0, 0}));
}

TEST(Sprite, CreateClipsBadInputWithWarnings) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  auto texture = std::make_shared<Texture2D>(64, 64, "icons");
  auto s = Sprite::Create(texture, {32, 48, 64, 64}, {1.5f, 0.5f}, 0);
  // The rectangle is cut at the texture's edge: 32 + 64 passes 64, leaving a width of 32, and 48 +
  // 64 leaves a height of 16. The pivot's 1.5 becomes 1 and the scale of 0 becomes the default,
  // which makes three warnings. Without a name argument the sprite takes the texture's.
  EXPECT_EQ(s->rect, (PixelRect{32, 48, 32, 16}));
  EXPECT_EQ(s->pivot, (Vec2{1, 0.5f}));
  EXPECT_EQ(s->pixelsPerUnit, Sprite::kDefaultPixelsPerUnit);
  EXPECT_EQ(s->name, "icons");
  EXPECT_EQ(Warnings(log), 3);

  log.Clear();
  auto whole = Sprite::FromTexture(texture, 32);
  EXPECT_EQ(whole->size(), (Vec2{2, 2}));
  EXPECT_EQ(Warnings(log), 0);
}

}  // namespace
}  // namespace egg
