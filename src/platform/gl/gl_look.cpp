// Reading a draw's look from the GL state, and drawing looks again in another context.
#include "platform/gl/gl_look.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/gl/gl_program.h"

#ifndef __EMSCRIPTEN__
#include <GLES3/gl31.h>  // glGetTexLevelParameteriv: the texture's size and format
// The state readers below and the body of Capture are built only with this set to 1, because they
// use ES 3.1 texture level queries.
#define EGG_GL_LOOKS 1
#else
// With 0, Capture is reduced to returning false, so Note never adds a look; ReplayLooks does not
// depend on this switch.
#define EGG_GL_LOOKS 0
#endif

namespace egg {
namespace {

// Shared by Begin, End and the two draw wrappers, with no lock and no ownership. A recorder has to
// call End before it is destroyed, since the next GlDrawElements or GlDrawArrays would otherwise
// follow this pointer.
GlLookRecorder* activeRecorder = nullptr;

// Processor time of the calling thread: a draw's time unaffected by other processes (the
// driver builds a look's code on the thread that draws).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Seconds plus nanoseconds: 2 s and 500,000,000 ns give 2.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

#if EGG_GL_LOOKS
// Reads state that is a single integer. The value starts at 0, so a query GL rejects yields 0
// rather than garbage.
GLint Integer(GLenum what) {
  GLint value = 0;
  glGetIntegerv(what, &value);
  return value;
}

// The internal format of the attachment from its bit sizes: the renderer's targets are
// RGBA8 or RGB8 colour and 24-bit depth (with or without stencil).
GLint AttachmentFormat(GLenum attachment) {
  // One function serves colour and depth attachments: sizes that do not apply to the attachment
  // come back as 0, and the tests below tell the kinds apart by that.
  GLint r = 0, a = 0, depth = 0, stencil = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &r);
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &a);
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &depth);
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencil);
  // Stencil is tested before the depth width. Depth 24 with stencil 8 gives GL_DEPTH24_STENCIL8,
  // 32 without stencil gives GL_DEPTH_COMPONENT32F, and 24 without stencil gives
  // GL_DEPTH_COMPONENT24.
  if (depth > 0) return stencil > 0 ? GL_DEPTH24_STENCIL8 : depth > 24 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
  // Neither depth nor red bits: 0, which ReplayLooks takes as no attachment.
  if (r == 0) return 0;
  return a > 0 ? GL_RGBA8 : GL_RGB8;
}

// Tells a texture from a renderbuffer, so that ReplayLooks can attach the same kind of object.
bool AttachmentIsTexture(GLenum attachment) {
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &type);
  return type == GL_TEXTURE;
}

// Capture asks this before AttachmentFormat, because GL raises an error when component sizes are
// queried on an attachment point that holds nothing.
bool HasAttachment(GLenum attachment) {
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &type);
  return type != GL_NONE;
}

// A power of two shares no bit with the number below it: 256 & 255 is 0, giving 4, while 100 & 99
// is 96, giving 3. A side of 0 gives 3. The results double as real sizes in ReplayLooks, where 4
// is a power of two and 3 is not.
GLint SizeClass(GLint side) { return side > 0 && (side & (side - 1)) == 0 ? 4 : 3; }

// Describes the 2D texture on one unit. The queries act on the active unit, so this switches to it
// and puts the caller's unit back afterwards; noting a draw must not change the state that draw is
// about to use.
GlLookTexture DescribeTexture(GLuint unit) {
  GlLookTexture t;
  t.unit = unit;
  const GLint active = Integer(GL_ACTIVE_TEXTURE);
  glActiveTexture(GL_TEXTURE0 + unit);
  // With nothing bound, the description keeps its defaults and `bound` stays false, which makes
  // ReplayLooks bind texture 0 there.
  if (Integer(GL_TEXTURE_BINDING_2D) != 0) {
    t.bound = true;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &t.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &t.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &t.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t.wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &t.compareMode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &t.baseLevel);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &t.maxLevel);
    t.levels = 1;
    // Counts levels up to the first one without a width, looking no further than level 15. A 256 ×
    // 256 texture with a full chain has levels 0 to 8, so the loop stops at level 9 with `levels`
    // at 9. Such a texture keeps its real size, from which ReplayLooks derives each level.
    for (GLint level = 1; level < 16; ++level) {
      GLint w = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
      if (w == 0) break;
      t.levels = level + 1;
    }
    if (t.levels == 1) {
      // Of a single level only the class of each side counts (a power of two or not): one
      // look for every sprite of that class.
      t.width = SizeClass(t.width);
      t.height = SizeClass(t.height);
    }
  }
  glActiveTexture(static_cast<GLenum>(active));
  return t;
}
#endif

