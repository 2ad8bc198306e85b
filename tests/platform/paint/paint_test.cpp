// Tests of the painting kit: where a stamp lands in the texture (centre, edge profile, world
// radius on scaled objects, nearest-surface and raycast points, seams, thin walls), how the
// canvas sits on its renderer's materials (own textures, shared materials, copies, several
// slots, replaced materials), versions, coverage and bad input.
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/paint/paint_canvas.h"
#include "platform/paint/texel_raster.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "support/near.h"

namespace egg {
namespace {

// Stamps paint onto canvases and checks the outcome by reading texels, coverage shares and version
// counts back. Most tests use a flat quad whose uv runs linearly with local x and y, so the
// expected texel for a world point can be worked out by hand. The fixture owns the engine, one
// material that many canvases start from, and a log sink that catches the warnings. Its helpers
// build the object in the order mesh, renderer, canvas, because the canvas takes its size and
// starting look from them as it wakes. A test then paints, and compares texels and versions with
// what they were before.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// A 2 × 2 quad in the local x/y plane facing -z, uv = ((x + 1) / 2, (y + 1) / 2). Triangle 0
// is the lower-right half (y < x); with `split` it sits in sub-mesh 0 and the other in 1.
std::shared_ptr<Mesh> Quad(bool split = false) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "quad";
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Both layouts wind the corners so that (second - first) × (third - first) points to -z: for 0,
  // 2, 1 that is (2, 2, 0) × (2, 0, 0) = (0, 0, -4). Swapping two indices would turn a triangle's
  // face to +z.
  if (split) {
    mesh->subMeshes = {{0, 2, 1}, {0, 3, 2}};
  } else {
    mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
  }
  // The bounds come from the vertices, so this has to follow them.
  mesh->RecalculateBounds();
  return mesh;
}

// Share of red in a texel painted red over white (0: white, 1: red).
float RedShare(Color c) { return 1 - c.g; }

// With the defaults a stamp is hard and fully opaque, so a texel it covers ends up as exactly the
// brush colour and can be compared with it directly.
PaintBrush Brush(float radius, Color color = kRed, float hardness = 1, float opacity = 1) {
  PaintBrush b;
  b.color = color;
  b.radius = radius;
  b.hardness = hardness;
  b.opacity = opacity;
  return b;
}

class PaintCanvasTest : public ::testing::Test {
 protected:
  // The order of these members matters: they are destroyed in reverse, so the engine goes first,
  // while the sink that records its messages is still installed.
  RecordingLogSink log;
  ScopedLogSink scoped{log};
  Engine engine;
  // Neither texture nor colour is set here, so canvases built on it start out white. Tests that
  // need another look change it before they create their canvas.
  std::shared_ptr<Material> plastic = std::make_shared<Material>("Plastic");

  // Builds a paintable object, or adds the same components to `into` when one is given, in which
  // case `name` is not used. A `height` of 0 makes the texture square.
  GameObject& Object(const std::string& name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                     int size = 256, Vec3 position = {}, Vec3 scale = Vec3::One(), GameObject* into = nullptr,
                     int height = 0) {
    GameObject& g = into != nullptr ? *into : engine.CreateGameObject(name);
    g.transform().SetPosition(position);
    g.transform().SetLocalScale(scale);
    // Each setup lambda fills in the fields before its component wakes. The canvas comes last,
    // since it reads the mesh and the materials when it wakes.
    g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = mesh; });
    g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(mats); });
    g.AddComponent<PaintCanvas>([&](PaintCanvas& c) {
      c.textureWidth = size;
      c.textureHeight = height > 0 ? height : size;
    });
    return g;
  }
  // The canvas belongs to its game object, so the reference holds as long as the engine keeps that
  // object.
  PaintCanvas& QuadCanvas(const std::string& name, int size = 256, Vec3 position = {}, Vec3 scale = Vec3::One()) {
    return *Object(name, Quad(), {plastic}, size, position, scale).GetComponent<PaintCanvas>();
  }
  // The texel under texture coordinate (u, v).
  static Color At(PaintCanvas& canvas, float u, float v) {
    // The product is cut down to a whole index, so u = 0.75 on 256 texels gives column 192. Keep u
    // and v below 1: at 1 the index equals the width or height, one past the last texel.
    auto t = canvas.texture();
    return t->GetPixel(static_cast<int>(u * static_cast<float>(t->width())),
                       static_cast<int>(v * static_cast<float>(t->height())));
  }
  // Texels of row `y` (or column `x` when `column`) with some red in them.
  static int PaintedRun(PaintCanvas& canvas, int index, bool column) {
    // Counts texels along the line without asking that they be adjacent. The background has to be
    // white, because any texel with less than full green counts as painted.
    auto t = canvas.texture();
    int n = 0;
    for (int i = 0; i < (column ? t->height() : t->width()); ++i) {
      n += RedShare(column ? t->GetPixel(index, i) : t->GetPixel(i, index)) > 0 ? 1 : 0;
    }
    return n;
  }
};

