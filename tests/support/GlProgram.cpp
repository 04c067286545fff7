/*
 * Turns two shader sources into a linked GL program. Compile status is not read, because a stage
 * that failed to compile also makes the link fail, and the link status decides the result.
 */
#include "GlProgram.h"

#include <GL/glext.h>

namespace testsupport {

namespace {

GLuint CompileStage(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

GLuint BuildGlProgram(const char* vertex, const char* fragment)
{
    const GLuint program = glCreateProgram();
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex), fs = CompileStage(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

} // namespace testsupport
