// render_frame: what the GL renderer costs in the real game scene. Two measurements:
//   (default) frames of level 1's spray step at 1080 × 1920 in a hidden window: the engine's
//             frame, RenderFrame (with glFinish, so a software rasteriser's work counts) and
//             the swap, each in wall, process-CPU and main-thread-CPU time;
//   --boot    the desktop window's start-up replayed step by step, each step timed.
// --per-draw N adds frames with every draw finished and timed alone, named by what it drew.
// Needs a display (xvfb-run); bench/render_frame.sh runs both the way docs/PERFORMANCE.md quotes.
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/bot/play_targets.h"
#include "app/host.h"
#include "app/headless/headless_app.h"
#include "app/headless/object_point.h"
#include "content/eggs/reference_pictures.h"
#include "content/scenes.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/progress/level_manager.h"
#include "platform/core/log.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_look_warmer.h"
#include "platform/camera/camera.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/time.h"
#include "platform/scene/engine.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/tween/tween.h"
#include "game/hud/ui_manager.h"
#if EGG_RENDER_BENCH_OPENAL
#include "platform/audio/audio_system.h"
#include "platform/openal/openal_audio_backend.h"
#endif

namespace {

// ---------------------------------------------------------------------------
// Clocks

// One reading of the three clocks a frame is measured on, in milliseconds.
struct Clocks {
  double wall = 0;     // steady clock
  double process = 0;  // CPU time of every thread of the process (llvmpipe's workers too)
  double thread = 0;   // CPU time of the main thread alone
};

// Seconds become milliseconds and nanoseconds are divided by a million, so a reading of 2 s and
// 500,000,000 ns gives 2500. The double keeps the fraction, which the short steps timed here need.
double Ms(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The wall figure counts from the steady clock's own starting point, so a single reading means
// nothing by itself. Callers keep two readings and subtract them with the operator below.
Clocks Now() {
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(),
          Ms(CLOCK_PROCESS_CPUTIME_ID), Ms(CLOCK_THREAD_CPUTIME_ID)};
}

Clocks operator-(const Clocks& a, const Clocks& b) { return {a.wall - b.wall, a.process - b.process, a.thread - b.thread}; }

// As near the start of the process as this program can see, like the app's own figure; the
// real time too, to compare with the launcher's (EGG_LAUNCH_REALTIME).
const Clocks kStaticInit = Now();
// The steady clock cannot be compared with a time taken by another process, so this second reading
// on the real-time clock is kept just for the launch row of StepClock::Print.
const double kStaticInitRealtime = Ms(CLOCK_REALTIME);

// ---------------------------------------------------------------------------
// GL calls counted on their way to the driver. The renderer's own statistics cover its 3D
// passes; the UI renderer's draws and the bytes behind each upload are only visible here.
// These definitions take the place of libGLESv2's for the code linked into this program.

struct GlCounts {
  long draws = 0;           // glDrawElements + glDrawArrays
  long textureUploads = 0;  // glTexImage2D + glTexSubImage2D with pixels
  double textureBytes = 0;
  double bufferBytes = 0;   // glBufferData + glBufferSubData
};
// This total only grows. StrokeRun::Step copies it before a frame and subtracts the copy
// afterwards to get that frame's share, so resetting it in between would make the differences
// wrong.
GlCounts counts;

// Wall time spent inside the driver's slow calls, for the start-up table.
// A draw pays, on its first use of a state, for the software rasteriser's shader variants.
enum SlowCall { kCompileShader, kLinkProgram, kGenerateMipmap, kTextureUpload, kReadPixels, kDraw, kSlowCalls };
// Indexed by SlowCall, so the names must stay in the order of the enumerators. A new kind needs
// its entry in both, ahead of kSlowCalls, which doubles as the array size.
const char* const kSlowCallNames[kSlowCalls] = {"glCompileShader", "glLinkProgram", "glGenerateMipmap",
                                                "glTexImage2D + glTexSubImage2D", "glReadPixels", "draw calls"};
// Running totals since the start of the process, one slot for each SlowCall. StepClock::Mark and
// RunBoot keep earlier copies and print the differences.
struct SlowCalls {
  double ms[kSlowCalls] = {};
  long calls[kSlowCalls] = {};
};
SlowCalls slow;

// Times one driver call into `slow`.
class SlowCallTimer {
 public:
  // The clock starts here and the destructor adds the elapsed time, so the timer has to be
  // declared before the forwarded call and live until the wrapper returns. It measures how long
  // the call held the calling thread; work the driver merely queued shows up in a later call or in
  // glFinish.
  explicit SlowCallTimer(SlowCall which) : which_(which), start_(std::chrono::steady_clock::now()) {}
  ~SlowCallTimer() {
    slow.ms[which_] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    ++slow.calls[which_];
  }
  SlowCallTimer(const SlowCallTimer&) = delete;
  SlowCallTimer& operator=(const SlowCallTimer&) = delete;

 private:
  SlowCall which_;
  std::chrono::steady_clock::time_point start_;
};

// Finds the real driver function behind one of the wrappers below. RTLD_NEXT continues the symbol
// search after this program, where a plain lookup by name could return the wrapper itself and
// recurse for ever. A missing symbol aborts, since there would be nothing to forward to.
template <class F>
F Driver(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "render_frame: the GL library has no %s\n", name);
    std::abort();
  }
  F function = nullptr;
  // dlsym returns an object pointer, and C++ does not guarantee a cast from that to a function
  // pointer. Copying the bytes gives the same address without the cast.
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

// --per-draw: every draw finished and timed on its own, with what it drew. Finishing each draw
// makes the rasteriser run that draw's tiles alone, so the times add up to a little more
// than an ordinary frame (each flush loads and stores the tiles it touches).
struct DrawRecord {
  // The text is also the key by which PrintPerDraw adds records up, so two draws with the same
  // description end in one row of the table.
  std::string what;
  double ms = 0;
  long triangles = 0;
  bool blended = false;
  bool frontOnly = false;  // back faces culled
  double pixels = -1;  // framebuffer pixels the draw's triangles cover before the depth test; -1 unknown
};
// A mesh renderer of the frame being probed and the vertex array its mesh is drawn from.
struct ProbedMesh {
  // The vertex array is the first thing compared when a draw is named. The three pointers are
  // borrowed from the renderer's mesh cache and the scene, and StrokeRun::ListMeshes refills the
  // list before each probed frame instead of keeping them across frames.
  GLuint vertexArray = 0;
  const egg::GlMeshCache::GpuMesh* gpu = nullptr;
  const egg::MeshRenderer* renderer = nullptr;
  const egg::Mesh* mesh = nullptr;
};
struct DrawProbe {
  // Switched on by StrokeRun::Step just around RenderFrame and its glFinish, so draws made at
  // other times take the ordinary counted path. The records pile up over all the probed frames,
  // and PrintPerDraw divides by the number of frames.
  bool on = false;
  std::vector<DrawRecord> draws;
  std::vector<ProbedMesh> meshes;  // filled just before the probed RenderFrame
};
DrawProbe probe;
std::string DescribeDraw(const void* indices, double& pixels);

// Bytes of one pixel as the caller hands it over: RGBA in unsigned bytes is 4, RGB is 3. Every
// other component type is taken as four bytes a channel, so RGBA in floats is 16. A format outside
// the three named ones counts as one channel.
double PixelBytes(GLenum format, GLenum type) {
  const double channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_RG ? 2 : 1;
  return type == GL_UNSIGNED_BYTE ? channels : channels * 4;
}

}  // namespace

extern "C" {

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  // A function-local static, so the lookup runs on the first call and later calls pay only for the
  // initialisation check. The other wrappers do the same.
  static const auto next = Driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  ++counts.draws;
  if (!probe.on) {
    SlowCallTimer timer(kDraw);
    next(mode, count, type, indices);
    return;
  }
  // The probed path uses no SlowCallTimer, so these draws are missing from the "draw calls" total.
  // The blend and culling switches are read from GL before the draw, as they are the state it will
  // run with.
  DrawRecord record{"", 0, count / 3, glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE};
  // Describing the draw queries GL and may rasterise the whole mesh on the CPU, so it happens
  // before the start time is taken. It also fills record.pixels when the mesh is recognised and
  // leaves it at -1 otherwise.
  record.what = DescribeDraw(indices, record.pixels);
  const auto start = std::chrono::steady_clock::now();
  next(mode, count, type, indices);
  // Waits for the rasteriser, so the time covers the drawing and not just the queuing. GL work
  // issued since the previous glFinish, such as a texture upload, is finished here too and counts
  // towards this draw.
  glFinish();
  record.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  probe.draws.push_back(record);
}