// ---------------------------------------------------------------------------
// Where a stamp lands

TEST_F(PaintCanvasTest, StampAtTheCentreTakesTheBrushColourThereAndLeavesTheCorners) {
  GameObject& g = Object("quad", Quad(), {plastic}, 512);
  PaintCanvas& canvas = *g.GetComponent<PaintCanvas>();
  ASSERT_EQ(canvas.texture()->width(), 512);
  uint64_t before = canvas.texture()->version();

  EXPECT_TRUE(canvas.PaintAtPoint(Brush(0.2f), {0, 0, 0}));

  auto t = canvas.texture();
  EXPECT_EQ(t->version(), before + 1);
  // World x = 0 falls on the border between columns 255 and 256, and likewise for rows, so four
  // texels touch the centre.
  for (int x : {255, 256}) {
    for (int y : {255, 256}) EXPECT_TRUE(Near(t->GetPixel(x, y), kRed)) << x << ", " << y;
  }
  for (int x : {0, 511}) {
    for (int y : {0, 511}) EXPECT_TRUE(Near(t->GetPixel(x, y), kWhite)) << x << ", " << y;
  }
  // A disc of 0.2 world units is 51.2 texels across its radius here: each texel counts once.
  const float disc = kPi * 51.2f * 51.2f / (512.0f * 512.0f);
  // The disc is about 8,235 of 262,144 texels, a share of 0.0314. The 2% of slack allows for rim
  // texels, which a hard brush takes or leaves whole. Checking white as well leaves hardly any
  // room for texels of a third colour.
  EXPECT_NEAR(canvas.Coverage(kRed), disc, 0.02f * disc);
  EXPECT_NEAR(canvas.Coverage(kWhite), 1 - disc, 0.02f * disc);
}

TEST_F(PaintCanvasTest, HardnessSetsTheEdgeProfile) {
  // 128 texels per world unit, radius 0.5: 64 texels. Texel centres along +u from the centre
  // sit at (i + 0.5) / 64 of the radius.
  struct Case {
    float hardness;
    float atHalf[2];    // red share at 0.5 of the radius: min, max
    float nearRim[2];   // at 0.9 of the radius
  };
  // A hard brush keeps full cover up to the rim. The softest one has dropped to about half cover
  // midway and to almost nothing at 0.9 of the radius.
  const Case cases[] = {
      {1, {1, 1}, {1, 1}},
      {0, {0.45f, 0.55f}, {0.001f, 0.05f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hardness " + std::to_string(c.hardness));
    PaintCanvas& canvas = QuadCanvas("quad" + std::to_string(c.hardness), 256);
    // The half-texel shift in y puts the stamp on the centre line of row 128: (0.5 / 128 + 1) / 2
    // × 256 = 128.5. In x it stays on the border between columns 127 and 128.
    ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.5f, kRed, c.hardness), {0, 0.5f / 128, 0}));
    auto t = canvas.texture();
    auto share = [&](int fromCentre) { return RedShare(t->GetPixel(128 + fromCentre, 128)); };
    EXPECT_GT(share(0), 0.99f);
    float half = share(32), rim = share(57);  // 0.51 and 0.90 of the radius
    // Channels are stored in 8 bits, so a share may be off by half a step, 0.5 / 255, from
    // rounding alone.
    EXPECT_GE(half, c.atHalf[0] - 0.5f / 255);
    EXPECT_LE(half, c.atHalf[1] + 0.5f / 255);
    EXPECT_GE(rim, c.nearRim[0] - 0.5f / 255);
    EXPECT_LE(rim, c.nearRim[1] + 0.5f / 255);
    // The centre of this texel lies at 64.5 / 64 of the radius, just outside. Offset -65 is its
    // mirror image on the left: column 63, whose centre is also 64.5 texels away.
    EXPECT_EQ(share(64), 0) << "beyond the radius";
    EXPECT_EQ(share(-65), 0) << "beyond the radius";
    for (int i = 1; i < 64; ++i) EXPECT_LE(share(i), share(i - 1)) << "the cover never grows outwards, texel " << i;
  }
}

