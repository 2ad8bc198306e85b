// The UI pass: walks each root canvas in the hit-test order of UiSystem (parents before
// children, siblings in order), turns images, labels and UI particles into triangles in one
// stream buffer, and draws runs that share a texture with one call.
#include "platform/gl/gl_ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/log.h"
#include "platform/gl/gl_vertex_array.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/ui_system.h"

namespace egg {
namespace {

// Turns canvases into one stream of textured triangles per pass and draws it with a single shader.
// A pass picks its canvases and a projection, then DrawCanvases empties the shared vertex, index
// and run lists, BuildObject walks each canvas tree to fill them, and Flush uploads and draws
// them. Elements add geometry between BeginPrimitive and EndFan, which extend the last run while
// the texture stays the same. Depth testing is off, so the order of the stream alone decides what
// covers what. Initialize must succeed before a pass draws anything.
constexpr GLuint kAttributePosition = 0;
constexpr GLuint kAttributeUv = 1;
constexpr GLuint kAttributeParams = 2;
constexpr GLuint kAttributeColor = 3;

// The locations here have to equal the kAttribute constants given to MakeVertexArray. In aParams,
// x above 0.5 selects the glyph branch of the fragment shader, y thickens the glyph and z softens
// its edge.
const char* const kVertexSource = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aParams;
layout(location = 3) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec3 vParams;
out vec4 vColor;
void main() {
  vUv = aUv;
  vParams = aParams;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// Glyphs read a distance (0.5 on the edge) and cover a pixel-wide ramp around the threshold,
// whatever their size on screen; images multiply their straight-alpha texel, premultiplied
// here, with the premultiplied vertex colour.
const char* const kFragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec3 vParams;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  float ramp = max(fwidth(texel.r) * 0.75, 0.002) + vParams.z;
  if (vParams.x > 0.5) {
    float edge = 0.5 - vParams.y;
    fragColor = vColor * smoothstep(edge - ramp, edge + ramp, texel.r);
  } else {
    fragColor = vec4(texel.rgb * texel.a, texel.a) * vColor;
  }
}
)";

uint8_t ToByte(float v) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0 instead of
  // reaching the cast. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

bool LayerVisible(int cullingMask, int layer) {
  // The range is tested first because shifting a 32-bit value by a negative amount or by 32 and
  // more is undefined.
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(cullingMask) & (1u << layer)) != 0;
}

// Perceived brightness, with green counting most: white gives 1, pure blue only 0.114. BuildText
// uses it to decide which glyphs get a shadow.
float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Pixels (origin bottom-left) of a screen of w × h to clip space; z flattened to 0 so that
// tilted elements are never clipped by depth.
Mat4 PixelProjection(float w, float h) {
  Mat4 m;
  m.m[0][0] = 2 / w;
  m.m[1][1] = 2 / h;
  m.m[2][2] = 0;
  // m[3] is the translation column, as the matrix is uploaded untransposed. On a screen 800 wide,
  // x = 200 becomes 200 * 2 / 800 - 1 = -0.5.
  m.m[3][0] = -1;
  m.m[3][1] = -1;
  return m;
}

// The point where the ray from `c` (inside or on the unit square) at `degrees` leaves it.
Vec2 ExitPoint(Vec2 c, float degrees) {
  const float dx = std::cos(degrees * kDeg2Rad), dy = std::sin(degrees * kDeg2Rad);
  constexpr float kTiny = 1e-6f;
  // Any exit lies within the square's diagonal, about 1.41, so 4 is merely a start that the
  // nearest side replaces. From (0.5, 0.5) at 45 degrees both sides give t = 0.707, which ends at
  // (1, 1).
  float t = 4;
  // Directions almost parallel to a side skip that side, which keeps the division away from zero.
  if (dx > kTiny) t = std::min(t, (1 - c.x) / dx);
  if (dx < -kTiny) t = std::min(t, -c.x / dx);
  if (dy > kTiny) t = std::min(t, (1 - c.y) / dy);
  if (dy < -kTiny) t = std::min(t, -c.y / dy);
  return {Clamp01(c.x + dx * t), Clamp01(c.y + dy * t)};
}

