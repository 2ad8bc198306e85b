// Frames of small scenes drawn by GlRenderer in a hidden window and checked pixel by pixel:
// lighting, textures and their changes, blending order, culling masks, several cameras,
// sprites, particles and pictures drawn into textures. Every frame is saved as a PNG under
// <build>/tests/render/out/ for people to look at.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/gl/gl_look.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_look_warmer.h"
#include "platform/camera/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "render/gl_test_context.h"

namespace egg {
namespace {

using render_test::GlTestContext;
using render_test::SavePng;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Brightness() const { return r + g + b; }
};

Rgb ToRgb(Color c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 3) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not ("
                                       << want.r << ", " << want.g << ", " << want.b << ") within " << tolerance;
}

// A square of side `size` in the local x-y plane, facing -z (towards a camera behind it).
std::shared_ptr<Mesh> Square(float size, bool withNormals = true) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Square";
  const float h = size / 2;
  mesh->vertices = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
  if (withNormals) mesh->normals.assign(4, Vec3{0, 0, -1});
  mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
  mesh->RecalculateBounds();
  return mesh;
}

// A cube of edge `size` centred on the origin, flat faces wound outward.
std::shared_ptr<Mesh> Cube(float size, bool withNormals = true) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Cube";
  const float h = size / 2;
  // Outward normal, and the face's right and up with Cross(up, right) = normal.
  const Vec3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  std::vector<uint32_t> triangles;
  for (const auto& face : faces) {
    const Vec3 n = face[0], u = face[1] * h, v = face[2] * h, c = n * h;
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    for (Vec3 corner : {c - u - v, c - u + v, c + u + v, c + u - v}) {
      mesh->vertices.push_back(corner);
      if (withNormals) mesh->normals.push_back(n);
    }
    mesh->uv.insert(mesh->uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Material> MakeMaterial(ShaderKind kind, Color color, std::string name = "Test") {
  auto m = std::make_shared<Material>(std::move(name), kind);
  m->color = color;
  return m;
}

// A picture read back from the GL renderer, rows bottom to top.
struct Picture {
  int width = 0, height = 0, channels = 3;
  std::vector<uint8_t> bytes;
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                     static_cast<size_t>(channels);
    return {bytes[i], bytes[i + 1], bytes[i + 2]};
  }
  int Alpha(int x, int y) const {
    return channels == 4 ? bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3]
                         : 255;
  }
};

class WorldRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120;   // pixels: a small portrait screen
  static constexpr int kHeight = 200;
  static constexpr Color kSky{0.2f, 0.4f, 0.8f, 1};

  StderrLogSink stderrSink;
  RecordingLogSink log{&stderrSink};
  ScopedLogSink scopedLog{log};
  GlTestContext context;
  bool eglContext = false;  // the context made through EGL (the look warmer needs one)
  std::unique_ptr<Engine> engine;
  GlRenderer* renderer = nullptr;
  int frames = 0;

  void SetUp() override {
    std::string reason;
    if (!context.Open(kWidth, kHeight, reason, eglContext)) GTEST_SKIP() << "render tests need a GL ES 3 context: " << reason;
    ASSERT_EQ(context.framebufferWidth(), kWidth);
    ASSERT_EQ(context.framebufferHeight(), kHeight);
    EngineDesc desc;
    desc.screenWidth = kWidth;
    desc.screenHeight = kHeight;
    engine = std::make_unique<Engine>(desc);
    renderer = &engine->System<GlRenderer>();
    ASSERT_TRUE(renderer->Initialize());
  }

  void TearDown() override {
    engine.reset();  // GL objects go while the context is still current
    context.Close();
  }

  // A camera at `position` looking along +z (turned by `euler` degrees).
  Camera& AddCamera(Vec3 position = {0, 0, -5}, Color background = kSky, Vec3 euler = {}) {
    GameObject& g = engine->CreateGameObject("Camera");
    g.transform().SetPosition(position);
    g.transform().SetEulerAngles(euler);
    return g.AddComponent<Camera>([&](Camera& c) { c.backgroundColor = background; });
  }

  GameObject& AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh,
                      std::vector<std::shared_ptr<Material>> materials, Vec3 position, Vec3 euler = {}) {
    GameObject& g = engine->CreateGameObject(name);
    g.transform().SetPosition(position);
    g.transform().SetEulerAngles(euler);
    g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = std::move(mesh); });
    g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(std::move(materials)); });
    return g;
  }

  // Runs one engine frame (the renderer draws in its render phase) and reads the screen.
  Picture Frame() {
    engine->Frame(1.0 / 60.0);
    Picture p;
    p.width = kWidth;
    p.height = kHeight;
    EXPECT_TRUE(renderer->ReadPixels(0, 0, kWidth, kHeight, p.bytes));
    Save(p);
    return p;
  }

  void Save(const Picture& p) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(++frames);
    std::replace(name.begin(), name.end(), '/', '_');
    SavePng(name, p.width, p.height, p.channels, p.bytes);
  }

  // Where a world point lands on the screen, pixels.
  static void PixelOf(const Camera& camera, Vec3 world, int& x, int& y) {
    Vec3 s = camera.WorldToScreenPoint(world);
    x = static_cast<int>(std::floor(s.x));
    y = static_cast<int>(std::floor(s.y));
  }
  static Rgb At(const Picture& p, const Camera& camera, Vec3 world) {
    int x = 0, y = 0;
    PixelOf(camera, world, x, y);
    return p.At(x, y);
  }
};

// --- Lighting --------------------------------------------------------------

struct LitCubeCase {
  const char* name;
  bool withNormals;  // without, the renderer computes them from the faces
  bool cullBackFaces;
};

class LitCubeTest : public WorldRenderTest, public ::testing::WithParamInterface<LitCubeCase> {};

TEST_P(LitCubeTest, RedCubeIsLitFromTheUpperLeftOverItsBackground) {
  Camera& camera = AddCamera({0, 1.5f, -5}, kSky, {15, 0, 0});
  // Turned 45° about y, the cube shows a left and a right face (and its top) to the camera.
  AddMesh("Cube", Cube(1.6f, GetParam().withNormals), {MakeMaterial(ShaderKind::lit, {0.85f, 0.1f, 0.1f, 1})},
          {0, 0, 0}, {0, 45, 0});
  renderer->cullBackFaces = GetParam().cullBackFaces;
  Picture p = Frame();

  EXPECT_TRUE(Near(p.At(2, 2), ToRgb(kSky), 1)) << "corners show the background";
  EXPECT_TRUE(Near(p.At(kWidth - 3, kHeight - 3), ToRgb(kSky), 1));
  const float d = 0.8f * std::sqrt(0.5f);  // half a face diagonal along x after the turn
  const Rgb left = At(p, camera, {-d * 0.5f, -0.3f, -d * 0.5f});
  const Rgb right = At(p, camera, {d * 0.5f, -0.3f, -d * 0.5f});
  const Rgb top = At(p, camera, {0, 0.8f, 0});
  for (Rgb face : {left, right, top}) {
    EXPECT_GT(face.r, 2 * face.g + 20) << "a red surface stays red under the lights";
    EXPECT_GT(face.r, 60) << "no face is black: the ambient reaches every side";
  }
  EXPECT_GT(left.Brightness(), right.Brightness() + 15) << "the key light comes from the left";
  EXPECT_GT(top.Brightness(), right.Brightness() + 15) << "and from above";
}

