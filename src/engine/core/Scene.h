#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace cf {

class Engine;
class Prefab;

// Per-scene state of an engine module (the physics world, the render lists): created on
// first use, freed with the scene.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

// The objects of one loaded scene, their hooks and routines. Removing an object takes effect
// at the end of the frame, so hooks, routines and contact handlers never see the tree change
// under them.
class Scene {
public:
    Scene(Engine& engine, const Time& time, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const Time& time() const { return time_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }

    // A new empty object; awake and onEnable run when `awaken` is called on it (the builder
    // does that once a whole tree is configured).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // A copy of the template named "<name>(Clone)", configured, awake and enabled.
    GameObject& instantiate(const Prefab& prefab, const vec3& position, const quat& rotation,
                            Transform* parent = nullptr);
    GameObject& instantiate(const Prefab& prefab, Transform* parent = nullptr);
    // A copy of an object built from data (a hidden template row, say), as its data define
    // it, named "<name>(Clone)", awake and enabled. Throws AssetError for objects made in code.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    void destroy(GameObject* object);

    // The first active object with this name; a name with "/" is a path from a root object.
    GameObject* find(std::string_view nameOrPath) const { return findFirst(nameOrPath, false); }
    // Like find, but also inactive objects (for references in data).
    GameObject* findAny(std::string_view nameOrPath) const { return findFirst(nameOrPath, true); }
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return objects_.size(); }

    // Runs awake and onEnable for an active tree whose components are configured.
    void awaken(GameObject& root);
    // Wakes a component that code added to an object already awake.
    void awakenComponent(Component& component);

    // The frame's phases, in the order the loop calls them.
    void fixedUpdate();
    void update();
    void resumeRoutines(Routine::Wait phase);
    void lateUpdate();
    void flushDestroyed();

    void addRoutine(Component& owner, Routine routine);
    void cancelRoutines(const Component& owner);

    template <class T> T& extension() {
        auto& slot = extensions_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<T>(*this);
        return static_cast<T&>(*slot);
    }
    template <class T> T* findExtension() const {
        auto it = extensions_.find(std::type_index(typeid(T)));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Every active, enabled component of type T, in the order the objects were made (for the
    // renderer, audio and physics bridges). Each type's list is kept up to date as components
    // come and go, so a walk visits only that type's components and casts nothing.
    template <class T, class F> void forEach(F&& f) const {
        const std::vector<Component*>& members = componentsOf<T>();
        // By index: objects made during the walk join its end and are visited too.
        for (size_t i = 0; i < members.size(); ++i)
            if (Component& c = *members[i]; takesPart(c)) f(static_cast<T&>(c));
    }
    // The first component that forEach would visit, or null.
    template <class T> T* first() const {
        for (Component* c : componentsOf<T>())
            if (takesPart(*c)) return static_cast<T*>(c);
        return nullptr;
    }

private:
    friend class GameObject;
    friend class Component;
    static bool takesPart(const Component& c) {
        const GameObject& o = c.gameObject();
        return c.enabled() && !o.destroyed() && o.activeInHierarchy();
    }
    struct RoutineEntry {
        Component* owner;
        Routine routine;
        double wakeTime = 0;
        int64_t wakeFrame = 0;
    };
    // The components of one type (and the types derived from it), by the object's place in
    // objects_ and then the component's place on its object.
    struct TypedList {
        bool (*matches)(const Component&);
        std::vector<Component*> members;
    };
    template <class T> const std::vector<Component*>& componentsOf() const {
        auto [it, made] = typed_.try_emplace(std::type_index(typeid(T)));
        if (made) {
            it->second.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
            fill(it->second);
        }
        return it->second.members;
    }
    void fill(TypedList& list) const;
    void componentAttached(Component& component);
    GameObject* findFirst(std::string_view nameOrPath, bool includeInactive) const;
    // The objects active in the hierarchy that may have a component with one frame hook, in
    // the order of objects_. Remade at once when an object is switched on or gains a component
    // that may have the hook (stale), and before the next walk when an object lost its last one
    // (pruned); new objects join the end, destroyed ones leave, switched-off ones are skipped.
    struct HookWalk {
        std::vector<GameObject*> objects;
        bool stale = true;
        bool pruned = false;
    };
    template <class Hook> void callHook(uint8_t hookBit, HookWalk& walk, Hook hook);
    void rebuild(HookWalk& walk, uint8_t hookBit);
    // An object became active in the hierarchy: it may need its start and its frame hooks.
    void objectSwitchedOn();
    void runStarts();
    void schedule(RoutineEntry& entry);
    void destroyNow(GameObject& object);

    Engine& engine_;
    const Time& time_;
    int buildIndex_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<RoutineEntry> routines_;
    std::vector<RoutineEntry> startedRoutines_; // added while routines run
    bool resuming_ = false;
    std::vector<GameObject*> pendingDestroy_;
    uint64_t objectsMade_ = 0;
    // Set by whatever may give a component its start: an object awoken or switched on, a
    // component enabled or added; runStarts skips its walk while it is clear.
    bool startsPending_ = false;
    mutable std::unordered_map<std::type_index, TypedList> typed_;
    HookWalk fixedUpdateWalk_, updateWalk_, lateUpdateWalk_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneExtension>> extensions_;
};

} // namespace cf
