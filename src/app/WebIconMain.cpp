// The page's icons, painted at build time by the game's own icon painter: a small program of the web
// build that runs on the build machine's node (the page's module runs only in a browser).
//
//   node icon_painter.js FILE SIZE     writes the SIZE x SIZE icon to FILE as a PNG

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/art/AppIcon.h"
#include "engine/png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_painter FILE SIZE\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "icon_painter: SIZE must be 16 to 1024 pixels\n");
    return 2;
  }
  const int n = static_cast<int>(size);
  return WritePng(argv[1], n, n, AppIcon::Render(n)) ? 0 : 1;
}
