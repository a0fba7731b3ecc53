#include "engine/core/Assets.h"

#include "engine/core/Json.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace cf {

struct Prefab::Data {
    Assets* owner = nullptr;
    std::string path;
    std::string name;
    std::shared_ptr<const Json> json;
    GameObject* asset = nullptr;
};

namespace {

constexpr const char* templateRootKey = "__templateRoot";
constexpr int maxNesting = 256; // levels of arrays and objects in one data file

struct BuiltFrom : ObjectSource {
    BuiltFrom(Assets& a, std::shared_ptr<const Json> doc, const Json& n, std::string k, std::string f, bool root)
        : ObjectSource(a), document(std::move(doc)), node(n), key(std::move(k)), file(std::move(f)), referenceRoot(root) {}
    std::shared_ptr<const Json> document; // keeps `node` alive
    const Json& node;
    std::string key; // the object's key among its siblings
    std::string file;
    bool referenceRoot; // a template instance: references below it are relative to it
};

struct Pending {
    Component* component;
    const Json* fields;
    GameObject* root;
    std::string where;
};

std::string stem(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An instance node that changes nothing of its template but the object's own values: where
// it is, its name and tag, its layer, whether it is active. A null would remove the
// template's value and an object would merge into it, so neither counts.
bool placesOnly(const Json& instance) {
    static const std::set<std::string, std::less<>> placing = {"template", "name", "tag", "layer", "active",
                                                              "position", "rotation", "scale"};
    for (const auto& [field, value] : instance.items())
        if (!placing.contains(field) || value.is_null() || value.is_object()) return false;
    return true;
}

// An object's own value of the type of `fallback`; a value of another type is an AssetError.
template <class T> T readValue(const Json& node, const char* key, T fallback, const std::string& where) {
    try {
        return node.value(key, fallback);
    } catch (const Json::type_error&) {
        throw AssetError(where + ": '" + key + "' has the wrong type");
    }
}

vec3 readVec3(const Json& node, const char* key, vec3 fallback, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (!it->is_array() || it->size() != 3 || !isFloatValue((*it)[0]) || !isFloatValue((*it)[1]) ||
        !isFloatValue((*it)[2]))
        throw AssetError(where + ": '" + key + "' must be a list of 3 numbers that fit a float");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

} // namespace

struct Assets::Impl {
    Assets& self;
    std::map<std::string, std::shared_ptr<const Json>> files;
    std::map<std::string, Prefab, std::less<>> prefabs;
    std::vector<std::string> resolving; // to report a file that extends itself

    explicit Impl(Assets& a) : self(a) {}

    // `sceneFile`: a scene that the engine's configuration names, which may lie anywhere; every
    // path that data gives must lead inside the assets folder.
    std::shared_ptr<const Json> file(const std::string& path, bool sceneFile = false) {
        if (auto it = files.find(path); it != files.end()) return it->second;
        for (const std::string& p : resolving)
            if (p == path) throw AssetError("assets/" + path + ": extends itself");
        const std::filesystem::path full = sceneFile ? self.root_ / path : inside(path);
        std::ifstream in(full, std::ios::binary);
        if (!in) throw AssetError("assets/" + path + ": cannot be read");
        std::stringstream text;
        text << in.rdbuf();
        // Deeper trees would exhaust the stack of the recursive walks over them.
        bool tooDeep = false;
        const Json::parser_callback_t limitDepth = [&](int depth, Json::parse_event_t, Json&) {
            tooDeep = tooDeep || depth > maxNesting;
            return !tooDeep;
        };
        Json parsed = Json::parse(text.str(), limitDepth, false);
        if (tooDeep) throw AssetError("assets/" + path + ": nested deeper than " + std::to_string(maxNesting) + " levels");
        if (parsed.is_discarded() || !parsed.is_object())
            throw AssetError("assets/" + path + ": not a valid JSON object");
        resolving.push_back(path);
        auto resolved = std::make_shared<const Json>(resolve(std::move(parsed), path));
        resolving.pop_back();
        files[path] = resolved;
        return resolved;
    }

    // The file that an asset path names, which must lie inside the assets folder (symlinks
    // followed), so that no data file can make the game read others.
    std::filesystem::path inside(const std::string& path) const {
        std::error_code ec;
        const std::filesystem::path root = std::filesystem::weakly_canonical(self.root_, ec);
        const std::filesystem::path full = std::filesystem::weakly_canonical(self.root_ / path, ec);
        const auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
        if (ec || path.empty() || rootEnd != root.end() || fullIt == full.end())
            throw AssetError("assets/" + path + ": the path leads outside the assets folder");
        return full;
    }

    // "extends" (a file's base) and "template" (an instance placed in a scene) both mean:
    // start from that file, then apply this node as a JSON merge patch. An instance that only
    // places the template (see placesOnly) stays as it is, and is built from the template's
    // own copy: the stadiums, placed whole, would otherwise be held twice.
    Json resolve(Json node, const std::string& where) {
        for (const char* key : {"extends", "template"}) {
            auto it = node.find(key);
            if (it == node.end()) continue;
            if (!it->is_string()) throw AssetError("assets/" + where + ": '" + key + "' must be a path");
            const std::string base = it->get<std::string>();
            const bool isInstance = std::string(key) == "template";
            if (isInstance && placesOnly(node)) {
                file(base); // read now, so that a broken template fails the load as a patched one does
                return node;
            }
            node.erase(key);
            Json merged = *file(base);
            merged.merge_patch(node);
            if (isInstance) {
                merged[templateRootKey] = base;
                if (!merged.contains("name")) merged["name"] = stem(base);
            }
            node = std::move(merged);
        }
        // A template's children and a scene's objects may be template instances themselves.
        for (const char* list : {"children", "objects"})
            if (auto it = node.find(list); it != node.end() && it->is_object())
                for (auto& [name, child] : it->items())
                    if (child.is_object()) child = resolve(std::move(child), where);
        return node;
    }

    // `referenceRoot`: the object is a template instance even if its node does not say so
    // (the root of a template file).
    GameObject& createTree(Scene& scene, const std::shared_ptr<const Json>& document, const Json& node,
                           const std::string& key, Transform* parent, GameObject* refRoot,
                           std::vector<Pending>& pending, const std::string& file, bool referenceRoot = false) {
        if (!node.is_object()) throw AssetError("assets/" + file + ": object '" + key + "' must be a JSON object");
        const Built built{document, node, key, file, referenceRoot || node.contains(templateRootKey)};
        const auto placed = node.find("template");
        if (placed == node.end()) return build(scene, built, node, document, node, parent, refRoot, pending);
        // A placed template (see resolve): its own fields over the template's; its components
        // and children are the template's.
        const std::string basePath = placed->get<std::string>();
        const std::shared_ptr<const Json> base = this->file(basePath);
        Json fields = Json::object();
        for (const auto& [field, value] : base->items())
            if (field != "components" && field != "children") fields[field] = value;
        for (const auto& [field, value] : node.items())
            if (field != "template") fields[field] = value;
        if (!fields.contains("name")) fields["name"] = stem(basePath);
        return build(scene, {document, node, key, file, true}, fields, base, *base, parent, refRoot, pending);
    }

    // Where an object's node lies, for copies of it.
    struct Built {
        const std::shared_ptr<const Json>& document;
        const Json& node;
        const std::string& key;
        const std::string& file;
        bool referenceRoot;
    };

    // An object with the values of `fields`, and the components and children of `parts`, which
    // lies in `partsDocument`.
    GameObject& build(Scene& scene, const Built& built, const Json& fields, const std::shared_ptr<const Json>& partsDocument,
                      const Json& parts, Transform* parent, GameObject* refRoot, std::vector<Pending>& pending) {
        const std::string where = "assets/" + built.file + ": object '" + built.key + "'";
        GameObject& o = scene.createObject(readValue(fields, "name", built.key, where), parent);
        o.source_ = std::make_shared<const BuiltFrom>(self, built.document, built.node, built.key, built.file, built.referenceRoot);
        o.tag = readValue(fields, "tag", std::string(), where);
        if (auto it = fields.find("layer"); it != fields.end() && !isIntValue(*it))
            throw AssetError(where + ": 'layer' must be a whole number that fits an int");
        o.layer = readValue(fields, "layer", 0, where);
        o.setActive(readValue(fields, "active", true, where));
        Transform& t = o.transform();
        t.setLocalPosition(readVec3(fields, "position", vec3(0), where));
        t.setLocalRotation(fromEuler(readVec3(fields, "rotation", vec3(0), where)));
        t.setLocalScale(readVec3(fields, "scale", vec3(1), where));
        if (built.referenceRoot) refRoot = &o;
        if (auto it = parts.find("components"); it != parts.end()) {
            if (!it->is_object()) throw AssetError(where + ": 'components' must be a JSON object");
            for (const auto& [typeKey, componentFields] : it->items()) {
                const std::string type = typeKey.substr(0, typeKey.find('#'));
                auto component = self.registry_.create(type);
                if (!component) throw AssetError(where + ": unknown component type '" + type + "'");
                Component* raw = component.get();
                o.attach(std::move(component), type);
                pending.push_back({raw, &componentFields, refRoot, where + " " + type});
            }
        }
        if (auto it = parts.find("children"); it != parts.end()) {
            if (!it->is_object()) throw AssetError(where + ": 'children' must be a JSON object");
            for (const auto& [childKey, child] : it->items())
                createTree(scene, partsDocument, child, childKey, &t, refRoot, pending, built.file);
        }
        return o;
    }

    void configure(Scene& scene, const std::vector<Pending>& pending) {
        for (const Pending& p : pending) {
            Fields fields(p.fields, p.root, scene, self, p.where);
            p.component->configure(fields);
            // Every component may start switched off, as an editor's check box allows.
            p.component->setEnabled(fields.getBool("enabled", true));
        }
    }

    GameObject& instance(Scene& scene, const Prefab& prefab, Transform* parent) {
        std::vector<Pending> pending;
        const Prefab::Data& d = *prefab.data_;
        GameObject& root = createTree(scene, d.json, *d.json, d.name, parent, nullptr, pending, d.path, true);
        configure(scene, pending);
        return root;
    }

    void validate(const Json& node, std::set<std::string>& seen) {
        if (node.is_string()) {
            // A data file by path, possibly behind a "kind:" prefix ("plan:templates/x.json").
            std::string_view s = node.get_ref<const std::string&>();
            if (const size_t colon = s.find(':'); colon != std::string_view::npos) s.remove_prefix(colon + 1);
            if (s.size() <= 5 || !s.ends_with(".json")) return;
            if (const auto [path, added] = seen.emplace(s); added) validate(*file(*path), seen);
        } else if (node.is_structured()) {
            for (const Json& child : node) validate(child, seen);
        }
    }
};

const std::string& Prefab::path() const { return data_->path; }
const std::string& Prefab::name() const { return data_->name; }

GameObject& Prefab::asset() const {
    if (!data_->asset) {
        if (!data_->owner->dormant_) throw AssetError("assets/" + data_->path + ": no dormant scene for templates");
        data_->asset = &data_->owner->impl_->instance(*data_->owner->dormant_, *this, nullptr);
    }
    return *data_->asset;
}

struct SceneLoad::State {
    Assets::Impl* assets;
    std::unique_ptr<Scene> scene;
    std::string path;
    std::shared_ptr<const Json> json;
    std::vector<std::pair<std::string, const Json*>> roots;
    size_t built = 0;
    bool configured = false;
    std::vector<Pending> pending;
};

SceneLoad::~SceneLoad() = default;

void SceneLoad::step() {
    State& s = *state_;
    if (s.configured) return;
    if (s.built < s.roots.size()) {
        const auto& [key, node] = s.roots[s.built++];
        s.assets->createTree(*s.scene, s.json, *node, key, nullptr, nullptr, s.pending, s.path);
        return;
    }
    s.assets->configure(*s.scene, s.pending);
    s.configured = true;
}

bool SceneLoad::done() const { return state_->configured; }

float SceneLoad::progress() const {
    const State& s = *state_;
    if (s.configured) return 1;
    return static_cast<float>(s.built) / static_cast<float>(s.roots.size() + 1);
}

std::unique_ptr<Scene> SceneLoad::takeScene() { return std::move(state_->scene); }

Assets::Assets(std::filesystem::path root, const ComponentRegistry& registry)
    : root_(std::move(root)), registry_(registry), impl_(std::make_unique<Impl>(*this)) {}

Assets::~Assets() = default;

const Prefab& Assets::prefab(std::string_view path) {
    if (auto it = impl_->prefabs.find(path); it != impl_->prefabs.end()) return it->second;
    const std::string key(path);
    auto json = impl_->file(key);
    Prefab prefab;
    prefab.data_ = std::make_shared<Prefab::Data>();
    prefab.data_->owner = this;
    prefab.data_->path = key;
    prefab.data_->name = readValue(*json, "name", stem(key), "assets/" + key);
    prefab.data_->json = json;
    return impl_->prefabs.emplace(key, std::move(prefab)).first->second;
}

std::unique_ptr<SceneLoad> Assets::beginSceneLoad(std::unique_ptr<Scene> scene, std::string_view path) {
    auto load = std::unique_ptr<SceneLoad>(new SceneLoad);
    load->state_ = std::make_unique<SceneLoad::State>();
    SceneLoad::State& s = *load->state_;
    s.assets = impl_.get();
    s.scene = std::move(scene);
    s.path = std::string(path);
    s.json = impl_->file(s.path, true);
    auto it = s.json->find("objects");
    if (it == s.json->end() || !it->is_object())
        throw AssetError("assets/" + s.path + ": a scene needs an 'objects' JSON object");
    for (const auto& [key, node] : it->items()) s.roots.emplace_back(key, &node);
    return load;
}

GameObject& Assets::copy(Scene& scene, const GameObject& original, Transform* parent) {
    const auto& source = static_cast<const BuiltFrom&>(*original.source());
    // Inside a template instance, references are relative to the instance's root; a copy of
    // that root becomes its own.
    GameObject* refRoot = nullptr;
    for (const Transform* t = original.transform().parent(); t && !refRoot; t = t->parent())
        if (const ObjectSource* s = t->gameObject().source(); s && static_cast<const BuiltFrom*>(s)->referenceRoot)
            refRoot = &t->gameObject();
    std::vector<Pending> pending;
    GameObject& o = impl_->createTree(scene, source.document, source.node, source.key, parent, refRoot, pending,
                                      source.file, source.referenceRoot);
    impl_->configure(scene, pending);
    return o;
}

GameObject& Prefab::build(Scene& scene, Transform* parent) const {
    return data_->owner->impl_->instance(scene, *this, parent);
}

const Json& Assets::document(std::string_view path) { return *impl_->file(std::string(path)); }

void Assets::forgetUnusedFiles() {
    std::erase_if(impl_->files, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void Assets::validate(std::string_view path) {
    std::set<std::string> seen{std::string(path)};
    impl_->validate(*impl_->file(std::string(path), true), seen);
}

} // namespace cf
