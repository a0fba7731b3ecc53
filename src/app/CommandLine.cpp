/*
 * Turns argv into a CommandLine in one pass from left to right, then checks the combinations that
 * no single option can reveal. The helper lambdas share the loop index, so reading a value also
 * consumes its argument. The first fault ends the parse: the caller gets nothing, and `error`
 * holds the message.
 */
#include "app/CommandLine.h"

#include "engine/core/Operations.h"
#include "engine/storage/AtomicFile.h"

#include <cmath>
#include <string_view>

namespace cf {
namespace {

// Far beyond any real use, and within what the fields hold.
constexpr double maxSeconds = 1e7, maxFrames = 1e9, maxPixels = 16384, maxFps = 1000;

} // namespace

const char* usage() {
    return "usage: crushfield [--headless] [--data-dir DIR] [--seconds S | --frames N] "
           "[--script FILE] [--screenshot FILE --at S] [--report FILE] [--width W --height H] "
           "[--fps N|off] [--log FILE]";
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine cl;
    bool haveAt = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An empty value would quietly mean "not given": for --data-dir, the player's real saves.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = std::string(arg) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Both limits are inclusive. `out` is set before the range check, so a refused number may
        // already sit in its field; no caller sees it, because each failure then returns nothing.
        auto number = [&](double& out, double min, double max, bool whole) {
            const char* v = value();
            if (!v) return false;
            const std::optional<double> parsed = strictNumber(v);
            if (parsed) out = *parsed;
            // A whole number equals its own floor: 2.5 has the floor 2, so --frames 2.5 is
            // refused.
            if (!parsed || out < min || out > max || (whole && out != std::floor(out))) {
                error = std::string(arg) + ": '" + v + "' is not a valid " + (whole ? "whole number" : "number") +
                        " from " + std::to_string(static_cast<long long>(min)) + " to " +
                        std::to_string(static_cast<long long>(max));
                return false;
            }
            return true;
        };
        // Written at exit: refusing now spares a long run that could not be recorded.
        auto output = [&](std::string& out) {
            const char* v = value();
            if (!v) return false;
            if (std::string_view(v) != standardOutput && !isReplaceableFile(v)) {
                error = std::string(arg) + ": '" + v + "' exists and is not a regular file";
                return false;
            }
            out = v;
            return true;
        };
        // Holds a whole number until it has passed its range check, so the casts to int and long
        // below cannot overflow.
        double n = 0;
        if (arg == "--headless") cl.headless = true;
        else if (arg == "--data-dir") { if (const char* v = value()) cl.dataDir = v; else return std::nullopt; }
        else if (arg == "--script") { if (const char* v = value()) cl.script = v; else return std::nullopt; }
        else if (arg == "--screenshot") { if (const char* v = value()) cl.screenshot = v; else return std::nullopt; }
        else if (arg == "--report") { if (!output(cl.report)) return std::nullopt; }
        else if (arg == "--log") { if (!output(cl.log)) return std::nullopt; }
        else if (arg == "--seconds") { if (!number(cl.seconds, 0, maxSeconds, false)) return std::nullopt; }
        else if (arg == "--at") { if (!number(cl.screenshotAt, 0, maxSeconds, false)) return std::nullopt; haveAt = true; }
        else if (arg == "--frames") { if (!number(n, 0, maxFrames, true)) return std::nullopt; cl.frames = static_cast<long>(n); }
        else if (arg == "--width") { if (!number(n, 64, maxPixels, true)) return std::nullopt; cl.width = static_cast<int>(n); }
        else if (arg == "--height") { if (!number(n, 64, maxPixels, true)) return std::nullopt; cl.height = static_cast<int>(n); }
        else if (arg == "--fps") {
            // "off" is no number, so it is matched first and consumed by hand. It is the one way
            // to get 0: number() starts at 1 and refuses --fps 0.
            if (i + 1 < argc && std::string_view(argv[i + 1]) == "off") cl.fps = 0, ++i;
            else if (number(n, 1, maxFps, true)) cl.fps = static_cast<int>(n);
            else return std::nullopt;
        }
        else {
            error = "unknown argument '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    // Both fields start at -1, so a value of 0 or more means the option was given, even as
    // --seconds 0.
    if (cl.seconds >= 0 && cl.frames >= 0) {
        error = "--seconds and --frames exclude each other";
        return std::nullopt;
    }
    // screenshotAt starts at 0, which is also a valid --at, so a flag has to record that the
    // option was there. Testing after the loop leaves the order of the two options free.
    if (haveAt && cl.screenshot.empty()) {
        error = "--at needs --screenshot";
        return std::nullopt;
    }
    return cl;
}

} // namespace cf
