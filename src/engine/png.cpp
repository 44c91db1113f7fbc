/*
 * Checks the pixel buffer, then has stb_image_write encode it; either failure is logged and
 * returned as false.
 */
#include "engine/png.h"

#include <stb_image_write.h>

#include "engine/engine.h"

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  // Widened before multiplying, so the byte count is not computed in int.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    Debug::LogError("png: " + path + ": no picture to write");
    return false;
  }
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Debug::LogError("png: cannot write " + path);
    return false;
  }
  return true;
}
