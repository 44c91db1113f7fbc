/*
 * Compiles a vertex and a fragment shader and links them into one GL program that the object owns.
 * Compile handles one stage and hands its log to Build, which adds the label. The GL calls need a
 * current context, in the destructor too.
 */
#include "platform/gl/GLProgram.h"

#include <string_view>
#include <vector>

namespace {
GLuint Compile(GLenum stage, const char* source, std::string& log) {
  const GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return s;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // At least one byte, so text.data() is a terminated string even when the driver reports no log.
  std::vector<char> text(static_cast<size_t>(len > 0 ? len : 1), '\0');
  glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
  log = text.data();
  glDeleteShader(s);
  return 0;
}
}  // namespace

GLProgram::~GLProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GLProgram::Build(const char* label, const char* vsIn, const char* fsIn, std::string& error) {
  // On a GLES 3 context the same sources compile as GLSL ES 3.00: only the version line differs.
  std::string vsText = vsIn, fsText = fsIn;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::string_view(version).starts_with("OpenGL ES")) {
    // The 17 characters replaced are exactly the length of the 330 core line, which must open the
    // source.
    for (std::string* src : {&vsText, &fsText})
      if (src->starts_with("#version 330 core")) src->replace(0, 17, "#version 300 es");
  }
  const char* vs = vsText.c_str();
  const char* fs = fsText.c_str();
  std::string log;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
  if (!v) {
    error = std::string(label) + " vertex shader: " + log;
    return false;
  }
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
  if (!f) {
    glDeleteShader(v);
    error = std::string(label) + " fragment shader: " + log;
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(p, static_cast<GLsizei>(text.size()), nullptr, text.data());
    error = std::string(label) + " link: " + text.data();
    glDeleteProgram(p);
    return false;
  }
  // The old program goes only after the new one has linked, so a failed rebuild keeps it in use.
  // Uniform locations belong to a program and must be fetched again after a rebuild.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  return true;
}
