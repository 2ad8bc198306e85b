// GPU copies of Texture2D images, re-uploaded when an image's version moves on (painting)
// and dropped when the image is gone.
#include "platform/gl/gl_texture_cache.h"

#include "platform/core/log.h"

namespace egg {

// Keeps one GL texture per CPU image, keyed by the image's address, along with the version, size
// and sampling it was last given. Get compares these with the image and uploads when the pixels or
// the size have moved on, Produce makes storage for the GPU to draw into, and both finish in
// Settle, which records the match. Collect sets the scene number that Get stamps on entries and
// drops the stale ones. Destruction deletes the textures as well, so the GL context must still be
// current then.
GlTextureCache::~GlTextureCache() { Release(); }

// Acts on whatever is bound to GL_TEXTURE_2D. The minifying filter must be set: GL's default
// expects mipmaps, and a texture with only level 0 would then count as incomplete.
void GlTextureCache::ApplySampling(const Entry& entry) {
  const GLint filter = entry.filter == FilterMode::point ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = entry.wrap == TextureWrapMode::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// The texture of `entry` must be bound before this call, because ApplySampling has no id to go by.
GLuint GlTextureCache::Settle(Entry& entry, const std::shared_ptr<Texture2D>& texture) {
  entry.image = texture;
  entry.version = texture->version();
  entry.width = texture->width();
  entry.height = texture->height();
  entry.wrap = texture->wrapMode;
  entry.filter = texture->filterMode;
  ApplySampling(entry);
  return entry.id;
}

GLuint GlTextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
  if (!texture) {
    if (white_ == 0) {
      const uint8_t white[4] = {255, 255, 255, 255};
      glGenTextures(1, &white_);
      glBindTexture(GL_TEXTURE_2D, white_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
      Entry sampling;
      sampling.filter = FilterMode::point;
      ApplySampling(sampling);
      ++uploads_;
    }
    return white_;
  }

  Entry& entry = entries_[texture.get()];
  entry.scene = scene_;
  // A new image may live at the address of one that died since the last Collect().
  if (entry.id != 0 && entry.image.lock() != texture) entry.version = 0;
  const bool sizeChanged = entry.width != texture->width() || entry.height != texture->height();
  const bool samplingChanged = entry.wrap != texture->wrapMode || entry.filter != texture->filterMode;
  if (entry.id != 0 && entry.version == texture->version() && !sizeChanged && !samplingChanged) {
    return entry.id;
  }

  const bool fresh = entry.id == 0;
  if (fresh) glGenTextures(1, &entry.id);
  glBindTexture(GL_TEXTURE_2D, entry.id);
  const auto& pixels = texture->data();
  const size_t expected = static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4;
  // A change of wrap or filter alone skips the upload and only goes through Settle.
  if (entry.version != texture->version() || sizeChanged) {
    if (pixels.size() != expected) {
      // Texture2D keeps its buffer in step with its size; this would be a broken image.
      Debug::LogWarning("GL: texture " + texture->name + ": pixel buffer does not match its size, not uploaded");
    } else {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // Rows are stored bottom to top, which is GL's own order: no flip.
      if (fresh || sizeChanged) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.data());
      }
      ++uploads_;
    }
  }
  return Settle(entry, texture);
}

GLuint GlTextureCache::Produce(const std::shared_ptr<Texture2D>& texture) {
  if (!texture) return 0;
  Entry& entry = entries_[texture.get()];
  const bool fresh = entry.id == 0;
  if (fresh) glGenTextures(1, &entry.id);
  glBindTexture(GL_TEXTURE_2D, entry.id);
  if (fresh || entry.width != texture->width() || entry.height != texture->height()) {
    // Null data reserves storage with undefined texels, which the caller's drawing has to fill.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
  }
  return Settle(entry, texture);
}

void GlTextureCache::Collect(int scene) {
  scene_ = scene;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // With `scene` 5, an entry Get last stamped 4 stays and one stamped 3 goes. The white texture
    // lives outside the map, so it stays until Release.
    if (it->second.image.expired() || it->second.scene + 1 < scene) {
      if (it->second.id != 0) glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlTextureCache::Release() {
  for (auto& [key, entry] : entries_) {
    if (entry.id != 0) glDeleteTextures(1, &entry.id);
  }
  entries_.clear();
  if (white_ != 0) glDeleteTextures(1, &white_);
  white_ = 0;
}

}  // namespace egg
