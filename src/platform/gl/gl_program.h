// A linked shader program of the renderer, with its uniforms looked up once by name.
// Sources start with "#version 300 es" so that the same text runs on WebGL 2.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/gl/gl_api.h"

namespace egg {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links the two stages (a GL context must be current). On failure logs
  // "GL: program <name>: " and the driver's message, and leaves the program invalid.
  bool Build(std::string name, const char* vertexSource, const char* fragmentSource);
  // Build in two halves, for a driver behind a command queue (WebGL): Start hands the
  // compile and link to the driver without asking how they went, so it never waits for the
  // GPU; Finish asks (which waits until the driver has got that far) and is Build's result.
  // A started program is neither valid nor failed until it is finished.
  bool Start(std::string name, const char* vertexSource, const char* fragmentSource);
  bool Finish();
  bool started() const { return pending_ != 0; }
  // With KHR_parallel_shader_compile: whether the driver says the link is done, so that
  // Finish would not wait for it (true without the extension, or when not started).
  bool LinkDone() const;
  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  void Use() const;
  // The uniform's location, -1 when the program has none of that name (cached).
  GLint Uniform(const char* uniformName) const;
  // Deletes the GL program (context current); the object may be built again.
  void Release();
  // The vertex and fragment sources of a linked program of this process, by GL name (null
  // for names GlProgram did not link): what GlLookRecorder notes of a draw.
  using Sources = std::pair<std::string, std::string>;
  static std::shared_ptr<const Sources> SourcesOf(GLuint id);

 private:
  std::string name_;
  GLuint id_ = 0;
  std::shared_ptr<const Sources> sources_;
  // A started build: the program and its two stages, kept for their messages.
  GLuint pending_ = 0;
  GLuint vertex_ = 0;
  GLuint fragment_ = 0;
  mutable std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace egg