GL_APICALL void GL_APIENTRY glClear(GLbitfield mask) {
  static const auto next = Driver<void (*)(GLbitfield)>("glClear");
  if (!probe.on) {
    next(mask);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  next(mask);
  glFinish();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A clear has no triangles and its pixel count stays at -1, which PrintPerDraw shows as dashes.
  // It is not added to counts.draws, so the table can hold more entries than the draw-call figure.
  probe.draws.push_back({(mask & GL_COLOR_BUFFER_BIT) != 0 ? "glClear colour + depth" : "glClear depth", ms, 0, false});
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto next = Driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  ++counts.draws;
  if (!probe.on) {
    SlowCallTimer timer(kDraw);
    next(mode, first, count);
    return;
  }
  // The renderer's one glDrawArrays: the stretch of the scaled 3D picture over the screen.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The stretch covers the whole viewport, so its pixels are simply width times height: 1080 ×
  // 1920 gives 2,073,600. No triangle has to be rasterised here to find that out.
  DrawRecord record{"full-screen stretch of the scaled 3D (glDrawArrays)", 0, count / 3, glIsEnabled(GL_BLEND) == GL_TRUE,
                    false, static_cast<double>(viewport[2]) * viewport[3]};
  const auto start = std::chrono::steady_clock::now();
  next(mode, first, count);
  glFinish();
  record.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  probe.draws.push_back(record);
}

GL_APICALL void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type,
                                         const void* pixels) {
  static const auto next =
      Driver<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
  // A null pointer only reserves storage and carries no pixels, so it is not counted as an upload.
  // The call is still timed below, because the allocation can cost something as well.
  if (pixels != nullptr) {
    ++counts.textureUploads;
    counts.textureBytes += static_cast<double>(width) * height * PixelBytes(format, type);
  }
  SlowCallTimer timer(kTextureUpload);
  next(target, level, internalformat, width, height, border, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                            GLsizei height, GLenum format, GLenum type, const void* pixels) {
  static const auto next =
      Driver<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>("glTexSubImage2D");
  ++counts.textureUploads;
  counts.textureBytes += static_cast<double>(width) * height * PixelBytes(format, type);
  SlowCallTimer timer(kTextureUpload);
  next(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader) {
  static const auto next = Driver<void (*)(GLuint)>("glCompileShader");
  // A driver may put the real compilation off until the program is linked or first used for
  // drawing. The time then appears under glLinkProgram or the draw calls, so these kinds are best
  // read together.
  SlowCallTimer timer(kCompileShader);
  next(shader);
}

GL_APICALL void GL_APIENTRY glLinkProgram(GLuint program) {
  static const auto next = Driver<void (*)(GLuint)>("glLinkProgram");
  SlowCallTimer timer(kLinkProgram);
  next(program);
}

GL_APICALL void GL_APIENTRY glGenerateMipmap(GLenum target) {
  static const auto next = Driver<void (*)(GLenum)>("glGenerateMipmap");
  SlowCallTimer timer(kGenerateMipmap);
  next(target);
}

GL_APICALL void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         void* pixels) {
  static const auto next = Driver<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
  SlowCallTimer timer(kReadPixels);
  next(x, y, width, height, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  static const auto next = Driver<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
  // Only the bytes are counted for the two buffer calls. SlowCall has no kind for them, so their
  // time stays inside the figure of the step or frame that made them.
  counts.bufferBytes += static_cast<double>(size);
  next(target, size, data, usage);
}

GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  static const auto next = Driver<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
  counts.bufferBytes += static_cast<double>(size);
  next(target, offset, size, data);
}

}  // extern "C"

namespace {

// Pixels of a width × height framebuffer that the triangles cover (their union, in cells of
// 4 × 4 pixels), clipped at the near plane: what the rasteriser shades or depth-tests.
double CoveredPixels(const std::vector<egg::Vec3>& vertices, const std::vector<uint32_t>& indices,
                     const float mvp[16], int width, int height) {
  // The grid trades precision for speed. A 1080 × 1920 framebuffer becomes 270 × 480 cells,
  // 129,600 bytes in all. The division rounds up, so a width of 1081 gets a 271st column for the
  // last pixel.
  constexpr int kCell = 4;
  const int columns = (width + kCell - 1) / kCell, rows = (height + kCell - 1) / kCell;
  std::vector<uint8_t> covered(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  struct Clip {
    double x, y, z, w;
  };
  auto toClip = [&](const egg::Vec3& v) {
    const double p[3] = {v.x, v.y, v.z};
    double out[4];
    // The matrix is stored by columns: element 12 + r is the translation of row r, and 0, 4 and 8
    // + r are the factors of x, y and z. The vertex is taken as a point, with w = 1.
    for (int r = 0; r < 4; ++r) out[r] = mvp[12 + r] + mvp[r] * p[0] + mvp[4 + r] * p[1] + mvp[8 + r] * p[2];
    return Clip{out[0], out[1], out[2], out[3]};
  };
  // Dividing by a w of zero or below would put points behind the eye on the screen, mirrored.
  // Clipping at this small positive w keeps the division further down meaningful.
  constexpr double kNear = 1e-5;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) continue;
    // Clip the triangle against w > kNear (in front of the eye).
    Clip in[3] = {toClip(vertices[indices[t]]), toClip(vertices[indices[t + 1]]), toClip(vertices[indices[t + 2]])};
    // Cutting a triangle with one plane leaves at most four corners: with one corner behind the
    // eye, two are kept and two are added on the cut edges. With two corners behind, the result is
    // a triangle again.
    Clip polygon[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const Clip& a = in[i];
      const Clip& b = in[(i + 1) % 3];
      if (a.w > kNear) polygon[n++] = a;
      if ((a.w > kNear) != (b.w > kNear) && n < 4) {
        // The fraction of the edge at which w reaches kNear. With a.w = -1 and b.w = 3 it is about
        // 1 / 4, so the new corner lies a quarter of the way from a to b. Clip coordinates are
        // linear along the edge, which is why this is done before the division by w.
        const double f = (kNear - a.w) / (b.w - a.w);
        polygon[n++] = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, kNear};
      }
    }
    if (n < 3) continue;
    double px[4], py[4];
    for (int i = 0; i < n; ++i) {
      // The division by w gives -1 to 1 across the framebuffer, which is moved to 0 to 1 and
      // scaled to pixels. On a width of 1080, -1 becomes 0, 0 becomes 540 and 1 becomes 1080.
      px[i] = (polygon[i].x / polygon[i].w * 0.5 + 0.5) * width;
      py[i] = (polygon[i].y / polygon[i].w * 0.5 + 0.5) * height;
    }
    // Fan of the convex polygon; cell centres inside a triangle count.
    for (int f = 1; f + 1 < n; ++f) {
      const double ax = px[0], ay = py[0], bx = px[f], by = py[f], cx = px[f + 1], cy = py[f + 1];
      // Twice the signed area: the sign tells which way round the corners run on the screen, and
      // zero means a triangle seen edge-on, which covers nothing. The inside test below uses the
      // sign to accept both directions.
      const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
      if (area == 0) continue;
      // The bounding box in cells, clamped to the grid. For a triangle wholly off the screen the
      // clamped start ends up past the clamped end, for example x0 = 300 against x1 = 269, so the
      // loops do nothing and no cell outside the array is written.
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}) / kCell)));
      const int x1 = std::min(columns - 1, static_cast<int>(std::floor(std::max({ax, bx, cx}) / kCell)));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}) / kCell)));
      const int y1 = std::min(rows - 1, static_cast<int>(std::floor(std::max({ay, by, cy}) / kCell)));
      for (int y = y0; y <= y1; ++y) {
        // Each cell is tested at its middle: row 0 at pixel 2, row 10 at pixel 42. A triangle that
        // slips between the centres marks no cell, so thin shapes are only approximated.
        const double qy = (y + 0.5) * kCell;
        for (int x = x0; x <= x1; ++x) {
          const double qx = (x + 0.5) * kCell;
          const double e0 = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax);
          const double e1 = (cx - bx) * (qy - by) - (cy - by) * (qx - bx);
          const double e2 = (ax - cx) * (qy - cy) - (ay - cy) * (qx - cx);
          if ((area > 0 && e0 >= 0 && e1 >= 0 && e2 >= 0) || (area < 0 && e0 <= 0 && e1 <= 0 && e2 <= 0)) {
            // The cell is marked, not added to, so overlapping triangles of the mesh count once
            // and the result is a union. 100 marked cells come out as 1600 pixels at the end.
            covered[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] = 1;
          }
        }
      }
    }
  }
  double cells = 0;
  for (uint8_t c : covered) cells += c;
  return cells * kCell * kCell;
}