TEST_F(PaintCanvasTest, WorldRadiusBecomesTexelsThroughTheObjectsScale) {
  // The quad is 2 local units across 256 texels: 128 texels per local unit, divided by the
  // scale on each axis. A brush of 0.25 world units spans 2 × 0.25 × 128 / scale texels.
  struct Case {
    Vec3 scale;
    float runU, runV;  // texels across the centre row and column
  };
  // The uneven scales show that each axis is converted on its own. With a scale of 4 in y the run
  // is 2 × 0.25 × 128 / 4 = 16 texels down the column, while the row keeps its 64.
  const Case cases[] = {
      {{1, 1, 1}, 64, 64},
      {{2, 2, 2}, 32, 32},
      {{2, 1, 1}, 32, 64},
      {{1, 4, 1}, 64, 16},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale.x) + ", " + std::to_string(c.scale.y));
    PaintCanvas& canvas = QuadCanvas("quad" + std::to_string(n), 256, {10.0f * static_cast<float>(n), 0, 0}, c.scale);
    ++n;
    // The local offset aims at the centre of texel (128, 128), and TransformPoint carries it
    // through the object's position and scale to the world point the canvas expects.
    ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.25f), canvas.transform().TransformPoint({0.5f / 128, 0.5f / 128, 0})));
    // With the stamp on a texel centre, a radius of 32 texels gives a run of 63 or 65, depending
    // on whether texels exactly on the rim count. Both are within 1.5 of 64.
    EXPECT_NEAR(PaintedRun(canvas, 128, false), c.runU, 1.5f);
    EXPECT_NEAR(PaintedRun(canvas, 128, true), c.runV, 1.5f);
  }
}

TEST_F(PaintCanvasTest, NearestSurfacePaintingFindsTheSurfaceWithinReachOnly) {
  struct Case {
    const char* what;
    Vec3 point;
    float maxDistance;
    bool paints;
    Vec3 surface;  // the nearest surface point, when it paints
  };
  // The point beside the edge is √(0.5² + 0.1²) ≈ 0.51 from the quad, so the default reach has to
  // be at least that, and below 5 for the far point to miss.
  const Case cases[] = {
      {"0.2 in front of the face", {0.3f, -0.2f, -0.2f}, PaintCanvas::kDefaultSearchDistance, true, {0.3f, -0.2f, 0}},
      {"0.2 behind the face", {-0.4f, 0.6f, 0.2f}, PaintCanvas::kDefaultSearchDistance, true, {-0.4f, 0.6f, 0}},
      {"beside the edge", {1.5f, 0, -0.1f}, PaintCanvas::kDefaultSearchDistance, true, {1, 0, 0}},
      {"0.2 away with a reach of 0.1", {0.3f, -0.2f, -0.2f}, 0.1f, false, {}},
      {"far away", {0, 0, -5}, PaintCanvas::kDefaultSearchDistance, false, {}},
      {"far away, unlimited reach", {0, 0, -50}, Physics::kInfinity, true, {0, 0, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintCanvas& canvas = QuadCanvas("quad" + std::to_string(n++), 64);
    uint64_t before = canvas.texture()->version();
    Vec3 found;
    // Searching alone must not touch the texture: the version check below allows one step for this
    // call and the paint call together.
    EXPECT_EQ(canvas.FindNearestSurfacePoint(c.point, c.maxDistance, found), c.paints);
    EXPECT_EQ(canvas.PaintAtNearestSurface(Brush(0.1f), c.point, c.maxDistance), c.paints);
    if (c.paints) {
      EXPECT_TRUE(Near(found, c.surface));
      EXPECT_EQ(canvas.texture()->version(), before + 1);
      // A surface point on the edge x = 1 gives u = 1, which is past the last column. Capped at
      // 0.999 it reads column 63 of 64.
      float u = std::fmin((c.surface.x + 1) / 2, 0.999f), v = (c.surface.y + 1) / 2;
      EXPECT_TRUE(Near(At(canvas, u, v), kRed));
    } else {
      EXPECT_EQ(canvas.texture()->version(), before) << "a miss changes nothing";
      EXPECT_EQ(canvas.Coverage(kWhite), 1.0f);
    }
  }
}

TEST_F(PaintCanvasTest, RaycastHitsPaintWhereTheRayMetTheSurface) {
  GameObject& g = Object("quad", Quad(), {plastic}, 256, {2, 1, 3});
  g.transform().SetRotation(Quat::Euler(0, 30, 0));
  // The collider gets a mesh of its own with the same shape and uv, so the texture coordinate in
  // the hit is valid for the painted mesh too.
  g.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = Quad(); });
  PaintCanvas& canvas = *g.GetComponent<PaintCanvas>();

  RaycastHit hit;
  // Local (0.5, 0.4) is u = 0.75, v = 0.7. The ray starts 5 units in front of this point and runs
  // through it, so it meets the turned face exactly there.
  Vec3 target = g.transform().TransformPoint({0.5f, 0.4f, 0});
  ASSERT_TRUE(Physics::Raycast(Ray(target - Vec3{0, 0, 5}, {0, 0, 1}), hit));
  ASSERT_EQ(hit.collider, g.GetComponent<MeshCollider>());
  EXPECT_TRUE(canvas.PaintAtHit(Brush(0.05f), hit));

  // First the coordinate that physics reported, then the one worked out by hand. If both are red,
  // the hit and the canvas agree on the mapping, and the white texel at the opposite spot shows
  // the stamp stayed local.
  EXPECT_TRUE(Near(At(canvas, hit.textureCoord.x, hit.textureCoord.y), kRed));
  EXPECT_TRUE(Near(At(canvas, 0.75f, 0.7f), kRed));
  EXPECT_TRUE(Near(At(canvas, 0.25f, 0.3f), kWhite));

  // A box collider standing 0.2 in front of the face: the hit is moved onto the surface.
  GameObject& boxed = Object("boxed", Quad(), {plastic}, 64, {10, 0, 0});
  // The box spans z from -0.2 to 0, so the ray stops at its front face, before it reaches the
  // quad.
  boxed.AddComponent<BoxCollider>([](BoxCollider& b) {
    b.center = {0, 0, -0.1f};
    b.size = {2, 2, 0.2f};
  });
  ASSERT_TRUE(Physics::Raycast(Ray({10.5f, 0.5f, -5}, {0, 0, 1}), hit));
  ASSERT_EQ(hit.collider, boxed.GetComponent<BoxCollider>());
  PaintCanvas& behindBox = *boxed.GetComponent<PaintCanvas>();
  // The brush reaches only 0.05, so painting at the raw hit point finds no triangle. PaintAtHit
  // succeeds with the same brush because it first goes to the nearest surface.
  EXPECT_FALSE(behindBox.PaintAtPoint(Brush(0.05f), hit.point)) << "0.2 off the surface";
  EXPECT_TRUE(behindBox.PaintAtHit(Brush(0.05f), hit));
  EXPECT_TRUE(Near(At(behindBox, 0.75f, 0.75f), kRed));
}

