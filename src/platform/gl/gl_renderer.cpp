// The 3D renderer: gathers the scene's surfaces once per frame, then for each camera culls,
// sorts, builds the camera-facing quads of sprites and particles into one buffer and draws.
#include "platform/gl/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/gl/gl_shaders.h"
#include "platform/gl/gl_ui_renderer.h"
#include "platform/gl/gl_vertex_array.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

#if defined(__EMSCRIPTEN__)
// WebGL 2's getBufferSubData, which Emscripten offers under the desktop name (GL ES 3 reads a
// buffer by mapping it, which WebGL cannot).
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

namespace egg {
namespace {

// Light directions in view space (x right, y up, z forward), towards the lights: the key
// comes from above, a little left and from the viewer's side; the fill from the right.
const Vec3 kKeyInView = Vec3{-0.35f, 0.78f, -0.52f}.Normalized();
const Vec3 kFillInView = Vec3{0.75f, -0.05f, -0.45f}.Normalized();
// Distances along the view are compared in steps of this many world units, so that
// surfaces in one plane (sprites of a 2D layout) tie and fall back to sortingOrder.
constexpr double kDepthStep = 1e-4;

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5 = 128. The negated test also sends NaN
// to 0, since converting NaN to an integer is undefined.
uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Mask 5 (binary 101) shows layers 0 and 2. The range test comes first because shifting by 32 or
// more, or by a negative count, is undefined.
bool LayerVisible(int cullingMask, int layer) {
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(cullingMask) & (1u << layer)) != 0;
}

// Upper 3×3 of the inverse transpose, column-major, for normals under non-uniform scale.
void NormalMatrix(const Mat4& inverse, float out[9]) {
  // Matrices are stored as m[column][row]. Reading the inverse with the two swapped transposes it:
  // out[1], column 0 row 1, comes from inverse.m[1][0].
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inverse.m[r][c];
  }
}

// Normal matrix for quads, whose normals are already in world space.
constexpr float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr int kDotSize = 32;  // pixels of the default particle image

}  // namespace

GlRenderer::GlRenderer()
    : defaultLit_(std::make_shared<Material>("Default-Material", ShaderKind::lit)),
      defaultSprite_(std::make_shared<Material>("Sprites-Default", ShaderKind::sprite)),
      particleDot_(std::make_shared<Texture2D>(kDotSize, kDotSize, "Default-Particle")) {
  // White, opaque in the middle and fading to clear at the rim; bilinear, so it stays round
  // at any size.
  uint8_t* texels = particleDot_->MutablePixels();
  for (int y = 0; y < kDotSize; ++y) {
    for (int x = 0; x < kDotSize; ++x) {
      // Texel centres mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875, so the dot
      // is symmetric.
      const float dx = (static_cast<float>(x) + 0.5f) / (kDotSize * 0.5f) - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / (kDotSize * 0.5f) - 1;
      // Fully opaque up to three quarters of the radius, then falling to 0 at the rim. At distance
      // 0.875 edge is 0.5, and the smooth curve below turns that into 0.5, stored as 128. The
      // corners lie beyond 1 and clamp to 0.
      const float edge = Clamp01((1 - std::sqrt(dx * dx + dy * dy)) * 4);
      uint8_t* texel = texels + (static_cast<size_t>(y) * kDotSize + static_cast<size_t>(x)) * 4;
      texel[0] = texel[1] = texel[2] = 255;
      texel[3] = ToByte(edge * edge * (3 - 2 * edge));
    }
  }
  particleDot_->MarkChanged();
}

GlRenderer::~GlRenderer() { Release(); }

bool GlRenderer::StartProgram(int index) {
  ProgramSlot& slot = programs_[index];
  slot.attempted = true;
  const bool depthFade = index >= kFirstDepthFade;
  const bool vertexLit = !depthFade && index >= kFirstVertexLit;
  bool lit, textured, blended, vertexColor;
  if (depthFade) {
    const int look = index - kFirstDepthFade;
    lit = (look & 4) != 0;
    textured = (look & 2) != 0;
    blended = true;
    vertexColor = (look & 1) != 0;
  } else {
    lit = vertexLit || (index & 8) != 0;
    textured = vertexLit ? (index & 2) != 0 : (index & 4) != 0;
    blended = vertexLit ? (index & 1) != 0 : (index & 2) != 0;
    vertexColor = !vertexLit && (index & 1) != 0;
  }
  const std::string defines =
      "#version 300 es\n" + gl_shaders::Defines(lit, textured, blended, vertexColor, vertexLit, depthFade);
  const std::string vertex = defines + gl_shaders::kVertexBody;
  const std::string fragment = defines + gl_shaders::kFragmentBody;
  const std::string name = std::string(vertexLit ? "vertex-lit" : lit ? "lit" : "unlit") +
                           (textured ? " textured" : "") + (blended ? " blended" : "") +
                           (vertexColor ? " vertex-colour" : "") + (depthFade ? " depth-fade" : "");
  return slot.program.Start(name, vertex.c_str(), fragment.c_str());
}

bool GlRenderer::FinishProgram(int index) {
  GlProgram& program = programs_[index].program;
  if (!program.Finish()) return false;
  const bool depthFade = index >= kFirstDepthFade;
  const bool textured = depthFade ? ((index - kFirstDepthFade) & 2) != 0
                                  : index >= kFirstVertexLit ? (index & 2) != 0 : (index & 4) != 0;
  if (textured) {
    program.Use();
    glUniform1i(program.Uniform("uMainTex"), 0);
  }
  if (depthFade) {
    program.Use();
    glUniform1i(program.Uniform("uCameraDepth"), 1);
  }
  program_ = nullptr;  // left in use
  return true;
}

bool GlRenderer::BuildProgram(int index) { return StartProgram(index) && FinishProgram(index); }

GlRenderer::ProgramSlot& GlRenderer::Program(int index) {
  ProgramSlot& slot = programs_[index];
  bool built = true;
  if (slot.program.started()) {
    built = FinishProgram(index);
  } else if (!slot.attempted) {
    built = BuildProgram(index);
  }
  if (!built) Debug::LogWarning("GL: a shader program did not build; the surfaces that use it are not drawn");
  return slot;
}

bool GlRenderer::WarmUpNextProgram() {
  if (!initialized_) return false;
  for (int index = 0; index < kProgramCount; ++index) {
    if (programs_[index].attempted) continue;
    Program(index);
    program_ = nullptr;  // Build left its program in use
    return true;
  }
  return false;
}

int GlRenderer::StartProgramBuilds(int most) {
  if (!initialized_) return 0;
  int started = 0;
  for (int index = 0; index < kProgramCount && started < most; ++index) {
    if (programs_[index].attempted) continue;
    if (StartProgram(index)) ++started;
  }
  if (started < most && !downsample_.valid() && !downsample_.started() &&
      downsample_.Start("picture downsample", gl_shaders::kUpscaleVertex, gl_shaders::kDownsampleFragment)) {
    ++started;
  }
  if (started < most && !sticker_.valid() && !sticker_.started() &&
      sticker_.Start("picture outline", gl_shaders::kUpscaleVertex, gl_shaders::kStickerFragment)) {
    ++started;
  }
  return started;
}

int GlRenderer::programBuildsPending() const {
  int pending = (downsample_.started() ? 1 : 0) + (sticker_.started() ? 1 : 0);
  for (const ProgramSlot& slot : programs_) pending += slot.program.started() ? 1 : 0;
  return pending;
}

