// Shader programs of the renderer: compile, link, and remember uniform locations so that a
// draw never asks the driver for a name twice.
#include "platform/gl/gl_program.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/core/log.h"

namespace egg {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return "(no message from the driver)";
  std::vector<char> text(static_cast<size_t>(length), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  std::string message(text.data());
  while (!message.empty() && (message.back() == '\n' || message.back() == '\0')) message.pop_back();
  return message;
}

GLuint Compile(const std::string& programName, GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  if (shader == 0) {
    Debug::LogWarning("GL: program " + programName + ": glCreateShader failed (no context?)");
    return 0;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const char* what = stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ";
    Debug::LogWarning("GL: program " + programName + ": " + what + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Every linked program's sources by GL name, for the context that draws the window (the look
// replay on a worker thread compiles its own without GlProgram). Locked all the same, since
// the replay's thread reads the sources while the window goes on; an entry is removed only
// by the program that wrote it.
std::mutex sourcesLock;
std::map<GLuint, std::weak_ptr<const GlProgram::Sources>>& SourcesTable() {
  static std::map<GLuint, std::weak_ptr<const GlProgram::Sources>> table;
  return table;
}

}  // namespace

std::shared_ptr<const GlProgram::Sources> GlProgram::SourcesOf(GLuint id) {
  std::lock_guard<std::mutex> lock(sourcesLock);
  auto found = SourcesTable().find(id);
  return found == SourcesTable().end() ? nullptr : found->second.lock();
}

GlProgram::~GlProgram() { Release(); }

bool GlProgram::Build(std::string name, const char* vertexSource, const char* fragmentSource) {
  Release();
  name_ = std::move(name);
  if (vertexSource == nullptr || fragmentSource == nullptr) {
    Debug::LogWarning("GL: program " + name_ + ": missing shader source");
    return false;
  }
  GLuint vertex = Compile(name_, GL_VERTEX_SHADER, vertexSource);
  if (vertex == 0) return false;
  GLuint fragment = Compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The program keeps the compiled stages alive while it is linked.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    Debug::LogWarning("GL: program " + name_ + ": link: " + InfoLog(program, true));
    glDeleteProgram(program);
    return false;
  }
  id_ = program;
  sources_ = std::make_shared<const Sources>(vertexSource, fragmentSource);
  std::lock_guard<std::mutex> lock(sourcesLock);
  SourcesTable()[id_] = sources_;
  return true;
}

void GlProgram::Use() const {
  if (id_ != 0) glUseProgram(id_);
}

GLint GlProgram::Uniform(const char* uniformName) const {
  if (id_ == 0 || uniformName == nullptr) return -1;
  auto found = uniforms_.find(uniformName);
  if (found != uniforms_.end()) return found->second;
  GLint location = glGetUniformLocation(id_, uniformName);
  uniforms_.emplace(uniformName, location);
  return location;
}

void GlProgram::Release() {
  if (id_ != 0) {
    std::lock_guard<std::mutex> lock(sourcesLock);
    auto found = SourcesTable().find(id_);
    if (found != SourcesTable().end() && found->second.lock() == sources_) SourcesTable().erase(found);
  }
  sources_.reset();
  if (id_ != 0) glDeleteProgram(id_);
  id_ = 0;
  uniforms_.clear();
}

}  // namespace egg
