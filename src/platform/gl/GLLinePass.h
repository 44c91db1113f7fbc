#pragma once
// Line and trail renderers as camera-facing ribbons, unlit and alpha blended, in one draw.

#include <string>
#include <vector>

#include "platform/gl/GLFrame.h"
#include "platform/gl/GLVertexStream.h"

class GLLinePass {
 public:
  GLLinePass() = default;
  GLLinePass(const GLLinePass&) = delete;
  GLLinePass& operator=(const GLLinePass&) = delete;

  bool Init(std::string& error);
  /// Builds the ribbons of every active LineRenderer and TrailRenderer of the frame's world on the
  /// CPU; touches no GL state, so it can run while the rasteriser is busy with an earlier pass.
  void Build(const GLFrame& f);
  /// Draws what Build made; returns the draw calls.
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

  GLVertexStream stream_;
  std::vector<Vertex> verts_;
  std::vector<RibbonPoint> scratch_;
};
