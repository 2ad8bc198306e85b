// Texture2D: pixel storage, wrapped lookups, 8-bit colour conversion and the writes deferred
// until the pixels are next used.
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace egg {
namespace {

int CheckedSize(int value, const char* what, const std::string& name) {
  if (value >= 1 && value <= Texture2D::kMaxSize) return value;
  int fixed = std::clamp(value, 1, Texture2D::kMaxSize);
  Debug::LogWarning("Texture2D '" + name + "': " + what + " " + std::to_string(value) +
                    " is outside 1.." + std::to_string(Texture2D::kMaxSize) + " pixels; using " +
                    std::to_string(fixed));
  return fixed;
}

uint8_t ToByte(float channel) {
  if (!(channel > 0)) return 0;  // also NaN
  if (channel >= 1) return 255;
  return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

float ToFloat(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

int Wrap(int v, int size, TextureWrapMode mode) {
  if (mode == TextureWrapMode::repeat) {
    int m = v % size;
    return m < 0 ? m + size : m;
  }
  return std::clamp(v, 0, size - 1);
}

}  // namespace

Texture2D::Texture2D(int width, int height, std::string textureName)
    : name(std::move(textureName)),
      width_(CheckedSize(width, "width", name)),
      height_(CheckedSize(height, "height", name)) {}

namespace {

// The pixels a copy starts with: none while the source has none and nothing deferred either
// (both mean transparent black), so copying an unused image allocates nothing.
std::vector<uint8_t> PixelsOf(const Texture2D& source) {
  if (!source.pixelsAllocated() && !source.hasDeferredWrites()) return {};
  return source.data();
}

}  // namespace

Texture2D::Texture2D(const Texture2D& other)
    : name(other.name),
      wrapMode(other.wrapMode),
      filterMode(other.filterMode),
      width_(other.width_),
      height_(other.height_),
      pixels_(PixelsOf(other)),
      version_(other.version_) {}

Texture2D Texture2D::Snapshot() const {
  std::shared_ptr<DeferredPixelWrites> writes = deferred_ ? deferred_->Copy() : nullptr;
  if (deferred_ && !writes) return *this;
  Texture2D copy(width_, height_, name);
  copy.wrapMode = wrapMode;
  copy.filterMode = filterMode;
  copy.pixels_ = pixels_;
  copy.deferred_ = std::move(writes);
  copy.version_ = version_;
  return copy;
}

Texture2D& Texture2D::operator=(const Texture2D& other) {
  if (&other == this) return *this;
  DropDeferredWrites();
  name = other.name;
  wrapMode = other.wrapMode;
  filterMode = other.filterMode;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = PixelsOf(other);
  version_ = other.version_;
  return *this;
}

Texture2D& Texture2D::operator=(Texture2D&& other) noexcept {
  if (&other == this) return *this;
  DropDeferredWrites();
  name = std::move(other.name);
  wrapMode = other.wrapMode;
  filterMode = other.filterMode;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = std::move(other.pixels_);
  deferred_ = std::move(other.deferred_);
  version_ = other.version_;
  return *this;
}

void Texture2D::DeferWrites(std::shared_ptr<DeferredPixelWrites> writes) {
  if (!writes || writes == deferred_) return;
  ApplyDeferredWrites();  // another object's writes were queued first, so they land first
  deferred_ = std::move(writes);
}

void Texture2D::Prepare() const {
  if (pixels_.empty()) pixels_.assign(ByteCount(), 0);
  if (deferred_) RunDeferredWrites();
}

void Texture2D::RunDeferredWrites() const {
  // Let go first: the writes may read the image back through an accessor that checks again.
  std::shared_ptr<DeferredPixelWrites> writes = std::move(deferred_);
  deferred_.reset();
  if (pixels_.empty()) pixels_.assign(ByteCount(), 0);
  writes->Apply(pixels_.data(), width_, height_);
}

void Texture2D::DropDeferredWrites() {
  std::shared_ptr<DeferredPixelWrites> writes = std::move(deferred_);
  deferred_.reset();
  if (writes) writes->Discard();
}

size_t Texture2D::Offset(int x, int y) const {
  int wx = Wrap(x, width_, wrapMode);
  int wy = Wrap(y, height_, wrapMode);
  return (static_cast<size_t>(wy) * static_cast<size_t>(width_) + static_cast<size_t>(wx)) * 4;
}

Color Texture2D::GetPixel(int x, int y) const {
  Ready();
  const uint8_t* p = &pixels_[Offset(x, y)];
  return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  Ready();
  uint8_t* p = &pixels_[Offset(x, y)];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  MarkChanged();
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  Ready();
  if (!std::isfinite(u)) u = 0;
  if (!std::isfinite(v)) v = 0;
  // Texel centres sit at half-integers, so u = 0.5 / width reads texel 0 exactly.
  float fx = u * static_cast<float>(width_) - 0.5f;
  float fy = v * static_cast<float>(height_) - 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  // Keep far-out coordinates inside int range; wrapping or clamping gives the same texel.
  auto x0 = static_cast<int>(std::clamp(x0f, -1e6f, 1e6f));
  auto y0 = static_cast<int>(std::clamp(y0f, -1e6f, 1e6f));
  Color bottom = Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color top = Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Lerp(bottom, top, ty);
}

void Texture2D::Fill(Color c) {
  DropDeferredWrites();  // every texel is replaced: the queued ones would be overwritten
  const uint8_t rgba[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  if (pixels_.empty()) pixels_.resize(ByteCount());
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    for (size_t k = 0; k < 4; ++k) pixels_[i + k] = rgba[k];
  }
  MarkChanged();
}

bool Texture2D::SetData(const std::vector<uint8_t>& rgba) {
  if (rgba.size() != ByteCount()) {
    Debug::LogWarning("Texture2D '" + name + "': SetData needs " + std::to_string(ByteCount()) +
                      " bytes (" + std::to_string(width_) + "x" + std::to_string(height_) +
                      " RGBA8), got " + std::to_string(rgba.size()) + "; the image is unchanged");
    return false;
  }
  DropDeferredWrites();
  pixels_ = rgba;
  MarkChanged();
  return true;
}

}  // namespace egg