INSTANTIATE_TEST_SUITE_P(Cubes, LitCubeTest,
                         ::testing::Values(LitCubeCase{"MeshNormals", true, false},
                                           LitCubeCase{"ComputedNormals", false, false},
                                           LitCubeCase{"BackFacesCulled", true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WorldRenderTest, BackFaceCullingHidesASquareSeenFromBehind) {
  Camera& camera = AddCamera();
  // Turned half round, the square shows its back to the camera.
  AddMesh("Back", Square(2), {MakeMaterial(ShaderKind::unlit, {1, 1, 0, 1})}, {0, 0, 0}, {0, 180, 0});
  Picture twoSided = Frame();
  EXPECT_TRUE(Near(At(twoSided, camera, {0, 0, 0}), {255, 255, 0})) << "two-sided by default";
  renderer->cullBackFaces = true;
  Picture culled = Frame();
  EXPECT_TRUE(Near(At(culled, camera, {0, 0, 0}), ToRgb(kSky)));
}

constexpr Rgb kOrange{255, 128, 0};
constexpr Rgb kBlue{0, 0, 255};

struct BackFaceCase {
  const char* name;
  Vec3 cameraAt;
  Vec3 scale;
  float size;
  bool openFront;   // the face towards the camera is missing: the inside shows through
  bool insideOut;   // every triangle wound the other way
  Rgb seen;         // at the centre: the near face is orange, the others blue
};

class BackFaceTest : public WorldRenderTest, public ::testing::WithParamInterface<BackFaceCase> {};

// Closed meshes lose their back faces only where no one can see them.
TEST_P(BackFaceTest, SurfacesShowWhereverTheyCanBeSeen) {
  const BackFaceCase& c = GetParam();
  Camera& camera = AddCamera(c.cameraAt, kSky);
  // The face towards the camera (the first six indices) in orange, the rest in blue.
  auto mesh = Cube(c.size);
  std::vector<uint32_t> all = mesh->subMeshes[0];
  mesh->subMeshes = {std::vector<uint32_t>(all.begin(), all.begin() + 6), std::vector<uint32_t>(all.begin() + 6, all.end())};
  if (c.openFront) mesh->subMeshes[0].clear();
  if (c.insideOut) {
    for (auto& list : mesh->subMeshes) {
      for (size_t i = 0; i + 2 < list.size(); i += 3) std::swap(list[i + 1], list[i + 2]);
    }
  }
  GameObject& box = AddMesh("Box", mesh,
                            {MakeMaterial(ShaderKind::unlit, {1, 0.5f, 0, 1}), MakeMaterial(ShaderKind::unlit, {0, 0, 1, 1})},
                            {0, 0, 0});
  box.transform().SetLocalScale(c.scale);
  Picture p = Frame();
  EXPECT_TRUE(Near(p.At(kWidth / 2, kHeight / 2), c.seen));
  (void)camera;
}

INSTANTIATE_TEST_SUITE_P(Faces, BackFaceTest,
                         ::testing::Values(BackFaceCase{"ClosedFromOutside", {0, 0, -5}, {1, 1, 1}, 2, false, false, kOrange},
                                           BackFaceCase{"InsideAClosedRoom", {0, 0, 0}, {1, 1, 1}, 20, false, false, kBlue},
                                           BackFaceCase{"Mirrored", {0, 0, -5}, {-1, 1, 1}, 2, false, false, kOrange},
                                           BackFaceCase{"OpenBoxShowsItsInside", {0, 0, -5}, {1, 1, 1}, 2, true, false, kBlue},
                                           BackFaceCase{"InsideOut", {0, 0, -5}, {1, 1, 1}, 2, false, true, kOrange},
                                           // Outside the box but nearer than the near plane's reach: the
                                           // near plane cuts the front face away and the inside shows.
                                           BackFaceCase{"CutOpenByTheNearPlane", {0, 0, -1.1f}, {1, 1, 1}, 2, false, false, kBlue},
                                           // Inside a wide, low room: inside its box, far from its walls.
                                           BackFaceCase{"InsideAWideLowRoom", {0, 0, 0}, {1, 0.1f, 1}, 20, false, false, kBlue},
                                           // Outside a wide, flat slab yet well inside its bounding sphere.
                                           BackFaceCase{"InFrontOfAWideSlab", {0, 0, -3}, {10, 10, 0.2f}, 2, false, false, kOrange}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Lighting worked out at the vertices -------------------------------------

// A square of side `size` in the local x-y plane facing -z, as Square, in cells × cells quads.
std::shared_ptr<Mesh> GridSquare(float size, int cells) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "GridSquare";
  std::vector<uint32_t> triangles;
  const auto row = static_cast<uint32_t>(cells + 1);
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(cells), v = static_cast<float>(j) / static_cast<float>(cells);
      mesh->vertices.push_back({(u - 0.5f) * size, (v - 0.5f) * size, 0});
      mesh->normals.push_back({0, 0, -1});
      mesh->uv.push_back({u, v});
      if (i < cells && j < cells) {
        const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
        triangles.insert(triangles.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
      }
    }
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateBounds();
  return mesh;
}

struct VertexLightingCase {
  const char* name;
  ShaderKind kind;
  bool textured;
  float turn;  // degrees about y; past 90 the camera sees the back face
};

class VertexLightingTest : public WorldRenderTest, public ::testing::WithParamInterface<VertexLightingCase> {};

// On a surface with enough vertices, light worked out at the vertices looks like light worked
// out per pixel: the same diffuse, highlight, rim and emission, front and back.
TEST_P(VertexLightingTest, LooksLikeLightPerPixelOnAFineGrid) {
  const VertexLightingCase& c = GetParam();
  AddCamera({0, 0.5f, -4}, kSky, {8, 0, 0});
  auto material = MakeMaterial(c.kind, {0.9f, 0.55f, 0.35f, c.kind == ShaderKind::transparent ? 0.6f : 1.0f});
  material->emissionColor = {0.08f, 0.05f, 0.02f, 1};
  if (c.textured) {
    auto texture = std::make_shared<Texture2D>(2, 2, "Checks");
    texture->SetPixel(0, 0, {1, 1, 1, 1});
    texture->SetPixel(1, 1, {1, 1, 1, 1});
    texture->SetPixel(1, 0, {0.4f, 0.7f, 1, 1});
    texture->SetPixel(0, 1, {0.4f, 0.7f, 1, 1});
    texture->filterMode = FilterMode::point;
    material->mainTexture = texture;
  }
  // Tilted towards the key light, so that the highlight crosses it.
  AddMesh("Grid", GridSquare(2.4f, 24), {material}, {0, 0, 0}, {27, c.turn, 0});
  const Picture perPixel = Frame();
  material->vertexLighting = true;
  const Picture perVertex = Frame();

  int worst = 0, covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb a = perPixel.At(x, y), b = perVertex.At(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (!Near(a, ToRgb(kSky), 4)) ++covered;
    }
  }
  EXPECT_GT(covered, kWidth * kHeight / 6) << "the surface is in the picture";
  EXPECT_LE(worst, 6) << "the largest channel difference between the two pictures";
}

INSTANTIATE_TEST_SUITE_P(Looks, VertexLightingTest,
                         ::testing::Values(VertexLightingCase{"Front", ShaderKind::lit, false, 20},
                                           VertexLightingCase{"Back", ShaderKind::lit, false, 200},
                                           VertexLightingCase{"Textured", ShaderKind::lit, true, -15},
                                           VertexLightingCase{"Blended", ShaderKind::transparent, false, 10},
                                           VertexLightingCase{"BlendedTexturedBack", ShaderKind::transparent, true, 170}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// At the vertices the highlight is blended linearly between them: halfway from a vertex in
// the highlight's peak to one out of it, the surface is brighter than lit per pixel (where the
// blended normal is raised to the highlight's power).
TEST_F(WorldRenderTest, VertexLightingBlendsTheHighlightBetweenVertices) {
  Camera& camera = AddCamera({0, 0, -3}, kSky);
  auto material = MakeMaterial(ShaderKind::lit, {0.3f, 0.3f, 0.3f, 1});
  // The renderer's key light (towards it, view space, which is world space for this camera).
  const Vec3 towardsKey = Vec3{-0.35f, 0.78f, -0.52f}.Normalized();
  const Vec3 peak = (towardsKey + Vec3{0, 0, -1}).Normalized();  // halfway between it and the eye
  const Vec3 away = Quat::AngleAxis(30, Vec3::Up()) * peak;
  auto square = Square(1);
  square->normals = {peak, peak, away, away};  // the left edge in the peak, the right out of it
  AddMesh("Square", square, {material}, {0, 0, 0});
  const Rgb perPixel = At(Frame(), camera, {0, 0, 0});
  material->vertexLighting = true;
  const Rgb perVertex = At(Frame(), camera, {0, 0, 0});
  EXPECT_GT(perVertex.Brightness(), perPixel.Brightness() + 30)
      << "at the vertices " << perVertex.Brightness() << ", per pixel " << perPixel.Brightness();
}

// --- Colour, texture, tiling -------------------------------------------------

TEST_F(WorldRenderTest, UnlitSurfacesShowColourTimesTexturePlusEmission) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto texture = std::make_shared<Texture2D>(4, 4, "Grey");
  texture->Fill({0.5f, 1, 1, 1});
  auto textured = MakeMaterial(ShaderKind::unlit, {0.8f, 0.6f, 0.2f, 1});
  textured->mainTexture = texture;
  auto glowing = MakeMaterial(ShaderKind::unlit, {0.2f, 0.2f, 0.2f, 1});
  glowing->emissionColor = {0.4f, 0, 0.1f, 1};
  AddMesh("Textured", Square(1.2f), {textured}, {-0.8f, 0, 0});
  AddMesh("Glowing", Square(1.2f), {glowing}, {0.8f, 0, 0});
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {-0.8f, 0, 0}), ToRgb({0.4f, 0.6f, 0.2f})));
  EXPECT_TRUE(Near(At(p, camera, {0.8f, 0, 0}), ToRgb({0.6f, 0.2f, 0.3f})));
}