std::string OriginText(FillMethod method) {
  switch (method) {
    case FillMethod::horizontal: return "horizontal (0 left, 1 right)";
    case FillMethod::vertical: return "vertical (0 bottom, 1 top)";
    case FillMethod::radial90: return "radial90 (0..3, corners from bottom-left)";
    case FillMethod::radial180: return "radial180 (0..3: bottom, left, top, right)";
    case FillMethod::radial360: return "radial360 (0..3: bottom, right, top, left)";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------------------
// Fills

int GlUiRenderer::FillOriginCount(FillMethod method) {
  // Straight fills start from one of two sides, radial ones from one of four corners or edges.
  // FillFan and the warning in BuildImage both take their valid range from here.
  return method == FillMethod::horizontal || method == FillMethod::vertical ? 2 : 4;
}

// Returns the filled part of the unit square as a convex outline whose first point is the hub of a
// triangle fan. Nothing to fill gives an empty list, which callers must handle; a NaN amount
// counts as 0 and an unknown origin as 0.
std::vector<Vec2> GlUiRenderer::FillFan(FillMethod method, int origin, bool clockwise, float amount) {
  std::vector<Vec2> fan;
  const float a = std::isnan(amount) ? 0 : Clamp01(amount);
  if (a <= 0) return fan;
  if (origin < 0 || origin >= FillOriginCount(method)) origin = 0;
  // A full fill is the whole square whatever the method or origin, so the wedge code below only
  // sees amounts strictly between 0 and 1.
  if (a >= 1) return {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  switch (method) {
    case FillMethod::horizontal: {
      // The filled strip stays attached to its origin: an amount of 0.25 covers x from 0 to 0.25
      // from the left, and from 0.75 to 1 from the right.
      const float x0 = origin == FillOrigin::left ? 0 : 1 - a, x1 = origin == FillOrigin::left ? a : 1;
      return {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
    }
    case FillMethod::vertical: {
      const float y0 = origin == FillOrigin::bottom ? 0 : 1 - a, y1 = origin == FillOrigin::bottom ? a : 1;
      return {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
    }
    default: break;
  }
  // Radial fills: a wedge about a centre, cut to the square. `low` is the counter-clockwise
  // end of the range the method sweeps: counter-clockwise fills grow from it, clockwise ones
  // from the other end (a full turn's two ends are the same direction).
  Vec2 centre{0.5f, 0.5f};
  float low = 0, span = 360;
  if (method == FillMethod::radial90) {
    static constexpr Vec2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Each angle points along the side of the square that starts the corner's quarter turn
    // counter-clockwise. The top-left corner, for instance, sweeps from -90 (down) to 0 (right).
    static constexpr float kLow[4] = {0, -90, 180, 90};
    centre = kCorners[origin];
    low = kLow[origin];
    span = 90;
  } else if (method == FillMethod::radial180) {
    static constexpr Vec2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    // Half turns that stay inside the square: the bottom edge's centre sweeps from 0 to 180, the
    // left edge's from -90 to 90.
    static constexpr float kLow[4] = {0, -90, 180, 90};
    centre = kEdges[origin];
    low = kLow[origin];
    span = 180;
  } else {
    static constexpr float kStart[4] = {270, 0, 90, 180};
    low = kStart[origin];
  }
  const float sweep = span * a;
  // The wedge is always walked counter-clockwise from `from`; a clockwise fill only moves it to
  // the far end. For radial90 at the bottom-left with amount 0.5, the sweep is 45, so it covers 0
  // to 45 counter-clockwise and 45 to 90 clockwise.
  const float from = clockwise ? low + span - sweep : low;
  fan.push_back(centre);
  fan.push_back(ExitPoint(centre, from));
  // Corners of the square inside the wedge, in angular order.
  static constexpr Vec2 kSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<std::pair<float, Vec2>> inside;
  for (const Vec2& corner : kSquare) {
    const Vec2 d = corner - centre;
    // In radial90 the centre is itself a corner, and a corner at the centre has no direction to
    // measure.
    if (d.Length() < 1e-6f) continue;
    const float rel = WrapDegrees360(std::atan2(d.y, d.x) * kRad2Deg - from);
    // Corners lying on either end of the wedge are left out, since ExitPoint already adds that
    // point. A radial360 fill of 0.5 from the bottom, counter-clockwise, starts at 270 and keeps
    // (1, 0) at 45 and (1, 1) at 135, which gives the right half.
    if (rel > 1e-3f && rel < sweep - 1e-3f) inside.emplace_back(rel, corner);
  }
  // kSquare starts at the bottom-left, not at the wedge's start, so without sorting the fan's
  // triangles could overlap. From 270 degrees, (0, 0) comes last, at 315.
  std::sort(inside.begin(), inside.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& entry : inside) fan.push_back(entry.second);
  fan.push_back(ExitPoint(centre, from + sweep));
  return fan;
}

// ---------------------------------------------------------------------------
// Set-up

GlUiRenderer::GlUiRenderer() {
  // A white disc with a soft rim: what particles without a texture look like.
  constexpr int kSize = 32;
  particleDot_ = std::make_shared<Texture2D>(kSize, kSize, "UI particle dot");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Alpha is 1 out to a radius of 0.75 and falls in a straight line to 0 at 1: a radius of
      // 0.875 gives 0.125 / 0.25 = 0.5.
      particleDot_->SetPixel(x, y, {1, 1, 1, Clamp01((1 - r) / 0.25f)});
    }
  }
}

// Deletes GL objects, so the context they were made in must still be current.
GlUiRenderer::~GlUiRenderer() { Release(); }

// Can be called again, since it releases what an earlier call made, and each failure releases what
// was built so far. The cache is kept by pointer and must outlive the drawing done here.
bool GlUiRenderer::Initialize(GlTextureCache& textures) {
  Release();
  textures_ = &textures;
  if (!program_.Build("ui", kVertexSource, kFragmentSource)) {
    Debug::LogWarning("GL: UI renderer not initialised: its program did not build");
    Release();
    return false;
  }
  program_.Use();
  // Setting a uniform affects the program in use, hence Use() first. Unit 0 is the one Flush
  // activates before it binds textures.
  glUniform1i(program_.Uniform("uTexture"), 0);

  const GlVertexArray quads = MakeVertexArray(sizeof(Vertex), {{kAttributePosition, 3, GL_FLOAT, offsetof(Vertex, position)},
                                                               {kAttributeUv, 2, GL_FLOAT, offsetof(Vertex, uv)},
                                                               {kAttributeParams, 3, GL_FLOAT, offsetof(Vertex, params)},
                                                               {kAttributeColor, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color)}});
  vertexArray_ = quads.array;
  vertexBuffer_ = quads.vertices;
  indexBuffer_ = quads.indices;
  // Unbound so that later buffer bindings elsewhere can't change the index buffer recorded in this
  // vertex array.
  glBindVertexArray(0);

  if (font_.Texture() == 0) {
    Debug::LogWarning("GL: UI renderer not initialised: the font atlas could not be uploaded");
    Release();
    return false;
  }
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Debug::LogWarning("GL: UI renderer not initialised: GL error " + std::to_string(error) + " while setting up");
    Release();
    return false;
  }
  initialized_ = true;
  warnedNotReady_ = false;
  return true;
}

void GlUiRenderer::Release() {
  initialized_ = false;
  program_.Release();
  font_.Release();
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
  vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
  // The capacities describe the deleted buffers. If they survived, Flush would think new, empty
  // buffers already had storage and write into them without allocating.
  vertexCapacity_ = indexCapacity_ = 0;
}

// Follows the same split as BuildObject, which builds particles only when the canvas is not in
// camera space, so a system is drawn by one renderer and not by both.
bool GlUiRenderer::DrawsParticlesOf(const GameObject& object) {
  const Canvas* canvas = Canvas::RootCanvasOf(object);
  return canvas != nullptr && !canvas->usesCamera();
}

// ---------------------------------------------------------------------------
// Passes

bool GlUiRenderer::Ready() {
  if (initialized_ && Engine::Exists()) return true;
  // Warns once, not on each frame; a successful Initialize arms the warning again. A missing
  // Engine alone stays silent.
  if (!initialized_ && !warnedNotReady_) {
    warnedNotReady_ = true;
    Debug::LogWarning("GL: the UI renderer draws nothing before Initialize succeeds");
  }
  return false;
}

void GlUiRenderer::DrawCameraCanvases(Camera& camera, int framebufferWidth, int framebufferHeight) {
  // The statistics are cleared at the start of each pass, even one that draws nothing, so they
  // describe the latest pass only. A caller who wants a frame's total has to read them between
  // passes.
  stats_ = {};
  if (!Ready()) return;
  UiSystem& ui = Engine::Current().System<UiSystem>();
  // Transforms moved since the render phase's sync (or before it, when this renderer runs
  // first) become layout now, as they would at the next sync.
  ui.SyncTransforms();
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : ui.CanvasesInDrawOrder()) {
    // Only the canvas object's own layer is tested against the mask; the objects below it are
    // drawn whatever their layer.
    if (canvas->usesCamera() && canvas->worldCamera.get() == &camera &&
        LayerVisible(camera.cullingMask, canvas->gameObject().layer)) {
      canvases.push_back(canvas);
    }
  }
  if (canvases.empty()) return;
  const Mat4 projection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  DrawCanvases(canvases, projection, true, framebufferWidth, framebufferHeight);
}