// The mesh renderer drawn: its mesh's vertex array is bound and its placement is uModel (the
// renderer copies the matrix, so it matches exactly); the index offset picks the sub-mesh.
// Otherwise the quads of sprites and particles, which share one vertex array.
std::string DescribeMeshDraw(const float model[16], const float viewProjection[16], const void* indices,
                             double& pixels) {
  // Objects that share a mesh also share its vertex array, so the array alone does not name the
  // object, and the placement is compared next. Two objects with the same mesh in exactly the same
  // place cannot be told apart, and the first one listed gives its name.
  GLint boundArray = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
  // With an index buffer bound, GL passes a byte offset in this pointer parameter. Indices of four
  // bytes make offset 1200 the index 300, the unit in which the mesh cache keeps the start of each
  // sub-mesh.
  const auto firstIndex = static_cast<GLsizei>(reinterpret_cast<uintptr_t>(indices) / sizeof(uint32_t));
  for (const ProbedMesh& candidate : probe.meshes) {
    if (candidate.vertexArray != static_cast<GLuint>(boundArray)) continue;
    const egg::Mat4& m = candidate.renderer->transform().localToWorldMatrix();
    // The bits are compared, not the values within a tolerance. This works because the list is
    // made after the engine's frame and just before drawing, so no transform has moved in between.
    if (std::memcmp(&m.m[0][0], model, sizeof(float) * 16) != 0) continue;
    const auto& ranges = candidate.gpu->subMeshes;
    for (size_t i = 0; i < ranges.size() && i < candidate.mesh->subMeshes.size(); ++i) {
      if (ranges[i].firstIndex != firstIndex) continue;
      float mvp[16];
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
          float sum = 0;
          // Multiplies view-projection by model with both stored by columns: column c of the
          // result is the first matrix applied to column c of the second. The order matters,
          // because the vertices have to be placed in the world first.
          for (int k = 0; k < 4; ++k) sum += viewProjection[k * 4 + r] * model[c * 4 + k];
          mvp[c * 4 + r] = sum;
        }
      }
      GLint viewport[4] = {0, 0, 0, 0};
      glGetIntegerv(GL_VIEWPORT, viewport);
      pixels = CoveredPixels(candidate.mesh->vertices, candidate.mesh->subMeshes[i], mvp, viewport[2], viewport[3]);
      const auto& materials = candidate.renderer->sharedMaterials();
      // When there are fewer materials than sub-meshes, the last one stands for the rest: with two
      // materials, sub-mesh 3 is labelled with material 1. An empty list, or an empty slot in it,
      // is printed as "no material".
      const auto& material = materials.empty() ? nullptr : materials[std::min(i, materials.size() - 1)];
      return candidate.renderer->gameObject().name + " [" + candidate.mesh->name + " " + std::to_string(i) + ", " +
             (material ? material->name : "no material") + "]" +
             (material && material->vertexLighting ? " vertex-" : " ");
    }
  }
  // Reached when no listed mesh matches the array, the placement and the first index together.
  // pixels keeps the caller's -1, so such draws show no coverage in the table.
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  return "3D quads (sprites, particles), texture " + std::to_string(texture) + " ";
}

std::string DescribeDraw(const void* indices, double& pixels) {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  const auto id = static_cast<GLuint>(program);
  // A location of -1 means that the linked program has no such active uniform. A program without
  // both matrices is taken for the UI's, and its draws are told apart only by the texture bound at
  // the time.
  const GLint model = glGetUniformLocation(id, "uModel");
  const GLint viewProjection = glGetUniformLocation(id, "uViewProjection");
  if (model < 0 || viewProjection < 0) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return "UI canvas run, texture " + std::to_string(texture);
  }
  float m[16], vp[16];
  // The values are read back from the program as it stands, so they are the ones this very draw
  // will use. That is why the description has to be made before the draw and not after the frame.
  glGetUniformfv(id, model, m);
  glGetUniformfv(id, viewProjection, vp);
  // The program's variant, from the uniforms its defines keep.
  const bool lit = glGetUniformLocation(id, "uNormalMatrix") >= 0;
  const bool textured = glGetUniformLocation(id, "uMainTex") >= 0;
  // DescribeMeshDraw ends in a space, or in "vertex-" for a material lit at the vertices.
  return DescribeMeshDraw(m, vp, indices, pixels) + (lit ? "lit" : "unlit") + (textured ? " textured" : "");
}

using egg::headless::HeadlessApp;

// ---------------------------------------------------------------------------
// Options

struct Options {
  bool boot = false;
  int width = 1080;  // pixels of the window (spray) or screen coordinates (boot, as the app)
  int height = 1920;
  int frames = 300;  // measured frames of the held stroke
  int warmup = 60;   // frames of the stroke drawn before measuring (uploads, shader variants)
  bool egl = false;  // GLFW's EGL context instead of the native one (GLX on X11)
  bool renderAll = false;  // draw the colouring stage's frames too (slower, same figures)
  std::string csv;   // per-frame samples of the spray measurement
  int perDraw = 0;   // frames after the measured ones drawn with every draw timed alone
  float renderScale = 1;  // GlRenderer::renderScale (the 3D drawn smaller and stretched)
  int msaa = 0;           // GlRenderer::msaaSamples
  int warm = 0;  // --boot: worker contexts that draw the first frame's looks ahead (0: none)
};

const char* kUsage =
    "usage: render_frame [--frames N] [--warmup N] [--size WxH] [--egl] [--render-all] [--csv FILE] [--per-draw N]\n"
    "                    [--render-scale S] [--msaa N]\n"
    "       render_frame --boot [--size WxH] [--egl] [--warm THREADS]\n"
    "Spray frames of level 1 at 1080x1920 (default), or the desktop window's start-up step by step\n"
    "(--boot, window 540x960 as the app's). Needs a display: xvfb-run -a -s \"-screen 0 1280x2048x24\".\n";

// Accepts only a whole number within the bounds. "12x" fails because the parse stops before the
// end, and an empty text because it never starts. A number too large for long comes back as the
// largest long, which is above any of the bounds used here. On failure `out` keeps its old value.
bool ParseInt(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// Fills the options from left to right, so a repeated option takes its last value. An option that
// needs a value but stands last matches none of its branches and ends in the final else, which
// refuses it. After a false return the options may be half filled, and main uses them no further.
bool Parse(int argc, char** argv, Options& o) {
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--boot") {
      o.boot = true;
    } else if (arg == "--egl") {
      o.egl = true;
    } else if (arg == "--render-all") {
      o.renderAll = true;
    } else if (arg == "--frames" && hasValue) {
      if (!ParseInt(argv[++i], 1, 100000, o.frames)) return false;
    } else if (arg == "--warmup" && hasValue) {
      if (!ParseInt(argv[++i], 0, 100000, o.warmup)) return false;
    } else if (arg == "--render-scale" && hasValue) {
      char* end = nullptr;
      o.renderScale = std::strtof(argv[++i], &end);
      // Written as a negated range so that "nan" is refused too, since every comparison with it is
      // false. An empty text parses as 0 and is refused by the lower bound.
      if (*end != '\0' || !(o.renderScale > 0 && o.renderScale <= 1)) return false;
    } else if (arg == "--msaa" && hasValue) {
      if (!ParseInt(argv[++i], 0, 16, o.msaa)) return false;
    } else if (arg == "--warm" && hasValue) {
      if (!ParseInt(argv[++i], 0, 16, o.warm)) return false;
    } else if (arg == "--per-draw" && hasValue) {
      if (!ParseInt(argv[++i], 1, 1000, o.perDraw)) return false;
    } else if (arg == "--csv" && hasValue) {
      o.csv = argv[++i];
    } else if (arg == "--size" && hasValue) {
      const std::string size = argv[++i];
      // "1080x1920" splits at position 4 into "1080" and "1920". A second x would stay in the
      // second half and make ParseInt fail.
      const size_t x = size.find('x');
      if (x == std::string::npos || !ParseInt(size.substr(0, x).c_str(), 16, 8192, o.width) ||
          !ParseInt(size.substr(x + 1).c_str(), 16, 8192, o.height)) {
        return false;
      }
      sizeGiven = true;
    } else {
      return false;
    }
  }
  // Decided after the loop, so that --size counts whether it comes before or after --boot. Only
  // without it does the boot run take the smaller window.
  if (o.boot && !sizeGiven) {
    o.width = 540;  // DesktopDesc's window
    o.height = 960;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The machine, printed with every result

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // The file repeats this line for each logical processor, and the first is enough. The text
    // follows a colon and a space, hence the two characters skipped. If the file cannot be opened
    // the loop does not run and the answer is "unknown".
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown";
}

