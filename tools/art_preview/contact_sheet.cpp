// A contact sheet of PNG frames: each picture shrunk by a whole factor (box filter) and laid
// out left to right in rows, so that a whole level's moments can be looked at in one image.
//   contact_sheet OUT.png COLUMNS FACTOR IN1.png IN2.png ...
// A host tool for people looking at the art; the game does not use it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: contact_sheet OUT.png COLUMNS FACTOR IN.png...\n");
    return 2;
  }
  const int columns = std::atoi(argv[2]), factor = std::atoi(argv[3]);
  if (columns < 1 || factor < 1) {
    std::fprintf(stderr, "contact_sheet: COLUMNS and FACTOR must be at least 1\n");
    return 2;
  }
  struct Picture {
    int w, h;
    std::vector<unsigned char> rgb;
  };
  std::vector<Picture> pictures;
  int cellW = 0, cellH = 0;
  for (int i = 4; i < argc; ++i) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(argv[i], &w, &h, &n, 3);
    if (data == nullptr) {
      std::fprintf(stderr, "contact_sheet: cannot read %s\n", argv[i]);
      return 1;
    }
    Picture p{w / factor, h / factor, {}};
    p.rgb.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < factor; ++dy) {
            for (int dx = 0; dx < factor; ++dx) sum += data[((y * factor + dy) * w + x * factor + dx) * 3 + c];
          }
          p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)] =
              static_cast<unsigned char>(sum / (factor * factor));
        }
      }
    }
    stbi_image_free(data);
    if (p.w > cellW) cellW = p.w;
    if (p.h > cellH) cellH = p.h;
    pictures.push_back(std::move(p));
  }
  const int count = static_cast<int>(pictures.size());
  const int rows = (count + columns - 1) / columns, cols = count < columns ? count : columns;
  const int gap = 6, W = cols * (cellW + gap) + gap, H = rows * (cellH + gap) + gap;
  std::vector<unsigned char> sheet(static_cast<size_t>(W) * static_cast<size_t>(H) * 3, 40);
  for (int i = 0; i < count; ++i) {
    const Picture& p = pictures[static_cast<size_t>(i)];
    const int ox = gap + (i % columns) * (cellW + gap), oy = gap + (i / columns) * (cellH + gap);
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        for (int c = 0; c < 3; ++c) {
          sheet[(static_cast<size_t>(oy + y) * static_cast<size_t>(W) + static_cast<size_t>(ox + x)) * 3 + static_cast<size_t>(c)] =
              p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)];
        }
      }
    }
  }
  if (stbi_write_png(argv[1], W, H, 3, sheet.data(), W * 3) == 0) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