int GlRenderer::FinishProgramBuilds(double budgetSeconds) {
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  bool first = true;
  auto turn = [&](GlProgram& program) {
    if (!program.started() || (!first && spent() >= budgetSeconds) || !program.LinkDone()) return false;
    first = false;
    return true;
  };
  for (int index = 0; index < kProgramCount; ++index) {
    if (turn(programs_[index].program) && !FinishProgram(index)) {
      Debug::LogWarning("GL: a shader program did not build; the surfaces that use it are not drawn");
    }
  }
  if (turn(downsample_)) FinishFilterProgram(downsample_);
  if (turn(sticker_)) FinishFilterProgram(sticker_);
  program_ = nullptr;
  return programBuildsPending();
}

bool GlRenderer::FinishFilterProgram(GlProgram& program) {
  if (!program.Finish()) return false;
  program.Use();
  glUniform1i(program.Uniform("uPicture"), 0);
  program_ = nullptr;
  return true;
}

bool GlRenderer::FilterPrograms() {
  if (!downsample_.valid() && !downsample_.started()) {
    downsample_.Start("picture downsample", gl_shaders::kUpscaleVertex, gl_shaders::kDownsampleFragment);
  }
  if (!sticker_.valid() && !sticker_.started()) {
    sticker_.Start("picture outline", gl_shaders::kUpscaleVertex, gl_shaders::kStickerFragment);
  }
  if (downsample_.started()) FinishFilterProgram(downsample_);
  if (sticker_.started()) FinishFilterProgram(sticker_);
  return downsample_.valid() && sticker_.valid();
}

void GlRenderer::FenceFrame() {
  if (frameFence_ != nullptr) glDeleteSync(frameFence_);
  frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool GlRenderer::GpuCaughtUp() {
  if (frameFence_ == nullptr) return true;
  if (glClientWaitSync(frameFence_, 0, 0) == GL_TIMEOUT_EXPIRED) return false;
  glDeleteSync(frameFence_);
  frameFence_ = nullptr;
  return true;
}

bool GlRenderer::Initialize() {
  Release();
  // Errors left by whoever used the context before are not ours (bounded: a lost context
  // may keep reporting).
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // The plainest look is built now, so that a driver that cannot build our shaders is found
  // at once; the others when a surface first asks for them, or ahead of that, one a frame,
  // through WarmUpNextProgram(). Compiling all of them before the first frame was most of a
  // cold start on a software driver.
  if (!BuildProgram(ProgramIndex(false, false, false, false, false))) {
    Debug::LogWarning("GL: renderer not initialised: a shader program did not build");
    Release();
    return false;
  }

  if (!upscale_.Build("upscale", gl_shaders::kUpscaleVertex, gl_shaders::kUpscaleFragment)) {
    Debug::LogWarning("GL: renderer not initialised: a shader program did not build");
    Release();
    return false;
  }
  upscale_.Use();
  glUniform1i(upscale_.Uniform("uPicture"), 0);
  glGenVertexArrays(1, &upscaleArray_);

  // Sprites and particles: one stream buffer of world-space quads per camera pass, drawn
  // through a shared index pattern (two triangles per four vertices).
  const GlVertexArray quads = MakeVertexArray(sizeof(QuadVertex),
                                              {{kAttributePosition, 3, GL_FLOAT, offsetof(QuadVertex, position)},
                                               {kAttributeNormal, 3, GL_FLOAT, offsetof(QuadVertex, normal)},
                                               {kAttributeUv, 2, GL_FLOAT, offsetof(QuadVertex, uv)},
                                               {kAttributeColor, 4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, color)}});
  quadArray_ = quads.array;
  quadBuffer_ = quads.vertices;
  quadIndexBuffer_ = quads.indices;
  glBindVertexArray(0);

  ui_ = std::make_unique<GlUiRenderer>();
  if (!ui_->Initialize(textures_)) {
    Debug::LogWarning("GL: renderer not initialised: the UI renderer did not start");
    Release();
    return false;
  }
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Debug::LogWarning("GL: renderer not initialised: GL error " + std::to_string(error) + " while setting up");
    Release();
    return false;
  }
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  rendererName_ = name != nullptr ? name : "";
  softwareRasterizer_ = IsSoftwareRasterizer(rendererName_);
  initialized_ = true;
  return true;
}

bool GlRenderer::IsSoftwareRasterizer(std::string_view rendererName) {
  std::string lower(rendererName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "swrast", "software rasterizer"}) {
    if (lower.find(software) != std::string::npos) return true;
  }
  return false;
}

void GlRenderer::Release() {
  initialized_ = false;
  ui_.reset();
  for (ProgramSlot& slot : programs_) {
    slot.program.Release();
    slot.attempted = false;
  }
  meshes_.Release();
  textures_.Release();
  if (quadArray_ != 0) glDeleteVertexArrays(1, &quadArray_);
  if (quadBuffer_ != 0) glDeleteBuffers(1, &quadBuffer_);
  if (quadIndexBuffer_ != 0) glDeleteBuffers(1, &quadIndexBuffer_);
  quadArray_ = quadBuffer_ = quadIndexBuffer_ = 0;
  quadIndexCapacity_ = 0;
  DropPendingRead(false);
  picture_.Release();
  scaled_.Release();
  multisampled_.Release();
  depth_.Release();
  depthReady_ = false;
  upscale_.Release();
  downsample_.Release();
  sticker_.Release();
  if (frameFence_ != nullptr) glDeleteSync(frameFence_);
  frameFence_ = nullptr;
  filtered_.Release();
  if (targetFramebuffer_ != 0) glDeleteFramebuffers(1, &targetFramebuffer_);
  targetFramebuffer_ = 0;
  if (upscaleArray_ != 0) glDeleteVertexArrays(1, &upscaleArray_);
  upscaleArray_ = 0;
}

// Draws in the render phase only. With autoRender off, frames are drawn just when someone calls
// RenderFrame().
void GlRenderer::RunPhase(FramePhase phase) {
  if (phase != FramePhase::render || !initialized_ || !autoRender) return;
  RenderFrame(Screen::width(), Screen::height());
}

// ---------------------------------------------------------------------------
// Gathering

GlRenderer::Blend GlRenderer::BlendOf(const Material& material) {
  if (!material.isTransparent()) return Blend::opaque;
  return material.shader == ShaderKind::additive ? Blend::additive : Blend::alpha;
}

// Rebuilds the list of surfaces from scratch. Items hold bare pointers to materials, textures,
// particle systems and GPU meshes, so they are valid only while the scene and the mesh cache stay
// unchanged, up to the end of the draw that follows. The lists are emptied even without an engine,
// so that no old pointer gets drawn.
void GlRenderer::GatherScene() {
  items_.clear();
  spriteQuads_.clear();
  particleWorld_.clear();
  if (!Engine::Exists()) return;
  // Running number in scene order, the last tie-break of the sort in DrawCamera(). It makes equal
  // surfaces keep the same order from frame to frame as long as the scene's order does.
  uint32_t order = 0;
  for (GameObject* object : Engine::Current().AllObjects()) {
    if (!object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      Component* c = component.get();
      if (!c->isActiveAndEnabled()) continue;
      if (auto* mesh = ComponentAs<MeshRenderer>(c)) {
        GatherMeshRenderer(*mesh, order);
      } else if (auto* sprite = ComponentAs<SpriteRenderer>(c)) {
        GatherSprite(*sprite, order);
      } else if (auto* particles = ComponentAs<ParticleSystem>(c)) {
        GatherParticles(*particles, order);
      }
    }
  }
}