std::string LoadAverage() {
  // The first field is the average over the last minute. It is printed with the results because
  // other work on the machine slows a software rasteriser and makes two runs hard to compare.
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "unknown" : one;
}

std::string GlText(GLenum name) {
  // glGetString returns null when it fails, and building a std::string from null is undefined, so
  // a word is put in its place. A context must be current for the query, which is why PrintMachine
  // is called only after the window is set up.
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "unknown";
}

void PrintMachine() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("machine: %s, nproc %u, LP_NUM_THREADS %s, load average %s\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), threads != nullptr ? threads : "unset", LoadAverage().c_str());
  std::printf("GL: %s on %s\n", GlText(GL_VERSION).c_str(), GlText(GL_RENDERER).c_str());
}

// ---------------------------------------------------------------------------
// The window

std::string glfwProblem;

void RememberGlfwError(int code, const char* text) {
  // GLFW hands the reason for a failure to this callback, while the failing call itself just
  // returns null or false. The text is copied, because GLFW's own is valid only during the
  // callback. A later error replaces an earlier one.
  glfwProblem = (text != nullptr ? std::string(text) : "error") + " (" + std::to_string(code) + ")";
}

// The hints GlfwWindow::Open gives (ES 3.0, 24-bit depth), hidden or shown.
GLFWwindow* OpenWindow(int width, int height, bool visible, bool egl, bool resizable) {
  // Hints stay set from one window to the next, so they are put back to their defaults before the
  // ones wanted here are given.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
  // On a scaled monitor the window can become larger than asked for. Both callers therefore read
  // the framebuffer size back and draw at that, not at the width and height they passed.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  if (egl) glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(width, height, "render_frame", nullptr, nullptr);
  // The caller owns the window and has to destroy it before glfwTerminate. On null there is only
  // GLFW itself to shut down, which both callers do before they return 2.
  if (window == nullptr) std::fprintf(stderr, "render_frame: no OpenGL ES 3.0 context: %s\n", glfwProblem.c_str());
  return window;
}

bool StartGlfw() {
  // GLFW allows the callback to be set before it is initialised. Set any later, the reason for a
  // failing glfwInit would be lost and the message below would have an empty bracket.
  glfwSetErrorCallback(RememberGlfwError);
  if (glfwInit() == GLFW_TRUE) return true;
  std::fprintf(stderr, "render_frame: no display (%s); run under xvfb-run -a -s \"-screen 0 1280x2048x24\"\n",
               glfwProblem.c_str());
  return false;
}

// ---------------------------------------------------------------------------
// Figures

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // The nearest-rank percentile: the smallest sample that at least this share of the samples does
  // not exceed. With 300 values, 0.95 gives rank 285, index 284; with 5 values, 0.5 gives rank 3,
  // index 2. The vector is taken by value, so sorting it leaves the caller's order alone.
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

void PrintRow(const char* what, const std::vector<double>& v, const char* unit = "ms") {
  // Needs at least one value, because max_element of an empty vector is its end and must not be
  // dereferenced. The columns of RunSpray meet this, since --frames is at least 1.
  std::printf("  %-38s %8.2f %8.2f %8.2f %8.2f  %s\n", what, Percentile(v, 0.5), Percentile(v, 0.95),
              *std::max_element(v.begin(), v.end()), Mean(v), unit);
}

// One measured frame of the stroke.
struct Sample {
  // The first three spans follow each other without a gap, so they add up to `whole`. In a frame
  // that was not drawn, the renderer's statistics below keep their defaults.
  Clocks engine, render, swap, whole;
  egg::GlFrameStats stats;
  GlCounts gl;
  bool painting = false;  // the gun's ray met a cover this frame
};

// ---------------------------------------------------------------------------
// Level 1 to the held spray stroke, through the scripted finger, the way the autoplay bot plays
// (dip the target colours, cover a half with its mold, tap the cover group, hold on the egg).

class StrokeRun {
 public:
  // Everything is borrowed, including the options, which are held by reference. The caller has to
  // keep them, and the GL context, alive for as long as the run is used.
  StrokeRun(HeadlessApp& app, egg::GlRenderer& renderer, GLFWwindow* window, const Options& options)
      : app_(app), renderer_(renderer), window_(window), options_(options) {}

  bool Run() {
    app_.RunFrames(2);
    if (!egg::LevelManager::instance || !egg::LevelManager::instance->coloringFirstStep) {
      return Fail("the game scene has no level (see the log)");
    }
    // The game advances in the same way whether its frames are drawn or not, so the way to the
    // spray step can skip the expensive part. From the stroke on, every frame is drawn.
    draw_ = options_.renderAll;
    if (!Colour() || !CoverAndPress()) return false;
    draw_ = true;
    egg::SpraySecondStep& step = *egg::LevelManager::instance->spraySecondStep;
    egg::AirPrush* gun = step.sprayHolder.get();
    // With the defaults and --per-draw 10, frames 0 to 59 warm up, 60 to 359 are measured and 360
    // to 369 are probed. The probed ones come last and stay out of the samples, because finishing
    // each draw alone makes a frame slower than it normally is.
    const int measured = options_.warmup + options_.frames;
    for (int i = 0; i < measured + options_.perDraw; ++i) {
      const float t = static_cast<float>(i) * 0.12f;
      // Two sines of different speed move the held finger over the covers: 120 pixels to each side
      // about every 52 frames, and 220 up and down about every 142. The path depends on the frame
      // number alone, so each run strokes the same way.
      app_.input().MoveTo(centre_.x + 120 * std::sin(t), centre_.y + 220 * std::sin(0.37f * t));
      // The paint time is read on both sides of the frame, and growth means that the gun was
      // painting. RunSpray prints how many measured frames did, which shows whether the stroke
      // really met the covers.
      const float paintedBefore = gun != nullptr ? gun->currentPainttime : 0;
      probeThisFrame_ = i >= measured;
      Sample s = Step();
      s.painting = gun != nullptr && gun->currentPainttime > paintedBefore;
      if (i >= options_.warmup && i < measured) samples_.push_back(s);
      if (probeThisFrame_) probeFrames_.push_back(s.render.wall);
    }
    probeThisFrame_ = false;
    // One more frame runs after the finger lifts, so that the game can react to it before the Next
    // button and the paint time are looked at.
    app_.input().Release();
    Step();
    nextShown_ = egg::headless::NextShown();
    paintSeconds_ = gun != nullptr ? gun->currentPainttime : 0;
    return true;
  }

  const std::vector<Sample>& samples() const { return samples_; }
  const std::string& error() const { return error_; }
  bool nextShown() const { return nextShown_; }
  float paintSeconds() const { return paintSeconds_; }
  // RenderFrame + glFinish of each --per-draw frame, wall ms.
  const std::vector<double>& probeFrames() const { return probeFrames_; }

