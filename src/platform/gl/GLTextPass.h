#pragma once
// TextMesh labels: glyph quads from the shared distance-field font atlas, with an outline, in one
// draw (two when some labels are drawn on top of everything).

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "engine/FontAtlas.h"
#include "platform/gl/GLFrame.h"
#include "platform/gl/GLVertexStream.h"

class TextMesh;

class GLTextPass {
 public:
  GLTextPass() = default;
  ~GLTextPass();
  GLTextPass(const GLTextPass&) = delete;
  GLTextPass& operator=(const GLTextPass&) = delete;

  bool Init(std::string& error);
  /// Lays out the glyph quads of the frame's labels on the CPU (and makes the font texture once).
  void Build(const GLFrame& f);
  /// Draws what Build made; returns the draw calls made.
  int Draw(const GLFrame& f);

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float or_, og, ob, oa;
    float outlineEdge;
  };
  void Append(const GLFrame& f, const TextMesh& t, std::vector<Vertex>& out);
  bool EnsureTexture();

  GLVertexStream stream_;
  GLint font_ = -1;
  GLuint texture_ = 0;
  bool textureTried_ = false;
  std::vector<GlyphQuad> quads_;
  std::string broken_;  // a label's text with its spaces turned into line breaks
  std::vector<Vertex> depthTested_, onTop_;
};