TEST_F(PaintCanvasTest, EachTexelIsBlendedOnceWhereTrianglesMeet) {
  // A half-opaque hard stamp across the quad's diagonal: a texel taken by both triangles
  // would come out redder than the rest.
  PaintCanvas& canvas = QuadCanvas("quad", 128);
  // The point (0.2, 0.2) lies on the diagonal y = x that both triangles share.
  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.3f, kRed, 1, 0.5f), {0.2f, 0.2f, 0}));
  auto t = canvas.texture();
  std::set<int> greens;
  int painted = 0;
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      // Four bytes per texel, row after row, and the second byte is green. The raw bytes are
      // compared so that no tolerance can hide a small difference.
      const uint8_t* p = &t->data()[(static_cast<size_t>(y) * static_cast<size_t>(t->width()) + static_cast<size_t>(x)) * 4];
      if (p[1] == 255) continue;
      greens.insert(p[1]);
      ++painted;
    }
  }
  EXPECT_GT(painted, 100);
  // One blend at half opacity takes green from 255 to 127.5, stored as 128. A second blend would
  // leave about 64 and add another value to the set.
  EXPECT_EQ(greens, std::set<int>{128});
}

TEST_F(PaintCanvasTest, AStampAcrossATextureSeamLandsInBothChartsAndNowhereBetween) {
  // Two unit squares side by side in the world (x in [-1, 0] and [0, 1]) with separate
  // vertices: the left one maps to u in [0, 0.4], the right one to u in [1, 0.6], mirrored,
  // so the shared world edge x = 0 is u = 0.4 on one side of the seam and u = 1 on the other.
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "seamed strip";
  mesh->vertices = {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh->uv = {{0, 0}, {0.4f, 0}, {0.4f, 1}, {0, 1}, {1, 0}, {0.6f, 0}, {0.6f, 1}, {1, 1}};
  mesh->subMeshes = {{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}};
  mesh->RecalculateBounds();
  // At 250 texels the charts end on whole columns: the left one fills 0 to 99, the right one 150
  // to 249, and 100 to 149 lie between them.
  PaintCanvas& canvas = *Object("strip", mesh, {plastic}, 250).GetComponent<PaintCanvas>();

  // The radius of 0.1 is 10 texels across the seam in each chart, since a world unit spans 100
  // columns, and 25 texels along it, where a unit spans 250 rows.
  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.1f), {0, 0.5f, 0}));
  // The coordinates below read columns 97, 249, 100, 102, 125 and 152. Column 100 is outside the
  // chart and still has to be painted, while 102 has to stay white.
  EXPECT_TRUE(Near(At(canvas, 0.39f, 0.5f), kRed)) << "left of the seam";
  EXPECT_TRUE(Near(At(canvas, 0.999f, 0.5f), kRed)) << "right of the seam, at the far end of the texture";
  EXPECT_TRUE(Near(At(canvas, 0.4021f, 0.5f), kRed)) << "the gutter texel just past the left chart's rim";
  EXPECT_TRUE(Near(At(canvas, 0.41f, 0.5f), kWhite)) << "two texels past the rim";
  EXPECT_TRUE(Near(At(canvas, 0.5f, 0.5f), kWhite)) << "the gap between the charts";
  EXPECT_TRUE(Near(At(canvas, 0.61f, 0.5f), kWhite)) << "the right square's other end";
  EXPECT_TRUE(Near(At(canvas, 0.39f, 0.7f), kWhite)) << "beyond the radius along the seam";
}

