/*
 * Owns a scene's objects and drives their hooks and routines through each frame. Objects sit in
 * creation order with a rising sequence number, and the hook walks and typed lists keep that same
 * order, so they can be appended to or searched by it. A new object goes through `awaken`, then
 * `runStarts`, and only then receives frame hooks. `destroy` merely marks and queues;
 * `flushDestroyed` later runs the last hooks and frees the memory, so pointers held during a phase
 * stay valid. Switching objects on or attaching components raises flags that make the next start
 * pass or hook walk look again.
 */
#include "engine/core/Scene.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <utility>

namespace cf {
namespace {

// Visits `root` and its descendants, parents first.
template <class F> void visitTree(GameObject& root, F&& f) {
    f(root);
    // Copy: a hook may add children while we walk.
    const std::vector<Transform*> children = root.transform().children();
    for (Transform* child : children) visitTree(child->gameObject(), f);
}

// Compares names from the last to the first, climbing one parent per slash. For object B and
// "A/B", "B" matches first, then the path shrinks to "A", which must match a parent that has no
// parent itself.
bool matchesPath(const GameObject& object, std::string_view path) {
    // "A/B/C" names C whose parent is B whose parent is the root A.
    const GameObject* at = &object;
    while (true) {
        const size_t slash = path.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (at->name != name) return false;
        const Transform* parent = at->transform().parent();
        if (slash == std::string_view::npos) return parent == nullptr;
        if (!parent) return false;
        at = &parent->gameObject();
        path = path.substr(0, slash);
    }
}

} // namespace

Scene::Scene(Engine& engine, const Time& time, int buildIndex, std::string name)
    : engine_(engine), time_(time), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
    // Routines first: their frames may hold pointers into objects.
    routines_.clear();
    startedRoutines_.clear();
    // Each onDestroy runs while all objects still exist, so a hook may look at its neighbours.
    // Extensions go last because component destructors may still need their module's state.
    for (auto& o : objects_)
        for (const auto& c : o->components()) c->onDestroy();
    objects_.clear();
    extensions_.clear();
}

GameObject& Scene::createObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    // Numbers start at 1; `componentAttached` takes 0 to mean that the object is not in the scene
    // yet.
    object->sequence_ = ++objectsMade_;
    object->transform().setParent(parent);
    objects_.push_back(object);
    // The newest object has the highest number, so appending keeps a walk sorted. A stale walk is
    // skipped because it will be refilled from `objects_` anyway.
    for (HookWalk* walk : {&fixedUpdateWalk_, &updateWalk_, &lateUpdateWalk_})
        if (!walk->stale) walk->objects.push_back(object.get());
    return *object;
}

GameObject& Scene::instantiate(const Prefab& prefab, const vec3& position, const quat& rotation,
                               Transform* parent) {
    GameObject& o = prefab.build(*this, parent);
    o.name += "(Clone)";
    // Placed before awake, so that bodies and joints are made where the object stands.
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    awaken(o);
    return o;
}

GameObject& Scene::instantiate(const Prefab& prefab, Transform* parent) {
    GameObject& o = prefab.build(*this, parent);
    o.name += "(Clone)";
    awaken(o);
    return o;
}

GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
    const ObjectSource* source = original.source();
    if (!source) throw AssetError("object '" + original.name + "' was made in code and cannot be copied");
    GameObject& o = source->assets.copy(*this, original, parent);
    o.name += "(Clone)";
    awaken(o);
    return o;
}

// Null and repeated calls do nothing. The whole subtree is marked at once, so searches and hooks
// pass over it from now on, but only its top is queued because `destroyNow` walks down from there.
void Scene::destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    visitTree(*object, [](GameObject& o) { o.destroyed_ = true; });
    pendingDestroy_.push_back(object);
}

// Works in passes: collect the active objects not yet awake, run every awake, then every onEnable.
// An onEnable can therefore count on the awake of all the objects collected with it. Inactive
// objects are left unmarked, so a later call can still wake them.
void Scene::awaken(GameObject& root) {
    startsPending_ = true;
    std::vector<GameObject*> woken;
    visitTree(root, [&](GameObject& o) {
        if (o.awakened_ || !o.activeInHierarchy()) return;
        o.awakened_ = true;
        woken.push_back(&o);
    });
    for (GameObject* o : woken)
        for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->awake();
    for (GameObject* o : woken)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Activity is tested again since an awake may have switched the object off.
            // `enableCalled_` is set before the hook, so it cannot run twice, and `destroyNow`
            // uses it to pair onDisable with onEnable.
            if (c.enabled_ && !c.enableCalled_ && o->activeInHierarchy()) {
                c.enableCalled_ = true;
                c.onEnable();
            }
        }
}

