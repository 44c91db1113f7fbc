/*
 * Feeds per-frame vertices to the GPU from one buffer that Init describes once in a vertex array.
 * Upload, reached through Begin, replaces the buffer's contents, then binds the program and sets
 * its matrix, so Draw calls can follow until End. Init must succeed first, with a current GL
 * context.
 */
#include "platform/gl/GLVertexStream.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

GLVertexStream::~GLVertexStream() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GLVertexStream::Init(const char* label, const char* vertexSource, const char* fragmentSource, size_t stride,
                          std::initializer_list<Attribute> attributes, std::string& error) {
  if (!program_.Build(label, vertexSource, fragmentSource, error)) return false;
  viewProj_ = program_.Uniform("uViewProj");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  for (const Attribute& a : attributes) {
    glEnableVertexAttribArray(a.location);
    // The pointer call records the currently bound buffer in the vertex array, so both must be
    // bound before this loop.
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(a.offset));
  }
  glBindVertexArray(0);
  return true;
}

void GLVertexStream::Upload(const void* first, size_t firstBytes, const void* second, size_t secondBytes,
                            const Matrix4x4& viewProj) {
  const size_t bytes = firstBytes + secondBytes;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // With capacity 1000, a need of 1200 bytes grows it to 2000; a need of 5000 takes 5000.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Fresh storage each time spares the driver waiting for draws still reading the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  if (firstBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(firstBytes), first);
  if (secondBytes)
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstBytes), static_cast<GLsizeiptr>(secondBytes), second);
  program_.Use();
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
}
