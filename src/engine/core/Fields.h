#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/math/MathUtil.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class Assets;
class Prefab;

// A fault in editor data; the message names the file and the field. Loading stops at the
// first one: the game refuses to run with broken data rather than guess.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A component's field values from scene or template data. References to objects are paths
// relative to the template root ("Wheels/FL"), or from a root object of the scene for scene
// data ("Canvas/Money"); templates are asset paths ("templates/trucks/rampage.json").
// A field that is absent or null gives the fallback; a field of the wrong type is an
// AssetError.
class Fields {
public:
    Fields(const void* node, GameObject* root, Scene& scene, Assets& assets, std::string where);

    bool has(std::string_view name) const;
    // No fields at all: {}.
    bool empty() const;
    float getFloat(std::string_view name, float fallback = 0) const;
    int getInt(std::string_view name, int fallback = 0) const;
    bool getBool(std::string_view name, bool fallback = false) const;
    std::string getString(std::string_view name, std::string fallback = {}) const;
    vec2 getVec2(std::string_view name, vec2 fallback = vec2(0)) const;
    vec3 getVec3(std::string_view name, vec3 fallback = vec3(0)) const;
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    vec4 getColor(std::string_view name, vec4 fallback = vec4(1)) const;
    // One of a few named values, e.g. {{"left", Left}, {"center", Center}}.
    template <class E>
    E getChoice(std::string_view name, std::initializer_list<std::pair<const char*, E>> choices, E fallback) const {
        if (!has(name)) return fallback;
        const std::string text = getString(name);
        std::string names;
        for (const auto& [choice, value] : choices) {
            if (text == choice) return value;
            names += names.empty() ? choice : std::string(", ") + choice;
        }
        fail(name, "must be one of " + names);
    }
    std::vector<float> getFloats(std::string_view name) const;
    std::vector<int> getInts(std::string_view name) const;
    std::vector<std::string> getStrings(std::string_view name) const;
    std::vector<vec2> getVec2s(std::string_view name) const;
    std::vector<vec3> getVec3s(std::string_view name) const;
    std::vector<vec4> getColors(std::string_view name) const;

    GameObject* object(std::string_view name) const;
    std::vector<GameObject*> objects(std::string_view name) const;
    template <class T> T* component(std::string_view name) const {
        GameObject* o = object(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    template <class T> std::vector<T*> components(std::string_view name) const {
        std::vector<T*> out;
        for (GameObject* o : objects(name)) out.push_back(o ? o->getComponent<T>() : nullptr);
        return out;
    }
    const Prefab* prefab(std::string_view name) const;
    std::vector<const Prefab*> prefabs(std::string_view name) const;
    // A nested group of values, e.g. a struct of tuning values.
    Fields sub(std::string_view name) const;
    std::vector<Fields> subs(std::string_view name) const;
    // Control bindings: "OBJ/Type.op" or {"target": "OBJ/Type.op", "args": [1]}, or a list.
    std::vector<Binding> bindings(std::string_view name) const;

    Assets& assets() const { return assets_; }
    Scene& scene() const { return scene_; }
    [[noreturn]] void fail(std::string_view name, std::string_view problem) const;

private:
    const void* node_; // the component's JSON object
    GameObject* root_;
    Scene& scene_;
    Assets& assets_;
    std::string where_;
};

} // namespace cf