void Scene::awakenComponent(Component& c) {
    c.awake();
    if (c.enabled_ && !c.enableCalled_ && c.gameObject().activeInHierarchy()) {
        c.enableCalled_ = true;
        c.onEnable();
    }
}

// The oldest match wins when names repeat. A plain name matches at any depth, a path only from a
// root; destroyed objects are skipped even when inactive ones are wanted.
GameObject* Scene::findFirst(std::string_view nameOrPath, bool includeInactive) const {
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (const auto& o : objects_) {
        if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
        if (isPath ? matchesPath(*o, nameOrPath) : o->name == nameOrPath) return o.get();
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag == tag && (includeInactive || o->activeInHierarchy())) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
    return out;
}

// Objects not yet awake are let in, as `callHook` tests that on each visit; waking one later then
// needs no rebuild.
void Scene::rebuild(HookWalk& walk, uint8_t hookBit) {
    walk.objects.clear();
    for (const auto& o : objects_)
        if ((o->unusedHooks_ & hookBit) == 0 && o->activeInHierarchy_ && !o->destroyed_) walk.objects.push_back(o.get());
    walk.stale = walk.pruned = false;
}

template <class Hook> void Scene::callHook(uint8_t hookBit, HookWalk& walk, Hook hook) {
    if (walk.stale || walk.pruned) rebuild(walk, hookBit);
    // Objects made during this pass wait for the next one.
    const uint64_t lastMade = objectsMade_;
    size_t i = 0;
    while (i < walk.objects.size()) {
        GameObject& o = *walk.objects[i++];
        // The list is sorted by number, so the first newer object ends the pass: if `lastMade` is
        // 7, a hook's new object is 8 and all after it are newer still.
        if (o.sequence_ > lastMade) break;
        if (o.destroyed_ || !o.awakened_ || !o.activeInHierarchy()) continue;
        bool used = false;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.enabled_ && c.started_ && (c.unusedHooks_ & hookBit) == 0) hook(c);
            // The bit is read again after the hook, so one set during the call counts at once.
            // Disabled or unstarted components also keep the object in the walk while their bit is
            // clear.
            used = used || (c.unusedHooks_ & hookBit) == 0;
        }
        // Left out of this hook's walks from now on, until a component joins it.
        if (!used) {
            o.unusedHooks_ |= hookBit;
            walk.pruned = true;
        }
        // An object that these hooks switched on takes its turn later in this very pass.
        if (walk.stale) {
            rebuild(walk, hookBit);
            // Finds the first object after the current one, even if that one has dropped out. With
            // 2, 5, 9 in the walk and 5 switching on 3 and 7, the list becomes 2, 3, 5, 7, 9 and
            // goes on at 7; 3 waits for the next pass.
            const auto next = std::upper_bound(walk.objects.begin(), walk.objects.end(), o.sequence_,
                                               [](uint64_t s, const GameObject* g) { return s < g->sequence_; });
            i = static_cast<size_t>(next - walk.objects.begin());
        }
    }
}

void Scene::runStarts() {
    // Cleared before the walk, so a start that raises it again gets another walk next time.
    if (!std::exchange(startsPending_, false)) return;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (o.destroyed_ || !o.awakened_ || !o.activeInHierarchy()) continue;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.enabled_ && !c.started_) {
                // Set first so that start runs once per component; `callHook` gives no frame hook
                // until it is set.
                c.started_ = true;
                c.start();
            }
        }
    }
}

void Scene::fixedUpdate() {
    runStarts();
    callHook(Component::FixedUpdateHook, fixedUpdateWalk_, [](Component& c) { c.fixedUpdate(); });
}

void Scene::update() {
    runStarts();
    callHook(Component::UpdateHook, updateWalk_, [](Component& c) { c.update(); });
}

void Scene::lateUpdate() {
    // No starts are run here, so a component added during update gets its start at the next fixed
    // or normal update, and its first lateUpdate after that.
    callHook(Component::LateUpdateHook, lateUpdateWalk_, [](Component& c) { c.lateUpdate(); });
}

// The routine must hold a live coroutine, as it is resumed before `done` is asked. One that
// finishes without waiting is never stored.
void Scene::addRoutine(Component& owner, Routine routine) {
    RoutineEntry entry{&owner, std::move(routine)};
    // Runs at once up to its first wait, as a started sequence should.
    entry.routine.resume();
    if (entry.routine.done()) return;
    schedule(entry);
    (resuming_ ? startedRoutines_ : routines_).push_back(std::move(entry));
}

void Scene::schedule(RoutineEntry& entry) {
    const Time& time = time_;
    entry.wakeTime = time.time + entry.routine.waitSeconds();
    entry.wakeFrame = time.frameCount + 1;
}

