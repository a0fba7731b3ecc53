/*
 * Keeps an object's cached active state, its components' enable callbacks and its children in
 * step. setActive() first refreshes the cached flags of the whole subtree, then propagateActive()
 * walks it again to make the calls, so callbacks already see the final state. Attaching a
 * component sets its back links before the scene hears of it.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace cf {

GameObject::GameObject(Scene& scene, std::string name)
    : name(std::move(name)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::refreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = active_ && (!parent || parent->gameObject().activeInHierarchy_);
    // Only a change from off to on is reported to the scene.
    if (now && !activeInHierarchy_) scene_.objectSwitchedOn();
    activeInHierarchy_ = now;
    for (Transform* child : transform_.children()) child->gameObject().refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    // Must be read before the refresh overwrites it; propagateActive() compares it with the new
    // state.
    const bool wasActive = activeInHierarchy();
    active_ = active;
    refreshActiveInHierarchy();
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
        // enableCalled_ pairs the callbacks: onDisable runs only after an onEnable, and neither
        // runs twice in a row here.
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
        // A child switched off itself was inactive before and stays so, hence its branch is
        // skipped.
        if (o.active_) o.propagateActive(wasActive);
    }
}

void GameObject::attach(std::unique_ptr<Component> component, std::string typeName) {
    component->object_ = this;
    component->typeName_ = std::move(typeName);
    component->slot_ = static_cast<uint32_t>(components_.size());
    components_.push_back(std::move(component));
    scene_.componentAttached(*components_.back());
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
