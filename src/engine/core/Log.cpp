/*
 * Writes log lines to stderr, an optional file and an in-memory buffer, all held in one shared
 * state. write() takes the mutex for the whole line, so lines from different threads do not mix.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace cf {
namespace {

// Worker threads (clips and textures made at start-up) log too.
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
    std::string captured;
};

LogState& state() {
    // Built on first use, so logging works even from another file's static initialisers.
    static LogState s;
    return s;
}

const char* prefix(Log::Level level) {
    switch (level) {
    case Log::Level::Info: return "";
    case Log::Level::Warning: return "warning: ";
    case Log::Level::Error: return "error: ";
    }
    return "";
}

} // namespace

void Log::write(Level level, std::string_view line) {
    LogState& s = state();
    const std::lock_guard lock(s.mutex);
    std::string text = std::string(prefix(level)).append(line).append("\n");
    if (!s.quiet) std::fputs(text.c_str(), stderr);
    // Flushed per line so that the file is up to date if the program dies.
    if (s.file.is_open()) s.file << text << std::flush;
    // Bounded so that a long headless run cannot grow without limit.
    if (s.captured.size() < (1u << 20)) s.captured += text;
}

bool Log::openFile(const std::string& path) {
    state().file.open(path, std::ios::app);
    return state().file.is_open();
}

void Log::toFile(std::string_view line) {
    const std::lock_guard lock(state().mutex);
    if (state().file.is_open()) state().file << line << '\n' << std::flush;
}

void Log::setQuiet(bool quiet) { state().quiet = quiet; }

std::string Log::takeCaptured() {
    const std::lock_guard lock(state().mutex);
    std::string out;
    // The swap empties the buffer, which also lets write() capture again after it reached its
    // limit of 1048576 bytes.
    out.swap(state().captured);
    return out;
}

} // namespace cf
