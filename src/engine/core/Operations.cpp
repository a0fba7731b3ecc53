/*
 * Runs component operations named by text and parses their text arguments. invoke() splits the
 * target, finds object and component, has the component fill an OperationTable, checks the first
 * argument against the operation's kind, and only then calls it. The Args readers themselves never
 * report a fault, so that check is what keeps bad input out.
 */
#include "engine/core/Operations.h"

#include "engine/core/Scene.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace cf {
namespace {
// text() returns a reference, so an index past the end needs a string that outlives the call.
const std::string emptyText;
}

const std::string& Args::text(size_t i) const { return i < values_.size() ? values_[i] : emptyText; }

int Args::integer(size_t i) const {
    const std::string& t = text(i);
    if (t == "true") return 1;
    // invoke() has checked the range; anything else reads 0 rather than overflowing.
    const std::optional<double> v = strictNumber(t);
    // The range test precedes the cast because converting an out-of-range double to int is
    // undefined.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(*v);
}

float Args::number(size_t i) const {
    const std::string& t = text(i);
    if (t == "true") return 1;
    return std::strtof(t.c_str(), nullptr);
}

bool Args::boolean(size_t i) const {
    const std::string& t = text(i);
    return t == "true" || (t != "false" && number(i) != 0);
}

const OperationTable::Entry* OperationTable::find(std::string_view name) const {
    for (const Entry& e : ops_)
        if (e.name == name) return &e;
    return nullptr;
}

std::optional<double> strictNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // `end` must have reached the terminator: for "2x" it stops at the x, and the text is refused.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

// A number that stays finite and exact enough as the type it becomes: 1e39 passes as a double
// but is infinity as a float, and 3e9 wraps as an int.
bool isNumber(const std::string& t, bool whole) {
    const std::optional<double> v = strictNumber(t);
    if (!v) return false;
    // "2.0" passes as whole, "2.5" does not.
    if (whole) return *v == std::floor(*v) && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
    return std::fabs(*v) <= std::numeric_limits<float>::max();
}

bool fits(const Args& args, ArgKind kind) {
    if (kind == ArgKind::None) return true;
    // Without this, a missing argument would read as empty text and pass as ArgKind::Text.
    // Arguments after the first are not checked.
    if (args.size() == 0) return false;
    const std::string& t = args.text(0);
    switch (kind) {
    case ArgKind::Int: return isNumber(t, true);
    case ArgKind::Float: return isNumber(t, false);
    case ArgKind::Bool: return t == "true" || t == "false" || isNumber(t, false);
    default: return true;
    }
}

} // namespace

InvokeResult invoke(Scene& scene, std::string_view target, const Args& args) {
    // Splitting at the last dot and then the last slash lets object names hold dots and paths hold
    // slashes: "Canvas/Box 1.2/Label.show" gives object "Canvas/Box 1.2", component "Label" and
    // operation "show".
    const size_t dot = target.rfind('.');
    if (dot == std::string_view::npos) return InvokeResult::BadTarget;
    const std::string_view opName = target.substr(dot + 1);
    const std::string_view objectAndType = target.substr(0, dot);
    const size_t slash = objectAndType.rfind('/');
    if (slash == std::string_view::npos) return InvokeResult::BadTarget;
    GameObject* object = scene.findAny(objectAndType.substr(0, slash));
    if (!object) return InvokeResult::NoObject;
    Component* component = object->componentByType(objectAndType.substr(slash + 1));
    if (!component) return InvokeResult::NoComponent;
    // Filled anew for each call; `op` points into it, so the table has to live until the operation
    // returns.
    OperationTable table;
    component->publishOperations(table);
    const OperationTable::Entry* op = table.find(opName);
    if (!op) return InvokeResult::NoOperation;
    if (!fits(args, op->kind)) return InvokeResult::BadArgument;
    op->op(args);
    return InvokeResult::Done;
}

const char* describe(InvokeResult result) {
    switch (result) {
    case InvokeResult::Done: return "done";
    case InvokeResult::NoObject: return "no such object";
    case InvokeResult::NoComponent: return "no such component on the object";
    case InvokeResult::NoOperation: return "no such operation on the component";
    case InvokeResult::BadTarget: return "target must read OBJECT/Component.operation";
    case InvokeResult::BadArgument: return "the operation needs an argument of its kind (a number, true or false, a text)";
    }
    return "";
}

} // namespace cf
