#pragma once
// Private to cf_audio: small helpers around the AL calls.
#include "engine/core/Log.h"

#include <AL/al.h>
#include <glm/vec3.hpp>

#include <cstdio>
#include <string>

namespace cf {

// The world is left-handed (z forward), AL right-handed (-z forward): mirror z so that
// right stays right.
inline glm::vec3 toAl(const glm::vec3& world) { return {world.x, world.y, -world.z}; }

// Logs (and clears) a pending AL error; true when there was none.
inline bool alCheck(const char* where) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        return true;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
    Log::warning(std::string("audio: AL error ") + code + " in " + where);
    return false;
}

} // namespace cf