void GlUiRenderer::DrawOverlayCanvases(int framebufferWidth, int framebufferHeight) {
  stats_ = {};
  if (!Ready()) return;
  UiSystem& ui = Engine::Current().System<UiSystem>();
  ui.SyncTransforms();
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : ui.CanvasesInDrawOrder()) {
    if (!canvas->usesCamera()) canvases.push_back(canvas);
  }
  if (canvases.empty()) return;
  const Engine& engine = Engine::Current();
  // Layout is in the engine's screen pixels while Flush sets the viewport from the framebuffer, so
  // the two may differ: a 1280 × 720 screen fills a 2560 × 1440 framebuffer at twice the size.
  // Without a usable screen size the framebuffer's stands in, which also avoids dividing by zero
  // in PixelProjection.
  float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  if (!(w > 0) || !(h > 0)) {
    w = static_cast<float>(framebufferWidth);
    h = static_cast<float>(framebufferHeight);
  }
  DrawCanvases(canvases, PixelProjection(w, h), false, framebufferWidth, framebufferHeight);
}

void GlUiRenderer::DrawCanvases(const std::vector<Canvas*>& canvases, const Mat4& projection, bool cameraSpace,
                                int framebufferWidth, int framebufferHeight) {
  if (framebufferWidth <= 0 || framebufferHeight <= 0) return;
  // Clearing keeps the vectors' memory, so later passes seldom allocate. The canvases of a pass
  // share the lists, and a run may carry on from one canvas into the next.
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  for (const Canvas* canvas : canvases) {
    const Mat4 worldFromScreen = cameraSpace ? canvas->worldFromScreen() : Mat4{};
    BuildObject(canvas->gameObject(), {}, true, *canvas, worldFromScreen, cameraSpace);
    ++stats_.canvases;
  }
  Flush(projection, framebufferWidth, framebufferHeight);
}

