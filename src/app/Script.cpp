/*
 * Reads a timed script in full, then plays it against the running engine. load checks each line
 * and sorts them by time; runDue carries out the lines that have come due and moves next_ past
 * them; run sends one line to a bound operation, the input state or an on-screen control. Faults
 * that can be seen without a scene are refused at load, while the names of controls and operations
 * are looked up only when their line runs.
 */
#include "app/Script.h"

#include "engine/core/Operations.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/storage/AtomicFile.h"
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>

namespace cf {
namespace {

const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names{
        {"w", Key::W}, {"a", Key::A}, {"s", Key::S}, {"d", Key::D}, {"up", Key::Up},
        {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right}, {"space", Key::Space},
        {"q", Key::Q}, {"e", Key::E}, {"c", Key::C}, {"r", Key::R}, {"escape", Key::Escape}};
    return names;
}

struct ActionShape {
    size_t minArgs, maxArgs;
};
// Serves both as the list of known actions and as their argument limits. For "call" the first
// argument is the target, which leaves up to 15 for the operation.
const std::map<std::string, ActionShape>& actions() {
    static const std::map<std::string, ActionShape> shapes{
        {"tap", {1, 1}}, {"press", {1, 1}}, {"release", {1, 1}}, {"call", {1, 16}},
        {"key", {2, 2}}, {"axis", {2, 2}}, {"set", {1, 2}}};
    return shapes;
}

bool validAxisLine(const std::string& name, const std::string& value) {
    if (std::find(std::begin(Input::axisNames), std::end(Input::axisNames), name) == std::end(Input::axisNames)) return false;
    if (value == "release") return true;
    const std::optional<double> v = strictNumber(value);
    // run reads the value as a float, so 1e39, a valid double, is refused here instead of becoming
    // infinity there. A NaN fails the comparison too.
    return v && std::fabs(*v) <= std::numeric_limits<float>::max();
}

// Only a control the player can see: a script must not reach a flow no player can.
GameObject* findControl(Scene& scene, const std::string& name) { return scene.find(name); }

} // namespace

bool Script::load(const std::string& path, std::string& error) {
    path_ = path;
    // A device or a FIFO would be read for ever or block the start.
    std::error_code ec;
    // With an error code these calls return false instead of throwing. The second one only picks
    // the message: wrong kind of file or no file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": " + (std::filesystem::exists(path, ec) ? "is not a regular file" : "cannot be read");
        return false;
    }
    const std::optional<std::string> contents = readWholeFile(path, maxFileBytes);
    if (!contents) {
        error = path + ": cannot be read, or larger than " + std::to_string(maxFileBytes >> 20) + " MiB";
        return false;
    }
    std::istringstream in(*contents);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::istringstream words(text);
        std::string first;
        // A blank line yields no word, and the test stops there before it looks at first[0].
        if (!(words >> first) || first[0] == '#') continue;
        ScriptLine line{number, 0, {}, {}};
        char* end = nullptr;
        line.at = std::strtod(first.c_str(), &end);
        // The whole word must be the number: in "1.5s" the parse ends at the "s", so it is
        // refused. isfinite is needed for NaN, which would pass both range comparisons.
        if (*end != '\0' || !std::isfinite(line.at) || line.at < 0 || line.at > maxSeconds) {
            error = path + ":" + std::to_string(number) + ": '" + first + "' is not a time in seconds from 0 to " +
                    std::to_string(static_cast<int>(maxSeconds));
            return false;
        }
        // A line with a time but no action leaves the action empty, which is not in the table, so
        // it gets the same message.
        if (!(words >> line.action) || !actions().count(line.action)) {
            error = path + ":" + std::to_string(number) + ": unknown action '" + line.action + "'";
            return false;
        }
        // "Double quotes" keep a name with spaces in one argument.
        for (std::string w; words >> std::quoted(w);) line.args.push_back(w);
        const ActionShape shape = actions().at(line.action);
        if (line.args.size() < shape.minArgs || line.args.size() > shape.maxArgs) {
            error = path + ":" + std::to_string(number) + ": wrong number of arguments for '" + line.action + "'";
            return false;
        }
        // The count check above guarantees that args[0] and args[1] exist here.
        if (line.action == "key" && (!keyNames().count(line.args[0]) || (line.args[1] != "down" && line.args[1] != "up"))) {
            error = path + ":" + std::to_string(number) + ": key needs a known key name and down or up";
            return false;
        }
        if (line.action == "axis" && !validAxisLine(line.args[0], line.args[1])) {
            error = path + ":" + std::to_string(number) +
                    ": axis needs \"Horizontal\", \"Vertical\", \"Jump\", \"Mouse X\" or \"Mouse Y\" and a number or release";
            return false;
        }
        lines_.push_back(std::move(line));
    }
    // Stable, so lines with the same time run in file order: a press and a release both at 2.0
    // keep their sequence. Each line carries its own number, so messages still point at the right
    // place after sorting.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.at < b.at; });
    return true;
}

