// The shared vertex-array set-up.
#include "platform/gl/gl_vertex_array.h"

namespace egg {

// Creates a vertex array and its two buffers and fills in the layout while all three are bound,
// because each attribute pointer captures the vertex buffer bound at that moment and the array
// records the index buffer.
GlVertexArray MakeVertexArray(size_t stride, std::initializer_list<GlVertexAttribute> attributes,
                              std::initializer_list<GLuint> unused) {
  GlVertexArray made;
  glGenVertexArrays(1, &made.array);
  glGenBuffers(1, &made.vertices);
  glGenBuffers(1, &made.indices);
  glBindVertexArray(made.array);
  glBindBuffer(GL_ARRAY_BUFFER, made.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.indices);
  const auto bytes = static_cast<GLsizei>(stride);
  for (const GlVertexAttribute& a : attributes) {
    glEnableVertexAttribArray(a.location);
    // Bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(a.location, a.components, a.type, a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, bytes,
                          GlByteOffset(a.offset));
  }
  for (GLuint location : unused) glDisableVertexAttribArray(location);
  return made;
}

}  // namespace egg