// Mirrors UiSystem's draw order, so what is drawn on top is what the pointer hits first.
void GlUiRenderer::BuildObject(const GameObject& object, const UiPlacement& parent, bool isRoot,
                               const Canvas& canvas, const Mat4& worldFromScreen, bool cameraSpace) {
  // An inactive object ends the walk for its whole subtree, whereas a disabled graphic further
  // down only hides itself and its children are still visited.
  if (!object.activeInHierarchy()) return;
  // An object without a RectTransform passes its parent's placement on unchanged, so its children
  // are laid out as if it were not there.
  UiPlacement mine = parent;
  if (isRoot) {
    mine = canvas.placement();
  } else if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    mine = RectTransform::PlaceIn(parent, *rect);
  }
  const Graphic* graphic = object.GetComponent<Graphic>();
  if (graphic != nullptr && graphic->isActiveAndEnabled() && graphic->rectTransform() != nullptr) {
    const Mat4 toOutput = cameraSpace ? worldFromScreen * mine.localToScreen : mine.localToScreen;
    if (const Image* image = ComponentAs<Image>(const_cast<Graphic*>(graphic))) {
      BuildImage(*image, mine, toOutput);
    } else if (const Text* text = ComponentAs<Text>(const_cast<Graphic*>(graphic))) {
      BuildText(*text, mine, toOutput);
    }
  }
  // Particles of camera canvases are in the 3D world, where the 3D renderer draws them.
  if (!cameraSpace) {
    if (const ParticleSystem* particles = object.GetComponent<ParticleSystem>()) BuildParticles(*particles);
  }
  // Children come after the object's own geometry, so they paint over it, and later siblings paint
  // over earlier ones.
  for (const Transform* child : object.transform().children()) {
    BuildObject(child->gameObject(), mine, false, canvas, worldFromScreen, cameraSpace);
  }
}