// The pixel format and type glTexImage2D takes for an internal format of the renderer's.
std::pair<GLenum, GLenum> UploadFormat(GLint internalFormat) {
  // ES accepts only certain pairs of format and type for each sized internal format, so a new
  // target or texture format needs its own case here unless RGBA bytes suit it.
  switch (internalFormat) {
    case GL_R8: return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RGB8: return {GL_RGB, GL_UNSIGNED_BYTE};
    case GL_DEPTH_COMPONENT24: return {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case GL_DEPTH_COMPONENT32F: return {GL_DEPTH_COMPONENT, GL_FLOAT};
    case GL_DEPTH24_STENCIL8: return {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    default: return {GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

// Returns the compiled shader, which the caller must delete, or 0 after deleting one that failed.
GLuint CompileStage(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const GlProgram::Sources& sources) {
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, sources.first);
  // The fragment stage is compiled only when the vertex stage succeeded, so the single test for
  // fragment == 0 below covers a failure of either.
  const GLuint fragment = vertex != 0 ? CompileStage(GL_FRAGMENT_SHADER, sources.second) : 0;
  if (fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: GL frees it together with the program, so the
  // program is the one object left to the caller.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

// Note uses this to drop repeats. Sources are compared by pointer first, which settles the usual
// case of one shared program cheaply, and by text otherwise, so two programs built from equal text
// count as one. A null source equals only another null.
bool GlLook::operator==(const GlLook& o) const {
  const bool sameSources =
      sources == o.sources || (sources != nullptr && o.sources != nullptr && *sources == *o.sources);
  return sameSources && samplers == o.samplers && textures == o.textures && attributes == o.attributes &&
         mode == o.mode && indexType == o.indexType && blend == o.blend &&
         std::tie(blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha) ==
             std::tie(o.blendSrcRgb, o.blendDstRgb, o.blendSrcAlpha, o.blendDstAlpha, o.blendEqRgb, o.blendEqAlpha) &&
         std::equal(colorMask, colorMask + 4, o.colorMask) && depthTest == o.depthTest && depthFunc == o.depthFunc &&
         depthMask == o.depthMask && cull == o.cull && cullFace == o.cullFace && frontFace == o.frontFace &&
         target == o.target;
}

// Starting again discards the looks of the previous recording, so they have to be read or moved
// out first.
void GlLookRecorder::Begin() {
  looks.clear();
  activeRecorder = this;
}

void GlLookRecorder::End() {
  // Only the active recorder can clear the pointer: if another has called Begin since, ending this
  // one leaves that one running. The recorded looks stay available.
  if (activeRecorder == this) activeRecorder = nullptr;
}

GlLookRecorder* GlLookRecorder::active() { return activeRecorder; }

// Works by querying GL rather than by tracking calls, so it has to run when everything for the
// draw is already set. It appends to the look's lists, so `look` should come in freshly made, as
// Note does.
bool GlLookRecorder::Capture(GLenum mode, GLenum indexType, GlLook& look) {
#if EGG_GL_LOOKS
  const GLint program = Integer(GL_CURRENT_PROGRAM);
  look.sources = GlProgram::SourcesOf(static_cast<GLuint>(program));
  // Without sources the program could not be built again in another context, so there is nothing
  // worth recording.
  if (look.sources == nullptr) return false;
  look.mode = mode;
  look.indexType = indexType;
  GLint uniforms = 0;
  glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &uniforms);
  for (GLint i = 0; i < uniforms; ++i) {
    char name[128];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(static_cast<GLuint>(program), static_cast<GLuint>(i), sizeof name, &length, &size, &type,
                       name);
    // Only plain and shadow 2D samplers are recorded; ordinary uniforms and other sampler types
    // are passed over, and ReplayLooks leaves them at their values after linking.
    if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_SHADOW) continue;
    GLint unit = 0;
    // A sampler uniform's value is the number of the texture unit it reads from, which leads to
    // the bound texture.
    glGetUniformiv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), name), &unit);
    look.samplers.emplace_back(name, unit);
    // Pushed together with the sampler above, which keeps the two lists parallel; ReplayLooks
    // pairs them by index.
    look.textures.push_back(DescribeTexture(static_cast<GLuint>(unit)));
  }
  // At most 16 attributes are examined, even where the driver offers more.
  const GLint attributes = std::min(Integer(GL_MAX_VERTEX_ATTRIBS), 16);
  for (GLint i = 0; i < attributes; ++i) {
    const GLuint index = static_cast<GLuint>(i);
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (enabled == 0) continue;
    GlLookAttribute a;
    a.index = index;
    GLint value = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
    a.normalized = value != 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &value);
    a.integer = value != 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // For an attribute sourced from a buffer, GL keeps the byte offset into that buffer in the
    // form of a pointer.
    a.offset = reinterpret_cast<uintptr_t>(pointer);
    look.attributes.push_back(a);
  }
  look.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  // With blending off the factors stay 0, so looks without blending compare equal whatever factors
  // an earlier draw left set.
  if (look.blend) {
    look.blendSrcRgb = Integer(GL_BLEND_SRC_RGB);
    look.blendDstRgb = Integer(GL_BLEND_DST_RGB);
    look.blendSrcAlpha = Integer(GL_BLEND_SRC_ALPHA);
    look.blendDstAlpha = Integer(GL_BLEND_DST_ALPHA);
    look.blendEqRgb = Integer(GL_BLEND_EQUATION_RGB);
    look.blendEqAlpha = Integer(GL_BLEND_EQUATION_ALPHA);
  }
  glGetBooleanv(GL_COLOR_WRITEMASK, look.colorMask);
  look.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  look.depthFunc = Integer(GL_DEPTH_FUNC);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &look.depthMask);
  look.cull = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  look.cullFace = Integer(GL_CULL_FACE_MODE);
  look.frontFace = Integer(GL_FRONT_FACE);
  GlLookTarget& target = look.target;
  // Binding 0 is the default framebuffer. Its formats are not read, and the target fields keep
  // their defaults, since ReplayLooks then draws into its own default framebuffer.
  target.window = Integer(GL_DRAW_FRAMEBUFFER_BINDING) == 0;
  if (!target.window) {
    if (HasAttachment(GL_COLOR_ATTACHMENT0)) {
      target.colorFormat = AttachmentFormat(GL_COLOR_ATTACHMENT0);
      target.colorTexture = AttachmentIsTexture(GL_COLOR_ATTACHMENT0);
    }
    if (HasAttachment(GL_DEPTH_ATTACHMENT)) {
      target.depthFormat = AttachmentFormat(GL_DEPTH_ATTACHMENT);
      target.depthTexture = AttachmentIsTexture(GL_DEPTH_ATTACHMENT);
    }
    target.samples = Integer(GL_SAMPLES);
    target.drawsColor = Integer(GL_DRAW_BUFFER0) != GL_NONE;
  }
  return true;
