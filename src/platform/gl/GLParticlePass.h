#pragma once
// Particles of every active ParticleSystem as camera-facing quads (or quads stretched along their
// velocity), their shapes drawn procedurally; alpha-blended systems first, then additive ones.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "platform/gl/GLFrame.h"
#include "platform/gl/GLProgram.h"

class ParticleSystem;

class GLParticlePass {
 public:
  GLParticlePass() = default;
  ~GLParticlePass();
  GLParticlePass(const GLParticlePass&) = delete;
  GLParticlePass& operator=(const GLParticlePass&) = delete;

  bool Init(std::string& error);
  /// Returns the draw calls made.
  int Draw(const GLFrame& f);

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float shape;
  };
  void Append(const GLFrame& f, const ParticleSystem& ps, std::vector<Vertex>& out);

  GLProgram program_;
  GLint viewProj_ = -1;
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<Vertex> blended_, additive_;
};
