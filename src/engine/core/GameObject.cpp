#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace cf {

GameObject::GameObject(Scene& scene, std::string name)
    : name(std::move(name)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    const bool wasActive = activeInHierarchy();
    active_ = active;
    propagateActive(wasActive);
}

void GameObject::propagateActive(bool wasActive) {
    const bool isActive = activeInHierarchy();
    if (wasActive == isActive) return;
    if (isActive && !awakened_) {
        // First activation: the object wakes as if it had been active when built.
        scene_.awaken(*this);
        return;
    }
    for (const auto& c : components_) {
        if (!c->enabled_) continue;
        if (isActive && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->onEnable();
        } else if (!isActive && c->enableCalled_) {
            c->enableCalled_ = false;
            c->onDisable();
        }
    }
    for (Transform* child : transform_.children()) {
        GameObject& o = child->gameObject();
        if (o.active_) o.propagateActive(wasActive);
    }
}

void GameObject::attach(std::unique_ptr<Component> component, std::string typeName) {
    component->object_ = this;
    component->typeName_ = std::move(typeName);
    components_.push_back(std::move(component));
}

Component* GameObject::componentByType(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->gameObject() : nullptr;
}

} // namespace cf