#else
  (void)mode;
  (void)indexType;
  (void)look;
  return false;
#endif
}

void GlLookRecorder::Note(GLenum mode, GLenum indexType) {
  GlLook look;
  if (!Capture(mode, indexType, look)) return;
  // A linear search with the full comparison: each noted draw is checked against the distinct
  // looks so far, and the first occurrence keeps its place.
  if (std::find(looks.begin(), looks.end(), look) == looks.end()) looks.push_back(std::move(look));
}

void GlDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
  if (activeRecorder != nullptr) {
    // Noted before the skip test, so a recording with skipDraws still collects the look of each
    // draw it leaves out.
    activeRecorder->Note(mode, type);
    if (activeRecorder->skipDraws) return;
  }
  glDrawElements(mode, count, type, offset);
}

void GlDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (activeRecorder != nullptr) {
    // Index type 0 marks a draw without indices, and ReplayLooks chooses its draw call by it.
    activeRecorder->Note(mode, 0);
    if (activeRecorder->skipDraws) return;
  }
  glDrawArrays(mode, first, count);
}

int ReplayLooks(const std::vector<GlLook>& looks, std::vector<double>* drawSeconds) {
  constexpr GLsizei kSize = 16;  // pixels of each target
  // Keyed by the address of the sources, which the looks keep alive, so looks sharing one sources
  // object share one linked program. A failed link is stored as 0 and is not tried again for later
  // looks.
  std::map<const GlProgram::Sources*, GLuint> programs;
  // Every object made along the way is listed here and deleted after the loop, so a look abandoned
  // halfway with `continue` needs no cleanup of its own.
  std::vector<GLuint> textures, framebuffers, renderbuffers, buffers, arrays;
  GLuint indexBuffer = 0;
  glGenBuffers(1, &indexBuffer);
  buffers.push_back(indexBuffer);
  const uint32_t indices[3] = {0, 1, 2};
  int drawn = 0;
  for (const GlLook& look : looks) {
    if (look.sources == nullptr) continue;
    auto found = programs.find(look.sources.get());
    if (found == programs.end()) found = programs.emplace(look.sources.get(), Link(*look.sources)).first;
    const GLuint program = found->second;
    if (program == 0) continue;
    glUseProgram(program);

    // The target.
    GLuint framebuffer = 0;
    if (!look.target.window) {
      glGenFramebuffers(1, &framebuffer);
      framebuffers.push_back(framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      const auto attach = [&](GLint format, bool texture, GLenum attachment) {
        if (format == 0) return;
        // glTexImage2D makes single-sampled storage only, so a multisampled attachment becomes a
        // renderbuffer even if it was recorded as a texture.
        if (texture && look.target.samples <= 1) {
          GLuint t = 0;
          glGenTextures(1, &t);
          textures.push_back(t);
          glBindTexture(GL_TEXTURE_2D, t);
          const auto [pixelFormat, type] = UploadFormat(format);
          glTexImage2D(GL_TEXTURE_2D, 0, format, kSize, kSize, 0, pixelFormat, type, nullptr);
          // The default minifying filter expects mipmaps, and this texture has only level 0.
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
          glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, t, 0);
        } else {
          GLuint r = 0;
          glGenRenderbuffers(1, &r);
          renderbuffers.push_back(r);
          glBindRenderbuffer(GL_RENDERBUFFER, r);
          // A sample count of 0 gives ordinary single-sampled storage, so one call covers both
          // cases.
          glRenderbufferStorageMultisample(GL_RENDERBUFFER, look.target.samples, static_cast<GLenum>(format), kSize,
                                           kSize);
          glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, r);
        }
      };
      attach(look.target.colorFormat, look.target.colorTexture, GL_COLOR_ATTACHMENT0);
      // A packed format goes to the combined attachment point, which fills depth and stencil
      // together.
      attach(look.target.depthFormat, look.target.depthTexture,
             look.target.depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
      // A depth-only look gets GL_NONE, because a framebuffer object would otherwise draw to
      // colour attachment 0 by default.
      const GLenum drawBuffer = look.target.drawsColor && look.target.colorFormat != 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
      glDrawBuffers(1, &drawBuffer);
      // A combination this context does not support is skipped: it is not counted in the result
      // and adds no time to drawSeconds.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        continue;
      }
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, kSize, kSize);

    // The textures, of the same format, size and sampling.
    for (size_t i = 0; i < look.samplers.size() && i < look.textures.size(); ++i) {
      // Each sampler is pointed at the unit it was recorded with, since a newly linked program has
      // all its samplers on unit 0.
      glUniform1i(glGetUniformLocation(program, look.samplers[i].first.c_str()), look.samplers[i].second);
      const GlLookTexture& t = look.textures[i];
      glActiveTexture(GL_TEXTURE0 + t.unit);
      if (!t.bound) {
        glBindTexture(GL_TEXTURE_2D, 0);
        continue;
      }
      GLuint texture = 0;
      glGenTextures(1, &texture);
      textures.push_back(texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      const auto [pixelFormat, type] = UploadFormat(t.internalFormat);
      for (GLint level = 0; level < t.levels; ++level) {
        // Each level halves the sides, never going below 1: for 256 × 64, level 7 is 2 × max(1,
        // 0), so 2 × 1. The null data reserves storage without sending pixels.
        glTexImage2D(GL_TEXTURE_2D, level, t.internalFormat, std::max(1, t.width >> level),
                     std::max(1, t.height >> level), 0, pixelFormat, type, nullptr);
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, t.compareMode);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, t.baseLevel);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.maxLevel);
    }
    glActiveTexture(GL_TEXTURE0);

    // The vertex layout, over a buffer of zeros large enough for three vertices.
    GLuint array = 0, buffer = 0;
    // A new vertex array for each look starts with all attributes disabled, so none carry over
    // from the look before.
    glGenVertexArrays(1, &array);
    arrays.push_back(array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    buffers.push_back(buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    size_t bytes = 64;
    // Room for three vertices with up to 16 bytes, four 4-byte components, per attribute. Offset
    // 24 and stride 32 ask for 24 + 3 × 48 = 168 bytes, while the third vertex ends by 24 + 64 +
    // 16 = 104. A stride of 0, meaning tightly packed, is covered by the 16.
    for (const GlLookAttribute& a : look.attributes) bytes = std::max(bytes, a.offset + 3 * (a.stride + 16));
    const std::vector<uint8_t> zeros(bytes, 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), zeros.data(), GL_STATIC_DRAW);
    for (const GlLookAttribute& a : look.attributes) {
      glEnableVertexAttribArray(a.index);
      const void* offset = reinterpret_cast<const void*>(a.offset);
      if (a.integer) {
        glVertexAttribIPointer(a.index, a.size, static_cast<GLenum>(a.type), a.stride, offset);
      } else {
        glVertexAttribPointer(a.index, a.size, static_cast<GLenum>(a.type), a.normalized ? GL_TRUE : GL_FALSE,
                              a.stride, offset);
      }
    }
    // The element buffer binding belongs to the vertex array, so it has to be made again for each
    // look, after its array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);

    // The fixed state.
    if (look.blend) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(static_cast<GLenum>(look.blendSrcRgb), static_cast<GLenum>(look.blendDstRgb),
                          static_cast<GLenum>(look.blendSrcAlpha), static_cast<GLenum>(look.blendDstAlpha));
      glBlendEquationSeparate(static_cast<GLenum>(look.blendEqRgb), static_cast<GLenum>(look.blendEqAlpha));
    } else {
      // State persists from one look to the next, so whatever a look does not use is switched off
      // explicitly, here and for depth and culling below.
      glDisable(GL_BLEND);
    }
    glColorMask(look.colorMask[0], look.colorMask[1], look.colorMask[2], look.colorMask[3]);
    if (look.depthTest) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(static_cast<GLenum>(look.depthFunc));
    glDepthMask(look.depthMask);
    if (look.cull) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glCullFace(static_cast<GLenum>(look.cullFace));
    glFrontFace(static_cast<GLenum>(look.frontFace));

    glFinish();  // what came before (uploads, the program) out of the draw's time
    const double start = ThreadSeconds();
    // The recorded type only decides between an indexed and a plain draw; the indices themselves
    // are 32-bit here whatever the original type was.
    if (look.indexType != 0) {
      glDrawElements(look.mode, 3, GL_UNSIGNED_INT, nullptr);
    } else {
      glDrawArrays(look.mode, 0, 3);
    }
    glFinish();  // the driver builds the look's code here
    if (drawSeconds != nullptr) {
      // One entry per look drawn. Skipped looks leave no gap, so positions match `looks` only when
      // the result equals looks.size().
      drawSeconds->push_back(ThreadSeconds() - start);
    }
    ++drawn;
    glBindVertexArray(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (const auto& [sources, program] : programs) {
    // The map also holds the zeros of failed links.
    if (program != 0) glDeleteProgram(program);
  }
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  glDeleteFramebuffers(static_cast<GLsizei>(framebuffers.size()), framebuffers.data());
  glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
  glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
  return drawn;
}

}  // namespace egg