// Adds one item per material slot that has triangles to draw; all of them share the mesh's centre,
// radius and placement.
void GlRenderer::GatherMeshRenderer(MeshRenderer& renderer, uint32_t& order) {
  const MeshFilter* filter = renderer.GetComponent<MeshFilter>();
  if (filter == nullptr) return;
  const GlMeshCache::GpuMesh* gpu = meshes_.Get(filter->sharedMesh);
  if (gpu == nullptr) return;
  const Mat4& model = renderer.transform().localToWorldMatrix();
  const Vec3 center = model.MultiplyPoint(gpu->boundsCenter);
  // The sphere grows with the largest axis scale of the placement.
  float scale = 0, minScale = 0;
  for (int c = 0; c < 3; ++c) {
    // The length of a matrix column is the scale along that axis. Scales of 2, 1 and 3 give scale
    // 3 and minScale 1, so a bounding radius of 0.5 becomes 1.5.
    const float axis = Vec3{model.m[c][0], model.m[c][1], model.m[c][2]}.Length();
    scale = std::max(scale, axis);
    minScale = c == 0 ? axis : std::min(minScale, axis);
  }
  // A mirroring placement turns the winding round.
  const Vec3 c0{model.m[0][0], model.m[0][1], model.m[0][2]}, c1{model.m[1][0], model.m[1][1], model.m[1][2]};
  const Vec3 c2{model.m[2][0], model.m[2][1], model.m[2][2]};
  // The sign of the determinant: a scale of (-1, 1, 1) gives -1, which means mirrored.
  const bool mirrored = Dot(c0, Cross(c1, c2)) < 0;
  for (const SubMeshDraw& draw : renderer.DrawCalls()) {
    // A slot may name a sub-mesh the mesh does not have; the ranges could not be indexed with it.
    if (draw.subMesh < 0 || static_cast<size_t>(draw.subMesh) >= gpu->subMeshes.size()) continue;
    if (gpu->subMeshes[static_cast<size_t>(draw.subMesh)].indexCount == 0) continue;
    DrawItem item;
    item.geometry = Geometry::mesh;
    item.material = draw.material ? draw.material.get() : defaultLit_.get();
    // Points at the material's texture slot, not at the texture. The slot may hold null, which
    // DrawItems() draws untextured.
    item.texture = &item.material->mainTexture;
    item.materialTiling = true;
    item.blend = BlendOf(*item.material);
    item.queue = item.material->renderQueue();
    item.sortingOrder = renderer.sortingOrder;
    item.layer = renderer.gameObject().layer;
    item.order = order++;
    item.center = center;
    item.radius = gpu->boundsRadius * scale;
    item.minScale = minScale;
    item.mesh = gpu;
    item.subMesh = draw.subMesh;
    item.model = model;
    item.mirrored = mirrored;
    items_.push_back(item);
  }
}

// Works out the four corners in world space once per frame; the cameras share them, and
// BuildQuads() copies them into the buffer of each pass.
void GlRenderer::GatherSprite(const SpriteRenderer& renderer, uint32_t& order) {
  SpriteQuad quad;
  if (!renderer.GetQuad(quad) || !renderer.sprite->texture) return;
  const Mat4& model = renderer.transform().localToWorldMatrix();
  SpriteQuadWorld world;
  Vec3 center;
  for (int i = 0; i < 4; ++i) {
    world.corners[i] = model.MultiplyPoint(quad.corners[static_cast<size_t>(i)]);
    world.uv[i] = quad.uv[static_cast<size_t>(i)];
    // A quarter of each corner adds up to the middle of the quad, the point its depth is measured
    // at.
    center += world.corners[i] * 0.25f;
  }
  world.color = quad.color;
  std::shared_ptr<Material> material = renderer.sharedMaterial();
  DrawItem item;
  item.geometry = Geometry::quads;
  item.material = material ? material.get() : defaultSprite_.get();
  // The sprite's own image, whatever the material holds.
  item.texture = &renderer.sprite->texture;
  item.materialTiling = false;
  item.blend = BlendOf(*item.material);
  item.queue = item.material->renderQueue();
  item.sortingOrder = renderer.sortingOrder;
  item.layer = renderer.gameObject().layer;
  item.order = order++;
  item.center = center;
  // An index rather than a pointer, because spriteQuads_ may move in memory as more sprites are
  // added.
  item.sprite = static_cast<int>(spriteQuads_.size());
  spriteQuads_.push_back(world);
  items_.push_back(item);
}

// Adds the whole system as one item, so it sorts against other surfaces as a unit; its particles
// are sorted among themselves in BuildQuads(). A missing ParticleSystemRenderer means default
// looks, a disabled one hides the system.
void GlRenderer::GatherParticles(const ParticleSystem& system, uint32_t& order) {
  if (system.particles().empty()) return;
  const ParticleSystemRenderer* renderer = system.GetComponent<ParticleSystemRenderer>();
  if (renderer != nullptr && !renderer->isActiveAndEnabled()) return;
  // Particles under an overlay canvas are part of the UI and drawn with it.
  if (GlUiRenderer::DrawsParticlesOf(system.gameObject())) return;
  std::shared_ptr<Material> material = renderer != nullptr ? renderer->sharedMaterial() : nullptr;
  DrawItem item;
  item.geometry = Geometry::quads;
  item.material = material ? material.get() : defaultSprite_.get();
  // Without an image of their own, particles are soft round dots rather than squares.
  item.texture = item.material->mainTexture ? &item.material->mainTexture : &particleDot_;
  item.materialTiling = item.material->mainTexture != nullptr;
  item.blend = BlendOf(*item.material);
  item.queue = item.material->renderQueue();
  item.sortingOrder = renderer != nullptr ? renderer->sortingOrder : 0;
  item.layer = system.gameObject().layer;
  item.order = order++;
  item.particles = &system;
  // Start of this system's run in particleWorld_. The run follows the order of particles(), so the
  // particles must not change until BuildQuads() has read them.
  item.firstParticle = particleWorld_.size();
  Vec3 sum;
  for (const Particle& p : system.particles()) {
    Vec3 at = system.WorldPosition(p);
    particleWorld_.push_back(at);
    sum += at;
  }
  // The count is not 0 here: systems without particles returned at the top.
  item.center = sum / static_cast<float>(system.particles().size());
  items_.push_back(item);
}

// ---------------------------------------------------------------------------
// Cameras

GlRenderer::CameraView GlRenderer::MakeView(const Camera& camera, int width, int height) const {
  CameraView view;
  Mat4 projection = camera.projectionMatrix();
  // The camera's matrix is for the screen's shape; fit it to the target's instead.
  const float targetAspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  projection.m[0][0] *= camera.aspect() / targetAspect;
  view.viewProjection = projection * camera.worldToCameraMatrix();
  const Quat rotation = camera.transform().rotation().Normalized();
  view.position = camera.transform().position();
  view.forward = rotation * Vec3::Forward();
  view.right = rotation * Vec3::Right();
  view.up = rotation * Vec3::Up();
  view.keyDirection = rotation * kKeyInView;
  view.fillDirection = rotation * kFillInView;
  view.cullingMask = camera.cullingMask;
  view.width = width;
  view.height = height;
  view.depthTexture = (camera.depthTextureMode & kDepthTextureDepth) != 0;
  view.depthA = projection.m[2][2];
  view.depthB = projection.m[3][2];
  // The near plane's corner lies at near × (1, tan of half the width's angle, tan of half
  // the height's) in view space; the projection holds the reciprocals of those tangents.
  const float tx = std::abs(projection.m[0][0]) > 1e-6f ? 1 / projection.m[0][0] : 0;
  const float ty = std::abs(projection.m[1][1]) > 1e-6f ? 1 / projection.m[1][1] : 0;
  view.nearReach = std::abs(camera.nearClipPlane) * std::sqrt(1 + tx * tx + ty * ty);
  if (!std::isfinite(view.nearReach)) view.nearReach = 0;
  // Clip-space planes: w ± x, w ± y, w ± z >= 0.
  const Mat4& m = view.viewProjection;
  for (int i = 0; i < 6; ++i) {
    const int axis = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    float plane[4];
    for (int c = 0; c < 4; ++c) plane[c] = m.m[c][3] + sign * m.m[c][axis];
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int c = 0; c < 4; ++c) view.planes[i][c] = length > 0 ? plane[c] / length : 0;
  }
  return view;
}

