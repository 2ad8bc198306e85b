// Interleaved vertex layouts, set up one way for the meshes, the 3D renderer's quads and the
// UI renderer: a vertex array with one vertex buffer and one index buffer, described
// attribute by attribute.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/gl/gl_api.h"

namespace egg {

// A byte offset into the bound buffer, as GL's pointer arguments take it.
inline const void* GlByteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

struct GlVertexAttribute {
  GLuint location;
  GLint components;
  GLenum type;    // GL_FLOAT, or GL_UNSIGNED_BYTE read as 0..1
  size_t offset;  // bytes into the vertex
};

struct GlVertexArray {
  GLuint array = 0;
  GLuint vertices = 0;  // GL_ARRAY_BUFFER
  GLuint indices = 0;   // GL_ELEMENT_ARRAY_BUFFER, part of the array's state
};

// Makes the array and its two buffers (a GL context must be current), binds them, describes
// `attributes` over vertices of `stride` bytes and switches the `unused` locations off. The
// array and its vertex buffer are left bound.
GlVertexArray MakeVertexArray(size_t stride, std::initializer_list<GlVertexAttribute> attributes,
                              std::initializer_list<GLuint> unused = {});

}  // namespace egg