bool Script::runDue(Engine& engine, double now, std::string& error) {
    // Lines due before the first scene has been built wait for it.
    if (!engine.activeScene()) return true;
    // One call may run several lines: with lines at 1.0 and 1.2 and `now` at 1.25, both run.
    while (next_ < lines_.size() && lines_[next_].at <= now) {
        // Moved on before the line runs, so a line that fails is not tried again by a later call.
        const ScriptLine& line = lines_[next_++];
        std::string problem;
        if (!run(engine, line, problem)) {
            error = path_ + ":" + std::to_string(line.number) + ": " + problem;
            return false;
        }
    }
    return true;
}

bool Script::run(Engine& engine, const ScriptLine& line, std::string& problem) {
    Scene& scene = *engine.activeScene();
    const std::string& a = line.action;
    if (a == "call") {
        // load guarantees at least one argument, the target, so the range after it is valid and
        // may be empty.
        const std::vector<std::string> args(line.args.begin() + 1, line.args.end());
        const InvokeResult r = invoke(scene, line.args[0], Args(args));
        if (r != InvokeResult::Done) problem = line.args[0] + ": " + describe(r);
        return r == InvokeResult::Done;
    }
    if (a == "key") {
        // at() cannot throw, because load accepted only names from this table.
        engine.input().setKey(keyNames().at(line.args[0]), line.args[1] == "down");
        return true;
    }
    if (a == "axis") {
        // A release is passed on as NaN. No numeric line can be mistaken for it, because
        // validAxisLine refuses NaN.
        const float v = line.args[1] == "release" ? std::numeric_limits<float>::quiet_NaN()
                                                  : std::strtof(line.args[1].c_str(), nullptr);
        engine.input().overrideAxis(line.args[0], v);
        return true;
    }
    GameObject* control = findControl(scene, line.args[0]);
    // A name that exists but is not found as a control gets its own message, so a script's author
    // can tell wrong timing from a wrong name.
    if (!control && scene.findAny(line.args[0])) {
        problem = "the control '" + line.args[0] + "' is not shown now";
        return false;
    }
    if (a == "set") {
        InputField* field = control ? control->getComponent<InputField>() : nullptr;
        if (!field) {
            problem = "no text field named '" + line.args[0] + "'";
            return false;
        }
        // A "set" without text empties the field, and the edit is still submitted.
        field->text = line.args.size() > 1 ? line.args[1] : "";
        field->endEdit();
        return true;
    }
    Button* button = control ? control->getComponent<Button>() : nullptr;
    if (!button) {
        problem = "no control named '" + line.args[0] + "' in this scene";
        return false;
    }
    // load admits no other action, so what is left for the last branch is "release".
    if (a == "tap") button->click();
    else if (a == "press") button->press();
    else button->release(true);
    return true;
}

} // namespace cf
