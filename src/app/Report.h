#pragma once
#include <optional>
#include <string>

namespace cf {

class Engine;

// The JSON summary of the state that --report writes at exit. Its keys are fixed; a key
// whose object is not in the active scene is null. `resolutionScale` is the share of the
// window's width and height the 3-D scene was last drawn at; headless runs have none (null).
std::string buildReport(Engine& engine, std::optional<float> resolutionScale = std::nullopt);

// Writes the report to `path` ("-": standard output) through a temporary file and a rename;
// refuses a path that exists and is not a regular file. False with `error` saying why.
bool writeReport(Engine& engine, const std::string& path, std::optional<float> resolutionScale, std::string& error);

} // namespace cf
