#pragma once
#include "engine/render/GlHeaders.h"

#include <string>

namespace cf {

// A linked shader program; `versionLine` ("#version 300 es" or "#version 330 core") goes
// first, then precision defaults, then the source.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Returns false and describes the compiler's complaint in `error`.
    bool build(const std::string& versionLine, const char* vertexSource,
               const char* fragmentSource, const char* name, std::string& error);
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

} // namespace cf
