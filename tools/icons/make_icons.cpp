// egg-icons: writes the game's icon as PNG files, drawn at each size from the game's art.
//   egg-icons OUTDIR [SIZE...]        OUTDIR/egg-boutique-SIZE.png (default sizes below)
//   egg-icons --maskable OUTDIR SIZE...  OUTDIR/egg-boutique-maskable-SIZE.png
// Run by the build for the desktop menu's icons and the web app's install icons.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/art/app_icon.h"
#include "platform/core/png.h"

int main(int argc, char** argv) {
  using egg::content::art::IconShape;
  int first = 1;
  IconShape shape = IconShape::rounded;
  if (argc > 1 && std::string(argv[1]) == "--maskable") {
    shape = IconShape::maskable;
    first = 2;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: egg-icons [--maskable] OUTDIR [SIZE...]\n");
    return 2;
  }
  const std::string folder = argv[first];
  std::vector<int> sizes;
  for (int i = first + 1; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 16 || size > 1024) {
      std::fprintf(stderr, "egg-icons: a size is a whole number of pixels from 16 to 1024, not '%s'\n", argv[i]);
      return 2;
    }
    sizes.push_back(static_cast<int>(size));
  }
  if (sizes.empty()) sizes = {16, 24, 32, 48, 64, 128, 256, 512};
  for (int size : sizes) {
    const std::string path = folder + "/egg-boutique-" + (shape == IconShape::maskable ? "maskable-" : "") +
                             std::to_string(size) + ".png";
    std::string problem;
    if (!egg::WritePngFile(path, egg::content::art::PaintAppIcon(size, shape), size, size, 4, problem)) {
      std::fprintf(stderr, "egg-icons: cannot write %s: %s\n", path.c_str(), problem.c_str());
      return 1;
    }
  }
  return 0;
}