// ---------------------------------------------------------------------------
// Elements

void GlUiRenderer::BuildImage(const Image& image, const UiPlacement& placement, const Mat4& toOutput) {
  const Color color = image.EffectiveColor();
  // The negated test also rejects a NaN alpha. The early returns here come before BeginPrimitive,
  // so an image that isn't drawn doesn't split a run.
  if (!(color.a > 0)) return;
  GLuint texture = 0;
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  if (image.sprite) {
    if (!image.sprite->texture) return;  // a sprite of no texture draws nothing
    texture = textures_->Get(image.sprite->texture);
    image.sprite->UvRect(uvMin, uvMax);
  } else {
    // The cache's white texel leaves the vertex colour unchanged, so an image without a sprite
    // becomes a plain coloured rectangle.
    texture = textures_->Get(nullptr);
  }
  const UiRect rect = image.preserveAspect ? image.GetDrawingRect() : placement.rect;
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  std::vector<Vec2> fan;
  if (image.type == ImageType::filled) {
    if (image.fillOrigin < 0 || image.fillOrigin >= FillOriginCount(image.fillMethod)) {
      // insert() reports whether the id was new, which limits the warning to one per image.
      // FillFan makes the same fallback to 0 itself.
      if (warned_.insert(image.id()).second) {
        Debug::LogWarning("GL: Image '" + image.name() + "': fillOrigin " + std::to_string(image.fillOrigin) +
                          " does not exist for the fill method " + OriginText(image.fillMethod) + "; using 0");
      }
    }
    fan = FillFan(image.fillMethod, image.fillOrigin, image.fillClockwise, image.ClampedFillAmount());
    if (fan.size() < 3) return;
  } else {
    fan = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  }
  const Vec2 size = rect.size(), uvSize = uvMax - uvMin;
  const uint32_t first = BeginPrimitive(texture);
  const uint8_t c[4] = {ToByte(color.r * color.a), ToByte(color.g * color.a), ToByte(color.b * color.a),
                        ToByte(color.a)};
  for (const Vec2& f : fan) {
    // The same fraction places the corner and picks its texel, so a partial fill uncovers the
    // picture instead of squeezing it. With a rect from x = 100 and 200 wide, f.x = 0.25 gives x =
    // 150 and a quarter of the way across the sprite's UVs.
    const Vec3 p = toOutput.MultiplyPoint({rect.min.x + f.x * size.x, rect.min.y + f.y * size.y, 0});
    vertices_.push_back({{p.x, p.y, p.z}, {uvMin.x + f.x * uvSize.x, uvMin.y + f.y * uvSize.y}, {0, 0, 0},
                         {c[0], c[1], c[2], c[3]}});
  }
  EndFan(first);
}