// Decides whether culling back faces can change the picture. The cheap sphere test comes first;
// the box test follows for eyes inside the sphere but still outside the mesh, as with long, thin
// shapes.
bool GlRenderer::BackFacesHidden(const CameraView& view, const DrawItem& item, const Mat4& inverse) {
  if (item.geometry != Geometry::mesh || !item.mesh->closed) return false;
  // Outside the bounding sphere, or outside the box in the mesh's own frame: either way the
  // eye is outside every closed piece, so a front face hides each back face. The margin
  // keeps the near plane from cutting a piece open in front of the eye.
  if (Distance(view.position, item.center) > item.radius + view.nearReach) return true;
  // A placement flattened along an axis has no usable inverse, and the margin below would divide
  // by almost 0; both sides are drawn instead.
  if (!(item.minScale > 1e-6f)) return false;
  const Vec3 eye = inverse.MultiplyPoint(view.position);
  // Converts the world distance to mesh units by the smallest scale, the worst case: a reach of
  // 0.5 at scale 0.25 is 2 units in the mesh's frame.
  const float margin = view.nearReach / item.minScale;
  const Vec3 lo = item.mesh->boundsMin, hi = item.mesh->boundsMax;
  return eye.x < lo.x - margin || eye.x > hi.x + margin || eye.y < lo.y - margin || eye.y > hi.y + margin ||
         eye.z < lo.z - margin || eye.z > hi.z + margin;
}

bool GlRenderer::Visible(const CameraView& view, const DrawItem& item) {
  if (!LayerVisible(view.cullingMask, item.layer)) return false;
  // A negative radius marks an item without bounds, which is drawn whenever its layer is visible.
  if (item.radius < 0) return true;
  for (const auto& p : view.planes) {
    // Dropped only when the whole sphere is behind one plane: at distance -2 a radius of 1.5 is
    // out, while 2.5 still reaches in. A NaN centre fails the comparison and the item is kept.
    if (p[0] * item.center.x + p[1] * item.center.y + p[2] * item.center.z + p[3] < -item.radius) return false;
  }
  return true;
}

// Puts GL into a known state and sets the cached blend_, program_ and boundTexture_ to match it.
// The caches skip GL calls, so they have to be reset whenever other code, such as the UI renderer,
// has drawn. Set currentFramebuffer_ before calling, as it chooses the target.
void GlRenderer::ResetState(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer_);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  // Equal depths pass: an extra material slot draws its sub-mesh again on top.
  glDepthFunc(GL_LEQUAL);
  // glClear obeys the write masks and the scissor test, so these have to be reset before the
  // callers clear.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
  // Left-handed world seen through a GL projection: outward triangles wind clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  blend_ = Blend::opaque;
  program_ = nullptr;
  // Makes DrawItems() send the material uniforms again: a material's colours may have changed
  // since the last pass while its address stayed the same.
  for (ProgramSlot& slot : programs_) slot.material = nullptr;
  boundTexture_ = 0;
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Blended surfaces are still tested against depth but do not write it: opaque ones in front hide
// them, and they never hide each other.
void GlRenderer::SetBlend(Blend blend) {
  if (blend == blend_) return;
  blend_ = blend;
  if (blend == Blend::opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return;
  }
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  // Alpha adds up the "over" way in both cases, so pictures read back over a clear
  // background keep the coverage of what was drawn.
  if (blend == Blend::alpha) {
    // Two layers of alpha 0.5 leave 0.5 + 0.5 × 0.5 = 0.75 in the alpha channel.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    // The colour is added without a factor here; DrawItems() turns on uPremultiply for this blend.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

void GlRenderer::DrawCamera(const CameraView& view) {
  visible_.clear();
  for (DrawItem& item : items_) {
    if (Visible(view, item)) visible_.push_back(&item);
  }
  for (DrawItem* item : visible_) {
    double depth = static_cast<double>(Dot(item->center - view.position, view.forward));
    if (!std::isfinite(depth)) depth = 0;  // a runaway particle must not upset the sort
    item->depthKey = static_cast<int64_t>(std::llround(std::clamp(depth, -1e9, 1e9) / kDepthStep));
  }
  // Opaque queues sort before blended ones (kFirstBlendedQueue); within a queue opaque
  // surfaces go front to back (less shading behind the first), blended ones back to front.
  std::sort(visible_.begin(), visible_.end(), [](const DrawItem* a, const DrawItem* b) {
    if (a->queue != b->queue) return a->queue < b->queue;
    if (a->blend == Blend::opaque) {
      if (a->depthKey != b->depthKey) return a->depthKey < b->depthKey;
    } else {
      if (a->depthKey != b->depthKey) return a->depthKey > b->depthKey;
      if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    }
    return a->order < b->order;
  });
  depthReady_ = view.depthTexture && DrawDepthTexture(view);
  BuildQuads(view);
  DrawItems(view);
  if (depthReady_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    depthReady_ = false;
  }
}

namespace {

// The pixels a bounding sphere may cover on a target of the view's size, as min and max
// corners; false when it reaches behind the eye (or has no size: never culled).
bool SphereOnScreen(const Mat4& viewProjection, int width, int height, Vec3 center, float radius, float out[4]) {
  if (radius < 0) return false;
  out[0] = static_cast<float>(width);
  out[1] = static_cast<float>(height);
  out[2] = 0;
  out[3] = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const float r = radius;
    const Vec3 at = center + Vec3{(corner & 1) != 0 ? r : -r, (corner & 2) != 0 ? r : -r, (corner & 4) != 0 ? r : -r};
    const Vec4 clip = viewProjection.Multiply({at.x, at.y, at.z, 1});
    if (!(clip.w > 1e-4f)) return false;
    const float px = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float py = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
    out[0] = std::min(out[0], px);
    out[1] = std::min(out[1], py);
    out[2] = std::max(out[2], px);
    out[3] = std::max(out[3], py);
  }
  return true;
}

}  // namespace

bool GlRenderer::DepthReadersBox(const CameraView& view, int box[4]) const {
  bool any = false;
  float all[4] = {static_cast<float>(view.width), static_cast<float>(view.height), 0, 0};
  for (const DrawItem* item : visible_) {
    if (item->blend == Blend::opaque || item->material->depthFadeDistance <= 0) continue;
    any = true;
    float one[4];
    if (!SphereOnScreen(view.viewProjection, view.width, view.height, item->center, item->radius, one)) {
      all[0] = all[1] = 0;
      all[2] = static_cast<float>(view.width);
      all[3] = static_cast<float>(view.height);
      break;
    }
    all[0] = std::min(all[0], one[0]);
    all[1] = std::min(all[1], one[1]);
    all[2] = std::max(all[2], one[2]);
    all[3] = std::max(all[3], one[3]);
  }
  if (!any) return false;
  // A pixel of margin on every side, within the target.
  const auto clampTo = [](float v, int size) { return std::clamp(static_cast<int>(v), 0, size); };
  box[0] = clampTo(std::floor(all[0]) - 1, view.width);
  box[1] = clampTo(std::floor(all[1]) - 1, view.height);
  box[2] = clampTo(std::ceil(all[2]) + 1, view.width) - box[0];
  box[3] = clampTo(std::ceil(all[3]) + 1, view.height) - box[1];
  return box[2] > 0 && box[3] > 0;
}

bool GlRenderer::DrawDepthTexture(const CameraView& view) {
  // Only the pixels of the blended surfaces that read it need the depth: the pass is clipped
  // to their box on screen (a software rasteriser pays for every pixel it covers), and not
  // drawn while none of them is in view.
  int box[4];
  if (!DepthReadersBox(view, box)) return false;
  std::string problem;
  if (!depth_.Ensure(view.width, view.height, problem)) {
    if (!warnedDepth_) {
      warnedDepth_ = true;
      Debug::LogWarning("GL: depth texture: " + problem + "; depth-faded surfaces are drawn unfaded");
    }
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, depth_.framebuffer);
  glViewport(0, 0, view.width, view.height);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(box[0], box[1], box[2], box[3]);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only depth is written, so the plainest program serves every opaque mesh.
  const GlProgram& program = Program(ProgramIndex(false, false, false, false, false)).program;
  if (!program.valid()) return false;
  program.Use();
  glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, &view.viewProjection.m[0][0]);
  GLuint boundArray = 0;
  const bool clipped = box[0] > 0 || box[1] > 0 || box[2] < view.width || box[3] < view.height;
  for (const DrawItem* item : visible_) {
    if (item->geometry != Geometry::mesh || item->blend != Blend::opaque) continue;
    // A mesh wholly outside the box writes nothing there.
    float seen[4];
    if (clipped && SphereOnScreen(view.viewProjection, view.width, view.height, item->center, item->radius, seen) &&
        (seen[2] < static_cast<float>(box[0]) || seen[0] > static_cast<float>(box[0] + box[2]) ||
         seen[3] < static_cast<float>(box[1]) || seen[1] > static_cast<float>(box[1] + box[3]))) {
      continue;
    }
    if (boundArray != item->mesh->vertexArray) {
      glBindVertexArray(item->mesh->vertexArray);
      boundArray = item->mesh->vertexArray;
    }
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, &item->model.m[0][0]);
    const GlMeshCache::SubMeshRange& range = item->mesh->subMeshes[static_cast<size_t>(item->subMesh)];
    GlDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                   GlByteOffset(static_cast<size_t>(range.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += range.indexCount / 3;
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  // Back to the pass's own target, with the texture on unit 1 for the depth-faded programs.
  glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer_);
  glViewport(0, 0, view.width, view.height);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, depth_.depth);
  glActiveTexture(GL_TEXTURE0);
  program_ = nullptr;
  return true;
}

