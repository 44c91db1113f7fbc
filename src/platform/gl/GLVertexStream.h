#pragma once
// What the streamed world-space passes (lines and trails, particles, 3D text) have in common: a
// shader program with a uViewProj matrix, and one vertex buffer of float attributes refilled every
// frame from up to two CPU-side runs of vertices (drawn as separate ranges, e.g. blended then
// additive), grown by doubling and orphaned on each upload.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/gl/GLProgram.h"

class GLVertexStream {
 public:
  /// One float attribute of the vertex: its shader location, component count and byte offset.
  struct Attribute {
    GLuint location;
    GLint components;
    size_t offset;
  };

  GLVertexStream() = default;
  ~GLVertexStream();
  GLVertexStream(const GLVertexStream&) = delete;
  GLVertexStream& operator=(const GLVertexStream&) = delete;

  /// Builds the program and the vertex layout of `stride` bytes a vertex. False with the reason.
  bool Init(const char* label, const char* vertexSource, const char* fragmentSource, size_t stride,
            std::initializer_list<Attribute> attributes, std::string& error);

  /// Uploads `first` then `second` into the buffer and binds the program with `viewProj`, ready to
  /// draw; the vertex array stays bound until End.
  template <typename Vertex>
  void Begin(const std::vector<Vertex>& first, const std::vector<Vertex>& second, const Matrix4x4& viewProj) {
    Upload(first.data(), first.size() * sizeof(Vertex), second.data(), second.size() * sizeof(Vertex), viewProj);
  }
  /// Draws `count` triangle-list vertices from vertex `first`.
  static void Draw(size_t first, size_t count) {
    if (count > 0) glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
  }
  static void End() { glBindVertexArray(0); }

  const GLProgram& program() const { return program_; }

 private:
  void Upload(const void* first, size_t firstBytes, const void* second, size_t secondBytes, const Matrix4x4& viewProj);

  GLProgram program_;
  GLint viewProj_ = -1;
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
};