// Looks: what the driver builds code for, noted without drawing and drawn again elsewhere.
struct LookCase {
  const char* name;
  // Materials of two squares, side by side (a texture of `textureSide` pixels on each
  // textured one).
  ShaderKind left, right;
  int leftTextureSide, rightTextureSide;  // 0: no texture
  size_t looks;  // distinct looks of the frame
};

class LookTest : public WorldRenderTest, public ::testing::WithParamInterface<LookCase> {
 protected:
  LookTest() { eglContext = true; }

  std::shared_ptr<Material> Textured(ShaderKind kind, int side) {
    auto material = MakeMaterial(kind, {0.9f, 0.2f, 0.2f, 1});
    if (side > 0) {
      auto texture = std::make_shared<Texture2D>(side, side, "Look");
      texture->Fill(Color::White());
      material->mainTexture = texture;
    }
    return material;
  }

  Camera& Scene() {
    const LookCase& c = GetParam();
    Camera& camera = AddCamera({0, 0, -5}, kSky);
    AddMesh("Left", Square(1.2f), {Textured(c.left, c.leftTextureSide)}, {-0.7f, 0, 0});
    AddMesh("Right", Square(1.2f), {Textured(c.right, c.rightTextureSide)}, {0.7f, 0, 0});
    return camera;
  }
};

TEST_P(LookTest, AFrameNotedWithoutDrawingGivesItsDistinctLooksAndLeavesTheScreen) {
  Camera& camera = Scene();
  GlLookRecorder recorder;
  recorder.skipDraws = true;
  recorder.Begin();
  Picture noted = Frame();
  recorder.End();
  EXPECT_EQ(GlLookRecorder::active(), nullptr);
  EXPECT_EQ(recorder.looks.size(), GetParam().looks);
  EXPECT_TRUE(Near(At(noted, camera, {-0.7f, 0, 0}), ToRgb(kSky), 1)) << "nothing drawn: the clear shows";
  EXPECT_TRUE(Near(At(noted, camera, {0.7f, 0, 0}), ToRgb(kSky), 1));

  // Drawn again in the same context, each look once; the frame after draws as usual.
  EXPECT_EQ(ReplayLooks(recorder.looks), static_cast<int>(GetParam().looks));
  Picture drawn = Frame();
  EXPECT_GT(At(drawn, camera, {-0.7f, 0, 0}).r, 150) << "the squares are drawn once no recorder skips";
  EXPECT_GT(At(drawn, camera, {0.7f, 0, 0}).r, 150);
}

