#pragma once
// A linked GL shader program with its uniform locations looked up once.
// Shaders are written in the GLSL ES 3.00 subset under a "#version 330 core" line, so that a GLES3
// port only swaps that line.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

class GLProgram {
 public:
  GLProgram() = default;
  ~GLProgram();
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  /// Compiles and links; on failure `error` names the stage (`label` says which program) and the log.
  bool Build(const char* label, const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  /// -1 for a uniform the program does not use.
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};
