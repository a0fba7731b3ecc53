#pragma once
#include <algorithm>
#include <array>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/ContactTracker.h"

namespace cf {
class Joint;
}

namespace cf::detail {

struct WorldImpl;

// Decides which collision objects may become a pair: layers, not with itself, and only
// where something can move or a trigger has a body.
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const WorldImpl& world) : world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;
    const WorldImpl& world;
};

// Bullet's default pools keep 4096 contact manifolds and as many collision algorithms, 4 MiB
// for the life of a world; our busiest scenes (a city, a ring of smash blocks) hold about 300
// pairs, and pairs beyond a pool are allocated one by one.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct WorldImpl {
    explicit WorldImpl(const PhysicsSettings& settings);
    ~WorldImpl();

    void step();
    // Remakes an object's broadphase pairs after its filtering inputs changed.
    void refreshPairs(btCollisionObject& object);
    bool layerMasksCollide(uint32_t layersA, uint32_t layersB) const;

    template <class T> static void erase(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    PhysicsWorld* owner = nullptr;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration configuration{collisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter{*this};
    ContactTracker contacts;
    std::array<uint32_t, LayerCount> layerMatrix{};

    std::vector<RigidBody*> bodies;
    std::vector<Collider*> followers; // trigger objects riding on a body
    std::vector<Joint*> joints;
    uint32_t nextColliderId = 1;
    uint64_t steps = 0;
    int substep = 0;
};

} // namespace cf::detail
