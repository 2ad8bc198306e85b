// PNG files of the game's own pictures (the shared screenshot): 8-bit RGB or RGBA rows as the
// renderer reads them back, bottom row first, encoded with the rows top first as PNG stores
// them, and written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// PNG file bytes of a width × height image (pixels, each side 1..16384). `pixels` holds the
// rows from the bottom of the picture to its top, `channels` bytes per pixel (3: r, g, b;
// 4: r, g, b, a), no padding between rows: exactly width × height × channels bytes. Bad
// sizes or a short buffer log a warning naming the problem and give an empty string.
std::string EncodePng(const std::vector<uint8_t>& pixels, int width, int height, int channels);

// Replaces the file at `path` with `bytes` in one step: they go to a temporary file of this
// writer's own next to it ("<path>.<process id>-<n>.tmp"), are flushed to the disk and
// renamed over `path`, so a reader never sees half a file, two writers at once both succeed
// (the last rename wins) and a failure leaves any earlier file as it was. The folder must
// exist. False, with `problem` saying which step failed and why, when any step fails; the
// temporary file is removed then.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& problem);

// EncodePng, then WriteFileAtomically. False, with `problem` set, when either fails.
bool WritePngFile(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                  int channels, std::string& problem);

}  // namespace egg
