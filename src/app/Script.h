#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace cf {

class Engine;

// Timed input for tests, benchmarks and demos: lines of "<seconds> <action> <args>", where
// seconds are unscaled time since the program started.
//   tap NAME | press NAME | release NAME      an on-screen control, by object name or path
//   call OBJ/Type.operation [args...]         a bound operation
//   key NAME down|up                          a keyboard key (w, a, s, d, up, down, left, right, space, q, e, c, r, escape)
//   axis NAME VALUE | axis NAME release       force an input axis ("Horizontal", "Vertical", "Jump")
//   set TEXT_OBJECT TEXT                      type into a text field and submit it
// Blank lines and lines starting with # are skipped.
struct ScriptLine {
    int number = 0;
    double at = 0;
    std::string action;
    std::vector<std::string> args;
};

class Script {
public:
    // Larger files are refused: a script is typed by hand or written by a test.
    static constexpr size_t maxFileBytes = 1u << 20;
    // Line times above a day are refused: such a line would never run.
    static constexpr double maxSeconds = 86400;

    // Reads and checks the file's syntax; false with a one-line `error` naming the line.
    bool load(const std::string& path, std::string& error);
    // Runs every line that is due; false with `error` when a line names no known control
    // or operation in the active scene.
    bool runDue(Engine& engine, double now, std::string& error);
    bool finished() const { return next_ >= lines_.size(); }

private:
    bool run(Engine& engine, const ScriptLine& line, std::string& problem);

    std::string path_;
    std::vector<ScriptLine> lines_;
    size_t next_ = 0;
};

} // namespace cf