// Writes the visible sprites and particles of this pass into one vertex buffer and notes in each
// item where its quads start and how many there are. The positions are in world space, but
// particles face the camera, so the buffer is rebuilt for each one.
void GlRenderer::BuildQuads(const CameraView& view) {
  quadVertices_.clear();
  const Vec3 facing = -view.forward;
  auto put = [&](Vec3 p, Vec2 uv, const uint8_t color[4]) {
    QuadVertex v{{p.x, p.y, p.z}, {facing.x, facing.y, facing.z}, {uv.x, uv.y}, {color[0], color[1], color[2], color[3]}};
    quadVertices_.push_back(v);
  };
  for (DrawItem* item : visible_) {
    if (item->geometry != Geometry::quads) continue;
    item->firstQuad = static_cast<GLint>(quadVertices_.size() / 4);
    if (item->sprite >= 0) {
      const SpriteQuadWorld& q = spriteQuads_[static_cast<size_t>(item->sprite)];
      const uint8_t color[4] = {ToByte(q.color.r), ToByte(q.color.g), ToByte(q.color.b), ToByte(q.color.a)};
      // The corners have to arrive in the order the index pattern below expects: bottom-left,
      // bottom-right, top-right, top-left.
      for (int i = 0; i < 4; ++i) put(q.corners[i], q.uv[i], color);
    } else {
      const auto& particles = item->particles->particles();
      particleOrder_.resize(particles.size());
      for (size_t i = 0; i < particles.size(); ++i) particleOrder_[i] = static_cast<uint32_t>(i);
      const Vec3* world = particleWorld_.data() + item->firstParticle;
      // Only alpha blending depends on the order of the particles; additive ones sum to the same
      // colour either way, and opaque ones are settled by the depth test.
      if (item->blend == Blend::alpha) {
        // Far particles first, so nearer ones blend over them.
        particleDepth_.resize(particles.size());
        for (size_t i = 0; i < particles.size(); ++i) {
          const float depth = Dot(world[i] - view.position, view.forward);
          // NaN compares false with everything, which would break the ordering std::sort needs.
          particleDepth_[i] = std::isfinite(depth) ? depth : 0.0f;
        }
        std::sort(particleOrder_.begin(), particleOrder_.end(),
                  [&](uint32_t a, uint32_t b) { return particleDepth_[a] > particleDepth_[b]; });
      }
      for (uint32_t index : particleOrder_) {
        const Particle& p = particles[index];
        // A negative or non-finite size becomes 0. The quad is still written, with no area, so the
        // item's quad count matches its particles.
        const float half = (std::isfinite(p.size) ? std::max(p.size, 0.0f) : 0.0f) * 0.5f;
        const Vec3 r = view.right * half, u = view.up * half, c = world[index];
        const uint8_t color[4] = {ToByte(p.color.r), ToByte(p.color.g), ToByte(p.color.b), ToByte(p.color.a)};
        put(c - r - u, {0, 0}, color);
        put(c + r - u, {1, 0}, color);
        put(c + r + u, {1, 1}, color);
        put(c - r + u, {0, 1}, color);
      }
    }
    item->quadCount = static_cast<GLint>(quadVertices_.size() / 4) - item->firstQuad;
  }
  if (quadVertices_.empty()) return;

  const auto quads = static_cast<GLint>(quadVertices_.size() / 4);
  glBindVertexArray(quadArray_);
  // The pattern is the same for all quads, so it only grows, by doubling: 600 quads take the
  // capacity from 256 to 512 to 1024. Later passes with fewer quads reuse it.
  if (quads > quadIndexCapacity_) {
    GLint capacity = std::max<GLint>(quadIndexCapacity_, 256);
    while (capacity < quads) capacity *= 2;
    std::vector<uint32_t> indices(static_cast<size_t>(capacity) * 6);
    for (GLint q = 0; q < capacity; ++q) {
      const auto base = static_cast<uint32_t>(q) * 4;
      // Corners go bottom-left, bottom-right, top-right, top-left: clockwise as seen.
      const uint32_t quad[6] = {base, base + 3, base + 2, base, base + 2, base + 1};
      std::copy(quad, quad + 6, indices.begin() + static_cast<ptrdiff_t>(q) * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    quadIndexCapacity_ = capacity;
  }
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  // Gives the buffer new storage each pass, so quads of an earlier camera that the GPU has yet to
  // draw are not overwritten.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices_.size() * sizeof(QuadVertex)),
               quadVertices_.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
}

void GlRenderer::DrawItems(const CameraView& view) {
  // Camera uniforms once per program and pass, when the pass first draws with the program.
  ++cameraPass_;
  program_ = nullptr;
  bool culling = false, clockwise = true;
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  GLuint boundArray = 0;
  glBindVertexArray(0);

  for (size_t i = 0; i < visible_.size(); ++i) {
    const DrawItem& item = *visible_[i];
    const Material& material = *item.material;
    const bool lit = material.shader == ShaderKind::lit || material.shader == ShaderKind::transparent;
    const std::shared_ptr<Texture2D>* image = item.texture;
    const bool textured = image != nullptr && *image != nullptr;
    const bool blended = item.blend != Blend::opaque;
    const bool depthFade = blended && depthReady_ && material.depthFadeDistance > 0;
    ProgramSlot& slot = Program(ProgramIndex(lit, textured, blended, item.geometry == Geometry::quads,
                                             material.vertexLighting, depthFade));
    const GlProgram& program = slot.program;
    if (!program.valid()) continue;
    if (program_ != &program) {
      program.Use();
      program_ = &program;
    }
    if (slot.cameraPass != cameraPass_) {
      slot.cameraPass = cameraPass_;
      glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, &view.viewProjection.m[0][0]);
      glUniform3f(program.Uniform("uCameraPosition"), view.position.x, view.position.y, view.position.z);
      glUniform3f(program.Uniform("uKeyDirection"), view.keyDirection.x, view.keyDirection.y, view.keyDirection.z);
      glUniform3f(program.Uniform("uFillDirection"), view.fillDirection.x, view.fillDirection.y, view.fillDirection.z);
    }
    SetBlend(item.blend);
    if (textured) {
      const GLuint texture = textures_.Get(*image);
      if (texture != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture_ = texture;
      }
    }
    // Material uniforms only when the material (or the way they apply) changes.
    const bool premultiply = item.blend == Blend::additive;
    if (slot.material != &material || slot.tiling != item.materialTiling || slot.premultiply != premultiply) {
      slot.material = &material;
      slot.tiling = item.materialTiling;
      slot.premultiply = premultiply;
      const Color c = material.color;
      const Color e = material.emissionColor;
      glUniform4f(program.Uniform("uColor"), c.r, c.g, c.b, c.a);
      glUniform3f(program.Uniform("uEmission"), e.r, e.g, e.b);
      if (item.materialTiling) {
        glUniform4f(program.Uniform("uTexTransform"), material.mainTextureScale.x, material.mainTextureScale.y,
                    material.mainTextureOffset.x, material.mainTextureOffset.y);
      } else {
        glUniform4f(program.Uniform("uTexTransform"), 1, 1, 0, 0);
      }
      glUniform1f(program.Uniform("uPremultiply"), premultiply ? 1.0f : 0.0f);
      if (depthFade) {
        glUniform3f(program.Uniform("uDepthFade"), view.depthA, view.depthB, 1.0f / material.depthFadeDistance);
      }
    }

    // Back faces are skipped where they can never show: closed meshes seen from outside
    // (or every mesh, when asked). Quads are two-sided.
    Mat4 inverse;
    if (item.geometry == Geometry::mesh) inverse = item.model.Inverse();
    const bool cull = item.geometry == Geometry::mesh && (cullBackFaces || BackFacesHidden(view, item, inverse));
    if (cull != culling) {
      culling = cull;
      if (cull) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    // Left-handed world seen through a GL projection: outward triangles wind clockwise on
    // screen, unless the placement mirrors them.
    const bool cw = !(item.geometry == Geometry::mesh && item.mirrored);
    if (cw != clockwise) {
      clockwise = cw;
      glFrontFace(cw ? GL_CW : GL_CCW);
    }

    if (item.geometry == Geometry::mesh) {
      if (boundArray != item.mesh->vertexArray) {
        glBindVertexArray(item.mesh->vertexArray);
        boundArray = item.mesh->vertexArray;
      }
      float normalMatrix[9];
      NormalMatrix(inverse, normalMatrix);
      glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, &item.model.m[0][0]);
      glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, normalMatrix);
      const GlMeshCache::SubMeshRange& range = item.mesh->subMeshes[static_cast<size_t>(item.subMesh)];
      GlDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                     GlByteOffset(static_cast<size_t>(range.firstIndex) * sizeof(uint32_t)));
      ++stats_.drawCalls;
      stats_.triangles += range.indexCount / 3;
      continue;
    }

    // Quads: runs of neighbours in draw order with the same look become one draw.
    GLint quads = item.quadCount;
    while (i + 1 < visible_.size()) {
      const DrawItem& next = *visible_[i + 1];
      const std::shared_ptr<Texture2D>* nextTexture = next.texture;
      const bool sameTexture = (item.texture ? item.texture->get() : nullptr) == (nextTexture ? nextTexture->get() : nullptr);
      if (next.geometry != Geometry::quads || next.material != item.material || !sameTexture ||
          next.materialTiling != item.materialTiling || next.firstQuad != item.firstQuad + quads) {
        break;
      }
      quads += next.quadCount;
      ++i;
    }
    if (quads == 0) continue;
    if (boundArray != quadArray_) {
      glBindVertexArray(quadArray_);
      boundArray = quadArray_;
    }
    const Mat4 identity;
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, &identity.m[0][0]);
    glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, kIdentity3);
    GlDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT,
                   GlByteOffset(static_cast<size_t>(item.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += quads * 2;
  }
  glBindVertexArray(0);
  SetBlend(Blend::opaque);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
}

