// The 3D renderer on OpenGL ES 3.0 (WebGL 2 on the web): draws every camera's view of the
// scene's mesh renderers, sprites and particles, then hands each camera's canvases and the
// overlay canvases to the UI renderer. An engine system: Engine::Current().System<GlRenderer>().
//
// A frame, camera by camera in increasing depth: clear (the first camera to its background
// colour, later ones depth only), opaque surfaces front to back, then blended ones back to
// front (ties by Renderer::sortingOrder), then that camera's canvases; the overlay canvases
// come last. docs/rendering.md tells the whole story.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_mesh_cache.h"
#include "platform/gl/gl_look.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_texture_cache.h"
#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/render/material.h"
#include "platform/render/screen_capture.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"

namespace egg {

class GlUiRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

// What the last RenderFrame (or RenderCameraToTexture) sent to the GPU.
struct GlFrameStats {
  int drawCalls = 0;       // glDraw* calls of the 3D passes and of stretching a scaled picture
                           // over the screen (the UI renderer counts its own)
  int triangles = 0;       // triangles in those draws (a quad is two)
  int textureUploads = 0;  // images sent to the GPU because they were new or changed
};

class GlRenderer final : public EngineSystem {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // RunPhase(render) draws the frame into the default framebuffer at Screen size when set.
  bool autoRender = true;
  // Skip the back faces of every mesh (they wind outward: Cross(b - a, c - a) points out).
  // Off by default, since open shells such as molds show their inside; the back faces of
  // closed meshes seen from outside are skipped either way.
  bool cullBackFaces = false;
  // The cameras' resolution as a fraction of the framebuffer's, kMinimumRenderScale..1. Below
  // 1 the 3D (with the camera canvases) is drawn into a smaller picture that is stretched
  // over the screen before the overlay canvases: on a software rasteriser the cost of a
  // frame follows its pixel count. Values outside the range are clamped with a warning.
  float renderScale = 1;
  static constexpr float kMinimumRenderScale = 0.25f;
  // Samples per pixel of the 3D (multisample antialiasing). 0 or 1: drawn straight into the
  // framebuffer. 2 and more: the cameras (with their canvases) draw into a multisampled
  // picture of the 3D's size, resolved into the render-scale picture and stretched (or
  // copied) over the screen before the overlay canvases; more than the driver offers uses its
  // most (maxSamples()). Every sample costs a software rasteriser about a pixel's work.
  int msaaSamples = 0;
  // What the driver offers, known after Initialize: the most samples a multisampled colour
  // picture may have (0: none), and whether it rasterises on the CPU (Mesa's llvmpipe or
  // softpipe, SwiftShader), read from its GL_RENDERER name.
  int maxSamples() const { return maxSamples_; }
  bool softwareRasterizer() const { return softwareRasterizer_; }
  const std::string& rendererName() const { return rendererName_; }
  // Whether a driver of that GL_RENDERER name draws on the CPU.
  static bool IsSoftwareRasterizer(std::string_view rendererName);

  // Builds the buffers and the plainest program; a GL ES 3 context must be current. Returns
  // false with a log line when that program does not build; until it succeeds nothing is
  // drawn. Every other program is built when a surface first needs it.
  bool Initialize();
  // Builds one program that no surface has needed yet, so that a later frame does not wait
  // for its compile: for the frames after the first. False when none is left (or before
  // Initialize); each call costs one compile and link.
  bool WarmUpNextProgram();
  bool initialized() const { return initialized_; }
  // Building programs without waiting for the GPU, for WebGL (where asking the driver
  // anything waits until the GPU process has done every command sent before): Start hands
  // up to `most` of the programs no surface has needed yet (and RenderCameraToGpuTexture's
  // two) to the driver, compile and link, asking nothing, and returns how many; Finish asks
  // how the started ones went, as many as `budgetSeconds` allows (one at least), leaving
  // those the driver says are still linking (KHR_parallel_shader_compile), and returns how
  // many are left. Call Finish when GpuCaughtUp(), so that asking is quick; the first
  // question waits for the links, so start a few at a time. A surface that needs a program
  // only started finishes it then and there.
  int StartProgramBuilds(int most);
  int FinishProgramBuilds(double budgetSeconds);
  int programBuildsPending() const;
  // With fenceFrames, each RenderFrame ends with a fence, and GpuCaughtUp says whether the
  // GPU has drawn the last frame fenced (true when none is): without waiting, but in WebGL a
  // fence is only seen passed between the browser's tasks, so ask at the next frame.
  bool fenceFrames = false;
  bool GpuCaughtUp();
  // Deletes every GL object (context current); Initialize may be called again afterwards.
  void Release();

