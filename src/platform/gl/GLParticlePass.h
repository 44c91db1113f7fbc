#pragma once
// Particles of every active ParticleSystem as camera-facing quads (or quads stretched along their
// velocity), their shapes drawn procedurally; alpha-blended systems first, then additive ones.

#include <string>
#include <vector>

#include "platform/gl/GLFrame.h"
#include "platform/gl/GLVertexStream.h"

class ParticleSystem;

class GLParticlePass {
 public:
  GLParticlePass() = default;
  GLParticlePass(const GLParticlePass&) = delete;
  GLParticlePass& operator=(const GLParticlePass&) = delete;

  bool Init(std::string& error);
  /// Builds the quads of the frame's particles on the CPU; touches no GL state.
  void Build(const GLFrame& f);
  /// Draws what Build made; returns the draw calls made.
  int Draw(const GLFrame& f);

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float shape;
  };
  void Append(const GLFrame& f, const ParticleSystem& ps, std::vector<Vertex>& out);

  GLVertexStream stream_;
  std::vector<Vertex> blended_, additive_;
};