// ---------------------------------------------------------------------------
// Offscreen pictures

namespace {

// Whether renderbuffers (and, with `texture`, a texture) of w × h pixels fit the GPU's limits;
// `problem` says why not.
// Whether a target of w × h fits the GPU's limits for what it is made of: renderbuffers,
// textures, or both. Otherwise `problem` says so.
enum class TargetParts { renderbuffers, textures, both };
bool FitsGpu(int w, int h, TargetParts parts, std::string& problem) {
  GLint maxSize = std::numeric_limits<GLint>::max();
  if (parts != TargetParts::textures) glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (parts != TargetParts::renderbuffers) {
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    maxSize = std::min(maxSize, maxTexture);
  }
  if (w <= maxSize && h <= maxSize) return true;
  problem = std::to_string(w) + "x" + std::to_string(h) + " is larger than the GPU allows (" + std::to_string(maxSize) + ")";
  return false;
}

// Unbinds the framebuffer just set up and says whether it is complete; otherwise `problem`
// names it (`what` framebuffer incomplete). WebGL 2 is not asked: the targets made here
// (RGBA8 with DEPTH_COMPONENT24, a DEPTH_COMPONENT24 texture alone, multisampled RGBA8 and
// depth of one size, each within the limits) are always complete there, and asking would
// wait for every frame the GPU is still drawing.
bool FinishFramebuffer(const char* what, std::string& problem) {
#if defined(__EMSCRIPTEN__)
  const GLenum status = GL_FRAMEBUFFER_COMPLETE;
#else
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
#endif
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  problem = std::string(what) + " framebuffer incomplete (status " + std::to_string(status) + ")";
  return false;
}

}  // namespace

bool GlRenderer::Offscreen::Ensure(int w, int h, std::string& problem) {
  if (framebuffer != 0 && w == width && h == height) return true;
  if (!FitsGpu(w, h, TargetParts::both, problem)) return false;
  if (framebuffer == 0) {
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &color);
    glGenRenderbuffers(1, &depth);
  }
  // A texture for colour, so the scaled 3D picture can be drawn onto the screen.
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (!FinishFramebuffer("offscreen", problem)) {
    width = height = 0;
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool GlRenderer::DepthTarget::Ensure(int w, int h, std::string& problem) {
  if (framebuffer != 0 && w == width && h == height) return true;
  if (!FitsGpu(w, h, TargetParts::textures, problem)) return false;
  if (framebuffer == 0) {
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &depth);
  }
  // Read texel by texel (texelFetch), so no filtering and no comparison.
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (!FinishFramebuffer("depth", problem)) {
    width = height = 0;
    return false;
  }
  width = w;
  height = h;
  return true;
}

