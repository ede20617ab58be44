/*
 * Compiles a vertex and a fragment shader, links them and keeps the resulting GL program. Build
 * works on local names and stores the program only once linking has succeeded, so a failed rebuild
 * leaves the earlier program in use. Each failure path frees the GL objects made so far and puts
 * the driver's log in the error text.
 */
#include "engine/render/GlProgram.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

namespace eng {

namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra zero byte keeps the text terminated even when the driver reports a log length of
    // 0.
    std::vector<char> log(size_t(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum stage, const char* source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile: " + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    // Deleting needs a current context, so without one the name is dropped without a GL call.
    if (program_ && SDL_GL_GetCurrentContext()) glDeleteProgram(program_);
}

bool GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion, so the program keeps both until it is deleted
    // itself.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("shader program does not link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // Uniform locations belong to one linked program, so callers must look them up again after a
    // successful rebuild.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace eng