TEST_F(PaintCanvasTest, TheFarSideOfAThinWallKeepsItsColour) {
  // A wall 0.02 thick: its front face (v in [0, 0.5]) faces -z at z = 0, its back face
  // (v in [0.5, 1]) faces +z at z = 0.02. A brush of 0.2 reaches both.
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "wall";
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                    {-1, -1, 0.02f}, {1, -1, 0.02f}, {1, 1, 0.02f}, {-1, 1, 0.02f}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}};
  // The back triangles wind the other way: corners 4, 5, 6 give (2, 0, 0) × (2, 2, 0) = (0, 0, 4),
  // which faces +z.
  mesh->subMeshes = {{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7}};
  mesh->RecalculateBounds();
  PaintCanvas& canvas = *Object("wall", mesh, {plastic}, 128).GetComponent<PaintCanvas>();

  // The front face is 0.1 away and the back 0.12, so the stamp lands on the front at z = 0. From
  // there the back is only 0.02 off, well inside the radius, so distance alone would not keep it
  // white.
  ASSERT_TRUE(canvas.PaintAtNearestSurface(Brush(0.2f), {0, 0, -0.1f}));
  EXPECT_TRUE(Near(At(canvas, 0.5f, 0.25f), kRed)) << "front";
  EXPECT_TRUE(Near(At(canvas, 0.5f, 0.75f), kWhite)) << "back";
}

// ---------------------------------------------------------------------------
// The canvas on its renderer

