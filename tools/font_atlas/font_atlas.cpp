// Build-time tool: rasterises the UI font (a TrueType file from Debian's DejaVu package) into
// a signed-distance atlas and writes it, with glyph metrics and kerning, as a C++ source that
// defines egg::kBakedFont (see src/platform/gl/gl_font_data.h). Runs on the build machine,
// for the native and the web build alike, so it uses only the host's C++17 and stb_truetype.
//
//   font_atlas <font.ttf> <output.cpp> [em pixels = 64] [distance range = 8] [glyphs = latin1 | ascii]
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gl/gl_font_data.h"

namespace {

constexpr int kAtlasWidth = 1024;  // pixels; the height grows to fit
constexpr int kGap = 1;            // empty pixels between cells, against bilinear bleeding

struct Glyph {
  uint32_t codepoint = 0;
  int x = 0, y = 0, width = 0, height = 0;
  float offsetX = 0, offsetY = 0, advance = 0;
  std::vector<unsigned char> distances;
};

// Printable ASCII, the Latin-1 letters and signs (× and ÷ among them), and a few signs game
// labels like to use: dashes, curly quotes, bullet, ellipsis, euro, star, heart, check mark.
// The "ascii" set keeps printable ASCII, × and ÷ and those signs: the game's own labels need
// no more, and it is a little over half the atlas (the web build's, which every visit
// downloads).
std::vector<uint32_t> Codepoints(bool latin1) {
  std::vector<uint32_t> list;
  for (uint32_t c = 32; c <= 126; ++c) list.push_back(c);
  if (latin1) {
    for (uint32_t c = 160; c <= 255; ++c) list.push_back(c);
  } else {
    list.push_back(0xD7u);
    list.push_back(0xF7u);
  }
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2605u,
                     0x2606u, 0x2665u, 0x2713u}) {
    list.push_back(c);
  }
  return list;
}

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// Shelf packing, tallest cells first; returns the atlas height used.
int Pack(std::vector<Glyph>& glyphs) {
  std::vector<Glyph*> order;
  for (Glyph& g : glyphs) {
    if (g.width > 0) order.push_back(&g);
  }
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
  int x = kGap, y = kGap, shelf = 0;
  for (Glyph* g : order) {
    if (x + g->width + kGap > kAtlasWidth) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    g->x = x;
    g->y = y;
    x += g->width + kGap;
    shelf = std::max(shelf, g->height);
  }
  const int used = y + shelf + kGap;
  return (used + 3) / 4 * 4;
}

// The bytes as one string literal in lines: printable characters as they are, the rest as
// three-digit octal escapes (which never swallow a following digit).
void WriteBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
  std::string line;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"' && b != '?') {
      line += static_cast<char>(b);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(b));
      line += escape;
    }
    if (line.size() >= 120) {
      out << "    \"" << line << "\"\n";
      line.clear();
    }
  }
  if (!line.empty()) out << "    \"" << line << "\"\n";
}

