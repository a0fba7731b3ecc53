#pragma once
#include "engine/core/Fields.h"
#include "engine/core/Json.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace cf {

// The fields of one JSON object in a game data file (a mode, an event of the catalogue). Every
// fault is an AssetError "<where>: '<key>' <problem>", `where` naming the file and the entry.
class DataFields {
public:
    DataFields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    // A field that may be left out: absent or null keeps `value`'s default.
    template <class T> void read(const char* key, T& value) const {
        const Json* v = find(key);
        if (!v) return;
        if constexpr (std::is_same_v<T, bool>) value = flag(key, *v);
        else if constexpr (std::is_same_v<T, std::string>) value = text(key, *v);
        else {
            if (!v->is_number()) fail(key, "must be a number");
            value = v->get<T>();
        }
    }
    // A field that may be left out and names one of `choices`.
    template <class E> void choice(const char* key, E& value, std::initializer_list<std::pair<const char*, E>> choices) const {
        std::string name;
        read(key, name);
        if (name.empty()) return;
        for (const auto& [choiceName, e] : choices)
            if (name == choiceName) {
                value = e;
                return;
            }
        fail(key, "names no known choice");
    }

    // Fields that must be there.
    std::string text(const char* key) const { return text(key, required(key)); }
    bool flag(const char* key) const { return flag(key, required(key)); }
    float numberFrom0(const char* key) const;
    int count(const char* key) const { return count(key, required(key)); }
    std::vector<int> counts(const char* key) const;

    [[noreturn]] void fail(const char* key, const std::string& problem) const;

private:
    const Json* find(const char* key) const;
    const Json& required(const char* key) const;
    std::string text(const char* key, const Json& v) const;
    bool flag(const char* key, const Json& v) const;
    int count(const char* key, const Json& v) const;

    const Json& object_;
    std::string where_;
};

} // namespace cf
