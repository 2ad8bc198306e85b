// Shader programs of the renderer: compile, link, and remember uniform locations so that a
// draw never asks the driver for a name twice.
#include "platform/gl/gl_program.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/log.h"

namespace egg {
namespace {

// Turns a shader or a linked program into a usable GlProgram and reports the driver's message when
// that fails. Build() compiles both stages through Compile(), links them and stores the id only
// after the link succeeded, so a failed build leaves the object invalid. Uniform() fills a cache
// of locations that belongs to the current link, and Release() clears it together with the
// program. All of it except a cached lookup needs a current GL context.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The length GL reports includes the closing zero, so 1 means an empty message.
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

bool Compiled(GLuint shader) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok == GL_TRUE;
}

#ifndef GL_COMPLETION_STATUS_KHR
#define GL_COMPLETION_STATUS_KHR 0x91B1
#endif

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
  return Start(std::move(name), vertexSource, fragmentSource) && Finish();
}

bool GlProgram::Start(std::string name, const char* vertexSource, const char* fragmentSource) {
  Release();
  name_ = std::move(name);
  if (vertexSource == nullptr || fragmentSource == nullptr) {
    Debug::LogWarning("GL: program " + name_ + ": missing shader source");
    return false;
  }
  vertex_ = glCreateShader(GL_VERTEX_SHADER);
  fragment_ = glCreateShader(GL_FRAGMENT_SHADER);
  pending_ = glCreateProgram();
  if (vertex_ == 0 || fragment_ == 0 || pending_ == 0) {
    Debug::LogWarning("GL: program " + name_ + ": glCreateShader failed (no context?)");
    Release();
    return false;
  }
  glShaderSource(vertex_, 1, &vertexSource, nullptr);
  glCompileShader(vertex_);
  glShaderSource(fragment_, 1, &fragmentSource, nullptr);
  glCompileShader(fragment_);
  glAttachShader(pending_, vertex_);
  glAttachShader(pending_, fragment_);
  glLinkProgram(pending_);
  sources_ = std::make_shared<const Sources>(vertexSource, fragmentSource);
  return true;
}

bool GlProgram::LinkDone() const {
  if (pending_ == 0) return true;
  static const bool parallel = [] {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_KHR_parallel_shader_compile") != nullptr;
  }();
  if (!parallel) return true;
  GLint done = GL_TRUE;
  glGetProgramiv(pending_, GL_COMPLETION_STATUS_KHR, &done);
  return done != GL_FALSE;
}

bool GlProgram::Finish() {
  if (pending_ == 0) return valid();
  GLint ok = GL_FALSE;
  glGetProgramiv(pending_, GL_LINK_STATUS, &ok);
  std::string problem;
  if (ok != GL_TRUE) {
    // The stages' own messages say more than the link's when one did not compile.
    if (!Compiled(vertex_)) {
      problem = "vertex shader: " + InfoLog(vertex_, false);
    } else if (!Compiled(fragment_)) {
      problem = "fragment shader: " + InfoLog(fragment_, false);
    } else {
      problem = "link: " + InfoLog(pending_, true);
    }
  }
  // The program keeps the compiled stages alive while it is linked.
  glDetachShader(pending_, vertex_);
  glDetachShader(pending_, fragment_);
  glDeleteShader(vertex_);
  glDeleteShader(fragment_);
  vertex_ = fragment_ = 0;
  const GLuint program = pending_;
  pending_ = 0;
  if (!problem.empty()) {
    Debug::LogWarning("GL: program " + name_ + ": " + problem);
    glDeleteProgram(program);
    sources_.reset();
    return false;
  }
  id_ = program;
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
  // A location of -1 is remembered too, so a name the program lacks costs one driver query. GL
  // ignores glUniform calls on -1, which lets callers set uniforms that a variant does not have.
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
  if (pending_ != 0) glDeleteProgram(pending_);
  if (vertex_ != 0) glDeleteShader(vertex_);
  if (fragment_ != 0) glDeleteShader(fragment_);
  id_ = pending_ = vertex_ = fragment_ = 0;
  uniforms_.clear();
}

}  // namespace egg
