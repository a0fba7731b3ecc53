#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cf {

class Scene;
struct ObjectSource;

// An object of a scene: a name, a tag, a layer, an active flag, a transform, components.
// Objects are owned by their scene; hold `ObjectRef` (a weak handle) to keep one across frames.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(Scene& scene, std::string name = {});
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    int layer = 0; // 0..31

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching an object on or off calls onEnable or onDisable on every component below it
    // whose state changes.
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // `typeName` is the name data use for the component's type.
    void attach(std::unique_ptr<Component> component, std::string typeName = {});

    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its descendants depth first; inactive ones only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (Transform* child : transform_.children()) {
            const GameObject& o = child->gameObject();
            if (!includeInactive && !o.activeSelf()) continue;
            if (auto* t = o.template getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T> T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template getComponent<T>()) return c;
        return nullptr;
    }
    Component* componentByType(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A descendant by relative path, e.g. "CAMERAS" or "Wheels/FL"; nullptr when absent.
    GameObject* find(std::string_view path) const;

    // The data the object was built from; null for objects made in code.
    const ObjectSource* source() const { return source_.get(); }

private:
    friend class Scene;
    friend class Component;
    friend class Assets; // sets source_
    friend class Transform; // a new parent changes activeInHierarchy
    void propagateActive(bool wasActive);
    // Recomputes activeInHierarchy for this object and everything below it.
    void refreshActiveInHierarchy();

    Scene& scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const ObjectSource> source_;
    uint64_t sequence_ = 0; // 1, 2, ... in the order its scene made objects; 0: not made by it
    bool active_ = true;
    bool activeInHierarchy_ = true; // kept by setActive and setParent: read every frame
    bool destroyed_ = false;
    bool awakened_ = false;
    uint8_t unusedHooks_ = 0; // Component hook bits that none of its components has
};

// A handle to an object that cannot dangle: get() is nullptr once the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* o) : ref_(o ? o->weak_from_this() : std::weak_ptr<GameObject>{}) {}
    GameObject* get() const {
        auto p = ref_.lock();
        return p && !p->destroyed() ? p.get() : nullptr;
    }
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<GameObject> ref_;
};

// A handle to a component, valid as long as its object lives.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* c) : object_(c ? &c->gameObject() : nullptr), component_(c) {}
    T* get() const { return object_.get() ? component_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

} // namespace cf
