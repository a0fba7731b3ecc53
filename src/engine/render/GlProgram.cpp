/*
 * Compiles a vertex and a fragment shader, links them and keeps the program id for the object's
 * lifetime. Each step that fails deletes what was made before it, puts the driver's log in the
 * caller's error text and leaves no new program behind.
 */
#include "engine/render/GlProgram.h"

#include <vector>

namespace cf {

namespace {

// Returns a shader the caller must delete, or 0 with the driver's message in log.
GLuint compile(GLenum type, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte is kept, so reading the buffer as a string works even when the driver
    // reports no log.
    std::vector<char> text2(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text2.data());
    log = text2.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlProgram::~GlProgram() {
    // An object that was never built makes no GL call here; otherwise the context must still be
    // current.
    if (id_)
        glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& versionLine, const char* vertexSource,
                      const char* fragmentSource, const char* name, std::string& error) {
    // The version directive has to come before any other code, so the shader sources must not
    // carry their own.
    const std::string prelude = versionLine +
                                "\nprecision highp float;\nprecision highp int;\n"
                                "precision highp sampler2DShadow;\n";
    // Desktop GLSL accepts precision qualifiers too, so one prelude serves both dialects.
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, prelude + vertexSource, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, prelude + fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // The linked program no longer needs the shader objects; while attached, they would outlive
    // their deletion.
    glDetachShader(id_, vs);
    glDetachShader(id_, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(id_, length, nullptr, text.data());
        error = std::string(name) + " link: " + text.data();
        glDeleteProgram(id_);
        // Back to 0 so that the destructor does not delete the same program again.
        id_ = 0;
        return false;
    }
    return true;
}

} // namespace cf