  void RunPhase(FramePhase phase) override;

  // Draws every active and enabled camera into the default framebuffer of that size
  // (pixels), then the overlay canvases. Nothing happens before Initialize.
  void RenderFrame(int framebufferWidth, int framebufferHeight);
  // Draws `camera` alone (active or not, from its transform) into an offscreen picture of
  // the target's size and reads it back into the target's pixels (rows bottom to top,
  // RGBA8, alpha kept: 0 where nothing was drawn over a background of alpha 0), then calls
  // MarkChanged. No canvases. False with a log line when it cannot.
  bool RenderCameraToTexture(Camera& camera, Texture2D& target);
  // The same in two halves, so that the CPU never waits for the GPU (a read-back in WebGL
  // waits for every frame still being drawn): Start draws and starts the read into a buffer
  // behind a fence; Finish, asked again in a later frame (the fence is only seen passed
  // between the browser's tasks), hands the pixels over once the GPU is through. One picture
  // at a time: a Start drops the read under way. False / failed with a log line when it
  // cannot (the target is then left as it was).
  enum class PictureRead { done, failed, waiting };
  bool StartCameraToTexture(Camera& camera, Texture2D& target);
  PictureRead FinishCameraToTexture(Texture2D& target);
  // Draws `camera` alone into `target`'s GPU copy (the texture the renderers sample for it)
  // and never reads it back, so the CPU never waits for the GPU: at `supersample` times the
  // target's size, filtered down with colour weighted by coverage, then an outline of
  // `outlinePixels` in `outlineColor` laid behind the shape (soft in its last pixel). The
  // target's own pixels stay as they were; a later change to them replaces the GPU picture,
  // and so does a new context (Release). False with a log line when it cannot.
  struct PictureFilter {
    int supersample = 1;  // 1..kMaxPictureSupersample
    int outlinePixels = 0;
    Color outlineColor = Color::White();
  };
  static constexpr int kMaxPictureSupersample = 4;
  bool RenderCameraToGpuTexture(Camera& camera, const std::shared_ptr<Texture2D>& target, const PictureFilter& filter);
  // The default framebuffer's pixels in the rectangle (pixels from the bottom-left corner)
  // as 24-bit RGB rows, bottom to top. False (and `rgb` emptied) with a warning when the
  // rectangle is empty or leaves the last frame drawn.
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb);

  const GlFrameStats& stats() const { return stats_; }
  // Shared with the UI renderer, so a texture is uploaded once for both.
  GlTextureCache& textureCache() { return textures_; }
  GlMeshCache& meshCache() { return meshes_; }

 private:
  enum class Blend { opaque, alpha, additive };
  enum class Geometry { mesh, quads };