TEST_F(PaintCanvasTest, TheTextureStartsFromTheMaterialAndReplacesItsColourAndTiling) {
  auto checker = std::make_shared<Texture2D>(2, 2, "checker");
  // The tiled case reads past u = 1 and relies on wrapping.
  checker->wrapMode = TextureWrapMode::repeat;
  const Color texels[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};  // (0,0) (1,0) (0,1) (1,1)
  for (int i = 0; i < 4; ++i) checker->SetPixel(i % 2, i / 2, texels[i]);

  struct Case {
    const char* what;
    std::shared_ptr<Texture2D> texture;
    Color color;
    Vec2 scale;
    int width;
    std::vector<Color> firstRow;  // expected canvas texels (x, 0)
  };
  // In the tiled case the four texel centres, 0.125 to 0.875, are doubled to 0.25, 0.75, 1.25 and
  // 1.75. The last two wrap round, so the checker's first row appears twice.
  const Case cases[] = {
      {"colour only", nullptr, {0.2f, 0.4f, 0.6f, 1}, {1, 1}, 3, {{0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}}},
      {"texture times colour", checker, {0.5f, 0.5f, 0.5f, 1}, {1, 1}, 2, {{0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}}},
      {"tiled twice across", checker, kWhite, {2, 1}, 4, {texels[0], texels[1], texels[0], texels[1]}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = std::make_shared<Material>("Look");
    m->mainTexture = c.texture;
    m->color = c.color;
    m->mainTextureScale = c.scale;
    // The canvas is sized so that its texel centres fall on the centres of the checker's texels.
    // The expected colours are then exact, with no mixing between neighbours.
    GameObject& g = Object("quad" + std::to_string(n++), Quad(), {m}, c.width, {}, Vec3::One(), nullptr, 2);
    PaintCanvas& canvas = *g.GetComponent<PaintCanvas>();
    auto t = canvas.texture();
    ASSERT_EQ(t->width(), c.width);
    for (int x = 0; x < c.width; ++x) EXPECT_TRUE(Near(t->GetPixel(x, 0), c.firstRow[static_cast<size_t>(x)])) << x;

    // Colour and tiling are already worked into the canvas texture, so the shown material has to
    // be neutral. Otherwise a grey of 0.5 would be applied twice and red would show as 0.25.
    Material& shown = *g.GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(shown.mainTexture, t);
    EXPECT_EQ(shown.color, kWhite);
    EXPECT_EQ(shown.mainTextureScale, (Vec2{1, 1}));
    EXPECT_EQ(shown.name, "Look (Instance)");
    EXPECT_EQ(m->mainTexture, c.texture) << "the shared material is left alone";
    EXPECT_EQ(m->color, c.color);
  }
}

TEST_F(PaintCanvasTest, CanvasesSharingAMaterialPaintApart) {
  // Set before the canvases exist, so both take the grey as their starting look.
  plastic->color = {0.5f, 0.5f, 0.5f, 1};
  PaintCanvas& a = QuadCanvas("a", 64);
  PaintCanvas& b = QuadCanvas("b", 64, {5, 0, 0});

  ASSERT_TRUE(a.PaintAtPoint(Brush(0.5f), {0, 0, 0}));

  EXPECT_NE(a.texture(), b.texture());
  // The stamp's radius is 16 texels, about 804 of 4,096 or a share of 0.2, so 0.1 is passed with
  // room to spare.
  EXPECT_GT(a.Coverage(kRed), 0.1f);
  EXPECT_EQ(b.Coverage(kRed), 0.0f);
  EXPECT_EQ(b.Coverage({0.5f, 0.5f, 0.5f, 1}), 1.0f);
  auto ra = a.GetComponent<MeshRenderer>()->sharedMaterial(), rb = b.GetComponent<MeshRenderer>()->sharedMaterial();
  EXPECT_NE(ra, rb);
  EXPECT_NE(ra, plastic);
  EXPECT_EQ(ra->mainTexture, a.texture());
  EXPECT_EQ(rb->mainTexture, b.texture());
  EXPECT_EQ(plastic->mainTexture, nullptr);
  EXPECT_EQ(plastic->color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(PaintCanvasTest, InstantiatedCopiesPaintTheirOwnTextures) {
  // The template gets the components through `into`. Each copy must then make its own texture and
  // material instead of sharing one with the template or its sibling.
  GameObject& prefab = engine.CreateTemplate("prefab");
  Object("prefab", Quad(), {plastic}, 64, {}, Vec3::One(), &prefab);
  GameObject& first = engine.Instantiate(prefab, Vec3{0, 0, 0}, Quat::Identity());
  GameObject& second = engine.Instantiate(prefab, Vec3{5, 0, 0}, Quat::Identity());
  PaintCanvas& a = *first.GetComponent<PaintCanvas>();
  PaintCanvas& b = *second.GetComponent<PaintCanvas>();
  ASSERT_NE(a.texture(), b.texture());
  ASSERT_TRUE(a.PaintAtPoint(Brush(0.3f), {0, 0, 0}));
  EXPECT_EQ(b.Coverage(kRed), 0.0f);

  // A copy of a live, painted object starts with the paint it had; then the two go apart.
  GameObject& third = engine.Instantiate(first, Vec3{-5, 0, 0}, Quat::Identity());
  PaintCanvas& c = *third.GetComponent<PaintCanvas>();
  EXPECT_NE(c.texture(), a.texture());
  // Equal bytes in two separate textures: the paint was copied, not shared.
  EXPECT_EQ(c.texture()->data(), a.texture()->data());
  EXPECT_EQ(third.GetComponent<MeshRenderer>()->sharedMaterial()->mainTexture, c.texture());
  // The copy stands at x = -5, so this world point is local (-0.5, 0.5), or u = 0.25, v = 0.75.
  // The other stamp goes to the opposite corner, and each canvas is then checked where only the
  // other was painted.
  ASSERT_TRUE(c.PaintAtPoint(Brush(0.3f, {0, 0, 1, 1}), {-5.5f, 0.5f, 0}));
  ASSERT_TRUE(a.PaintAtPoint(Brush(0.3f, {0, 1, 0, 1}), {0.5f, -0.5f, 0}));
  EXPECT_TRUE(Near(At(a, 0.25f, 0.75f), kWhite));
  EXPECT_TRUE(Near(At(c, 0.75f, 0.25f), kWhite));
  EXPECT_TRUE(Near(At(c, 0.5f, 0.5f), kRed));
}

TEST_F(PaintCanvasTest, EachSubMeshStartsFromItsSlotAndExtraSlotsKeepTheirLook) {
  auto red = std::make_shared<Material>("Red");
  red->color = kRed;
  auto blue = std::make_shared<Material>("Blue");
  blue->color = {0, 0, 1, 1};
  auto outline = std::make_shared<Material>("Outline");
  // Three materials for two sub-meshes: the third slot has no sub-mesh of its own, so its material
  // has to stay as it was.
  GameObject& g = Object("quad", Quad(true), {red, blue, outline}, 64);
  PaintCanvas& canvas = *g.GetComponent<PaintCanvas>();

  EXPECT_TRUE(Near(At(canvas, 0.75f, 0.25f), kRed)) << "triangle 0, sub-mesh 0";
  EXPECT_TRUE(Near(At(canvas, 0.25f, 0.75f), (Color{0, 0, 1, 1}))) << "triangle 1, sub-mesh 1";
  const auto& slots = g.GetComponent<MeshRenderer>()->sharedMaterials();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0]->mainTexture, canvas.texture());
  EXPECT_EQ(slots[1]->mainTexture, canvas.texture());
  EXPECT_EQ(slots[2]->mainTexture, nullptr) << "the extra pass draws as it did";
  EXPECT_EQ(canvas.paintedMaterials().size(), 2u);

  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.3f, {0, 1, 0, 1}), {-0.5f, 0.5f, 0}));
  EXPECT_TRUE(Near(At(canvas, 0.25f, 0.75f), (Color{0, 1, 0, 1})));
}