void GlUiRenderer::BuildText(const Text& text, const UiPlacement& placement, const Mat4& toOutput) {
  if (text.text.empty()) return;
  if (text.fontSize <= 0) {
    if (warned_.insert(text.id()).second) {
      Debug::LogWarning("GL: Text '" + text.name() + "': fontSize " + std::to_string(text.fontSize) +
                        " must be above 0; the label is not drawn");
    }
    return;
  }
  TextLayoutSettings settings;
  settings.fontSize = static_cast<float>(text.fontSize);
  settings.alignment = text.alignment;
  settings.lineSpacing = text.lineSpacing;
  settings.richText = text.supportRichText;
  settings.color = text.EffectiveColor();
  // This drops the entire label when its base colour is transparent, before any layout work is
  // done.
  if (!(settings.color.a > 0)) return;
  const TextLayout layout = font_.Layout(text.text, settings, placement.rect);
  if (layout.glyphs.empty()) return;

  const GLuint atlas = font_.Texture();
  const float distancePerEm = font_.DistancePerEm();
  // The offset is added in the label's own plane, before toOutput, so a shadow turns and scales
  // with its text. `thicker` and `softer` are in distance-field units, which is why ems are
  // multiplied by distancePerEm.
  auto emit = [&](const GlyphQuad& g, Vec2 offset, const Color& color, float thicker, float softer) {
    std::array<Vec3, 4> corners;
    for (size_t k = 0; k < 4; ++k) {
      corners[k] = toOutput.MultiplyPoint({g.corners[k].x + offset.x, g.corners[k].y + offset.y, 0});
    }
    const float params[3] = {1, thicker, softer};
    AddQuad(atlas, corners, g.uv, color, params);
  };
  // Shadows of light glyphs first, so that no shadow falls over a neighbouring letter.
  for (const GlyphQuad& g : layout.glyphs) {
    // Dark glyphs get no shadow. Both loops use the same atlas, so shadows and letters fall into
    // one run and need no extra draw call.
    if (Luma(g.color) < kShadowLuma) continue;
    // y grows upwards here, hence the minus sign. Scaling by the glyph's own font size keeps the
    // shadow in proportion when rich text mixes sizes.
    const Vec2 offset{kShadowOffsetX * g.fontSize, -kShadowOffsetY * g.fontSize};
    const float thicker = (g.bold ? GlFont::kBoldDilation : 0.0f) * distancePerEm;
    emit(g, offset, {0, 0, 0, g.color.a * kShadowAlpha}, thicker, 0.04f * distancePerEm);
  }
  for (const GlyphQuad& g : layout.glyphs) {
    emit(g, {0, 0}, g.color, g.bold ? GlFont::kBoldDilation * distancePerEm : 0.0f, 0);
  }
}

void GlUiRenderer::BuildParticles(const ParticleSystem& system) {
  if (!system.isActiveAndEnabled() || system.particles().empty()) return;
  std::shared_ptr<Texture2D> texture = particleDot_;
  Color tint = Color::White();
  // A system with no renderer component still draws, as white dots; a disabled renderer hides it.
  // A material without a texture keeps the dot but still tints it.
  if (const ParticleSystemRenderer* renderer = system.GetComponent<ParticleSystemRenderer>()) {
    if (!renderer->isActiveAndEnabled()) return;
    if (const std::shared_ptr<Material> material = renderer->sharedMaterial()) {
      if (material->mainTexture) texture = material->mainTexture;
      tint = material->color;
    }
  }
  tint.a *= CanvasGroup::EffectiveAlpha(system.gameObject());
  const GLuint id = textures_->Get(texture);
  // Positions and sizes are in the simulation space: the emitter's local units (scaled to
  // pixels by its transform) or world units, which on an overlay canvas are pixels.
  const bool local = system.main.simulationSpace == ParticleSimulationSpace::local;
  // The absolute value keeps a mirrored emitter's size positive. Only the x scale counts, so
  // particles stay square: size 0.5 under a scale of 40 is 20 pixels wide.
  const float unit = local ? std::fabs(system.transform().lossyScale().x) : 1.0f;
  static constexpr std::array<Vec2, 4> kUv = {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}};
  static constexpr float kParams[3] = {0, 0, 0};
  for (const Particle& p : system.particles()) {
    const Color color = Multiply(p.color, tint);
    if (!(color.a > 0)) continue;
    // WorldPosition is used as pixels directly, without a placement matrix, which holds only
    // because overlay canvases alone reach this method.
    const Vec3 c = system.WorldPosition(p);
    const float half = p.size * unit * 0.5f;
    // The corners run in the same order as kUv: bottom-left, top-left, top-right, bottom-right.
    const std::array<Vec3, 4> corners = {Vec3{c.x - half, c.y - half, c.z}, Vec3{c.x - half, c.y + half, c.z},
                                         Vec3{c.x + half, c.y + half, c.z}, Vec3{c.x + half, c.y - half, c.z}};
    AddQuad(id, corners, kUv, color, kParams);
  }
}

// ---------------------------------------------------------------------------
// Geometry and drawing

