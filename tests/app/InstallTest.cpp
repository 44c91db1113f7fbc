// The install puts the game where a desktop finds it: the program, its data, a desktop entry and
// the icon in three sizes, painted from the game's art; the program tells its version.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/art/AppIcon.h"

namespace fs = std::filesystem;

namespace {

std::string RunCommand(const std::string& cmd, int& code) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    code = -1;
    return out;
  }
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  code = pclose(p);
  return out;
}

TEST(Install, PutsTheProgramItsDesktopEntryAndItsIconsUnderThePrefix) {
  const fs::path prefix = fs::temp_directory_path() / ("ml-install-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  int code = 0;
  const std::string log =
      RunCommand("cmake --install '" + std::string(ML_BINARY_DIR) + "' --prefix '" + prefix.string() + "' 2>&1", code);
  ASSERT_EQ(code, 0) << log;
  EXPECT_TRUE(fs::exists(prefix / "bin" / "mergelanes"));
  // The window backend, where the installed program looks for it.
  EXPECT_TRUE(fs::exists(prefix / ML_INSTALL_LIBDIR / "mergelanes" / "libmergelanes_window.so"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "mergelanes" / "play.json"));
  std::ifstream desktop(prefix / "share" / "applications" / "mergelanes.desktop");
  ASSERT_TRUE(desktop) << "no desktop entry";
  std::stringstream text;
  text << desktop.rdbuf();
  for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Merge Lanes", "Exec=mergelanes",
                           "Icon=mergelanes", "Categories=Game;"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
  for (int size : {48, 128, 256}) {
    const fs::path png = prefix / "share" / "icons" / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                         "apps" / "mergelanes.png";
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(png.string().c_str(), &w, &h, &n)) << png;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
  fs::remove_all(prefix);
}

TEST(Install, AHeadlessRunLoadsNoWindowSoundOrGLLibrary) {
  // The dynamic loader's list of what the program needs at start (as ldd prints it).
  int code = 0;
  const std::string out = RunCommand("LD_TRACE_LOADED_OBJECTS=1 '" + std::string(ML_MERGELANES_EXE) + "' 2>&1", code);
  ASSERT_EQ(code, 0) << out;
  ASSERT_NE(out.find("libc.so"), std::string::npos) << out;
  for (const char* lib : {"libSDL2", "libGL", "libOpenGL", "libX11", "libasound", "libpulse"})
    EXPECT_EQ(out.find(lib), std::string::npos) << lib << " is loaded at start:\n" << out;
}

TEST(Install, TheProgramTellsItsVersion) {
  int code = 0;
  const std::string out = RunCommand(std::string(ML_MERGELANES_EXE) + " --version 2>&1", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, std::string("mergelanes ") + ML_VERSION + "\n");
}

TEST(AppIcon, ATowerOnTheSkyInARoundedSquare) {
  const int size = 128;
  const std::vector<uint8_t> px = AppIcon::Render(size);
  ASSERT_EQ(px.size(), static_cast<size_t>(size * size * 4));
  auto at = [&](int x, int y) { return &px[static_cast<size_t>(y * size + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0) << "the corners are cut off";
  EXPECT_EQ(at(size - 1, size - 1)[3], 0);
  EXPECT_EQ(at(size / 2, 2)[3], 255) << "the edges' middles are inside";
  // The top band is sky; the middle holds the tower, whose colours are not the sky's.
  const uint8_t* sky = at(size / 2, 4);
  EXPECT_GT(sky[2], sky[0]) << "blue sky";
  int tower = 0;
  for (int y = size / 3; y < 2 * size / 3; ++y)
    for (int x = size / 3; x < 2 * size / 3; ++x) {
      const uint8_t* p = at(x, y);
      if (p[2] <= p[0] || p[2] <= p[1] - 10) ++tower;
    }
  EXPECT_GT(tower, size * size / 20) << "the middle shows the tower";
}

}  // namespace