 private:
  // One frame of the desktop's loop: the engine (with the renderer's own drawing switched
  // off), then RenderFrame until the rasteriser is done, then the swap and the events.
  Sample Step() {
    Sample s;
    const GlCounts before = counts;
    const Clocks start = Now();
    app_.Frame();
    const Clocks engineDone = Now();
    // The list is made after the engine's frame, when the transforms are those about to be drawn.
    // DescribeMeshDraw compares matrices bit for bit, so an older list would not match moving
    // objects.
    if (draw_ && probeThisFrame_) ListMeshes();
    if (draw_) {
      probe.on = probeThisFrame_;
      renderer_.RenderFrame(app_.engine().screenWidth(), app_.engine().screenHeight());
      // GL only queues its work. Without this wait, much of the rasterising would be charged to
      // the swap, and the render figure would be too small.
      glFinish();
      probe.on = false;
      s.stats = renderer_.stats();
    }
    const Clocks renderDone = Now();
    if (draw_) {
      glfwSwapBuffers(window_);
      glfwPollEvents();
    }
    const Clocks end = Now();
    s.engine = engineDone - start;
    s.render = renderDone - engineDone;
    s.swap = end - renderDone;
    s.whole = end - start;
    s.gl = {counts.draws - before.draws, counts.textureUploads - before.textureUploads,
            counts.textureBytes - before.textureBytes, counts.bufferBytes - before.bufferBytes};
    return s;
  }

  // The mesh renderers of the scene and their vertex arrays, for naming the probed draws.
  void ListMeshes() {
    probe.meshes.clear();
    for (egg::GameObject* object : app_.engine().AllObjects()) {
      if (!object->activeInHierarchy()) continue;
      const auto* renderer = object->GetComponent<egg::MeshRenderer>();
      const auto* filter = object->GetComponent<egg::MeshFilter>();
      if (renderer == nullptr || filter == nullptr || !filter->sharedMesh) continue;
      // A mesh for which the cache has no GPU copy is left out. If it were drawn all the same, it
      // would be described as unnamed quads.
      if (const egg::GlMeshCache::GpuMesh* gpu = renderer_.meshCache().Get(filter->sharedMesh)) {
        probe.meshes.push_back({gpu->vertexArray, gpu, renderer, filter->sharedMesh.get()});
      }
    }
  }

  bool Fail(const std::string& message) {
    // Only the first message is kept, as it is the cause and later ones merely follow from it.
    // Returning false lets callers write `return Fail(...)` or chain it with ||.
    if (error_.empty()) error_ = "render_frame: " + message;
    return false;
  }