// Only clears the owner, because the caller may be one of these routines: erasing its entry would
// destroy a running coroutine. `resumeRoutines` sweeps the entries out later.
void Scene::cancelRoutines(const Component& owner) {
    for (auto& e : routines_)
        if (e.owner == &owner) e.owner = nullptr;
    for (auto& e : startedRoutines_)
        if (e.owner == &owner) e.owner = nullptr;
}

void Scene::resumeRoutines(Routine::Wait phase) {
    const Time& time = time_;
    // Sends new routines to `startedRoutines_`, so `routines_` cannot reallocate under the
    // reference `e`.
    resuming_ = true;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.owner || e.routine.done()) continue;
        const Routine::Wait kind = e.routine.waitKind();
        const bool due =
            (phase == Routine::Wait::EndOfFrame && kind == Routine::Wait::EndOfFrame) ||
            (phase != Routine::Wait::EndOfFrame &&
             ((kind == Routine::Wait::Seconds && time.time >= e.wakeTime) ||
              (kind == Routine::Wait::NextFrame && time.frameCount >= e.wakeFrame)));
        if (!due) continue;
        // A sequence on an object switched off stops, as it would in an editor's engine.
        if (!e.owner->gameObject().activeInHierarchy() || e.owner->gameObject().destroyed()) {
            // This ends it for good; switching the object on later does not revive it. The test is
            // made only when the wait is due, so an off and on in between goes unnoticed.
            e.owner = nullptr;
            continue;
        }
        e.routine.resume();
        if (!e.routine.done()) schedule(routines_[i]);
    }
    resuming_ = false;
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.owner || e.routine.done(); });
    for (auto& e : startedRoutines_) routines_.push_back(std::move(e));
    startedRoutines_.clear();
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // Destroy hooks may destroy more objects: drain until quiet, then free them all at once.
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> batch;
        // Swapped out so that hooks can queue more objects without changing the list being walked.
        batch.swap(pendingDestroy_);
        for (GameObject* o : batch) destroyNow(*o);
    }
    // The lists are purged before `objects_`, since their tests read through pointers that the
    // last erase may free.
    for (auto& [type, list] : typed_)
        std::erase_if(list.members, [](const Component* c) { return c->object_->destroyed_; });
    for (HookWalk* walk : {&fixedUpdateWalk_, &updateWalk_, &lateUpdateWalk_})
        std::erase_if(walk->objects, [](const GameObject* o) { return o->destroyed_; });
    std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
}

// Takes inactive and disabled components too; `takesPart` filters them at each walk.
void Scene::fill(TypedList& list) const {
    for (const auto& o : objects_)
        if (!o->destroyed_)
            for (const auto& c : o->components_)
                if (list.matches(*c)) list.members.push_back(c.get());
}

void Scene::objectSwitchedOn() {
    startsPending_ = true;
    for (HookWalk* walk : {&fixedUpdateWalk_, &updateWalk_, &lateUpdateWalk_}) walk->stale = true;
}

void Scene::componentAttached(Component& component) {
    startsPending_ = true;
    GameObject& object = *component.object_;
    // Forgets what was learned for every hook, as the new component may use any of them. If no bit
    // was set, the object was never left out and the walks stay good.
    if (std::exchange(object.unusedHooks_, 0) != 0)
        for (HookWalk* walk : {&fixedUpdateWalk_, &updateWalk_, &lateUpdateWalk_}) walk->stale = true;
    if (object.sequence_ == 0) return; // not (yet) an object of this scene
    // Usually the newest object's newest component, so the search ends at the back.
    auto before = [](const Component* a, const Component* b) {
        return a->object_->sequence_ != b->object_->sequence_ ? a->object_->sequence_ < b->object_->sequence_
                                                              : a->slot_ < b->slot_;
    };
    // With object and slot pairs (3,0), (3,1), (5,0) listed, a new (3,2) goes in before (5,0).
    // Types never asked for have no list; `fill` finds their components on first use.
    for (auto& [type, list] : typed_)
        if (list.matches(component))
            list.members.insert(std::upper_bound(list.members.begin(), list.members.end(), &component, before),
                                &component);
}

void Scene::destroyNow(GameObject& root) {
    // Collected before any hook runs, so hooks that change the tree do not disturb the loop.
    std::vector<GameObject*> doomed;
    visitTree(root, [&](GameObject& o) { doomed.push_back(&o); });
    for (GameObject* o : doomed)
        for (const auto& c : o->components()) {
            cancelRoutines(*c);
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->onDisable();
            }
            c->onDestroy();
        }
    // Takes the root out of a surviving parent's child list, which would otherwise point to freed
    // memory. It also keeps hooks from running twice when a child and then its parent are
    // destroyed in one frame: the child has left the tree before the parent is walked.
    root.transform().setParent(nullptr);
}

} // namespace cf
