#pragma once
#include <string>
#include <string_view>

namespace cf {

// The engine log: one line per call, to stderr and, when opened, to a file.
// Diagnostics only; the player never sees it.
class Log {
public:
    enum class Level { Info, Warning, Error };

    static void info(std::string_view line) { write(Level::Info, line); }
    static void warning(std::string_view line) { write(Level::Warning, line); }
    static void error(std::string_view line) { write(Level::Error, line); }
    static void write(Level level, std::string_view line);

    // Also append every later line to `path`. Returns false when the file cannot be opened.
    static bool openFile(const std::string& path);
    // A line for the log file alone (the caller has shown it already).
    static void toFile(std::string_view line);
    // Mute stderr (tests that provoke errors on purpose keep their output readable).
    static void setQuiet(bool quiet);

    // Lines written since the last call; lets tests assert what was logged.
    static std::string takeCaptured();
};

} // namespace cf