  template <class Done>
  bool WaitUntil(Done done, const std::string& what) {
    // The limit is in frames of the game's clock, so a slow machine does not run into it sooner.
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last.
    const long long limit = app_.FramesFor(60);
    for (long long i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done() || Fail(what + " did not happen within 60 simulated seconds");
  }

  void TapAt(egg::Vec2 screen) {
    // The press and the release each get a frame of their own, so the game sees the finger down in
    // one frame and up in the next. Done within one frame, the tap could go unnoticed.
    app_.input().Press(screen.x, screen.y);
    Step();
    app_.input().Release();
    Step();
  }

  bool TapObject(const egg::GameObject& object, const char* what) {
    egg::Vec2 point;
    std::string why;
    if (!egg::headless::ScreenPointOfObject(object, point, why)) return Fail(std::string("cannot tap ") + what + ": " + why);
    TapAt(point);
    return true;
  }

  bool TapNext() {
    // The && matters: the button is looked up and aimed at only once it is shown, and a timeout
    // skips the tap.
    return WaitUntil(egg::headless::NextShown, "the Next button") &&
           TapObject(*egg::UIManager::instance->nextButton, "the Next button");
  }

  bool Colour() {
    egg::LevelManager& lm = *egg::LevelManager::instance;
    egg::ColoringFirstStep& step = *lm.coloringFirstStep;
    auto playing = [&step] { return step.isPlaying; };
    // Dips the egg in the pot of one colour. After the tap it waits for isPlaying to go false and
    // then true again. Waiting only for true would succeed at once on the value from before the
    // tap, and the next tap would come in the middle of the dip.
    auto dip = [&](const std::string& colour) {
      egg::ColorContainer* pot = egg::headless::PotOf(colour);
      if (pot == nullptr) return Fail("no pot holds " + colour);
      return WaitUntil(playing, "the colouring step taking taps") && TapObject(pot->gameObject(), "a pot") &&
             WaitUntil([&] { return !step.isPlaying; }, "the dip starting") && WaitUntil(playing, "the dip ending");
    };
    // Taps a mold, with the same fall and rise of isPlaying as a dip. It first waits until the
    // step's egg holder is switched off, which is the sign used here that the molds can be tapped.
    auto toggle = [&](egg::AttachableMold& mold) {
      return WaitUntil([&] { return step.isPlaying && step.eggHolder && !step.eggHolder->gameObject().activeSelf(); },
                       "the mold set arriving") &&
             TapObject(mold.gameObject(), "a mold") && WaitUntil([&] { return !step.isPlaying; }, "the mold moving") &&
             WaitUntil(playing, "the mold arriving");
    };
    const std::string top = lm.eggVariationData->topMat->name, bottom = lm.eggVariationData->bottomMat->name;
    // An egg of one colour needs a single dip and no mold. The comparison is by material name,
    // which is also how the pot is found.
    if (top == bottom) return dip(top) && TapNext();
    // The half that the mold covers is dipped first, then covered, and the second dip colours the
    // other half. With a bottom mold, the order is bottom colour, mold, top colour; with only an
    // upper mold it is reversed. Dipping in the other order would leave the colours on the wrong
    // halves.
    if (egg::AttachableMold* mold = egg::headless::MoldOf(egg::MoldPos::bottom)) {
      return dip(bottom) && toggle(*mold) && dip(top) && TapNext();
    }
    if (egg::AttachableMold* mold = egg::headless::MoldOf(egg::MoldPos::upper)) {
      return dip(top) && toggle(*mold) && dip(bottom) && TapNext();
    }
    return Fail("the level needs two colours but its mold set has no mold");
  }

  bool CoverAndPress() {
    egg::SpraySecondStep& step = *egg::LevelManager::instance->spraySecondStep;
    if (!WaitUntil([&] { return step.isPlaying; }, "the cover group arriving")) return false;
    if (!step.moldCoverHolder) return Fail("the level has no cover group");
    egg::Transform& group = step.moldCoverHolder->transform();
    // The group is still gliding in when the step begins to take taps. A point worked out during
    // the tween would be out of date by the time the press arrives.
    if (!WaitUntil([&] { return !egg::IsTweening(group); }, "the cover group coming to rest")) return false;
    egg::Vec2 aim;
    if (!egg::headless::PointOnObject(step.moldCoverHolder->gameObject(), aim)) return Fail("cannot see the cover group");
    TapAt(aim);
    // isPlaying alone is not enough, as it was already true before the tap. moldCovered tells that
    // the covers have closed.
    if (!WaitUntil([&] { return step.isPlaying && step.moldCovered; }, "the covers closing")) return false;
    std::string why;
    if (!egg::headless::ScreenPointOfObject(step.currentEgg->gameObject(), centre_, why)) {
      return Fail("cannot aim the gun: " + why);
    }
    // The finger goes down and stays down: there is no release here. Run moves it around this same
    // point and lifts it after the last frame.
    app_.input().Press(centre_.x, centre_.y);
    return true;
  }

  HeadlessApp& app_;
  egg::GlRenderer& renderer_;
  GLFWwindow* window_;
  const Options& options_;
  bool draw_ = false;
  egg::Vec2 centre_;
  std::vector<Sample> samples_;
  std::string error_;
  bool nextShown_ = false;
  float paintSeconds_ = 0;
  bool probeThisFrame_ = false;
  std::vector<double> probeFrames_;
};

// The particle systems of the last frame and the pixels their quads cover (overdraw:
// every quad is blended over what is behind it, whatever its coverage).
void PrintParticleCoverage() {
  egg::Camera* camera = egg::Camera::main();
  if (camera == nullptr) return;
  // The camera's own up direction lies in the plane of the picture, so a step of half a particle's
  // size along it shows at its full length on the screen. The world's up would be shortened when
  // the camera looks down.
  const egg::Vec3 up = camera->transform().rotation() * egg::Vec3::Up();
  const double screen = static_cast<double>(egg::Screen::width()) * egg::Screen::height();
  for (egg::GameObject* object : egg::Engine::Current().AllObjects()) {
    if (!object->activeInHierarchy()) continue;
    const auto* system = object->GetComponent<egg::ParticleSystem>();
    if (system == nullptr || system->particles().empty()) continue;
    double pixels = 0, size = 0;
    for (const egg::Particle& p : system->particles()) {
      const egg::Vec3 centre = system->WorldPosition(p);
      const egg::Vec3 a = camera->WorldToScreenPoint(centre);
      const egg::Vec3 b = camera->WorldToScreenPoint(centre + up * (p.size * 0.5f));
      const double half = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
      // `half` is half the side of the square in pixels, so the area is (2 × half)²: 10 gives 400.
      // Parts off the screen and overlaps count in full, so the sum can be more than one screen.
      pixels += 4 * half * half;
      size += static_cast<double>(p.size);
    }
    const double n = static_cast<double>(system->particles().size());
    std::printf("  particles '%s': %.0f alive, %.3f world units across on average, %.2f million pixels covered "
                "(%.2f screens)\n",
                object->name.c_str(), n, size / n, pixels / 1e6, pixels / screen);
  }
  // Sprites in the world, by object name: how many and the pixels their quads cover.
  struct Named {
    std::string name;
    int count = 0;
    double pixels = 0;
  };
  std::vector<Named> sprites;
  for (egg::GameObject* object : egg::Engine::Current().AllObjects()) {
    if (!object->activeInHierarchy()) continue;
    const auto* sprite = object->GetComponent<egg::SpriteRenderer>();
    egg::SpriteQuad quad;
    if (sprite == nullptr || !sprite->isActiveAndEnabled() || !sprite->GetQuad(quad)) continue;
    const egg::Mat4& model = sprite->transform().localToWorldMatrix();
    egg::Vec3 corner[4];
    for (size_t i = 0; i < 4; ++i) corner[i] = camera->WorldToScreenPoint(model.MultiplyPoint(quad.corners[i]));
    double area = 0;  // the shoelace formula over the projected corners
    for (size_t i = 0; i < 4; ++i) {
      const egg::Vec3& a = corner[i];
      const egg::Vec3& b = corner[(i + 1) % 4];
      area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    auto it = std::find_if(sprites.begin(), sprites.end(), [&](const Named& x) { return x.name == object->name; });
    if (it == sprites.end()) it = sprites.insert(sprites.end(), Named{object->name});
    it->count += 1;
    // The sum is negative when the corners run clockwise, hence the absolute value. A square of 10
    // × 10 pixels sums to 200 or -200 and counts as 100.
    it->pixels += std::fabs(area) * 0.5;
  }
  std::sort(sprites.begin(), sprites.end(), [](const Named& a, const Named& b) { return a.pixels > b.pixels; });
  for (const Named& x : sprites) {
    std::printf("  sprites '%s': %d, %.2f million pixels covered (%.2f screens)\n", x.name.c_str(), x.count,
                x.pixels / 1e6, x.pixels / screen);
  }
}

// The --per-draw frames summed by what was drawn, dearest first.
void PrintPerDraw(const std::vector<double>& frames) {
  if (frames.empty()) return;
  struct Total {
    std::string what;
    double ms = 0;
    long draws = 0, triangles = 0;
    bool blended = false;
    bool frontOnly = true;
    double pixels = 0;
    bool pixelsKnown = true;
  };
  std::vector<Total> totals;
  double sum = 0;
  for (const DrawRecord& d : probe.draws) {
    auto it = std::find_if(totals.begin(), totals.end(), [&](const Total& t) { return t.what == d.what; });
    if (it == totals.end()) it = totals.insert(totals.end(), Total{d.what});
    it->ms += d.ms;
    it->draws += 1;
    it->triangles += d.triangles;
    it->blended = it->blended || d.blended;
    // Starts out true and stays so only if every draw of the row culled its back faces, while
    // `blended` becomes true with the first blended draw. A mixed row therefore reads "blended"
    // and "both".
    it->frontOnly = it->frontOnly && d.frontOnly;
    // An unknown count is -1 and is added as 0, so that it does not reduce the sum. The next line
    // remembers it, and one unknown draw is enough to hide the row's pixel columns.
    it->pixels += std::max(d.pixels, 0.0);
    it->pixelsKnown = it->pixelsKnown && d.pixels >= 0;
    sum += d.ms;
  }
  std::sort(totals.begin(), totals.end(), [](const Total& a, const Total& b) { return a.ms > b.ms; });
  const double n = static_cast<double>(frames.size());
  std::printf("per draw, each finished alone (mean of %zu frames; %.1f ms of draws in a %.1f ms frame):\n", frames.size(),
              sum / n, Mean(frames));
  std::printf("  %8s %6s %9s %8s %7s %-7s %-5s %s\n", "ms", "draws", "triangles", "Mpixels", "ns/px", "blend", "faces",
              "what");
  for (const Total& t : totals) {
    char pixels[32] = "       -", perPixel[32] = "      -";
    if (t.pixelsKnown && t.pixels > 0) {
      std::snprintf(pixels, sizeof pixels, "%8.2f", t.pixels / n / 1e6);
      // Both figures here are totals over all the probed frames, so the number of frames cancels
      // out. For 30 ms and 6,000,000 pixels over 10 frames the row shows 3.00 ms, 0.60 Mpixels and
      // 5.0 ns a pixel.
      std::snprintf(perPixel, sizeof perPixel, "%7.1f", t.ms * 1e6 / t.pixels);
    }
    std::printf("  %8.2f %6.1f %9.0f %s %s %-7s %-5s %s\n", t.ms / n, static_cast<double>(t.draws) / n,
                static_cast<double>(t.triangles) / n, pixels, perPixel, t.blended ? "blended" : "opaque",
                t.triangles == 0 ? "-" : t.frontOnly ? "front" : "both", t.what.c_str());
  }
}

void WriteCsv(const std::string& path, const std::vector<Sample>& samples) {
  std::ofstream out(path);
  out << "frame,engine_wall_ms,engine_cpu_ms,render_wall_ms,render_process_cpu_ms,render_thread_cpu_ms,swap_wall_ms,"
         "whole_wall_ms,whole_process_cpu_ms,draw_calls_3d,triangles_3d,texture_uploads,all_draws,texture_bytes,painting\n";
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    out << i << ',' << s.engine.wall << ',' << s.engine.process << ',' << s.render.wall << ',' << s.render.process << ','
        << s.render.thread << ',' << s.swap.wall << ',' << s.whole.wall << ',' << s.whole.process << ','
        << s.stats.drawCalls << ',' << s.stats.triangles << ',' << s.stats.textureUploads << ',' << s.gl.draws << ','
        << s.gl.textureBytes << ',' << (s.painting ? 1 : 0) << '\n';
  }
  // A file that could not be opened leaves the stream failed and the lines above without effect,
  // which is noticed here. It is only reported: the exit status of the run does not change.
  if (!out) std::fprintf(stderr, "render_frame: could not write %s\n", path.c_str());
}

int RunSpray(const Options& options) {
  // The exit status is 2 when there is no display or no context, 1 when the renderer or the
  // scripted play fails, and 0 otherwise.
  if (!StartGlfw()) return 2;
  GLFWwindow* window = OpenWindow(options.width, options.height, false, options.egl, false);
  if (window == nullptr) {
    glfwTerminate();
    return 2;
  }
  // The context has to be current before the renderer starts, as that and everything after it,
  // down to the strings in PrintMachine, calls GL.
  glfwMakeContextCurrent(window);
  glfwSwapInterval(0);  // measure the work, not a refresh wait
  int fbWidth = 0, fbHeight = 0;
  glfwGetFramebufferSize(window, &fbWidth, &fbHeight);

  int status = 0;
  {
    egg::headless::HeadlessDesc desc;
    desc.screenWidth = fbWidth;
    desc.screenHeight = fbHeight;
    desc.echoLogToStderr = false;
    desc.registerScenes = egg::content::RegisterScenes;
    desc.screenCapture = std::make_shared<egg::GlScreenReadback>();
    HeadlessApp app(desc);
    egg::GlRenderer& renderer = app.engine().System<egg::GlRenderer>();
    if (!renderer.Initialize()) {
      std::fprintf(stderr, "render_frame: the renderer did not start\n");
      status = 1;
    } else {
      renderer.autoRender = false;  // drawn by hand, to time it apart from the engine's frame
      renderer.renderScale = options.renderScale;
      renderer.msaaSamples = options.msaa;
      app.LoadScene("game");
      // As the window does: the first frame, then the levels' reference pictures.
      app.Frame();
      renderer.RenderFrame(fbWidth, fbHeight);
      glfwSwapBuffers(window);
      // The pictures are drawn here, ahead of the stroke, so that their cost does not fall into a
      // measured frame.
      egg::content::RenderReferencePictures(
          [&renderer](egg::Camera& camera, egg::Texture2D& target) { return renderer.RenderCameraToTexture(camera, target); });
      StrokeRun run(app, renderer, window, options);
      if (!run.Run()) {
        std::fprintf(stderr, "%s\n", run.error().c_str());
        status = 1;
      } else {
        const auto& s = run.samples();
        // Pulls one figure out of each sample, in frame order, into a vector for PrintRow. Integer
        // counts become doubles on the way.
        auto column = [&](auto pick) {
          std::vector<double> v;
          for (const Sample& x : s) v.push_back(pick(x));
          return v;
        };
        int painting = 0;
        for (const Sample& x : s) painting += x.painting ? 1 : 0;
        std::printf("render_frame: level 1's spray stroke at %dx%d pixels (render scale %.2f, %d samples a pixel), %zu "
                    "frames after %d warm-up frames\n",
                    fbWidth, fbHeight, static_cast<double>(options.renderScale), options.msaa, s.size(), options.warmup);
        PrintMachine();
        std::printf("gun on the covers in %d of the measured frames (%.1f s of paint in all; Next %s)\n", painting,
                    static_cast<double>(run.paintSeconds()), run.nextShown() ? "shown" : "not shown yet");
        std::printf("  %-38s %8s %8s %8s %8s\n", "per frame", "median", "p95", "max", "mean");
        PrintRow("engine frame, wall", column([](const Sample& x) { return x.engine.wall; }));
        PrintRow("engine frame, CPU", column([](const Sample& x) { return x.engine.process; }));
        PrintRow("RenderFrame + glFinish, wall", column([](const Sample& x) { return x.render.wall; }));
        PrintRow("RenderFrame + glFinish, process CPU", column([](const Sample& x) { return x.render.process; }));
        PrintRow("RenderFrame + glFinish, main thread CPU", column([](const Sample& x) { return x.render.thread; }));
        PrintRow("swap + events, wall", column([](const Sample& x) { return x.swap.wall; }));
        PrintRow("swap + events, process CPU", column([](const Sample& x) { return x.swap.process; }));
        PrintRow("whole frame, wall", column([](const Sample& x) { return x.whole.wall; }));
        PrintRow("whole frame, process CPU", column([](const Sample& x) { return x.whole.process; }));
        PrintRow("whole frame, main thread CPU", column([](const Sample& x) { return x.whole.thread; }));
        PrintRow("3D draw calls (GlRenderer::stats)", column([](const Sample& x) { return x.stats.drawCalls; }), "");
        PrintRow("3D triangles", column([](const Sample& x) { return x.stats.triangles; }), "");
        PrintRow("texture uploads", column([](const Sample& x) { return x.stats.textureUploads; }), "");
        PrintRow("all draw calls (3D + UI)", column([](const Sample& x) { return x.gl.draws; }), "");
        PrintRow("texture bytes uploaded", column([](const Sample& x) { return x.gl.textureBytes / 1024; }), "KiB");
        PrintRow("buffer bytes sent", column([](const Sample& x) { return x.gl.bufferBytes / 1024; }), "KiB");
        const std::vector<double> whole = column([](const Sample& x) { return x.whole.wall; });
        const long over = std::count_if(whole.begin(), whole.end(), [](double ms) { return ms > 1000.0 / 60; });
        // The verdict rests on the 95th percentile, so a few slow frames are allowed. Of 300
        // frames, up to 15 may take longer than 16.7 ms and the line still says "met".
        const double p95 = Percentile(whole, 0.95);
        std::printf("60 frames a second (16.7 ms a frame): %s (whole frame p95 %.1f ms wall, median %.1f ms; %ld of %zu "
                    "frames over 16.7 ms)\n",
                    p95 <= 1000.0 / 60 ? "met" : "NOT met", p95, Percentile(whole, 0.5), over, whole.size());
        if (!options.csv.empty()) WriteCsv(options.csv, s);
        PrintPerDraw(run.probeFrames());
        // Reads the scene as it stands after the last frame of the stroke, so it has to run while
        // the app is still alive.
        if (options.perDraw > 0) PrintParticleCoverage();
      }
    }
    int warnings = 0;
    // The log was not echoed during the run, so warnings are shown here, also after a failure.
    // Five are printed in full and the rest only counted.
    for (const auto& entry : app.log().entries()) {
      if (entry.level != egg::LogLevel::warning) continue;
      if (++warnings <= 5) std::fprintf(stderr, "warning: %s\n", entry.text.c_str());
    }
    if (warnings > 5) std::fprintf(stderr, "(%d warnings in all)\n", warnings);
  }  // the scene and the renderer's GL objects go while the context is current
  glfwDestroyWindow(window);
  glfwTerminate();
  return status;
}

// ---------------------------------------------------------------------------
// Start-up, step by step, in DesktopApp's order (its input backend left out: it needs a
// GlfwWindow and only registers callbacks).

class StepClock {
 public:
  void Mark(const char* what) {
    const Clocks now = Now();
    // The row keeps the pointer and not a copy of the text, so the label has to stay valid until
    // Print. The time is everything since the previous mark, including what was not meant to be
    // measured.
    Row row{what, now - last_, {}};
    for (int i = 0; i < kSlowCalls; ++i) {
      row.slow.ms[i] = slow.ms[i] - lastSlow_.ms[i];
      row.slow.calls[i] = slow.calls[i] - lastSlow_.calls[i];
    }
    rows_.push_back(row);
    // The reading from the top of the function becomes the next start, so no time is lost between
    // rows and they add up to the total in Print. The bookkeeping of this mark falls into the
    // following step.
    last_ = now;
    lastSlow_ = slow;
  }
  void Print() const {
    std::printf("  %-52s %8s %8s\n", "step", "wall ms", "CPU ms");
    const char* launch = std::getenv("EGG_LAUNCH_REALTIME");  // $EPOCHREALTIME of the launcher
    // The variable holds seconds, and atof gives 0 for text that is no number, in which case the
    // row is left out. With a launch at 100.250 and static initialisation at 100,300 ms, the row
    // shows 50.0.
    if (launch != nullptr && std::atof(launch) > 0) {
      std::printf("  %-52s %8.1f %8s\n", "launch -> static initialisation (exec, shared libraries)",
                  kStaticInitRealtime - std::atof(launch) * 1e3, "");
    }
    for (const auto& row : rows_) {
      std::printf("  %-52s %8.1f %8.1f\n", row.what, row.spent.wall, row.spent.process);
      for (int i = 0; i < kSlowCalls; ++i) {
        // Kinds below half a millisecond are left out to keep the table short, so the parts listed
        // need not add up to the step.
        if (row.slow.ms[i] < 0.5) continue;
        const std::string part = std::string("    of which ") + kSlowCallNames[i] + " x" + std::to_string(row.slow.calls[i]);
        std::printf("  %-52s %8.1f\n", part.c_str(), row.slow.ms[i]);
      }
    }
    const Clocks total = last_ - kStaticInit;
    std::printf("  %-52s %8.1f %8.1f\n", "static initialisation -> first frame shown", total.wall, total.process);
  }