uint32_t GlUiRenderer::BeginPrimitive(GLuint texture) {
  // Only neighbours in the stream are merged. Textures A, B, A make three runs, because joining
  // the two A's would change what covers what.
  if (runs_.empty() || runs_.back().texture != texture) {
    runs_.push_back({texture, static_cast<uint32_t>(indices_.size()), 0});
  }
  // The returned index is the first vertex the caller is about to add. The caller must push its
  // vertices and then call EndFan with it before another primitive begins.
  return static_cast<uint32_t>(vertices_.size());
}

void GlUiRenderer::EndFan(uint32_t first) {
  const auto last = static_cast<uint32_t>(vertices_.size());
  // Makes n - 2 triangles from n vertices around the first: a quad starting at 8 gives 8, 9, 10
  // and 8, 10, 11. Comparing k + 1 with `last` avoids an unsigned underflow, and fewer than three
  // vertices add nothing.
  for (uint32_t k = first + 1; k + 1 < last; ++k) {
    indices_.push_back(first);
    indices_.push_back(k);
    indices_.push_back(k + 1);
  }
  // Counted from the start of the run, so it covers the primitives merged into it earlier as well.
  runs_.back().indexCount = static_cast<uint32_t>(indices_.size()) - runs_.back().firstIndex;
}

void GlUiRenderer::AddQuad(GLuint texture, const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uv,
                           const Color& color, const float params[3]) {
  const uint32_t first = BeginPrimitive(texture);
  // Alpha is clamped before it multiplies the colour, so the stored channels match the stored
  // alpha. Red 0.5 at alpha 0.5 is stored as 64, with alpha 128.
  const float a = Clamp01(color.a);
  const uint8_t c[4] = {ToByte(color.r * a), ToByte(color.g * a), ToByte(color.b * a), ToByte(a)};
  for (size_t k = 0; k < 4; ++k) {
    vertices_.push_back({{corners[k].x, corners[k].y, corners[k].z},
                         {uv[k].x, uv[k].y},
                         {params[0], params[1], params[2]},
                         {c[0], c[1], c[2], c[3]}});
  }
  EndFan(first);
}

void GlUiRenderer::Flush(const Mat4& projection, int framebufferWidth, int framebufferHeight) {
  if (indices_.empty()) return;
  // The state this pass relies on is set here in full, since whoever drew before may have left it
  // otherwise.
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // mirrored elements (negative scale) wind the other way
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // The colours already carry their alpha, so the source factor is ONE; GL_SRC_ALPHA would apply
  // alpha twice and darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uProjection"), 1, GL_FALSE, &projection.m[0][0]);
  glActiveTexture(GL_TEXTURE0);

  // The index buffer binding belongs to the vertex array, so this has to precede the
  // GL_ELEMENT_ARRAY_BUFFER calls below. The GL_ARRAY_BUFFER binding does not, and is made
  // separately.
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const size_t vertexBytes = vertices_.size() * sizeof(Vertex);
  const size_t indexBytes = indices_.size() * sizeof(uint32_t);
  // Buffers grow to the largest frame and are refilled in place after that.
  if (vertexBytes > vertexCapacity_) {
    // At least doubling keeps reallocations rare while a UI grows: with 1000 bytes of capacity, a
    // need of 1100 allocates 2000 and a need of 5000 allocates 5000.
    vertexCapacity_ = std::max(vertexBytes, vertexCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices_.data());
  if (indexBytes > indexCapacity_) {
    indexCapacity_ = std::max(indexBytes, indexCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices_.data());

  GLuint bound = 0;
  for (const Run& run : runs_) {
    if (run.indexCount == 0) continue;
    if (run.texture != bound) {
      glBindTexture(GL_TEXTURE_2D, run.texture);
      bound = run.texture;
    }
    // The offset is in bytes, so a run whose first index is 6 starts at byte 24. Indices count
    // from the start of the shared vertex buffer, so runs need no base vertex.
    GlDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                   GlByteOffset(run.firstIndex * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(run.indexCount / 3);
  }
  glBindVertexArray(0);
  // Depth writes are turned back on because glClear obeys the mask too, and a later depth clear
  // would otherwise do nothing. The other state set above is left as it is.
  glDepthMask(GL_TRUE);
}

}  // namespace egg
