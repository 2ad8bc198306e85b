// A draw's "look": what a software rasteriser (Mesa's llvmpipe) builds machine code for at
// the first draw that needs it: the program together with the state around it (blending,
// depth, colour mask, the target's formats and samples, each sampled texture's format, size
// class, filter, wrap and mip levels, the vertex layout). Building one takes 30–130 ms on
// the thread that draws; Mesa keeps the result in its on-disk shader cache, where any other
// context of any thread finds it in a millisecond or two.
//
// So the renderer can note the looks of a frame without drawing it (GlLookRecorder), and
// another context on a worker thread can draw each look once into a tiny target
// (ReplayLooks) while the window waits: the window's own first draws then find them ready.
// Reading the state needs OpenGL ES 3.1 queries: on the web nothing is noted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"

namespace egg {

struct GlLookTexture {
  GLuint unit = 0;
  bool bound = false;  // a texture is bound there (else the draw samples none)
  GLint internalFormat = 0;
  GLint width = 0, height = 0, levels = 1;  // one level: each side 4 or 3 (a power of two or not)
  GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0, compareMode = 0, baseLevel = 0, maxLevel = 0;
  bool operator==(const GlLookTexture&) const = default;
};

struct GlLookAttribute {
  GLuint index = 0;
  GLint size = 0;
  GLint type = 0;
  bool normalized = false;
  bool integer = false;
  GLint stride = 0;
  uintptr_t offset = 0;
  bool operator==(const GlLookAttribute&) const = default;
};

struct GlLookTarget {
  bool window = true;  // the default framebuffer; else a framebuffer object like this
  GLint colorFormat = 0;  // 0: no colour attachment
  bool colorTexture = false;
  GLint depthFormat = 0;  // 0: none
  bool depthTexture = false;
  GLint samples = 0;
  bool drawsColor = true;  // glDrawBuffers: false when it writes depth alone
  bool operator==(const GlLookTarget&) const = default;
};

struct GlLook {
  // The program's sources (shared with GlProgram) and its sampler uniforms' units.
  std::shared_ptr<const std::pair<std::string, std::string>> sources;
  std::vector<std::pair<std::string, GLint>> samplers;
  std::vector<GlLookTexture> textures;  // one per sampler, in the same order
  std::vector<GlLookAttribute> attributes;  // the enabled ones
  GLenum mode = GL_TRIANGLES;
  GLenum indexType = 0;  // 0: glDrawArrays
  bool blend = false;
  GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0, blendEqRgb = 0, blendEqAlpha = 0;
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  bool depthTest = false;
  GLint depthFunc = GL_LESS;
  GLboolean depthMask = GL_TRUE;
  bool cull = false;
  GLint cullFace = GL_BACK, frontFace = GL_CCW;
  GlLookTarget target;

  bool operator==(const GlLook& other) const;
};

// While one is active, every draw of the renderers (through GlDrawElements / GlDrawArrays)
// adds its look to `looks` once; with `skipDraws` the draw itself is left out. One at a time,
// on the thread whose context draws.
class GlLookRecorder {
 public:
  bool skipDraws = false;
  std::vector<GlLook> looks;  // distinct, in the order first drawn

  void Begin();
  void End();
  static GlLookRecorder* active();
  // Reads the current GL state as a look (false where it cannot: the web, a program not
  // built by GlProgram).
  static bool Capture(GLenum mode, GLenum indexType, GlLook& look);

 private:
  void Note(GLenum mode, GLenum indexType);
  friend void GlDrawElements(GLenum, GLsizei, GLenum, const void*);
  friend void GlDrawArrays(GLenum, GLint, GLsizei);
};

// The renderers' draws: glDrawElements / glDrawArrays, noted by the active recorder.
void GlDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
void GlDrawArrays(GLenum mode, GLint first, GLsizei count);

// Draws each look once, in the context current on this thread, into a 16 × 16 target of the
// look's formats (the default framebuffer for the window's looks), then waits for the GPU.
// Returns how many were drawn; a look whose program does not build is skipped. With
// `drawSeconds`, the calling thread's processor time in each look's draw and wait (its
// program's build left out): a millisecond or two when the driver's shader cache had the
// look's code, 30 ms and more when it built it.
int ReplayLooks(const std::vector<GlLook>& looks, std::vector<double>* drawSeconds = nullptr);

}  // namespace egg
