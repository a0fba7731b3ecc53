#include "engine/core/Operations.h"

#include "engine/core/Scene.h"

#include <charconv>
#include <cstdlib>

namespace cf {
namespace {
const std::string emptyText;
}

const std::string& Args::text(size_t i) const { return i < values_.size() ? values_[i] : emptyText; }

int Args::integer(size_t i) const {
    const std::string& t = text(i);
    int value = 0;
    const char* begin = t.data() + (t.size() > 1 && t[0] == '+' ? 1 : 0);
    if (std::from_chars(begin, t.data() + t.size(), value).ec == std::errc{}) return value;
    return static_cast<int>(number(i));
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

const Operation* OperationTable::find(std::string_view name) const {
    for (const auto& [n, op] : ops_)
        if (n == name) return &op;
    return nullptr;
}

InvokeResult invoke(Scene& scene, std::string_view target, const Args& args) {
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
    OperationTable table;
    component->publishOperations(table);
    const Operation* op = table.find(opName);
    if (!op) return InvokeResult::NoOperation;
    (*op)(args);
    return InvokeResult::Done;
}

const char* describe(InvokeResult result) {
    switch (result) {
    case InvokeResult::Done: return "done";
    case InvokeResult::NoObject: return "no such object";
    case InvokeResult::NoComponent: return "no such component on the object";
    case InvokeResult::NoOperation: return "no such operation on the component";
    case InvokeResult::BadTarget: return "target must read OBJECT/Component.operation";
    }
    return "";
}

} // namespace cf
