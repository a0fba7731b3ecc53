#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cf {

class Component;

// Component types by the name that scene and template data use.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T> void add(std::string typeName) {
        add(std::move(typeName), [] { return std::make_unique<T>(); });
    }
    void add(std::string typeName, Factory factory);
    // nullptr for an unknown type.
    std::unique_ptr<Component> create(std::string_view typeName) const;
    bool has(std::string_view typeName) const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

} // namespace cf