TEST_P(LookTest, WorkerContextsDrawTheLooksAheadOfTheWindow) {
  Scene();
  GlLookRecorder recorder;
  recorder.skipDraws = true;
  recorder.Begin();
  Frame();
  recorder.End();
  auto warmer = GlfwLookWarmer::Start(context.window(), 2);
  if (warmer == nullptr) GTEST_SKIP() << "the test context is not an EGL one";
  const int ticket = warmer->Add(recorder.looks);
  ASSERT_TRUE(warmer->WaitFor(ticket, 60));
  EXPECT_TRUE(warmer->Reached(ticket));
  EXPECT_TRUE(warmer->idle());
  EXPECT_EQ(warmer->looksDrawn(), static_cast<int>(GetParam().looks));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LookTest,
    ::testing::Values(LookCase{"OneMaterialTwice", ShaderKind::lit, ShaderKind::lit, 0, 0, 1},
                      LookCase{"OpaqueAndBlended", ShaderKind::lit, ShaderKind::transparent, 0, 0, 2},
                      LookCase{"LitAndUnlit", ShaderKind::lit, ShaderKind::unlit, 0, 0, 2},
                      LookCase{"TexturesOfOneSizeClass", ShaderKind::unlit, ShaderKind::unlit, 4, 8, 1},
                      LookCase{"TexturesOfTwoSizeClasses", ShaderKind::unlit, ShaderKind::unlit, 4, 6, 2},
                      LookCase{"TexturedAndPlain", ShaderKind::unlit, ShaderKind::unlit, 4, 0, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct TilingCase {
  const char* name;
  Vec2 scale;
  Vec2 offset;
  bool red[4];  // the colour at u = 1/8, 3/8, 5/8, 7/8 across the square: red, else green
};

class TilingTest : public WorldRenderTest, public ::testing::WithParamInterface<TilingCase> {};

TEST_P(TilingTest, MainTextureScaleAndOffsetPlaceTheTexels) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto texture = std::make_shared<Texture2D>(2, 1, "RedGreen");
  texture->wrapMode = TextureWrapMode::repeat;
  texture->filterMode = FilterMode::point;
  texture->SetPixel(0, 0, {1, 0, 0, 1});
  texture->SetPixel(1, 0, {0, 1, 0, 1});
  auto material = MakeMaterial(ShaderKind::unlit, Color::White());
  material->mainTexture = texture;
  material->mainTextureScale = GetParam().scale;
  material->mainTextureOffset = GetParam().offset;
  AddMesh("Tiled", Square(4), {material}, {0, 0, 0});
  Picture p = Frame();
  for (int i = 0; i < 4; ++i) {
    const float x = -2 + 4 * (0.125f + 0.25f * static_cast<float>(i));
    const Rgb want = GetParam().red[i] ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    EXPECT_TRUE(Near(At(p, camera, {x, 0, 0}), want)) << "at u = " << (2 * i + 1) << "/8";
  }
}

INSTANTIATE_TEST_SUITE_P(Tiling, TilingTest,
                         ::testing::Values(TilingCase{"Plain", {1, 1}, {0, 0}, {true, true, false, false}},
                                           TilingCase{"HalfOffset", {1, 1}, {0.5f, 0}, {false, false, true, true}},
                                           TilingCase{"TwoRepeats", {2, 1}, {0, 0}, {true, false, true, false}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Camera depth texture --------------------------------------------------

// White squares fading out near a black wall behind them: the material reads the camera's
// depth texture, so what it draws gives the wall's depth back as brightness.
TEST_F(WorldRenderTest, ADepthTextureCameraLetsBlendedSurfacesFadeNearWhatIsBehind) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  AddMesh("Wall", Square(4), {MakeMaterial(ShaderKind::unlit, Color::Black())}, {0, -1, 2});
  auto glass = MakeMaterial(ShaderKind::sprite, Color::White(), "Glass");
  glass->depthFadeDistance = 1;
  struct Pane {
    float x, gap;  // world units: across, and in front of the wall
    int brightness;  // what the pixel reads with the fade: 255 × gap / fade distance, at most 255
  };
  const Pane panes[] = {{-1.2f, 0.25f, 64}, {0, 0.5f, 128}, {1.2f, 2, 255}};
  std::vector<GameObject*> readers;
  for (const Pane& pane : panes) readers.push_back(&AddMesh("Pane", Square(0.8f), {glass}, {pane.x, 0, 2 - pane.gap}));
  // A pane with nothing opaque behind it (above the wall) stays whole.
  readers.push_back(&AddMesh("Open", Square(0.8f), {glass}, {0, 2.5f, 1.8f}));

  Picture plain = Frame();
  for (const Pane& pane : panes) EXPECT_TRUE(Near(At(plain, camera, {pane.x, 0, 2 - pane.gap}), {255, 255, 255})) << "no depth texture: no fade";

  camera.depthTextureMode = kDepthTextureDepth;
  Picture faded = Frame();
  for (const Pane& pane : panes) {
    EXPECT_TRUE(Near(At(faded, camera, {pane.x, 0, 2 - pane.gap}), {pane.brightness, pane.brightness, pane.brightness}, 4))
        << "the pane " << pane.gap << " in front of the wall";
  }
  EXPECT_TRUE(Near(At(faded, camera, {0, 2.5f, 1.8f}), {255, 255, 255})) << "the cleared depth is far away";
  EXPECT_TRUE(Near(At(faded, camera, {0, -2, 2}), {0, 0, 0})) << "the wall itself is drawn as before";
  // Near its own corner a pane fades as in its middle: the pass covers all of every reader.
  EXPECT_TRUE(Near(At(faded, camera, {-1.2f - 0.36f, -0.36f, 1.75f}), {64, 64, 64}, 4)) << "the first pane's corner";

  // The pass draws only the opaque meshes that reach into the readers' box on screen, and
  // nothing while no reader is in view.
  GameObject& aside = AddMesh("Aside", Square(0.5f), {MakeMaterial(ShaderKind::unlit, Color::Black())}, {-2.6f, 1.6f, 1});
  camera.depthTextureMode = kDepthTextureNone;
  const int plainDraws = (Frame(), renderer->stats().drawCalls);
  camera.depthTextureMode = kDepthTextureDepth;
  const int depthDraws = (Frame(), renderer->stats().drawCalls);
  EXPECT_EQ(depthDraws - plainDraws, 1) << "the wall goes into the depth texture, the square aside does not";
  aside.SetActive(false);
  for (GameObject* g : readers) g->SetActive(false);
  camera.depthTextureMode = kDepthTextureNone;
  const int noReaderPlain = (Frame(), renderer->stats().drawCalls);
  camera.depthTextureMode = kDepthTextureDepth;
  EXPECT_EQ((Frame(), renderer->stats().drawCalls), noReaderPlain) << "no depth pass without a surface that reads it";

  camera.depthTextureMode = kDepthTextureDepth | kDepthTextureDepthNormals;
  Frame();
  EXPECT_TRUE(log.ContainsFragment("asks for depth-normals or motion-vector textures, which this renderer does not draw"));
}

TEST_F(WorldRenderTest, PaintedTextureShowsItsNewTexelsOnTheNextFrame) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto paint = std::make_shared<Texture2D>(8, 8, "Paint");
  paint->Fill({1, 0, 0, 1});
  auto material = MakeMaterial(ShaderKind::unlit, Color::White());
  material->mainTexture = paint;
  AddMesh("Canvas", Square(3), {material}, {0, 0, 0});

  Picture first = Frame();
  EXPECT_TRUE(Near(At(first, camera, {0, 0, 0}), {255, 0, 0}));
  EXPECT_EQ(renderer->stats().textureUploads, 1);

  Picture unchanged = Frame();
  EXPECT_TRUE(Near(At(unchanged, camera, {0, 0, 0}), {255, 0, 0}));
  EXPECT_EQ(renderer->stats().textureUploads, 0) << "an image that did not change is not sent again";

  // A brush stroke: texels written in place, then one MarkChanged.
  uint8_t* texels = paint->MutablePixels();
  for (int i = 0; i < 8 * 8; ++i) {
    texels[i * 4] = 0;
    texels[i * 4 + 2] = 255;
  }
  paint->MarkChanged();
  Picture painted = Frame();
  EXPECT_TRUE(Near(At(painted, camera, {0, 0, 0}), {0, 0, 255}));
  EXPECT_EQ(renderer->stats().textureUploads, 1);
}

// The templates keep every level's meshes and pictures for the run; the GPU keeps only what
// the scene that is up or the one before it drew, and uploads the rest again when drawn.
TEST_F(WorldRenderTest, WhatTwoSceneLoadsDidNotDrawLeavesTheGpuUntilDrawnAgain) {
  auto paint = std::make_shared<Texture2D>(8, 8, "Picture");
  paint->Fill({1, 0, 0, 1});
  auto material = MakeMaterial(ShaderKind::unlit, Color::White());
  material->mainTexture = paint;
  const std::shared_ptr<Mesh> square = Square(3);
  Camera* camera = nullptr;
  engine->RegisterScene("Room", [&] {
    camera = &AddCamera({0, 0, -5}, Color::Black());
    AddMesh("Canvas", square, {material}, {0, 0, 0});
  });
  engine->RegisterScene("Elsewhere", [&] { camera = &AddCamera({0, 0, -5}, Color::Black()); });
  struct Case {
    int scenesBetween;  // loads of "Elsewhere" between two of "Room"
    int uploads;        // of the texture and of the mesh when "Room" is drawn again
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 1}}) {
    SCOPED_TRACE(std::to_string(c.scenesBetween) + " scene load(s) between");
    engine->LoadSceneImmediate("Room");
    Frame();
    for (int i = 0; i < c.scenesBetween; ++i) {
      engine->LoadSceneImmediate("Elsewhere");
      Frame();
    }
    engine->LoadSceneImmediate("Room");
    const uint64_t meshUploads = renderer->meshCache().uploads();
    Picture back = Frame();
    EXPECT_EQ(renderer->stats().textureUploads, c.uploads);
    EXPECT_EQ(renderer->meshCache().uploads() - meshUploads, static_cast<uint64_t>(c.uploads));
    EXPECT_TRUE(Near(At(back, *camera, {0, 0, 0}), {255, 0, 0})) << "drawn as before";
  }
}

// --- Blending and draw order -------------------------------------------------

TEST_F(WorldRenderTest, BlendedSurfacesDrawBackToFrontAfterOpaqueOnes) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  // Created nearest first, so gathering order alone would draw them the wrong way round.
  AddMesh("NearRed", Square(2), {MakeMaterial(ShaderKind::sprite, {1, 0, 0, 0.5f})}, {0.5f, 0, 0});
  AddMesh("FarBlue", Square(2), {MakeMaterial(ShaderKind::sprite, {0, 0, 1, 0.5f})}, {0.5f, 0, 1});
  // An opaque square in front of the left half, made after the blended ones.
  AddMesh("OpaqueGreen", Square(2), {MakeMaterial(ShaderKind::unlit, {0, 1, 0, 1})}, {-1.5f, 0, -1});
  Picture p = Frame();
  // Red over (blue over black): (0.5, 0, 0.25); the other order would give (0.25, 0, 0.5).
  EXPECT_TRUE(Near(At(p, camera, {1, 0, 0}), {128, 0, 64}, 4));
  EXPECT_TRUE(Near(At(p, camera, {-1.4f, 0, -1}), {0, 255, 0})) << "the opaque square hides what is behind it";
}