TEST_F(PaintCanvasTest, MaterialsReplacedAfterAwakeAreTakenUpAndTheirOwnersLeftAlone) {
  // As the egg's temporary copy is handed the egg's own material copies: the canvas must
  // not paint through them into the egg.
  PaintCanvas& canvas = QuadCanvas("copy", 64);
  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.3f), {0, 0, 0}));
  auto eggs = std::make_shared<Material>("Yellow (Instance)");
  eggs->color = {1, 1, 0, 1};
  MeshRenderer& renderer = *canvas.GetComponent<MeshRenderer>();
  // The canvas is already awake, so it can learn of the new material only when it is used again,
  // which the next stamp does.
  renderer.SetMaterials({eggs});

  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.1f), {0.5f, 0.5f, 0}));
  EXPECT_TRUE(Near(At(canvas, 0.25f, 0.25f), (Color{1, 1, 0, 1}))) << "the new look";
  EXPECT_TRUE(Near(At(canvas, 0.75f, 0.75f), kRed));
  EXPECT_NE(renderer.sharedMaterial(), eggs);
  EXPECT_EQ(renderer.sharedMaterial()->mainTexture, canvas.texture());
  // The suffix appears twice because the canvas made a further copy of a material that already
  // carried it. That copy receives the texture, so the material handed in keeps its own look.
  EXPECT_EQ(renderer.sharedMaterial()->name, "Yellow (Instance) (Instance)");
  EXPECT_EQ(eggs->mainTexture, nullptr);
  EXPECT_EQ(eggs->color, (Color{1, 1, 0, 1}));
}

