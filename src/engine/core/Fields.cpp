/*
 * Turns one JSON object into typed values for components. A getter looks its key up through
 * member(), checks the JSON type, and then converts the value or ends in fail(), which throws an
 * AssetError naming the place and the field. Vectors and colours share vectorOf() and colorOf(),
 * so an element inside a list meets the same checks as a single value. Object paths are resolved
 * against the template root or the scene, and template paths go to the assets. The JSON node is
 * borrowed, not copied, so it must outlive the Fields and every group taken from it.
 */
#include "engine/core/Fields.h"

#include "engine/core/Assets.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"

#include <cstdio>

namespace cf {
namespace {

const Json& asJson(const void* node) { return *static_cast<const Json*>(node); }

vec4 parseHexColor(const std::string& s, bool& ok) {
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is tested as well as the sscanf count, because sscanf ignores text left over
    // after the last match. For "#ff8000" it reads 255, 128 and 0 while alpha keeps its 255, which
    // gives about (1, 0.5, 0, 1) after the division.
    ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
         (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    return vec4(r, g, b, a) / 255.0f;
}

} // namespace

Fields::Fields(const void* node, GameObject* root, Scene& scene, Assets& assets, std::string where)
    : node_(node), root_(root), scene_(scene), assets_(assets), where_(std::move(where)) {}

void Fields::fail(std::string_view name, std::string_view problem) const {
    throw AssetError(where_ + ": field '" + std::string(name) + "': " + std::string(problem));
}

namespace {
// Absent key, null value and a node that is no object all come back as nullptr, so callers need a
// single test before they use their fallback. The pointer leads into the borrowed JSON.
const Json* member(const void* node, std::string_view name) {
    const Json& j = asJson(node);
    if (!j.is_object()) return nullptr;
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}
} // namespace

bool Fields::has(std::string_view name) const { return member(node_, name) != nullptr; }

float Fields::getFloat(std::string_view name, float fallback) const {
    const Json* v = member(node_, name);
    if (!v) return fallback;
    // Checked before the conversion, since get<float>() would turn a boolean into a number and let
    // an oversized value through.
    if (!isFloatValue(*v)) fail(name, "must be a number that fits a float");
    return v->get<float>();
}

int Fields::getInt(std::string_view name, int fallback) const {
    const Json* v = member(node_, name);
    if (!v) return fallback;
    if (!isIntValue(*v)) fail(name, "must be a whole number that fits an int");
    return v->get<int>();
}

bool Fields::getBool(std::string_view name, bool fallback) const {
    const Json* v = member(node_, name);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(name, "must be true or false");
    return v->get<bool>();
}

std::string Fields::getString(std::string_view name, std::string fallback) const {
    const Json* v = member(node_, name);
    if (!v) return fallback;
    if (!v->is_string()) fail(name, "must be a text");
    return v->get<std::string>();
}

namespace {
template <int N> glm::vec<N, float> vectorOf(const Fields& f, std::string_view name, const Json& v) {
    // The length must match exactly: [1, 2, 3] is refused for a vec2 rather than cut short.
    if (!v.is_array() || v.size() != N) f.fail(name, "must be a list of " + std::to_string(N) + " numbers");
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) {
        if (!isFloatValue(v[i])) f.fail(name, "must hold numbers that fit a float");
        out[i] = v[i].get<float>();
    }
    return out;
}

vec4 colorOf(const Fields& f, std::string_view name, const Json& v) {
    if (v.is_string()) {
        bool ok = false;
        vec4 c = parseHexColor(v.get<std::string>(), ok);
        if (!ok) f.fail(name, "colour text must read #rrggbb or #rrggbbaa");
        return c;
    }
    // Three channels get an alpha of 1. Any other value falls through to the four-channel reader,
    // so its error message asks for 4 numbers. Channels in a list are taken as given, without the
    // division by 255 that hex text gets.
    if (v.is_array() && v.size() == 3) return vec4(vectorOf<3>(f, name, v), 1);
    return vectorOf<4>(f, name, v);
}

// A missing list is an empty one, but a null element is not skipped: it reaches `each`, which
// decides whether to accept it or throw.
template <class T, class F> std::vector<T> listOf(const Fields& f, std::string_view name, const Json* v, F each) {
    std::vector<T> out;
    if (!v) return out;
    if (!v->is_array()) f.fail(name, "must be a list");
    for (const Json& e : *v) out.push_back(each(e));
    return out;
}
} // namespace

vec2 Fields::getVec2(std::string_view name, vec2 fallback) const {
    const Json* v = member(node_, name);
    return v ? vectorOf<2>(*this, name, *v) : fallback;
}

vec3 Fields::getVec3(std::string_view name, vec3 fallback) const {
    const Json* v = member(node_, name);
    return v ? vectorOf<3>(*this, name, *v) : fallback;
}

vec4 Fields::getColor(std::string_view name, vec4 fallback) const {
    const Json* v = member(node_, name);
    return v ? colorOf(*this, name, *v) : fallback;
}

std::vector<float> Fields::getFloats(std::string_view name) const {
    return listOf<float>(*this, name, member(node_, name), [&](const Json& e) {
        if (!isFloatValue(e)) fail(name, "must hold numbers that fit a float");
        return e.get<float>();
    });
}

std::vector<int> Fields::getInts(std::string_view name) const {
    return listOf<int>(*this, name, member(node_, name), [&](const Json& e) {
        if (!isIntValue(e)) fail(name, "must hold whole numbers that fit an int");
        return e.get<int>();
    });
}

std::vector<std::string> Fields::getStrings(std::string_view name) const {
    return listOf<std::string>(*this, name, member(node_, name), [&](const Json& e) {
        if (!e.is_string()) fail(name, "must hold texts");
        return e.get<std::string>();
    });
}

std::vector<vec2> Fields::getVec2s(std::string_view name) const {
    return listOf<vec2>(*this, name, member(node_, name),
                        [&](const Json& e) { return vectorOf<2>(*this, name, e); });
}

std::vector<vec3> Fields::getVec3s(std::string_view name) const {
    return listOf<vec3>(*this, name, member(node_, name),
                        [&](const Json& e) { return vectorOf<3>(*this, name, e); });
}

std::vector<vec4> Fields::getColors(std::string_view name) const {
    return listOf<vec4>(*this, name, member(node_, name),
                        [&](const Json& e) { return colorOf(*this, name, e); });
}

namespace {
GameObject* resolveObject(const Fields& f, std::string_view name, GameObject* root, Scene& scene,
                          const Json& v) {
    // Reached only for null entries of a list, as member() has already dealt with a null single
    // field. Returning nullptr keeps the later entries at their positions.
    if (v.is_null()) return nullptr;
    if (!v.is_string()) f.fail(name, "must be an object path");
    const std::string path = v.get<std::string>();
    GameObject* found = nullptr;
    // Templates at rest belong to no scene: their references into one wait for an instance.
    if (!path.empty() && path[0] == '/' && scene.buildIndex() < 0) return nullptr;
    // A leading slash searches from the scene even when a template root is set: "/Canvas/Money"
    // looks up "Canvas/Money". Without the slash, a path is relative to the root if there is one,
    // where "" and "." mean the root itself, and otherwise goes to the scene.
    if (!path.empty() && path[0] == '/') found = scene.findAny(std::string_view(path).substr(1));
    else if (root) found = path.empty() || path == "." ? root : root->find(path);
    else found = scene.findAny(path);
    // A path that leads nowhere is an error, unlike an absent field, which gives nullptr.
    if (!found) f.fail(name, "no object at path '" + path + "'");
    return found;
}
} // namespace

GameObject* Fields::object(std::string_view name) const {
    const Json* v = member(node_, name);
    return v ? resolveObject(*this, name, root_, scene_, *v) : nullptr;
}

std::vector<GameObject*> Fields::objects(std::string_view name) const {
    return listOf<GameObject*>(*this, name, member(node_, name), [&](const Json& e) {
        return resolveObject(*this, name, root_, scene_, e);
    });
}

const Prefab* Fields::prefab(std::string_view name) const {
    const std::string path = getString(name);
    return path.empty() ? nullptr : &assets_.prefab(path);
}

std::vector<const Prefab*> Fields::prefabs(std::string_view name) const {
    std::vector<const Prefab*> out;
    // No entry is skipped or made null here: an empty text goes to the asset lookup like any
    // other, whereas prefab() answers it with nullptr.
    for (const std::string& path : getStrings(name)) out.push_back(&assets_.prefab(path));
    return out;
}

// Counts keys, not usable values: {"a": null} is not empty although has("a") is false.
bool Fields::empty() const { return asJson(node_).empty(); }

Fields Fields::sub(std::string_view name) const {
    // Static because the returned Fields keeps only a pointer to its node; a local object would be
    // gone by the time it is read. An absent group thus reads as {} and its getters give their
    // fallbacks.
    static const Json empty = Json::object();
    const Json* v = member(node_, name);
    if (v && !v->is_object()) fail(name, "must be a group of fields");
    // The location grows with each level, so a fault in group "engine" of "truck.json" is reported
    // under "truck.json.engine"; subs() adds the index too, as in "wheels[2]".
    return Fields(v ? v : &empty, root_, scene_, assets_, where_ + "." + std::string(name));
}

std::vector<Fields> Fields::subs(std::string_view name) const {
    std::vector<Fields> out;
    const Json* v = member(node_, name);
    if (!v) return out;
    if (!v->is_array()) fail(name, "must be a list");
    for (size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_object()) fail(name, "must hold groups of fields");
        out.emplace_back(&(*v)[i], root_, scene_, assets_,
                         where_ + "." + std::string(name) + "[" + std::to_string(i) + "]");
    }
    return out;
}

std::vector<Binding> Fields::bindings(std::string_view name) const {
    std::vector<Binding> out;
    const Json* v = member(node_, name);
    if (!v) return out;
    // Plain text is a target without arguments. In the object form, contains() has to come before
    // the lookup, because reading a missing key of a const object is undefined. Arguments end up
    // as text: 1 becomes "1" and true becomes "true", the forms Args parses, while strings are
    // copied without the quotes dump() would add.
    auto one = [&](const Json& e) {
        if (e.is_string()) return Binding{e.get<std::string>(), {}};
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string())
            fail(name, "a binding is \"OBJ/Type.op\" or {\"target\": ..., \"args\": [...]}");
        Binding b{e["target"].get<std::string>(), {}};
        if (e.contains("args"))
            for (const Json& a : e["args"]) b.args.push_back(a.is_string() ? a.get<std::string>() : a.dump());
        return b;
    };
    // The array test matters because looping over a single {"target": ...} object would visit its
    // values instead of treating it as one binding.
    if (v->is_array())
        for (const Json& e : *v) out.push_back(one(e));
    else
        out.push_back(one(*v));
    return out;
}

} // namespace cf