TEST_F(WorldRenderTest, AnExtraMaterialSlotDrawsTheSubMeshAgainOnTop) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  AddMesh("Glazed", Square(2),
          {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1}), MakeMaterial(ShaderKind::sprite, {1, 1, 1, 0.5f})},
          {0, 0, 0});
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {0, 0, 0}), {255, 128, 128}, 4)) << "the second pass passes the depth test";
}

struct SortingOrderCase {
  const char* name;
  int firstOrder;   // sortingOrder of the red sprite, made first
  int secondOrder;  // of the blue one, made second at the same depth
  Rgb onTop;
};

class SortingOrderTest : public WorldRenderTest, public ::testing::WithParamInterface<SortingOrderCase> {};

TEST_P(SortingOrderTest, SpritesInOnePlaneFollowSortingOrder) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto white = std::make_shared<Texture2D>(10, 10, "White");
  white->Fill(Color::White());
  auto sprite = Sprite::FromTexture(white, 10);  // 1 × 1 world units
  auto add = [&](const char* name, Color tint, float x, int order) {
    GameObject& g = engine->CreateGameObject(name);
    g.transform().SetPosition({x, 0, 0});
    g.AddComponent<SpriteRenderer>([&](SpriteRenderer& r) {
      r.sprite = sprite;
      r.color = tint;
      r.sortingOrder = order;
    });
  };
  add("Red", {1, 0, 0, 1}, -0.25f, GetParam().firstOrder);
  add("Blue", {0, 0, 1, 1}, 0.25f, GetParam().secondOrder);
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {0, 0, 0}), GetParam().onTop)) << "where the two overlap";
  EXPECT_TRUE(Near(At(p, camera, {-0.6f, 0, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(At(p, camera, {0.6f, 0, 0}), {0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Order, SortingOrderTest,
                         ::testing::Values(SortingOrderCase{"LaterWinsTies", 0, 0, {0, 0, 255}},
                                           SortingOrderCase{"HigherOnTop", 0, 1, {0, 0, 255}},
                                           SortingOrderCase{"HigherOnTopWhenMadeFirst", 1, 0, {255, 0, 0}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WorldRenderTest, SpritesSharingAMaterialAreOneDraw) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto texture = std::make_shared<Texture2D>(4, 4, "Dot");
  texture->Fill({1, 1, 1, 1});
  texture->SetPixel(0, 0, Color::Clear());
  auto sprite = Sprite::FromTexture(texture, 8);  // half a world unit
  const float xs[] = {-1, 0, 1};
  for (float x : xs) {
    GameObject& g = engine->CreateGameObject("Dot");
    g.transform().SetPosition({x, 0, 0});
    g.AddComponent<SpriteRenderer>([&](SpriteRenderer& r) {
      r.sprite = sprite;
      r.color = {1, 0.5f, 0, 1};
    });
  }
  Picture p = Frame();
  for (float x : xs) EXPECT_TRUE(Near(At(p, camera, {x + 0.1f, 0.1f, 0}), {255, 128, 0}));
  // The transparent texel at the bottom-left corner lets the background through.
  EXPECT_TRUE(Near(At(p, camera, {-1.2f, -0.2f, 0}), {0, 0, 0}));
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  EXPECT_EQ(renderer->stats().triangles, 6);
}

// --- Cameras -----------------------------------------------------------------

struct CullingCase {
  const char* name;
  int cullingMask;
  bool showsDefaultLayer;
  bool showsLayer8;
};

class CullingTest : public WorldRenderTest, public ::testing::WithParamInterface<CullingCase> {};

TEST_P(CullingTest, CameraDrawsOnlyTheLayersOfItsMask) {
  Camera& camera = AddCamera();
  camera.cullingMask = GetParam().cullingMask;
  AddMesh("Default", Square(1.5f), {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1})}, {-1, 0, 0});
  AddMesh("Layer8", Square(1.5f), {MakeMaterial(ShaderKind::unlit, {0, 1, 0, 1})}, {1, 0, 0}).layer = 8;
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {-1, 0, 0}), GetParam().showsDefaultLayer ? Rgb{255, 0, 0} : ToRgb(kSky)));
  EXPECT_TRUE(Near(At(p, camera, {1, 0, 0}), GetParam().showsLayer8 ? Rgb{0, 255, 0} : ToRgb(kSky)));
}

INSTANTIATE_TEST_SUITE_P(Masks, CullingTest,
                         ::testing::Values(CullingCase{"Everything", ~0, true, true},
                                           CullingCase{"DefaultOnly", 1 << 0, true, false},
                                           CullingCase{"Layer8Only", 1 << 8, false, true},
                                           CullingCase{"Nothing", 0, false, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WorldRenderTest, ObjectsReachingIntoTheViewFromOutsideAreDrawn) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  // Half the view is 1.7 by 2.9 units at the squares' depth: each square is centred beyond
  // one edge and reaches in over it.
  struct Side {
    Vec3 center, inside;
    Color color;
  };
  const Side sides[] = {{{-3.4f, 0, 0}, {-1.6f, 0, 0}, {1, 0, 0, 1}}, {{3.4f, 0, 0}, {1.6f, 0, 0}, {0, 1, 0, 1}},
                        {{0, -4.6f, 0}, {0, -2.8f, 0}, {0, 0, 1, 1}}, {{0, 4.6f, 0}, {0, 2.8f, 0}, {1, 1, 0, 1}}};
  for (const Side& side : sides) AddMesh("Side", Square(4), {MakeMaterial(ShaderKind::unlit, side.color)}, side.center);
  Picture p = Frame();
  for (const Side& side : sides) EXPECT_TRUE(Near(At(p, camera, side.inside), ToRgb(side.color))) << side.inside.x << ", " << side.inside.y;
  EXPECT_TRUE(Near(At(p, camera, {0, 0, 0}), {0, 0, 0}));
}

TEST_F(WorldRenderTest, LaterCameraClearsOnlyDepthAndDrawsOverTheFirst) {
  Camera& first = AddCamera({0, 0, -5}, kSky);
  first.cullingMask = 1 << 0;
  Camera& second = AddCamera({0, 0, -5}, {1, 1, 1, 1});
  second.cullingMask = 1 << 8;
  second.depth = 1;
  AddMesh("Wall", Square(3), {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1})}, {0, 0, 0});
  // Behind the wall, but drawn by the second camera after a depth clear.
  AddMesh("Badge", Square(1), {MakeMaterial(ShaderKind::unlit, {0, 1, 0, 1})}, {0, 0, 2}).layer = 8;
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, first, {0, 0, 2}), {0, 255, 0}));
  EXPECT_TRUE(Near(At(p, first, {1, 1, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(p.At(1, 1), ToRgb(kSky))) << "the second camera's background is not cleared to";
}

TEST_F(WorldRenderTest, NoCameraClearsToBlackAndDisabledCamerasDoNotDraw) {
  Camera& camera = AddCamera();
  AddMesh("Square", Square(2), {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1})}, {0, 0, 0});
  camera.SetEnabled(false);
  Picture p = Frame();
  EXPECT_TRUE(Near(p.At(kWidth / 2, kHeight / 2), {0, 0, 0}));
}