std::string Float(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4ff", static_cast<double>(v));
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: font_atlas <font.ttf> <output.cpp> [em pixels] [distance range] [latin1 | ascii]\n");
    return 2;
  }
  const char* fontPath = argv[1];
  const char* outputPath = argv[2];
  const float emPixels = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 64.0f;
  const int range = argc > 4 ? std::atoi(argv[4]) : 8;
  const std::string glyphSet = argc > 5 ? argv[5] : "latin1";
  if (!(emPixels >= 8 && emPixels <= 256) || range < 1 || range > 32 || (glyphSet != "latin1" && glyphSet != "ascii")) {
    std::fprintf(stderr, "font_atlas: em pixels must be 8..256, the distance range 1..32, the glyphs latin1 or ascii\n");
    return 2;
  }

  std::vector<unsigned char> file;
  if (!ReadFile(fontPath, file)) {
    std::fprintf(stderr, "font_atlas: cannot read %s (Debian package fonts-dejavu-core)\n", fontPath);
    return 1;
  }
  stbtt_fontinfo font;
  if (!stbtt_InitFont(&font, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
    std::fprintf(stderr, "font_atlas: %s is not a TrueType font\n", fontPath);
    return 1;
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&font, emPixels);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);

  // A distance of `range` pixels maps to 128 steps either side of the edge value.
  const float stepsPerPixel = 128.0f / static_cast<float>(range);
  std::vector<Glyph> glyphs;
  std::vector<uint32_t> missing;
  for (uint32_t cp : Codepoints(glyphSet == "latin1")) {
    const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
    if (index == 0 && cp != 32) {
      missing.push_back(cp);
      continue;
    }
    Glyph g;
    g.codepoint = cp;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&font, scale, index, range, 128, stepsPerPixel, &w, &h, &xoff, &yoff);
    if (sdf != nullptr) {
      g.width = w;
      g.height = h;
      g.offsetX = static_cast<float>(xoff);
      g.offsetY = static_cast<float>(yoff);
      g.distances.assign(sdf, sdf + static_cast<size_t>(w) * static_cast<size_t>(h));
      stbtt_FreeSDF(sdf, nullptr);
    }
    glyphs.push_back(std::move(g));
  }
  for (uint32_t cp : missing) std::fprintf(stderr, "font_atlas: %s has no glyph for U+%04X; left out\n", fontPath, cp);

  const int atlasHeight = Pack(glyphs);
  std::vector<unsigned char> atlas(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight), 0);
  for (const Glyph& g : glyphs) {
    for (int row = 0; row < g.height; ++row) {
      std::copy_n(g.distances.begin() + static_cast<std::ptrdiff_t>(row) * g.width, g.width,
                  atlas.begin() + static_cast<std::ptrdiff_t>(g.y + row) * kAtlasWidth + g.x);
    }
  }

  // Kerning between the printable ASCII characters, which is where labels need it.
  struct Kern {
    uint32_t first, second;
    float amount;
  };
  std::vector<Kern> kernings;
  for (uint32_t a = 33; a <= 126; ++a) {
    for (uint32_t b = 33; b <= 126; ++b) {
      const int k = stbtt_GetCodepointKernAdvance(&font, static_cast<int>(a), static_cast<int>(b));
      const float amount = static_cast<float>(k) * scale;
      if (std::fabs(amount) >= 0.25f) kernings.push_back({a, b, amount});
    }
  }

  std::ostringstream out;
  out << "// Generated by tools/font_atlas from " << BaseName(fontPath) << " at " << emPixels
      << " pixels per em: do not edit.\n"
      << "#include \"platform/gl/gl_font_data.h\"\n\n"
      << "// The atlas is one long string literal: g++ and clang take any length, though the\n"
      << "// standard only promises 65536 characters.\n"
      << "#if defined(__clang__)\n#pragma clang diagnostic ignored \"-Woverlength-strings\"\n"
      << "#elif defined(__GNUC__)\n#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n#endif\n\n"
      << "namespace egg {\nnamespace {\n\n";
  // Stored predicted: the game decodes it with DecodeAtlasPixels (gl_font_data.h).
  const std::vector<unsigned char> stored = egg::PredictAtlasPixels(atlas, kAtlasWidth);
  out << "const unsigned char kPixels[" << stored.size() + 1 << "] =\n";
  WriteBytes(out, stored);
  out << "    ;\n\nconst BakedGlyph kGlyphs[] = {\n";
  for (const Glyph& g : glyphs) {
    out << "    {" << g.codepoint << "u, " << g.x << ", " << g.y << ", " << g.width << ", " << g.height << ", "
        << Float(g.offsetX) << ", " << Float(g.offsetY) << ", " << Float(g.advance) << "},\n";
  }
  out << "};\n\nconst BakedKerning kKernings[] = {\n";
  if (kernings.empty()) out << "    {0u, 0u, 0.0f},\n";
  for (const Kern& k : kernings) out << "    {" << k.first << "u, " << k.second << "u, " << Float(k.amount) << "},\n";
  out << "};\n\n}  // namespace\n\n";
  out << "const BakedFont kBakedFont = {\n"
      << "    \"" << BaseName(fontPath) << "\", " << Float(emPixels) << ", "
      << Float(static_cast<float>(ascent) * scale) << ", " << Float(static_cast<float>(descent) * scale) << ", "
      << Float(static_cast<float>(lineGap) * scale) << ", " << Float(static_cast<float>(range)) << ",\n"
      << "    " << kAtlasWidth << ", " << atlasHeight << ", kPixels,\n"
      << "    kGlyphs, " << glyphs.size() << ",\n"
      << "    kKernings, " << kernings.size() << ",\n};\n\n}  // namespace egg\n";

  // Written in one go so that a failed run leaves no half file for the build to compile.
  const std::string temporary = std::string(outputPath) + ".tmp";
  {
    std::ofstream file_out(temporary, std::ios::binary | std::ios::trunc);
    file_out << out.str();
    if (!file_out) {
      std::fprintf(stderr, "font_atlas: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), outputPath) != 0) {
    std::fprintf(stderr, "font_atlas: cannot move %s to %s\n", temporary.c_str(), outputPath);
    return 1;
  }
  std::printf("font_atlas: %zu glyphs, %d×%d atlas, %zu kerning pairs -> %s\n", glyphs.size(), kAtlasWidth,
              atlasHeight, kernings.size(), outputPath);
  return 0;
}