void GlRenderer::DepthTarget::Release() {
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (depth != 0) glDeleteTextures(1, &depth);
  framebuffer = depth = 0;
  width = height = 0;
}

bool GlRenderer::Multisampled::Ensure(int w, int h, int sampleCount, std::string& problem) {
  if (framebuffer != 0 && w == width && h == height && sampleCount == samples) return true;
  if (!FitsGpu(w, h, TargetParts::renderbuffers, problem)) return false;
  if (framebuffer == 0) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (!FinishFramebuffer("multisampled", problem)) {
    width = height = samples = 0;
    return false;
  }
  width = w;
  height = h;
  samples = sampleCount;
  return true;
}

void GlRenderer::Multisampled::Release() {
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (color != 0) glDeleteRenderbuffers(1, &color);
  if (depth != 0) glDeleteRenderbuffers(1, &depth);
  framebuffer = color = depth = 0;
  width = height = samples = 0;
}

void GlRenderer::Offscreen::Release() {
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (color != 0) glDeleteTextures(1, &color);
  if (depth != 0) glDeleteRenderbuffers(1, &depth);
  framebuffer = color = depth = 0;
  width = height = 0;
}

void GlRenderer::WarnUndrawnDepthModes(const Camera& camera) {
  const int undrawn = kDepthTextureDepthNormals | kDepthTextureMotionVectors;
  if ((camera.depthTextureMode & undrawn) == 0 || warnedDepthModes_) return;
  warnedDepthModes_ = true;
  Debug::LogWarning("GL: camera '" + camera.gameObject().name +
                    "' asks for depth-normals or motion-vector textures, which this renderer does not draw");
}

// Checks the setting on each frame but warns once. NaN fails both comparisons and ends at 1, as do
// 0, negative values and values above 1.
float GlRenderer::RenderScaleInUse() {
  const float scale = renderScale;
  if (scale >= kMinimumRenderScale && scale <= 1) return scale;
  // Too small a picture clamps to the smallest; nonsense (zero, negative, NaN) to full size.
  const float used = scale > 0 && scale < kMinimumRenderScale ? kMinimumRenderScale : 1.0f;
  if (!warnedRenderScale_) {
    warnedRenderScale_ = true;
    Debug::LogWarning("GL: renderScale " + std::to_string(scale) + " is outside " +
                      std::to_string(kMinimumRenderScale) + " to 1; using " + std::to_string(used));
  }
  return used;
}

int GlRenderer::SamplesInUse() const {
  if (msaaSamples <= 1 || maxSamples_ <= 1) return 0;
  return std::min(msaaSamples, maxSamples_);
}

// ---------------------------------------------------------------------------
// Frames

void GlRenderer::RenderFrame(int framebufferWidth, int framebufferHeight) {
  if (!initialized_) return;
  if (framebufferWidth <= 0 || framebufferHeight <= 0) {
    Debug::LogWarning("GL: RenderFrame: framebuffer " + std::to_string(framebufferWidth) + "x" +
                      std::to_string(framebufferHeight) + " has no pixels; nothing drawn");
    return;
  }
  stats_ = {};
  const uint64_t uploadsBefore = textures_.uploads();
  const int scene = Engine::Exists() ? Engine::Current().sceneLoadCount() : 0;
  textures_.Collect(scene);
  meshes_.Collect(scene);
  lastWidth_ = framebufferWidth;
  lastHeight_ = framebufferHeight;
  currentFramebuffer_ = 0;

  GatherScene();
  std::vector<Camera*> cameras = Engine::Exists() ? Camera::allCameras() : std::vector<Camera*>{};
  // The cameras draw into a smaller picture when renderScale asks for one; it is stretched
  // over the screen before the overlay canvases, which stay sharp at full size.
  // With multisampling they draw into a multisampled picture of that size, resolved into the
  // scaled one (at full size a copy of the screen's size) before the stretch.
  const float scale = RenderScaleInUse();
  const int samples = SamplesInUse();
  int width = framebufferWidth, height = framebufferHeight;
  if (scale < 1 || samples > 1) {
    width = std::max(1, static_cast<int>(std::lround(static_cast<float>(framebufferWidth) * scale)));
    height = std::max(1, static_cast<int>(std::lround(static_cast<float>(framebufferHeight) * scale)));
    std::string problem;
    if (!scaled_.Ensure(width, height, problem)) {
      if (!warnedRenderScale_) {
        warnedRenderScale_ = true;
        Debug::LogWarning("GL: renderScale: " + problem + "; drawing at full size");
      }
      width = framebufferWidth;
      height = framebufferHeight;
    } else if (samples > 1 && !multisampled_.Ensure(width, height, samples, problem)) {
      if (!warnedSamples_) {
        warnedSamples_ = true;
        Debug::LogWarning("GL: msaaSamples " + std::to_string(samples) + ": " + problem + "; drawing without");
      }
      currentFramebuffer_ = scaled_.framebuffer;
    } else {
      currentFramebuffer_ = samples > 1 ? multisampled_.framebuffer : scaled_.framebuffer;
    }
  }
  ResetState(width, height);
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The last camera's canvases are drawn after the stretch, at full size, so that text stays
  // sharp: nothing else comes between them and the 3D (canvases are not depth-tested), while
  // an earlier camera's may be drawn over by a later camera and stay in the picture.
  const bool scaledPicture = currentFramebuffer_ != 0;
  bool first = true;
  for (Camera* camera : cameras) {
    WarnUndrawnDepthModes(*camera);
    ResetState(width, height);
    if (first) {
      const Color bg = camera->backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, bg.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      first = false;
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    DrawCamera(MakeView(*camera, width, height));
    if (!scaledPicture || camera != cameras.back()) ui_->DrawCameraCanvases(*camera, width, height);
  }
  if (currentFramebuffer_ != 0 && currentFramebuffer_ == multisampled_.framebuffer) {
    // Resolve: each pixel the average of its samples.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled_.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    currentFramebuffer_ = scaled_.framebuffer;
  }
  if (currentFramebuffer_ != 0) {
    // Stretch the scaled picture over the whole screen: one triangle past the corners.
    currentFramebuffer_ = 0;
    ResetState(framebufferWidth, framebufferHeight);
    glDisable(GL_DEPTH_TEST);
    upscale_.Use();
    glBindTexture(GL_TEXTURE_2D, scaled_.color);
    glBindVertexArray(upscaleArray_);
    GlDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ++stats_.drawCalls;
    ++stats_.triangles;
  }
  ResetState(framebufferWidth, framebufferHeight);
  if (scaledPicture && !cameras.empty()) ui_->DrawCameraCanvases(*cameras.back(), framebufferWidth, framebufferHeight);
  ui_->DrawOverlayCanvases(framebufferWidth, framebufferHeight);
  stats_.textureUploads = static_cast<int>(textures_.uploads() - uploadsBefore);
  if (fenceFrames) FenceFrame();
}

bool GlRenderer::DrawPicture(Camera& camera, Texture2D& target, const char* caller) {
  if (!initialized_) {
    Debug::LogWarning(std::string("GL: ") + caller + ": the renderer is not initialised; '" + target.name +
                      "' left as it was");
    return false;
  }
  const int width = target.width(), height = target.height();
  std::string problem;
  if (!picture_.Ensure(width, height, problem)) {
    Debug::LogWarning(std::string("GL: ") + caller + ": " + problem + "; '" + target.name + "' left as it was");
    return false;
  }

  stats_ = {};
  const uint64_t uploadsBefore = textures_.uploads();
  GatherScene();
  currentFramebuffer_ = picture_.framebuffer;
  ResetState(width, height);
  const Color bg = camera.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  WarnUndrawnDepthModes(camera);
  DrawCamera(MakeView(camera, width, height));
  stats_.textureUploads = static_cast<int>(textures_.uploads() - uploadsBefore);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return true;
}

void GlRenderer::EndPicture() {
  currentFramebuffer_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (lastWidth_ > 0) glViewport(0, 0, lastWidth_, lastHeight_);
}

bool GlRenderer::RenderCameraToTexture(Camera& camera, Texture2D& target) {
  if (!DrawPicture(camera, target, "RenderCameraToTexture")) return false;
  const int width = target.width(), height = target.height();
  // Read into a buffer of our own first: a failed draw must not leave half a picture.
  readback_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
  EndPicture();
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Debug::LogWarning("GL: RenderCameraToTexture: GL error " + std::to_string(error) + " while drawing '" +
                      target.name + "'; left as it was");
    return false;
  }
  // Rows come bottom to top, the image's own order.
  return target.SetData(readback_);
}

