// Draws the UI canvases on OpenGL ES 3.0 (WebGL 2): images (plain, sprite, filled), labels
// from the baked signed-distance font, and particle systems that live on overlay canvases.
// Everything of one call goes into one stream buffer; runs of one texture draw at once.
//
// GlRenderer calls DrawCameraCanvases after each camera's 3D pass and DrawOverlayCanvases
// last. Blending is premultiplied alpha (ONE, ONE_MINUS_SRC_ALPHA) for colour and alpha;
// no depth test or depth writes. Afterwards blending is left on and the depth test off:
// GlRenderer resets the state before each pass.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_font.h"
#include "platform/gl/gl_look.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_texture_cache.h"
#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace egg {

class GameObject;
class ParticleSystem;

// What the last Draw… call sent to the GPU.
struct GlUiStats {
  int canvases = 0;   // root canvases drawn
  int drawCalls = 0;  // glDrawElements calls (one per run of a texture)
  int triangles = 0;  // a quad is two
};

class GlUiRenderer {
 public:
  // Labels whose colour is at least this light (0..1 luma) get a soft dark shadow, so that
  // white HUD text reads over a bright 3D scene.
  static constexpr float kShadowLuma = 0.6f;
  // Shadow offset (right, down) as a fraction of the em, and its opacity.
  static constexpr float kShadowOffsetX = 0.03f;
  static constexpr float kShadowOffsetY = 0.045f;
  static constexpr float kShadowAlpha = 0.4f;

  GlUiRenderer();
  ~GlUiRenderer();
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;

  // Builds the program and buffers and uploads the font atlas (context current). Textures of
  // sprites come from `textures`, which must outlive this renderer. False with a log line
  // when the program does not build; nothing is drawn until it succeeds.
  bool Initialize(GlTextureCache& textures);
  bool initialized() const { return initialized_; }
  // Deletes the GL objects (context current).
  void Release();

  // The root canvases in screenSpaceCamera mode whose worldCamera is `camera` (and whose
  // layer the camera's culling mask takes), in draw order, on their planes through the
  // camera's projection and view, over what is in the framebuffer (no depth test).
  void DrawCameraCanvases(Camera& camera, int framebufferWidth, int framebufferHeight);
  // The overlay canvases, and camera canvases whose camera is gone, in draw order, in screen
  // pixels (the engine's screen size stretched over the framebuffer).
  void DrawOverlayCanvases(int framebufferWidth, int framebufferHeight);

  // True when `object`'s particles belong to the UI: its root canvas draws as an overlay.
  // The 3D renderer leaves those to this one.
  static bool DrawsParticlesOf(const GameObject& object);

  // The part of the unit square (0..1 on both axes, y up) that a filled image shows, as a
  // fan: triangles (fan[0], fan[i], fan[i + 1]). Empty when nothing shows. Clockwise is as
  // seen on screen. An origin the method lacks counts as 0.
  //   horizontal: from the left (0) or right (1) edge; vertical: from the bottom (0) or top (1);
  //   radial90: about the corner bottom-left (0), top-left (1), top-right (2), bottom-right (3);
  //   radial180: about the middle of the bottom (0), left (1), top (2), right (3) edge;
  //   radial360: about the centre, starting towards the bottom (0), right (1), top (2), left (3).
  //   Radial90 and radial180 cover a quarter or half turn: a counter-clockwise fill grows from
  //   the end of that range where a counter-clockwise turn starts (radial180 from the bottom:
  //   the right-hand side), a clockwise fill from the other end (the left-hand side).
  static std::vector<Vec2> FillFan(FillMethod method, int origin, bool clockwise, float amount);
  // Origins a fill method has (2 or 4).
  static int FillOriginCount(FillMethod method);

  const GlUiStats& stats() const { return stats_; }
  GlFont& font() { return font_; }

 private:
  struct Vertex {
    float position[3];  // pixels (overlay) or world units (camera canvases)
    float uv[2];
    float params[3];    // x: 1 for a font glyph; y: threshold shift (thicker); z: extra softness
    uint8_t color[4];   // premultiplied
  };
  struct Run {
    GLuint texture;
    uint32_t firstIndex;
    uint32_t indexCount;
  };

  // Initialised and with an engine; warns once when not initialised.
  bool Ready();
  void DrawCanvases(const std::vector<Canvas*>& canvases, const Mat4& projection, bool cameraSpace,
                    int framebufferWidth, int framebufferHeight);
  void BuildObject(const GameObject& object, const UiPlacement& parent, bool isRoot, const Canvas& canvas,
                   const Mat4& worldFromScreen, bool cameraSpace);
  // `toOutput` maps the element's local canvas units to the vertex space of the pass.
  void BuildImage(const Image& image, const UiPlacement& placement, const Mat4& toOutput);
  void BuildText(const Text& text, const UiPlacement& placement, const Mat4& toOutput);
  void BuildParticles(const ParticleSystem& system);
  // A primitive's vertices follow BeginPrimitive (which returns the first one's index) and
  // EndFan turns them into a triangle fan of the texture's run.
  uint32_t BeginPrimitive(GLuint texture);
  void EndFan(uint32_t first);
  void AddQuad(GLuint texture, const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uv,
               const Color& color, const float params[3]);
  void Flush(const Mat4& projection, int framebufferWidth, int framebufferHeight);

  bool initialized_ = false;
  bool warnedNotReady_ = false;
  GlTextureCache* textures_ = nullptr;
  GlFont font_;
  GlProgram program_;
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  size_t vertexCapacity_ = 0;  // bytes of the GL buffers
  size_t indexCapacity_ = 0;
  std::shared_ptr<Texture2D> particleDot_;  // soft round dot for particles without a texture
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Run> runs_;
  GlUiStats stats_;
  std::unordered_set<ObjectId, ObjectIdHash> warned_;  // elements whose bad settings were logged
};

}  // namespace egg
