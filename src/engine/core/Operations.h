#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cf {

class Scene;

// Arguments of a bound operation, as text: controls, scripts and tests all speak it.
class Args {
public:
    Args() = default;
    Args(std::vector<std::string> values) : values_(std::move(values)) {}
    size_t size() const { return values_.size(); }
    const std::string& text(size_t i) const;
    int integer(size_t i) const;
    float number(size_t i) const;
    bool boolean(size_t i) const; // "true", "1" and any non-zero number are true
    const std::vector<std::string>& values() const { return values_; }

private:
    std::vector<std::string> values_;
};

// The whole text as a finite number; nothing for "", "abc", "2x", "nan" or "inf", which a
// lenient parse would quietly read as 0 or pass on.
std::optional<double> strictNumber(const std::string& text);

using Operation = std::function<void(const Args&)>;

// What an operation's first argument must be; a call with anything else is refused.
enum class ArgKind { None, Int, Float, Bool, Text };

// The operations a component publishes by name.
class OperationTable {
public:
    struct Entry {
        std::string name;
        Operation op;
        ArgKind kind;
    };
    void add(std::string name, std::function<void()> f) {
        add(std::move(name), ArgKind::None, [f](const Args&) { f(); });
    }
    void addInt(std::string name, std::function<void(int)> f) {
        add(std::move(name), ArgKind::Int, [f](const Args& a) { f(a.integer(0)); });
    }
    void addFloat(std::string name, std::function<void(float)> f) {
        add(std::move(name), ArgKind::Float, [f](const Args& a) { f(a.number(0)); });
    }
    void addBool(std::string name, std::function<void(bool)> f) {
        add(std::move(name), ArgKind::Bool, [f](const Args& a) { f(a.boolean(0)); });
    }
    void addText(std::string name, std::function<void(const std::string&)> f) {
        add(std::move(name), ArgKind::Text, [f](const Args& a) { f(a.text(0)); });
    }
    const Entry* find(std::string_view name) const;

private:
    void add(std::string name, ArgKind kind, Operation op) { ops_.push_back({std::move(name), std::move(op), kind}); }
    std::vector<Entry> ops_;
};

// "GAME_MANAGER/GameManager.continueBtn" with its arguments.
struct Binding {
    std::string target;
    std::vector<std::string> args;
};

enum class InvokeResult { Done, NoObject, NoComponent, NoOperation, BadTarget, BadArgument };

// Calls the operation that `target` names in `scene`; inactive objects count too.
InvokeResult invoke(Scene& scene, std::string_view target, const Args& args);
const char* describe(InvokeResult result);

} // namespace cf
