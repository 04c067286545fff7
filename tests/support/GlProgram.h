#pragma once
#include <GL/gl.h>

namespace testsupport {

// Compiles and links a GLSL vertex and fragment shader pair on the current
// context; 0 when linking fails.
GLuint BuildGlProgram(const char* vertex, const char* fragment);

} // namespace testsupport
