#pragma once
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Json.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cf {

class Assets;
class GameObject;
class Scene;
class Transform;

// An object template from assets/. Its dormant asset object holds configured components
// that are never woken, so game code can read a template's values (a truck's price) without
// making an instance.
class Prefab {
public:
    const std::string& path() const;
    const std::string& name() const;
    GameObject& asset() const;
    // A configured copy in `scene`, not yet woken (Scene::instantiate wakes it).
    GameObject& build(Scene& scene, Transform* parent) const;

private:
    friend class Assets;
    struct Data;
    std::shared_ptr<Data> data_;
};

// Where in the data an object was built from, so that a scene object can be copied the way
// a template is instantiated.
// What else it holds is known to Assets only.
struct ObjectSource {
    explicit ObjectSource(Assets& a) : assets(a) {}
    virtual ~ObjectSource() = default;
    Assets& assets;
};

// Builds a scene from its file a root object at a time, so that loading can be spread over
// frames; the scene is complete, configured but not yet woken, once done() holds.
class SceneLoad {
public:
    ~SceneLoad();
    void step();
    bool done() const;
    float progress() const; // 0..1
    std::unique_ptr<Scene> takeScene();

private:
    friend class Assets;
    struct State;
    std::unique_ptr<State> state_;
};

// Editor data under the assets folder: JSON files, templates with "extends" and
// "template" (the base file, then a JSON merge patch), cached by path. Paths are relative to
// the folder and must stay inside it; only the scene files of the engine's configuration
// (beginSceneLoad, validate) may lie elsewhere. A file nested deeper than 256 levels is an
// AssetError.
class Assets {
public:
    Assets(std::filesystem::path root, const ComponentRegistry& registry);
    ~Assets();

    const std::filesystem::path& root() const { return root_; }
    // A template by asset path; throws AssetError naming the file.
    const Prefab& prefab(std::string_view path);
    // Where dormant template objects live (a scene that is never run).
    void setDormantScene(Scene* scene) { dormant_ = scene; }

    // Builds `scene` from a scene file step by step (see SceneLoad).
    std::unique_ptr<SceneLoad> beginSceneLoad(std::unique_ptr<Scene> scene, std::string_view path);

    // A data file (not an object tree) by asset path, its "extends" applied; cached. Throws
    // AssetError naming the file. The reference holds until the next forgetUnusedFiles.
    const Json& document(std::string_view path);

    // Drops the cached files that nothing built from them holds any more (an object of a live
    // scene, a template): another scene's files are read again when it is next loaded.
    void forgetUnusedFiles();

    // Checks that every file and every template it names parse, without building anything.
    void validate(std::string_view path);

    struct Impl;

private:
    friend class Prefab;
    friend class Scene;
    // A configured copy of an object built from data, not yet woken (Scene::instantiate
    // checks the original has a source, and wakes the copy). Its references resolve as the
    // original's do.
    GameObject& copy(Scene& scene, const GameObject& original, Transform* parent);

    std::filesystem::path root_;
    const ComponentRegistry& registry_;
    Scene* dormant_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

} // namespace cf
