// CPU-side RGBA8 images that materials and sprites point at. The renderer uploads one again
// whenever its version() has moved on since the last upload; nothing here needs a GPU.
// An image can also hold writes put off until its pixels are next used (see DeferWrites), and
// holds no pixel memory at all until somebody first reads or writes a pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace egg {

// What a lookup outside [0, width) × [0, height) reads (and what a write there changes).
enum class TextureWrapMode { clamp, repeat };
// How the renderer samples between texels; GetPixelBilinear always blends.
enum class FilterMode { point, bilinear };

// Pixel writes handed to a texture to be done later: a paint canvas queues its brush stamps
// this way, so that an image nobody looks at never pays for them. The texture runs Apply
// before its pixels are next read or written, and Discard when every pixel is replaced anyway.
class DeferredPixelWrites {
 public:
  virtual ~DeferredPixelWrites() = default;
  // Does the queued writes, in the order they were queued, on `rgba`: width × height texels
  // (pixels) of RGBA8, rows bottom to top. Afterwards nothing is queued.
  virtual void Apply(uint8_t* rgba, int width, int height) = 0;
  // Forgets the queued writes without doing them.
  virtual void Discard() = 0;
  // The same writes queued on their own, for a snapshot of the image that keeps them pending
  // (see Texture2D::Snapshot); null, the default, when they cannot be copied.
  virtual std::shared_ptr<DeferredPixelWrites> Copy() const { return nullptr; }
};

class Texture2D {
 public:
  static constexpr int kMaxSize = 8192;  // pixels per side

  // A width × height image of transparent black. Sizes outside 1..kMaxSize are clamped with
  // a warning, so a bad size never allocates a huge or empty buffer. The pixels are allocated
  // (as transparent black) when first used, so an image nobody reads or writes costs nothing.
  Texture2D(int width, int height, std::string name = "");
  // A copy holds the source's pixels with its deferred writes done (the writes stay with the
  // source, done); assigning over an image replaces every pixel and drops its deferred writes.
  Texture2D(const Texture2D& other);
  Texture2D& operator=(const Texture2D& other);
  Texture2D(Texture2D&& other) noexcept = default;
  Texture2D& operator=(Texture2D&& other) noexcept;
  ~Texture2D() = default;
  // A copy as the image stands now whose deferred writes, where they can be copied, stay
  // pending on it as they stay on the source: later writes to either leave the other alone,
  // and an image nobody has read is copied for the price of its queue. Writes that cannot be
  // copied are done first, as for the copy constructor.
  Texture2D Snapshot() const;

  std::string name;
  TextureWrapMode wrapMode = TextureWrapMode::clamp;
  FilterMode filterMode = FilterMode::bilinear;

  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels

  // Pixel (x, y), with (0, 0) the bottom-left texel as in texture coordinates. Coordinates
  // outside the image are clamped or wrapped according to wrapMode, for reads and writes.
  Color GetPixel(int x, int y) const;
  // Stores `c` as 8 bits per channel: channels are clamped to [0, 1], NaN reads as 0.
  void SetPixel(int x, int y, Color c);
  // Blend of the four texels around texture coordinate (u, v) in [0, 1] (wrapMode applies).
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);

  // Rows bottom to top, 4 bytes (r, g, b, a) per pixel: what the renderer uploads.
  const std::vector<uint8_t>& data() const {
    Ready();
    return pixels_;
  }
  // The RGBA8 rows for writing many texels at once; call MarkChanged() once when done.
  uint8_t* MutablePixels() {
    Ready();
    return pixels_.data();
  }
  // Replaces every pixel; `rgba` must hold width × height × 4 bytes, otherwise it is refused
  // with a warning and the image stays as it was.
  bool SetData(const std::vector<uint8_t>& rgba);

  // Counts changes; starts at 1 and grows with every edit (pixel, fill, data).
  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

  // --- Deferred writes ---
  // Hands the image writes to do before its pixels are next read or written (every pixel
  // accessor above runs them first; Fill and a SetData that is taken drop them instead). Writes
  // pending from another object are done first; the same object again stays queued once. The
  // caller calls MarkChanged() for what it queued, so the renderer sees the change as ever.
  // Null is ignored.
  void DeferWrites(std::shared_ptr<DeferredPixelWrites> writes);
  bool hasDeferredWrites() const { return deferred_ != nullptr; }
  // Does the deferred writes now, if there are any.
  void ApplyDeferredWrites() const {
    if (deferred_) RunDeferredWrites();
  }
  // Whether the pixel memory exists yet: false until a pixel is first read or written (a
  // fill, data or copy of a used image counts), so an image only ever handed deferred writes
  // has none.
  bool pixelsAllocated() const { return !pixels_.empty(); }

 private:
  size_t Offset(int x, int y) const;
  size_t ByteCount() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4; }
  // Allocates the pixels if they are not yet, then does the deferred writes.
  void Ready() const {
    if (pixels_.empty() || deferred_) Prepare();
  }
  void Prepare() const;
  void RunDeferredWrites() const;
  void DropDeferredWrites();

  int width_;
  int height_;
  // Mutable so that a read through a const image can do the writes deferred on it first.
  // Empty until first used (then ByteCount() bytes); a moved-from image starts over as black.
  mutable std::vector<uint8_t> pixels_;
  mutable std::shared_ptr<DeferredPixelWrites> deferred_;
  uint64_t version_ = 1;
};

}  // namespace egg