bool GlRenderer::RenderCameraToGpuTexture(Camera& camera, const std::shared_ptr<Texture2D>& target,
                                          const PictureFilter& filter) {
  if (!target) return false;
  if (initialized_ && !FilterPrograms()) {
    Debug::LogWarning("GL: RenderCameraToGpuTexture: the filter programs did not build; '" + target->name +
                      "' left as it was");
    return false;
  }
  const int supersample = std::clamp(filter.supersample, 1, kMaxPictureSupersample);
  const int width = target->width(), height = target->height();
  // Only its size and name are used: its pixels are never made.
  Texture2D big(width * supersample, height * supersample, target->name);
  if (!DrawPicture(camera, big, "RenderCameraToGpuTexture")) return false;
  std::string problem;
  if (!filtered_.Ensure(width, height, problem)) {
    EndPicture();
    Debug::LogWarning("GL: RenderCameraToGpuTexture: " + problem + "; '" + target->name + "' left as it was");
    return false;
  }
  // Filtered down: colour weighted by coverage, into a picture of the target's size.
  currentFramebuffer_ = filtered_.framebuffer;
  ResetState(width, height);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(upscaleArray_);
  downsample_.Use();
  glUniform1i(downsample_.Uniform("uSupersample"), supersample);
  glBindTexture(GL_TEXTURE_2D, picture_.color);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The outline behind the shape, into the target's own texture, where the UI samples it.
  const GLuint texture = textures_.Produce(target);
  if (targetFramebuffer_ == 0) glGenFramebuffers(1, &targetFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  currentFramebuffer_ = targetFramebuffer_;
  ResetState(width, height);
  glDisable(GL_DEPTH_TEST);
  sticker_.Use();
  glUniform1i(sticker_.Uniform("uReach"), std::max(0, filter.outlinePixels));
  glUniform4f(sticker_.Uniform("uOutline"), filter.outlineColor.r, filter.outlineColor.g, filter.outlineColor.b,
              filter.outlineColor.a);
  glBindTexture(GL_TEXTURE_2D, filtered_.color);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  program_ = nullptr;
  stats_.drawCalls += 2;
  stats_.triangles += 2;
  EndPicture();
  return true;
}

void GlRenderer::DropPendingRead(bool keepBuffer) {
  if (pending_.fence != nullptr) glDeleteSync(pending_.fence);
  if (!keepBuffer && pending_.buffer != 0) glDeleteBuffers(1, &pending_.buffer);
  pending_ = {keepBuffer ? pending_.buffer : 0u, nullptr, nullptr, 0, 0};
}

bool GlRenderer::StartCameraToTexture(Camera& camera, Texture2D& target) {
  if (initialized_) DropPendingRead(true);
  if (!DrawPicture(camera, target, "StartCameraToTexture")) return false;
  const int width = target.width(), height = target.height();
  if (pending_.buffer == 0) glGenBuffers(1, &pending_.buffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, pending_.buffer);
  glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr, GL_STREAM_READ);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  pending_.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  EndPicture();
  if (pending_.fence == nullptr) {
    Debug::LogWarning("GL: StartCameraToTexture: no fence for the read of '" + target.name + "'; left as it was");
    return false;
  }
  pending_.target = &target;
  pending_.width = width;
  pending_.height = height;
  return true;
}

GlRenderer::PictureRead GlRenderer::FinishCameraToTexture(Texture2D& target) {
  if (!initialized_ || pending_.fence == nullptr || pending_.target != &target ||
      pending_.width != target.width() || pending_.height != target.height()) {
    Debug::LogWarning("GL: FinishCameraToTexture: no read of '" + target.name + "' under way; left as it was");
    return PictureRead::failed;
  }
  const GLenum wait = glClientWaitSync(pending_.fence, 0, 0);
  if (wait == GL_TIMEOUT_EXPIRED) return PictureRead::waiting;
  const size_t bytes = static_cast<size_t>(pending_.width) * static_cast<size_t>(pending_.height) * 4;
  readback_.resize(bytes);
  bool read = wait != GL_WAIT_FAILED;
  if (read) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pending_.buffer);
#if defined(__EMSCRIPTEN__)
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), readback_.data());
#else
    if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT)) {
      std::memcpy(readback_.data(), mapped, bytes);
      read = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    } else {
      read = false;
    }
#endif
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  DropPendingRead(true);
#if defined(__EMSCRIPTEN__)
  // In WebGL asking for errors waits for every frame still being drawn: a failed draw or
  // read leaves a picture of nothing, which the next picture or a restart draws again.
  const GLenum error = GL_NO_ERROR;
#else
  const GLenum error = glGetError();
#endif
  if (!read || error != GL_NO_ERROR) {
    Debug::LogWarning("GL: FinishCameraToTexture: " +
                      (read ? "GL error " + std::to_string(error) : std::string("the read-back failed")) +
                      " while drawing '" + target.name + "'; left as it was");
    return PictureRead::failed;
  }
  return target.SetData(readback_) ? PictureRead::done : PictureRead::failed;
}

// Reads part of the last frame from the screen's framebuffer as RGB. The origin is bottom-left and
// the rows come bottom to top, as GL delivers them. On failure `rgb` is left empty, since it is
// cleared first.
bool GlRenderer::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
  rgb.clear();
  if (!initialized_) {
    Debug::LogWarning("GL: ReadPixels: the renderer is not initialised");
    return false;
  }
  // The bounds are those of the last RenderFrame(). Before the first frame they are 0, so any
  // rectangle is refused.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > lastWidth_ || y + height > lastHeight_) {
    Debug::LogWarning("GL: ReadPixels: rectangle (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      std::to_string(width) + "x" + std::to_string(height) + ") is not inside the " +
                      std::to_string(lastWidth_) + "x" + std::to_string(lastHeight_) + " frame");
    return false;
  }
  // RGBA bytes is the one read-back format every GL ES 3 and WebGL 2 device offers.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Debug::LogWarning("GL: ReadPixels: GL error " + std::to_string(error));
    return false;
  }
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // Drops the alpha byte of each pixel: pixel 2 moves from bytes 8 to 10 into bytes 6 to 8.
  for (size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  return true;
}

bool GlScreenReadback::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
  GlRenderer* renderer = Engine::Exists() ? Engine::Current().FindSystem<GlRenderer>() : nullptr;
  return renderer != nullptr && renderer->ReadPixels(x, y, width, height, rgb);
}

}  // namespace egg
