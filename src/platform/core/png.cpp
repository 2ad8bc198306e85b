// PNG encoding through Debian's stb_image_write (libstb-dev), compiled into this file alone
// with static linkage so that other users of the same header (render tests) link beside it,
// and the atomic write-temp-flush-rename that every file of the game uses.
#include "platform/core/png.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/data_folder.h"
#include "platform/core/log.h"

// Third-party C (Debian's libstb-dev): the build puts its folder on the system include path,
// so it is held to none of our warnings.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace egg {
namespace {

constexpr int kMaxSide = 16384;  // pixels; far above any screen, far below int overflow

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string ErrnoText(int error) { return std::strerror(error); }

void AppendBytes(void* context, void* data, int size) {
  if (size <= 0) return;
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string EncodePng(const std::vector<uint8_t>& pixels, int width, int height, int channels) {
  if (channels != 3 && channels != 4) {
    Debug::LogWarning("png: " + std::to_string(channels) +
                      " bytes per pixel cannot be encoded (3 for RGB or 4 for RGBA); no image");
    return {};
  }
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    Debug::LogWarning("png: an image of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels cannot be encoded (each side 1 to " + std::to_string(kMaxSide) + "); no image");
    return {};
  }
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  const size_t expected = rowBytes * static_cast<size_t>(height);
  if (pixels.size() != expected) {
    Debug::LogWarning("png: a " + std::to_string(width) + " x " + std::to_string(height) + " image of " +
                      std::to_string(channels) + " bytes per pixel needs " + std::to_string(expected) +
                      " bytes, got " + std::to_string(pixels.size()) + "; no image");
    return {};
  }
  std::string png;
  // PNG stores the top row first; the encoder's flip reads our rows from the last one back,
  // so the pixels are neither copied nor turned in place. The flag is this file's own (the
  // encoder is compiled in here with static linkage).
  stbi_flip_vertically_on_write(1);
  if (stbi_write_png_to_func(AppendBytes, &png, width, height, channels, pixels.data(), static_cast<int>(rowBytes)) ==
          0 ||
      png.empty()) {
    Debug::LogWarning("png: the encoder failed on a " + std::to_string(width) + " x " + std::to_string(height) +
                      " image; no image");
    return {};
  }
  return png;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& problem) {
  if (path.empty() || path.back() == '/') {
    problem = Quoted(path) + " is not a file name";
    return false;
  }
  // Two copies of the game (or two writers in one) may replace the same file at once: each
  // writes its own temporary, so neither truncates or renames away the other's.
  static std::atomic<unsigned> written{0};
  const std::string temp = path + "." + std::to_string(getpid()) + "-" + std::to_string(++written) + ".tmp";
  FileProblem failure;
  if (!WriteFileDurably(temp, bytes, failure)) {
    problem = std::string("cannot ") + failure.step + " " + Quoted(temp) + " (" + ErrnoText(failure.error) + ")";
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    problem = "cannot replace " + Quoted(path) + " with " + Quoted(temp) + " (" + ErrnoText(errno) + ")";
    unlink(temp.c_str());
    return false;
  }
  return true;
}

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                  int channels, std::string& problem) {
  const std::string png = EncodePng(pixels, width, height, channels);
  if (png.empty()) {
    problem = "the image could not be encoded";
    return false;
  }
  return WriteFileAtomically(path, png, problem);
}

}  // namespace egg
