// A linked shader program of the renderer, with its uniforms looked up once by name.
// Sources start with "#version 300 es" so that the same text runs on WebGL 2.
#pragma once

#include <string>
#include <unordered_map>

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
  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  void Use() const;
  // The uniform's location, -1 when the program has none of that name (cached).
  GLint Uniform(const char* uniformName) const;
  // Deletes the GL program (context current); the object may be built again.
  void Release();

 private:
  std::string name_;
  GLuint id_ = 0;
  mutable std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace egg