  // One surface to draw for the current camera.
  struct DrawItem {
    Geometry geometry = Geometry::mesh;
    const Material* material = nullptr;           // never null: a default stands in
    const std::shared_ptr<Texture2D>* texture = nullptr;  // null pointer or null texture: white
    bool materialTiling = true;  // the material's tiling and offset apply (not to sprites)
    Blend blend = Blend::opaque;
    int queue = 0;
    int sortingOrder = 0;
    int layer = 0;
    uint32_t order = 0;        // gathering order, the last tie-break
    Vec3 center;               // world units, for the distance to the camera
    float radius = -1;         // world units of a bounding sphere; below 0: never culled
    float minScale = 0;        // the placement's smallest axis scale (meshes)
    // Meshes.
    const GlMeshCache::GpuMesh* mesh = nullptr;
    int subMesh = 0;
    Mat4 model;
    bool mirrored = false;  // the placement turns the winding round (negative determinant)
    // Quads: a sprite (its four world corners) or a particle system.
    int sprite = -1;                       // into spriteQuads_
    const ParticleSystem* particles = nullptr;
    size_t firstParticle = 0;              // into particleWorld_
    GLint firstQuad = 0;                   // filled while the camera's quads are built
    GLint quadCount = 0;
    int64_t depthKey = 0;                  // quantised distance along the view
  };
  struct QuadVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
  };
  struct SpriteQuadWorld {
    Vec3 corners[4];
    Vec2 uv[4];
    Color color;
  };
  // A framebuffer of its own: colour texture and depth, of one size at a time.
  struct Offscreen {
    GLuint framebuffer = 0;
    GLuint color = 0;  // texture
    GLuint depth = 0;  // renderbuffer
    int width = 0;     // pixels
    int height = 0;
    // Makes (or resizes) it; false with `problem` filled when the GPU refuses.
    bool Ensure(int w, int h, std::string& problem);
    void Release();
  };
  // A multisampled colour and depth pair (renderbuffers), resolved into an Offscreen.
  struct Multisampled {
    GLuint framebuffer = 0;
    GLuint color = 0;  // renderbuffers
    GLuint depth = 0;
    int width = 0;     // pixels
    int height = 0;
    int samples = 0;
    bool Ensure(int w, int h, int sampleCount, std::string& problem);
    void Release();
  };
  // A depth texture alone (no colour), one texel per pixel of the camera's target.
  struct DepthTarget {
    GLuint framebuffer = 0;
    GLuint depth = 0;  // texture
    int width = 0;     // pixels
    int height = 0;
    bool Ensure(int w, int h, std::string& problem);
    void Release();
  };
  struct CameraView {
    Mat4 viewProjection;
    // The camera renders a depth texture (kDepthTextureDepth) this pass, and the projection's
    // z row that turns its values back into distances: clip z = depthA × eye z + depthB.
    bool depthTexture = false;
    float depthA = 1, depthB = 0;
    int width = 0, height = 0;  // the target, pixels
    Vec3 position;
    Vec3 forward, right, up;
    Vec3 keyDirection, fillDirection;  // towards the lights, world space
    int cullingMask = ~0;
    // World units from the eye to the near plane's farthest corner: a surface nearer than
    // this may be cut open by the near plane.
    float nearReach = 0;
    float planes[6][4];  // frustum planes (a, b, c, d): inside where a x + b y + c z + d >= 0
  };

  // Everything the scene asks to draw this frame, independent of the camera.
  void GatherScene();
  void GatherMeshRenderer(MeshRenderer& renderer, uint32_t& order);
  void GatherSprite(const SpriteRenderer& renderer, uint32_t& order);
  void GatherParticles(const ParticleSystem& system, uint32_t& order);
  // Camera set-up for a target of width × height pixels.
  CameraView MakeView(const Camera& camera, int width, int height) const;
  // One camera's 3D pass into the bound framebuffer (viewport already set).
  void DrawCamera(const CameraView& view);
  // The opaque meshes of visible_ into depth_, within the screen box of the blended surfaces
  // that read it, then back to the pass's framebuffer with the depth texture bound on unit 1.
  // False (nothing drawn) when no such surface is in view or the GPU refuses the target.
  bool DrawDepthTexture(const CameraView& view);
  // The pixels (x, y, width, height) that the visible depth-faded surfaces may cover, from
  // their bounding spheres (the whole target when one reaches behind the eye); false when
  // none is visible.
  bool DepthReadersBox(const CameraView& view, int box[4]) const;
  // One warning per renderer for depth-texture flags it does not draw.
  void WarnUndrawnDepthModes(const Camera& camera);
  // Sprite and particle quads of the visible items, in draw order, into the quad buffer.
  void BuildQuads(const CameraView& view);
  void DrawItems(const CameraView& view);
  void SetBlend(Blend blend);
  void ResetState(int width, int height);
  float RenderScaleInUse();
  int SamplesInUse() const;

  static Blend BlendOf(const Material& material);
  static bool Visible(const CameraView& view, const DrawItem& item);
  // A closed mesh whose back faces cannot show from this eye: it lies outside the mesh's
  // box (grown by the near plane's reach). `inverse` is the item's world-to-local matrix.
  static bool BackFacesHidden(const CameraView& view, const DrawItem& item, const Mat4& inverse);

  bool initialized_ = false;
  // One program per look: lit or not, textured or plain colour, blended or opaque, with a
  // colour per vertex (quads) or not (meshes); and the lit mesh looks lit at the vertices
  // (Material::vertexLighting).
  struct ProgramSlot {
    GlProgram program;
    // The material whose uniforms it holds, and how they were set (reset each pass).
    const Material* material = nullptr;
    bool tiling = true;
    bool premultiply = false;
    bool attempted = false;  // Build was called (valid() tells whether it worked)
    uint64_t cameraPass = 0;  // the camera pass whose uniforms it holds
  };
  uint64_t cameraPass_ = 0;  // counts the camera passes drawn
  static constexpr int kProgramCount = 28;
  static constexpr int kFirstVertexLit = 16;
  static constexpr int kFirstDepthFade = 20;  // blended, lit per pixel or unlit
  static int ProgramIndex(bool lit, bool textured, bool blended, bool vertexColor, bool vertexLit,
                          bool depthFade = false) {
    if (blended && depthFade) return kFirstDepthFade + (lit ? 4 : 0) + (textured ? 2 : 0) + (vertexColor ? 1 : 0);
    if (lit && vertexLit && !vertexColor) return kFirstVertexLit + (textured ? 2 : 0) + (blended ? 1 : 0);
    return (lit ? 8 : 0) + (textured ? 4 : 0) + (blended ? 2 : 0) + (vertexColor ? 1 : 0);
  }
  ProgramSlot programs_[kProgramCount];
  // Compiles and links program `index` (its samplers set); false with the driver's log line.
  // In two halves: Start (nothing asked of the driver) and Finish.
  bool BuildProgram(int index);
  bool StartProgram(int index);
  bool FinishProgram(int index);
  // RenderCameraToGpuTexture's programs, built (finished) now where they are not yet.
  bool FilterPrograms();
  bool FinishFilterProgram(GlProgram& program);
  void FenceFrame();
  // The slot of program `index`, built first if no one has asked for it; a program that did
  // not build is tried once and then reads as invalid.
  ProgramSlot& Program(int index);
  GlTextureCache textures_;
  GlMeshCache meshes_;
  std::unique_ptr<GlUiRenderer> ui_;  // the canvases
  GLuint quadArray_ = 0;
  GLuint quadBuffer_ = 0;
  GLuint quadIndexBuffer_ = 0;
  GLint quadIndexCapacity_ = 0;  // quads the index buffer holds
  Offscreen picture_;  // RenderCameraToTexture's
  Offscreen scaled_;   // the 3D at renderScale (and the resolved multisampled picture)
  Multisampled multisampled_;  // the 3D while msaaSamples asks for more than one sample
  bool warnedSamples_ = false;
  int maxSamples_ = 0;
  bool softwareRasterizer_ = false;
  std::string rendererName_;
  DepthTarget depth_;  // the depth texture of the camera being drawn, when it asks for one
  bool depthReady_ = false;  // depth_ holds this pass's depth texture
  bool warnedDepth_ = false;
  bool warnedDepthModes_ = false;
  GlProgram upscale_;
  GlProgram downsample_;  // RenderCameraToGpuTexture's two passes
  GlProgram sticker_;
  Offscreen filtered_;    // its picture filtered down, before the outline
  GLuint targetFramebuffer_ = 0;  // its target's texture attached, while it draws
  GLsync frameFence_ = nullptr;   // after the last frame, with fenceFrames
  GLuint upscaleArray_ = 0;  // no attributes: the triangle comes from gl_VertexID
  bool warnedRenderScale_ = false;
  int lastWidth_ = 0;   // size of the last default framebuffer drawn, pixels
  int lastHeight_ = 0;
  GLuint currentFramebuffer_ = 0;  // the target of the pass being drawn

  std::vector<DrawItem> items_;
  std::vector<SpriteQuadWorld> spriteQuads_;
  std::vector<DrawItem*> visible_;
  std::vector<Vec3> particleWorld_;  // world positions of the gathered particles
  std::vector<QuadVertex> quadVertices_;
  std::vector<uint32_t> particleOrder_;
  std::vector<float> particleDepth_;
  std::vector<uint8_t> readback_;  // RenderCameraToTexture's pixels before they are handed over
  // StartCameraToTexture's read under way: the pixel-pack buffer, the fence after the read,
  // the target it is for and its size.
  struct PendingRead {
    GLuint buffer = 0;
    GLsync fence = nullptr;
    const Texture2D* target = nullptr;
    int width = 0;
    int height = 0;
  };
  PendingRead pending_;
  void DropPendingRead(bool keepBuffer);
  // RenderCameraToTexture's draw into picture_, left bound; false with a log line.
  bool DrawPicture(Camera& camera, Texture2D& target, const char* caller);
  void EndPicture();
  std::shared_ptr<Material> defaultLit_;
  std::shared_ptr<Material> defaultSprite_;
  std::shared_ptr<Texture2D> particleDot_;
  GlFrameStats stats_;
  // Draw state, so repeated settings are not sent again.
  Blend blend_ = Blend::opaque;
  const GlProgram* program_ = nullptr;
  GLuint boundTexture_ = 0;
};

// The screen as the current engine's GlRenderer reads it back, for EngineDesc::screenCapture:
// made before the engine (and its renderer) exist. Without a renderer nothing can be read.
class GlScreenReadback final : public ScreenReadback {
 public:
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) override;
};

}  // namespace egg
