// The GPU copies of the CPU images (Texture2D): uploaded on first use and again whenever
// the image's version() has moved on, so painted eggs show their new texels on the next
// frame. Entries of images that no longer exist, or that nothing drew during the scene load
// that is up or the one before it, are dropped by Collect().
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gl/gl_api.h"
#include "platform/render/texture.h"

namespace egg {

class GlTextureCache {
 public:
  GlTextureCache() = default;
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The GL texture showing `texture` as it is now (uploads when new or changed, with its
  // wrap and filter modes). Null gives a 1×1 opaque white texture.
  GLuint Get(const std::shared_ptr<Texture2D>& texture);
  // The GL texture for `texture` (made at its size, with its sampling) to be drawn into on
  // the GPU instead of uploaded: it counts as up to date with the image as it is now, so
  // Get hands it out until the image changes (then its pixels are uploaded over it) or
  // Release. Left bound. Null gives 0.
  GLuint Produce(const std::shared_ptr<Texture2D>& texture);
  // Texture uploads since the cache was made (for the frame statistics).
  uint64_t uploads() const { return uploads_; }
  // Drops the GPU copies of images that were destroyed, and of images not drawn since the
  // scene load before `scene` (Engine::sceneLoadCount()): a level's pictures do not stay on
  // the GPU for the rest of the run; a later draw uploads them again (call once a frame).
  void Collect(int scene);
  // Deletes every GL texture (context current).
  void Release();

 private:
  struct Entry {
    std::weak_ptr<Texture2D> image;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0;   // pixels of the GL storage, to reuse it when the size stays
    int height = 0;
    TextureWrapMode wrap = TextureWrapMode::clamp;
    FilterMode filter = FilterMode::bilinear;
    int scene = 0;  // the scene load during which it was last drawn
  };
  static void ApplySampling(const Entry& entry);
  // Records that the bound texture of `entry` now shows `texture` as it is; its id.
  static GLuint Settle(Entry& entry, const std::shared_ptr<Texture2D>& texture);
  std::unordered_map<const Texture2D*, Entry> entries_;
  GLuint white_ = 0;
  uint64_t uploads_ = 0;
  int scene_ = 0;  // as the last Collect() was told
};

}  // namespace egg