TEST_F(PaintCanvasTest, EverySuccessfulStampMovesTheVersionOnce) {
  PaintCanvas& canvas = QuadCanvas("quad", 64);
  auto t = canvas.texture();
  uint64_t v0 = t->version();
  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.5f), {0, 0, 0}));
  ASSERT_TRUE(canvas.PaintAtPoint(Brush(0.5f, kRed, 0), {0.3f, 0, 0}));
  ASSERT_TRUE(canvas.PaintAtNearestSurface(Brush(0.5f), {0, 0, -0.5f}));
  EXPECT_EQ(t->version(), v0 + 3);
  // Calls that return false leave the version alone, so code watching it sees no change when
  // nothing was painted.
  EXPECT_FALSE(canvas.PaintAtPoint(Brush(0.5f), {0, 0, -2})) << "no triangle within the radius";
  EXPECT_FALSE(canvas.PaintAtPoint(Brush(0.5f, kRed, 1, 0), {0, 0, 0})) << "an opacity of 0 covers nothing";
  EXPECT_EQ(t->version(), v0 + 3);
  EXPECT_EQ(canvas.texture(), t);
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(PaintCanvasTest, AMeshWithoutUvIsReportedOnceAndNothingIsPainted) {
  // Quad() builds a new mesh on each call, so clearing the uv here affects no other test.
  auto mesh = Quad();
  mesh->name = "bare";
  mesh->uv.clear();
  PaintCanvas& canvas = *Object("bare", mesh, {plastic}, 32).GetComponent<PaintCanvas>();
  EXPECT_TRUE(log.ContainsFragment("mesh 'bare' has no texture coordinates")) << "reported as the canvas wakes";
  uint64_t before = canvas.texture()->version();

  // Both ways of painting refuse the mesh, and neither may repeat the warning given on waking: the
  // count below must still be 1.
  EXPECT_FALSE(canvas.PaintAtPoint(Brush(0.5f), {0, 0, 0}));
  EXPECT_FALSE(canvas.PaintAtNearestSurface(Brush(0.5f), {0, 0, -0.1f}));
  EXPECT_EQ(canvas.texture()->version(), before);
  EXPECT_EQ(canvas.Coverage(kWhite), 1.0f);
  int lines = 0;
  for (const auto& e : log.entries()) {
    if (e.text.find("mesh 'bare' has no texture coordinates") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.Contains("PaintCanvas on 'bare': mesh 'bare' has no texture coordinates (it needs one uv per "
                           "vertex; it has 0 for 4 vertices); nothing is painted on it"));
}

TEST_F(PaintCanvasTest, BadBrushesPointsAndMissingMeshesPaintNothingWithAWarning) {
  struct Case {
    const char* what;
    PaintBrush brush;
    Vec3 point;
    const char* warning;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"zero radius", Brush(0), {0, 0, 0}, "brush radius 0 is not a positive number of world units"},
      {"NaN radius", Brush(nan), {0, 0, 0}, "brush radius nan is not a positive number"},
      {"NaN point", Brush(0.2f), {nan, 0, 0}, "paint point (nan, 0, 0) is not finite"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintCanvas& canvas = QuadCanvas("quad" + std::to_string(n++), 32);
    EXPECT_FALSE(canvas.PaintAtPoint(c.brush, c.point));
    EXPECT_FALSE(canvas.PaintAtNearestSurface(c.brush, c.point));
    // The log keeps the messages of earlier cases, but the three texts differ, so an earlier case
    // cannot satisfy a later one.
    EXPECT_TRUE(log.ContainsFragment(c.warning));
    EXPECT_EQ(canvas.Coverage(kWhite), 1.0f);
  }

  PaintCanvas& clamped = QuadCanvas("clamped", 32);
  // Hardness and opacity outside 0..1 are limited and the stamp goes ahead, unlike a bad radius or
  // point, which stops it.
  EXPECT_TRUE(clamped.PaintAtPoint(Brush(0.5f, kRed, 3, 7), {0, 0, 0}));
  EXPECT_TRUE(log.ContainsFragment("brush hardness 3 and opacity 7 must lie in 0..1; using 1 and 1"));
  EXPECT_TRUE(Near(At(clamped, 0.5f, 0.5f), kRed));

  // A size of 0 also leaves the height at 0, hence the 0x0 in the message. The canvas still gets a
  // usable texture of one texel.
  PaintCanvas& tiny = QuadCanvas("tiny", 0);
  EXPECT_TRUE(log.Contains("PaintCanvas on 'tiny': texture size 0x0 is outside 1..8192 pixels; using 1x1"));
  EXPECT_EQ(tiny.texture()->width(), 1);

  GameObject& bare = engine.CreateGameObject("no mesh");
  PaintCanvas& lonely = bare.AddComponent<PaintCanvas>();
  EXPECT_FALSE(lonely.PaintAtPoint(Brush(0.2f), {0, 0, 0}));
  EXPECT_TRUE(log.Contains("PaintCanvas on 'no mesh': no MeshFilter with a mesh on the object; nothing is painted"));
  EXPECT_TRUE(log.Contains("PaintCanvas on 'no mesh': no MeshRenderer on the object; the paint texture is not shown"));
  // Even with nothing to paint or show it on, the canvas has a texture, so callers can read it
  // without a null check.
  EXPECT_NE(lonely.texture(), nullptr);
}

TEST(PaintCoverage, CountsTexelsWithinTheToleranceOnEveryChannel) {
  Texture2D t(4, 4);
  t.Fill(kWhite);
  for (int x = 0; x < 4; ++x) t.SetPixel(x, 0, kRed);
  // This texel is at most about 0.03 from red on any channel, so it counts at 0.05 but not at 0.
  // The next one matches in colour and fails on alpha, which is 0.5 off.
  t.SetPixel(0, 1, {0.97f, 0.02f, 0, 1});
  t.SetPixel(1, 1, {1, 0, 0, 0.5f});

  EXPECT_FLOAT_EQ(PaintCoverage(t, kRed, 0), 4.0f / 16);
  EXPECT_FLOAT_EQ(PaintCoverage(t, kRed, 0.05f), 5.0f / 16) << "near red counts, half-transparent red does not";
  // Of 16 texels, four are red and two were set by hand, which leaves 10 white. A tolerance of 1
  // spans the whole channel range, so every texel counts.
  EXPECT_FLOAT_EQ(PaintCoverage(t, kWhite, 0.01f), 10.0f / 16);
  EXPECT_FLOAT_EQ(PaintCoverage(t, kRed, 1), 1.0f);
}

}  // namespace
}  // namespace egg
