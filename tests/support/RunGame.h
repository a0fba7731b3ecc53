#pragma once
// Runs the game's binary headless as a child process and reports how it ended.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cf::test {

struct GameExit {
    bool signaled = false;
    int signal = 0;
    int status = -1; // the exit status when not signaled
    std::string errors; // what it wrote to stderr
};

// No signal and no sanitizer report (which would otherwise look like an exit status).
inline bool endedCleanly(const GameExit& e) {
    return !e.signaled && e.errors.find("Sanitizer") == std::string::npos &&
           e.errors.find("runtime error") == std::string::npos;
}

// `args` follow the binary's name; `assets` (when not empty) is given as CRUSHFIELD_ASSETS.
// Standard output is discarded; stderr goes through `scratch`, a file the caller owns.
inline GameExit runGame(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        const std::filesystem::path& assets = {}) {
    std::vector<std::string> words{CRUSHFIELD_BINARY, "--headless"};
    words.insert(words.end(), args.begin(), args.end());
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
        if (!assets.empty()) ::setenv("CRUSHFIELD_ASSETS", assets.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    GameExit result;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    result.signaled = WIFSIGNALED(status);
    result.signal = result.signaled ? WTERMSIG(status) : 0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(scratch);
    std::stringstream text;
    text << in.rdbuf();
    result.errors = text.str();
    return result;
}

// A copy of the game's assets folder that a test may change.
inline void copyAssets(const std::filesystem::path& to) {
    std::filesystem::copy(std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets", to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

} // namespace cf::test
