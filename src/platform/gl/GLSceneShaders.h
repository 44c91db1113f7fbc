#pragma once

// The GLSL of the renderer's scene passes (meshes, shadow depth, sky), written for OpenGL 3.3 core;
// the program builder rewrites the version line for OpenGL ES 3.0 and WebGL 2.

namespace glshaders {

// The sky's colour follows the view direction, which changes slowly over the screen: it is worked out
// at the corners of a grid of cells and interpolated in between, so that each pixel only takes the
// colour handed to it (a software rasteriser shades most of the screen with this program). The grid
// is fine enough that the interpolated colour stays within a step of 8-bit colour of the exact one
// below the horizon, where a camera looking down at the field sees it.
constexpr int kSkyColumns = 8, kSkyRows = 32;

extern const char* const kMeshVS;
extern const char* const kMeshFS;
extern const char* const kDepthVS;
extern const char* const kDepthFS;
extern const char* const kSkyVS;
extern const char* const kSkyFS;

}  // namespace glshaders
