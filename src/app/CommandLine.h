#pragma once
#include <optional>
#include <string>

namespace cf {

// As the file of --report or --log: standard output.
inline constexpr const char* standardOutput = "-";

struct CommandLine {
    bool headless = false;
    std::string dataDir;   // empty: the default under $XDG_DATA_HOME
    double seconds = -1;   // stop after this much unscaled time; < 0 runs until quit
    long frames = -1;      // stop after this many frames; < 0 runs until quit
    std::string script;
    std::string screenshot;
    double screenshotAt = 0;
    std::string report;
    int width = 1280, height = 720;
    // Frames per second the window aims at, 0 for as fast as it can; unset: the settings'.
    std::optional<int> fps;
    std::string log;
};

// Parses argv; on a fault returns nothing and sets `error` to a one-line message.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
const char* usage();

} // namespace cf
