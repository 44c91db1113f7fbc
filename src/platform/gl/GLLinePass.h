#pragma once
// Line and trail renderers as camera-facing ribbons, unlit and alpha blended, in one draw.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "platform/gl/GLFrame.h"
#include "platform/gl/GLProgram.h"

class GLLinePass {
 public:
  GLLinePass() = default;
  ~GLLinePass();
  GLLinePass(const GLLinePass&) = delete;
  GLLinePass& operator=(const GLLinePass&) = delete;

  bool Init(std::string& error);
  /// Draws every active LineRenderer and TrailRenderer of the frame's world; returns the draw calls.
  int Draw(const GLFrame& f);

 private:
  struct Vertex {
    float x, y, z;
    float r, g, b, a;
  };
  struct RibbonPoint {
    Vector3 position;
    float width;
    Color color;
  };
  void Ribbon(const GLFrame& f, const std::vector<RibbonPoint>& pts, bool loop);

  GLProgram program_;
  GLint viewProj_ = -1;
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<Vertex> verts_;
  std::vector<RibbonPoint> scratch_;
};
