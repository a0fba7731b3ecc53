#pragma once
#include <string>

namespace cf {

class Engine;

// The JSON summary of the state that --report writes at exit. Its keys are fixed; a key
// whose object is not in the active scene is null.
std::string buildReport(Engine& engine);

} // namespace cf
