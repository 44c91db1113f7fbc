// Models painted into UI pictures: the fit into the picture, what hides what, the light, the rim.

#include <gtest/gtest.h>

#include "effects/art/MeshBuilder.h"
#include "effects/art/MeshIcon.h"

namespace {

Mesh Cube(const Vector3& centre, float size, const Color& c) {
  MeshBuilder b;
  b.SetColor(c);
  b.Box(centre, Vector3(size));
  return b.Build("cube");
}

/// Straight colour of a canvas pixel.
Color At(const UICanvas& c, int x, int y) {
  const Color p = c.px[static_cast<size_t>(y * c.w + x)];
  return p.a > 0.0f ? Color(p.r / p.a, p.g / p.a, p.b / p.a, p.a) : Color(0.0f);
}

/// Bounding box of the pixels at least half covered: x0, y0, x1, y1.
glm::ivec4 Covered(const UICanvas& c) {
  glm::ivec4 b(c.w, c.h, -1, -1);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.px[static_cast<size_t>(y * c.w + x)].a >= 0.5f)
        b = {std::min(b.x, x), std::min(b.y, y), std::max(b.z, x), std::max(b.w, y)};
  return b;
}

}  // namespace

TEST(MeshIcon, AModelOfAnySizeFillsThePictureCentredWithinItsMargin) {
  MeshIcon::View v;
  v.rimPx = 0.0f;
  glm::ivec4 first{};
  for (float size : {0.05f, 1.0f, 40.0f}) {
    UICanvas c(64, 64);
    MeshIcon::Paint(c, Cube({3.0f, 1.0f, -2.0f}, size, Color(1.0f)), v);
    const glm::ivec4 b = Covered(c);
    SCOPED_TRACE(size);
    const int margin = static_cast<int>(v.margin * 64.0f);
    EXPECT_GE(b.x, margin - 1);
    EXPECT_GE(b.y, margin - 1);
    EXPECT_LE(b.z, 64 - margin);
    EXPECT_LE(b.w, 64 - margin);
    // The longer side reaches the margins; the picture is centred.
    EXPECT_GE(std::max(b.z - b.x, b.w - b.y), 64 - 2 * margin - 3);
    EXPECT_NEAR((b.x + b.z) * 0.5f, 31.5f, 1.5f);
    EXPECT_NEAR((b.y + b.w) * 0.5f, 31.5f, 1.5f);
    if (size == 0.05f) first = b;
    EXPECT_EQ(b, first) << "the same shape at another scale paints the same";
  }
}

TEST(MeshIcon, ThePartNearerTheEyeHidesTheOneBehindIt) {
  MeshIcon::View v;
  v.rimPx = 0.0f;
  const Vector3 toEye = glm::normalize(v.toEye);
  // A small green cube between the eye and a large red one: whichever is built first.
  for (bool nearFirst : {true, false}) {
    Mesh red = Cube(Vector3(0.0f), 2.0f, Color(1, 0, 0, 1));
    Mesh green = Cube(toEye * 3.0f, 0.5f, Color(0, 1, 0, 1));
    Mesh both;
    both.Append(nearFirst ? green : red);
    both.Append(nearFirst ? red : green);
    both.RecalculateBounds();
    UICanvas c(96, 96);
    MeshIcon::Paint(c, both, v);
    // The small cube projects onto the middle of the big one's picture.
    int greenPx = 0, redPx = 0;
    for (int y = 40; y < 56; ++y)
      for (int x = 40; x < 56; ++x) {
        const Color p = At(c, x, y);
        greenPx += p.g > 0.3f && p.r < 0.05f;
        redPx += p.r > 0.3f && p.g < 0.05f;
      }
    EXPECT_GT(greenPx, 20) << nearFirst;
    EXPECT_GT(redPx, 0) << nearFirst;
  }
}

TEST(MeshIcon, FacesTurnedToTheLightAreBrighterAndEveryFaceGetsTheAmbient) {
  MeshIcon::View v;
  v.rimPx = 0.0f;
  v.toEye = {-1.0f, 1.0f, -1.0f};  // sees the top, the left (-x) and the near (-z) faces
  v.toLight = {0.0f, 1.0f, 0.0f};  // straight down: only the top is lit
  UICanvas c(96, 96);
  MeshIcon::Paint(c, Cube(Vector3(0.0f), 1.0f, Color(0.5f, 0.5f, 0.5f, 1.0f)), v);
  const Color top = At(c, 48, 22), side = At(c, 30, 60);
  ASSERT_EQ(top.a, 1.0f);
  ASSERT_EQ(side.a, 1.0f);
  EXPECT_NEAR(top.r, 0.5f * (v.ambient + v.diffuse), 0.01f);
  EXPECT_NEAR(side.r, 0.5f * v.ambient, 0.01f);
}

TEST(MeshIcon, TheRimDarkensAThinBandJustOutsideTheSilhouette) {
  for (float rim : {0.0f, 3.0f}) {
    MeshIcon::View v;
    v.rimPx = rim;
    v.toEye = {0.0f, 0.0f, -1.0f};  // a square, face on
    v.margin = 0.2f;
    UICanvas c(64, 64);
    MeshIcon::Paint(c, Cube(Vector3(0.0f), 1.0f, Color(1.0f)), v);
    // The square's left edge: the first pixel along the middle row in the model's (light) colour.
    int edge = 0;
    while (edge < 63 && At(c, edge, 32).r < 0.3f) ++edge;
    ASSERT_GT(edge, 8);
    // Just left of the square: the rim, or nothing at all without one.
    const Color outside = At(c, edge - 2, 32);
    if (rim > 0.0f) {
      EXPECT_GT(outside.a, 0.9f);
      EXPECT_LT(outside.r, 0.2f);
      EXPECT_EQ(At(c, edge - 6, 32).a, 0.0f) << "the band stays thin";
    } else {
      EXPECT_EQ(outside.a, 0.0f);
    }
    EXPECT_GT(At(c, 32, 32).r, 0.45f) << "the model is drawn over its rim";
  }
}

TEST(MeshIcon, AnEmptyModelLeavesThePictureAsItWas) {
  UICanvas c(16, 16);
  c.px[5] = Color(0.2f, 0.2f, 0.2f, 0.2f);
  const std::vector<Color> before = c.px;
  MeshIcon::Paint(c, Mesh{});
  EXPECT_EQ(c.px, before);
}
