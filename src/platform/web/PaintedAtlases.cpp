/*
 * Moves the painted pixels of the two shared atlases to and from one flat file. Load reads the
 * whole file into memory and hands pixels over only once the magic, the four sizes and the exact
 * length agree with the present atlases; Save writes the same layout from the atlases' own pixels.
 * Both take the sizes from Sizes(), so the order of its four values is part of the file format.
 */
#include "platform/web/PaintedAtlases.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/FontAtlas.h"
#include "engine/UIAtlas.h"

namespace PaintedAtlases {
namespace {

constexpr char kMagic[8] = {'M', 'L', 'A', 'T', 'L', 'A', 'S', '1'};
constexpr size_t kHeader = sizeof(kMagic) + 4 * sizeof(uint32_t);

std::array<uint32_t, 4> Sizes() {
  UIAtlas& ui = UIAtlas::Shared();
  FontAtlas& font = FontAtlas::Shared();
  return {static_cast<uint32_t>(ui.width()), static_cast<uint32_t>(ui.height()), static_cast<uint32_t>(font.width()),
          static_cast<uint32_t>(font.height())};
}

// Shifting fixes the byte order whatever the machine's own: 258 (0x0102) goes out as 02 01 00 00.
void PutU32(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

uint32_t GetU32(const std::vector<char>& in, size_t at) {
  uint32_t v = 0;
  // Through unsigned char first: where char is signed, 0xff would otherwise widen to 0xffffffff
  // and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

bool Load(const std::string& path) {
  // Opened at the end, so that tellg gives the size.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  if (size < 0) return false;
  std::vector<char> bytes(static_cast<size_t>(size));
  f.seekg(0);
  if (!f.read(bytes.data(), size)) return false;
  const std::array<uint32_t, 4> want = Sizes();
  // The length is tested first, so neither memcmp nor GetU32 reads past a short file.
  if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return false;
  for (size_t i = 0; i < 4; ++i)
    if (GetU32(bytes, sizeof(kMagic) + 4 * i) != want[i]) return false;
  // Four bytes per UI texel, one per font texel: sizes 2 x 2 and 4 x 2 need 16 + 8 bytes behind
  // the header's 24.
  const size_t uiBytes = static_cast<size_t>(want[0]) * want[1] * 4;
  const size_t fontBytes = static_cast<size_t>(want[2]) * want[3];
  if (bytes.size() != kHeader + uiBytes + fontBytes) return false;
  const auto* start = reinterpret_cast<const uint8_t*>(bytes.data()) + kHeader;
  return UIAtlas::Shared().AdoptPixels(std::vector<uint8_t>(start, start + uiBytes)) &&
         FontAtlas::Shared().AdoptPixels(std::vector<uint8_t>(start + uiBytes, start + uiBytes + fontBytes));
}

bool Save(const std::string& path) {
  const std::vector<uint8_t>& ui = UIAtlas::Shared().Pixels();
  const std::vector<uint8_t>& font = FontAtlas::Shared().Pixels();
  std::vector<char> header(kMagic, kMagic + sizeof(kMagic));
  for (uint32_t v : Sizes()) PutU32(header, v);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(header.data(), static_cast<std::streamsize>(header.size()));
  f.write(reinterpret_cast<const char*>(ui.data()), static_cast<std::streamsize>(ui.size()));
  f.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  // Flushing brings out a write error still hidden by the buffer; a failed open or earlier write
  // also gives false here.
  return static_cast<bool>(f.flush());
}

}  // namespace PaintedAtlases