struct RenderScaleCase {
  const char* name;
  float renderScale;
  bool scaled;  // the scale in use is below 1
  bool warns;   // outside kMinimumRenderScale..1
};

class RenderScaleTest : public WorldRenderTest, public ::testing::WithParamInterface<RenderScaleCase> {};

TEST_P(RenderScaleTest, ASmallerPictureStillCoversTheWholeScreen) {
  Camera& camera = AddCamera({0, 0, -5}, kSky);
  AddMesh("Square", Square(2), {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1})}, {0, 0, 0});
  renderer->renderScale = GetParam().renderScale;
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {0, 0, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(At(p, camera, {0.8f, -0.8f, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(At(p, camera, {1.3f, 0, 0}), ToRgb(kSky)));
  for (int corner : {0, 1}) EXPECT_TRUE(Near(p.At(corner * (kWidth - 1), corner * (kHeight - 1)), ToRgb(kSky)));
  // Stretched from fewer pixels, the square's edge blends into the sky; at full size each
  // pixel is one or the other.
  bool blended = false;
  for (int x = 0; x < kWidth; ++x) {
    const Rgb c = p.At(x, kHeight / 2);
    blended = blended || (!Near(c, {255, 0, 0}, 8) && !Near(c, ToRgb(kSky), 8));
  }
  EXPECT_EQ(blended, GetParam().scaled);
  EXPECT_EQ(log.ContainsFragment("GL: renderScale"), GetParam().warns);
}

INSTANTIATE_TEST_SUITE_P(Scales, RenderScaleTest,
                         ::testing::Values(RenderScaleCase{"Full", 1, false, false}, RenderScaleCase{"Half", 0.5f, true, false},
                                           RenderScaleCase{"Quarter", 0.25f, true, false},
                                           RenderScaleCase{"TooLarge", 2, false, true},
                                           RenderScaleCase{"Zero", 0, false, true},
                                           RenderScaleCase{"TooSmall", 0.1f, true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Multisampling -----------------------------------------------------------

struct MultisampleCase {
  const char* name;
  int samples;
  float renderScale;
  bool smoothEdge;  // pixels along the tilted edge take in-between colours
};

class MultisampleTest : public WorldRenderTest, public ::testing::WithParamInterface<MultisampleCase> {};

// A square turned a little, so its edges cross the pixel rows: with one sample a pixel is the
// square's or the sky's; with several, the pixels the edge crosses mix the two.
TEST_P(MultisampleTest, EdgesMixOnlyWithSeveralSamplesAndTheWholeScreenIsDrawn) {
  if (renderer->maxSamples() < 4) GTEST_SKIP() << "the driver offers " << renderer->maxSamples() << " samples";
  Camera& camera = AddCamera({0, 0, -5}, kSky);
  AddMesh("Square", Square(2), {MakeMaterial(ShaderKind::unlit, {1, 0, 0, 1})}, {0, 0, 0}, {0, 0, 20});
  renderer->msaaSamples = GetParam().samples;
  renderer->renderScale = GetParam().renderScale;
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {0, 0, 0}), {255, 0, 0}));
  for (int corner : {0, 1}) EXPECT_TRUE(Near(p.At(corner * (kWidth - 1), corner * (kHeight - 1)), ToRgb(kSky)));
  int mixed = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = p.At(x, y);
      if (!Near(c, {255, 0, 0}, 8) && !Near(c, ToRgb(kSky), 8)) ++mixed;
    }
  }
  if (GetParam().smoothEdge) {
    EXPECT_GE(mixed, 40) << "most pixels along the square's outline";
  } else {
    EXPECT_EQ(mixed, 0);
  }
  EXPECT_FALSE(log.ContainsFragment("GL: msaaSamples")) << "the driver took the multisampled picture";
  // Off again: straight into the framebuffer, hard edges.
  renderer->msaaSamples = 0;
  renderer->renderScale = 1;
  Picture off = Frame();
  EXPECT_TRUE(Near(At(off, camera, {0, 0, 0}), {255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Samples, MultisampleTest,
                         ::testing::Values(MultisampleCase{"Off", 0, 1, false}, MultisampleCase{"One", 1, 1, false},
                                           MultisampleCase{"Four", 4, 1, true},
                                           MultisampleCase{"FourAtHalfScale", 4, 0.5f, true},
                                           MultisampleCase{"MoreThanOffered", 1000, 1, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SoftwareRasterizerTest, KnowsTheCpuDriversByName) {
  struct Case {
    const char* name;
    bool software;
  };
  const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                        {"softpipe", true},
                        {"Google SwiftShader", true},
                        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
                        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(GlRenderer::IsSoftwareRasterizer(c.name), c.software) << c.name;
}

// --- Particles ---------------------------------------------------------------

struct ParticleCase {
  const char* name;
  ParticleSimulationSpace space;
  bool followsEmitter;
  bool textured;  // the material's image fills the quad; without one a particle is a round dot
};

class ParticleRenderTest : public WorldRenderTest, public ::testing::WithParamInterface<ParticleCase> {};

TEST_P(ParticleRenderTest, ParticlesAreCameraFacingQuadsOfTheirSize) {
  // Looking down at the emitters: a quad facing world -z would be foreshortened.
  Camera& camera = AddCamera({0, 1.8f, -5}, Color::Black(), {20, 0, 0});
  GameObject& emitter = engine->CreateGameObject("Emitter");
  emitter.transform().SetPosition({-0.8f, 0, 0});
  // The emitter faces away from the camera's axis: its quads must still face the camera.
  emitter.transform().SetEulerAngles({30, 60, 0});
  ParticleSystem& system = emitter.AddComponent<ParticleSystem>([&](ParticleSystem& ps) {
    ps.main.playOnAwake = false;
    ps.main.startSpeed = 0;
    ps.main.startSize = 1;
    ps.main.startLifetime = 100;
    ps.main.startColor = {1, 1, 0, 1};
    ps.main.simulationSpace = GetParam().space;
    ps.emission.rateOverTime = 0;
    ps.shape.shapeType = ParticleShapeType::forward;
  });
  auto material = MakeMaterial(ShaderKind::sprite, {1, 0.5f, 1, 1});
  if (GetParam().textured) {
    material->mainTexture = std::make_shared<Texture2D>(4, 4, "White");
    material->mainTexture->Fill(Color::White());
  }
  emitter.AddComponent<ParticleSystemRenderer>([&](ParticleSystemRenderer& r) { r.SetSharedMaterial(material); });
  system.Emit(1);
  Frame();
  emitter.transform().SetPosition({0.8f, 0, 0});
  Picture p = Frame();

  const Vec3 at = GetParam().followsEmitter ? Vec3{0.8f, 0, 0} : Vec3{-0.8f, 0, 0};
  const Vec3 other = GetParam().followsEmitter ? Vec3{-0.8f, 0, 0} : Vec3{0.8f, 0, 0};
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  const Rgb yellowTimesTint{255, 128, 0};
  const Rgb black{0, 0, 0};
  EXPECT_TRUE(Near(At(p, camera, at), yellowTimesTint));
  for (Vec3 inside : {right * 0.35f, up * -0.35f}) {
    EXPECT_TRUE(Near(At(p, camera, at + inside), yellowTimesTint)) << "1 world unit across";
  }
  for (Vec3 outside : {right * 0.6f, up * -0.6f}) EXPECT_TRUE(Near(At(p, camera, at + outside), black));
  const Vec3 corner = (right + up) * 0.42f;
  EXPECT_TRUE(Near(At(p, camera, at + corner), GetParam().textured ? yellowTimesTint : black))
      << (GetParam().textured ? "a textured particle fills its square" : "an untextured particle is round");
  EXPECT_TRUE(Near(At(p, camera, other), black));
}

INSTANTIATE_TEST_SUITE_P(Spaces, ParticleRenderTest,
                         ::testing::Values(ParticleCase{"Local", ParticleSimulationSpace::local, true, false},
                                           ParticleCase{"World", ParticleSimulationSpace::world, false, false},
                                           ParticleCase{"WorldTextured", ParticleSimulationSpace::world, false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WorldRenderTest, ParticlesUnderAnOverlayCanvasAreLeftToTheUi) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  GameObject& canvas = engine->CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>();
  auto addEmitter = [&](const char* name, Transform* parent, Vec3 position) {
    GameObject& g = engine->CreateGameObject(name, parent);
    g.transform().SetPosition(position);
    ParticleSystem& ps = g.AddComponent<ParticleSystem>([](ParticleSystem& s) {
      s.main.playOnAwake = false;
      s.main.startSpeed = 0;
      s.main.startLifetime = 100;
      s.shape.shapeType = ParticleShapeType::forward;
      s.emission.rateOverTime = 0;
    });
    ps.Emit(1);  // white, default material
  };
  addEmitter("InWorld", nullptr, {-1, 0, 0});
  addEmitter("InCanvas", &canvas.transform(), {1, 0, 0});
  Picture p = Frame();
  EXPECT_TRUE(Near(At(p, camera, {-1, 0, 0}), {255, 255, 255}));
  EXPECT_TRUE(Near(At(p, camera, {1, 0, 0}), {0, 0, 0}));
}

// --- Pictures into textures -----------------------------------------------------

TEST_F(WorldRenderTest, CameraDrawsIntoATextureWithClearAlphaAroundTheObject) {
  // The picture camera is switched off: it draws only when asked, from its own place.
  Camera& main = AddCamera({0, 0, -5}, kSky);
  Camera& picture = AddCamera({0, 0, -4}, Color::Clear());
  picture.SetEnabled(false);
  AddMesh("Egg", Cube(1), {MakeMaterial(ShaderKind::unlit, {0.9f, 0.3f, 0.6f, 1})}, {0, 0, 0});
  (void)main;

  // Twice as wide as tall: the square must stay square in the picture.
  Texture2D target(128, 64, "Reference");
  const uint64_t before = target.version();
  ASSERT_TRUE(renderer->RenderCameraToTexture(picture, target));
  EXPECT_GT(target.version(), before);

  Picture p;
  p.width = target.width();
  p.height = target.height();
  p.channels = 4;
  p.bytes = target.data();
  Save(p);
  EXPECT_EQ(p.Alpha(1, 1), 0) << "nothing drawn there";
  EXPECT_EQ(p.Alpha(64, 32), 255);
  EXPECT_TRUE(Near(p.At(64, 32), ToRgb({0.9f, 0.3f, 0.6f})));
  // The cube face 1 unit across at 3.5 units: measure its width and height in pixels.
  int wide = 0, tall = 0;
  for (int x = 0; x < p.width; ++x) wide += p.Alpha(x, 32) > 128 ? 1 : 0;
  for (int y = 0; y < p.height; ++y) tall += p.Alpha(64, y) > 128 ? 1 : 0;
  EXPECT_GT(tall, 10);
  EXPECT_NEAR(wide, tall, 2) << "the projection follows the target's shape, not the screen's";

  // The screen frame is unaffected.
  Picture screen = Frame();
  EXPECT_TRUE(Near(screen.At(1, 1), ToRgb(kSky)));
}

TEST_F(WorldRenderTest, PictureReadInTwoHalvesGivesTheSamePixelsAndRefusesAStrangeTarget) {
  Camera& picture = AddCamera({0, 0, -4}, Color::Clear());
  picture.SetEnabled(false);
  AddMesh("Egg", Cube(1), {MakeMaterial(ShaderKind::unlit, {0.2f, 0.7f, 0.4f, 1})}, {0, 0, 0});
  Texture2D whole(96, 64, "Whole");
  ASSERT_TRUE(renderer->RenderCameraToTexture(picture, whole));

  Texture2D halves(96, 64, "Halves");
  Texture2D other(96, 64, "Other");
  const uint64_t before = halves.version();
  ASSERT_TRUE(renderer->StartCameraToTexture(picture, halves));
  EXPECT_EQ(halves.version(), before) << "nothing is handed over before Finish";
  log.Clear();
  EXPECT_EQ(renderer->FinishCameraToTexture(other), GlRenderer::PictureRead::failed);
  EXPECT_TRUE(log.ContainsFragment("no read of 'Other' under way"));
  EXPECT_EQ(other.version(), 1u);
  // The GPU gets there in the end (a desktop driver may answer at once).
  GlRenderer::PictureRead read = GlRenderer::PictureRead::waiting;
  for (int i = 0; i < 1000 && read == GlRenderer::PictureRead::waiting; ++i) read = renderer->FinishCameraToTexture(halves);
  ASSERT_EQ(read, GlRenderer::PictureRead::done);
  EXPECT_GT(halves.version(), before);
  EXPECT_EQ(halves.data(), whole.data());
  // Handed over once: a second Finish has nothing to give.
  EXPECT_EQ(renderer->FinishCameraToTexture(halves), GlRenderer::PictureRead::failed);

  // The screen frame is unaffected.
  AddCamera({0, 0, -5}, kSky);
  Picture screen = Frame();
  EXPECT_TRUE(Near(screen.At(1, 1), ToRgb(kSky)));
}

// --- Errors ------------------------------------------------------------------

TEST_F(WorldRenderTest, ReadPixelsRefusesRectanglesOutsideTheFrame) {
  AddCamera();
  Frame();
  struct Case {
    int x, y, width, height;
  };
  const Case cases[] = {{0, 0, 0, 10}, {-1, 0, 10, 10}, {0, 0, kWidth + 1, 1}, {kWidth - 5, kHeight - 5, 6, 5}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb(7, 1);
    log.Clear();
    EXPECT_FALSE(renderer->ReadPixels(c.x, c.y, c.width, c.height, rgb));
    EXPECT_TRUE(rgb.empty());
    EXPECT_TRUE(log.ContainsFragment("GL: ReadPixels: rectangle")) << c.x << ", " << c.y;
  }
  std::vector<uint8_t> corner;
  ASSERT_TRUE(renderer->ReadPixels(kWidth - 4, kHeight - 2, 4, 2, corner));
  ASSERT_EQ(corner.size(), 4u * 2u * 3u);
  EXPECT_TRUE(Near({corner[0], corner[1], corner[2]}, ToRgb(kSky), 1));
}

TEST_F(WorldRenderTest, MeshWithTrianglesPastItsVerticesDrawsTheRestAndWarnsOnce) {
  Camera& camera = AddCamera({0, 0, -5}, Color::Black());
  auto mesh = Square(2);
  mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {0, 1, 99});
  AddMesh("Broken", mesh, {MakeMaterial(ShaderKind::unlit, {0, 0, 1, 1})}, {0, 0, 0});
  Picture p = Frame();
  Frame();
  EXPECT_TRUE(Near(At(p, camera, {0.5f, 0.5f, 0}), {0, 0, 255}));
  EXPECT_EQ(log.Count("GL: mesh 'Square': 1 triangles name vertices it does not have (not drawn)"), 1);
}

TEST_F(WorldRenderTest, UninitialisedRendererDrawsAndReadsNothing) {
  GlRenderer fresh;
  Texture2D target(8, 8, "Picture");
  Camera& camera = AddCamera();
  EXPECT_FALSE(fresh.RenderCameraToTexture(camera, target));
  EXPECT_FALSE(fresh.StartCameraToTexture(camera, target));
  EXPECT_EQ(fresh.FinishCameraToTexture(target), GlRenderer::PictureRead::failed);
  std::vector<uint8_t> rgb;
  EXPECT_FALSE(fresh.ReadPixels(0, 0, 1, 1, rgb));
  EXPECT_EQ(target.version(), 1u);
  EXPECT_TRUE(log.ContainsFragment("not initialised"));
}

}  // namespace
}  // namespace egg