 private:
  struct Row {
    const char* what;
    Clocks spent;
    SlowCalls slow;  // inside this step
  };
  // Starting from the static reading makes the first mark cover the time before main. A StepClock
  // made later would still count from there.
  Clocks last_ = kStaticInit;
  SlowCalls lastSlow_;
  std::vector<Row> rows_;
};

int RunBoot(const Options& options) {
  StepClock clock;
  clock.Mark("static initialisation -> main");
  if (!StartGlfw()) return 2;
  clock.Mark("glfwInit (display connection)");
  // Created hidden and shown further down, so that making the context and putting the window on
  // the screen get a row each.
  GLFWwindow* window = OpenWindow(options.width, options.height, false, options.egl, true);
  if (window == nullptr) {
    glfwTerminate();
    return 2;
  }
  clock.Mark(options.egl ? "glfwCreateWindow (EGL context)" : "glfwCreateWindow (native context)");
  glfwMakeContextCurrent(window);
  // Unlike the spray run, this one waits for the display's refresh when it swaps, so the swap
  // figures can include a wait.
  glfwSwapInterval(1);
  clock.Mark("glfwMakeContextCurrent + glfwSwapInterval");
  glfwShowWindow(window);
  int fbWidth = 0, fbHeight = 0;
  glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
  clock.Mark("glfwShowWindow, framebuffer size");
  std::unique_ptr<egg::GlfwLookWarmer> warmer;
  if (options.warm > 0) {
    warmer = egg::GlfwLookWarmer::Start(window, options.warm);
    clock.Mark("look contexts made (EGL, worker threads)");
  }

  int status = 0;
  {
    // The window's boot through the host, as the app does it (the input backend left out: it
    // needs a GlfwWindow and only registers callbacks; --fresh preferences, as
    // bench/first_frame.sh runs the app).
    egg::HostDesc desc;
    desc.engine.screenWidth = fbWidth;
    desc.engine.screenHeight = fbHeight;
    desc.engine.screenCapture = std::make_shared<egg::GlScreenReadback>();
#if EGG_RENDER_BENCH_OPENAL
    if (auto device = egg::OpenAlAudioBackend::Open()) desc.engine.audio = std::move(device);
    clock.Mark("OpenAlAudioBackend::Open");
#endif
    desc.engine.shareSheet = std::make_shared<egg::DesktopShareSheet>();
    // Filled in by startDevices while the host is being built, and dereferenced only once
    // host.running() has been checked. The callback's result tells the host whether the renderer
    // started.
    egg::GlRenderer* rendererSystem = nullptr;
    desc.startDevices = [&rendererSystem](egg::Engine& e) {
      rendererSystem = &e.System<egg::GlRenderer>();
      return rendererSystem->Initialize();
    };
    desc.registerScenes = egg::content::RegisterScenes;
    desc.personPlays = true;
    desc.firstScene = "game";
    // The host reports its own boot steps into the same clock, so they appear as rows between the
    // marks made here.
    desc.onBootStep = [&clock](const char* step) { clock.Mark(step); };
    egg::Host host(desc);
    if (!host.running()) {
      std::fprintf(stderr, "render_frame: the renderer did not start\n");
      status = 1;
    } else {
      egg::GlRenderer& renderer = *rendererSystem;
      renderer.autoRender = false;
      host.Frame(1.0 / 60);
      clock.Mark("first frame: Engine::Frame without drawing");
      size_t looks = 0;
      if (warmer != nullptr) {
        egg::GlLookRecorder recorder;
        // The first frame is walked through once without drawing, just to collect the looks it
        // needs. The real RenderFrame below then draws the same frame with those looks already
        // prepared.
        recorder.skipDraws = true;
        recorder.Begin();
        renderer.RenderFrame(fbWidth, fbHeight);
        recorder.End();
        looks = recorder.looks.size();
        clock.Mark("first frame: its looks noted, nothing drawn");
        // Waits for the worker contexts to finish, so that their work gets this row and does not
        // run alongside the first real draw.
        warmer->WaitFor(warmer->Add(recorder.looks), 30);
        clock.Mark("first frame: its looks drawn on the look contexts");
      }
      renderer.RenderFrame(fbWidth, fbHeight);
      clock.Mark("first frame: RenderFrame (GL calls queued)");
      glFinish();
      clock.Mark("first frame: glFinish (shaders, rasterising)");
      glfwSwapBuffers(window);
      clock.Mark("first frame: glfwSwapBuffers");
      // Copied now, because the frames that follow replace the renderer's statistics. The last
      // line of the report is about the first frame.
      const egg::GlFrameStats first = renderer.stats();
      const SlowCalls slowBefore = slow;
      // The reference pictures as the window draws them: steps of one after each frame, on the
      // window's time budget, the current level's first (Host::RunWorkAfterFrame's work, run
      // here step by step to time each). Each frame here is the engine's frame, the draw, the
      // swap and then the steps, so the longest one is the longest the window stands still.
      // Each step is finished (glFinish) so that its GL work is in its figure.
      egg::content::ReferencePictureQueue queue;
      std::vector<double> pictureMs, stepMs, frameMs;
      Clocks picturesSpent{};
      const auto render = [&renderer](egg::Camera& camera, egg::Texture2D& target) {
        return renderer.RenderCameraToTexture(camera, target);
      };
      int warmFrames = 0;
      // The first frame has been drawn and shown above, so the first pass only does warm-up steps.
      // Later passes run a whole frame first, and only those enter frameMs.
      for (bool firstFrame = true; !queue.done(); firstFrame = false) {
        const Clocks start = Now();
        if (!firstFrame) {
          host.Frame(1.0 / 60);
          renderer.RenderFrame(fbWidth, fbHeight);
          glFinish();
          glfwSwapBuffers(window);
        }
        const Clocks drawn = Now();
        // At least one step is done in each frame, however small the budget, so the queue is sure
        // to move on. The budget is checked after a step and can be overrun by one: with 10 ms and
        // steps of 4 ms, the checks see 4, 8 and 12, and three steps run.
        do {
          const Clocks before = Now();
          if (!queue.Step(render)) break;
          glFinish();
          stepMs.push_back((Now() - before).wall);
        } while ((Now() - drawn).wall < egg::content::kWarmUpSecondsPerFrame * 1000);
        ++warmFrames;
        const Clocks end = Now();
        const Clocks spent = end - drawn;
        picturesSpent = {picturesSpent.wall + spent.wall, picturesSpent.process + spent.process,
                         picturesSpent.thread + spent.thread};
        pictureMs.push_back((end - drawn).wall);
        if (!firstFrame) frameMs.push_back((end - start).wall);
      }
      const int pictures = queue.rendered();

      std::printf("render_frame --boot: the desktop window's start-up, %dx%d framebuffer\n", fbWidth, fbHeight);
      PrintMachine();
      clock.Print();
      // Not part of the first frame: the window draws them in steps after it.
      const std::string what = std::to_string(pictures) + " reference pictures in " + std::to_string(warmFrames) +
                               " frames' warm-up (sum)";
      std::printf("  %-52s %8.1f %8.1f\n", what.c_str(), picturesSpent.wall, picturesSpent.process);
      for (int i = 0; i < kSlowCalls; ++i) {
        const double ms = slow.ms[i] - slowBefore.ms[i];
        if (ms < 0.5) continue;
        const std::string part = std::string("    of which ") + kSlowCallNames[i] + " x" +
                                 std::to_string(slow.calls[i] - slowBefore.calls[i]);
        std::printf("  %-52s %8.1f\n", part.c_str(), ms);
      }
      // Empty when no step was done, and then there is no largest value to look for. Each pass
      // that adds a step also adds its frame's time, so pictureMs holds something whenever stepMs
      // does.
      if (!stepMs.empty()) {
        std::printf("  %-52s %8.1f\n", "  a step, median (wall ms)", Percentile(stepMs, 0.5));
        std::printf("  %-52s %8.1f\n", "  a step, the slowest", *std::max_element(stepMs.begin(), stepMs.end()));
        std::printf("  %-52s %8.1f\n", "  a frame's warm-up, the longest",
                    *std::max_element(pictureMs.begin(), pictureMs.end()));
      }
      if (!frameMs.empty()) {
        std::printf("  %-52s %8.1f\n", "  frames 2.. with warm-up: the longest",
                    *std::max_element(frameMs.begin(), frameMs.end()));
      }
      // The next frames show what the first one paid once (shader variants, uploads).
      std::vector<double> later;
      // The median of five is the third smallest, so one or two slow frames do not change it.
      for (int i = 0; i < 5; ++i) {
        const Clocks start = Now();
        host.Frame(1.0 / 60);
        renderer.RenderFrame(fbWidth, fbHeight);
        glFinish();
        glfwSwapBuffers(window);
        later.push_back((Now() - start).wall);
      }
      if (warmer != nullptr) {
        std::printf("first frame: %zu looks drawn ahead on %d worker contexts\n", looks, options.warm);
      }
      std::printf("first frame: %d 3D draw calls, %d texture uploads (%.0f KiB in all since start); frames 2-6: median "
                  "%.1f ms wall\n",
                  first.drawCalls, first.textureUploads, counts.textureBytes / 1024, Percentile(later, 0.5));
    }
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A mistake in the arguments prints the usage and ends with 2, before any window is opened.
  // Without --boot, the spray measurement runs.
  if (!Parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return options.boot ? RunBoot(options) : RunSpray(options);
}
