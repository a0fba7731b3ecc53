#pragma once
#include <memory>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ObjectOwner.h"

namespace cf {
class Joint;
}

namespace cf::detail {

struct WorldImpl;

// Bullet's body frame is the centre of mass: bodyTransform = objectTransform · T(com).
struct BodyImpl {
    BodyImpl(RigidBody& owner, WorldImpl& world, const RigidBodySettings& settings);
    // Releases joints and colliders and leaves the world; the owner calls it while alive.
    void teardown();

    btTransform objectTransform() const;
    // Places the body; `teleport` also resets the interpolation so kinematic bodies get
    // no velocity from the jump.
    void setObjectTransform(const btTransform& objectTransform, bool teleport);
    btTransform comShift() const { return btTransform(btQuaternion::getIdentity(), toBt(com)); }

    void attachSolid(Collider& collider);
    void detachSolid(Collider& collider);
    // A solid collider's pose or size changed: child transforms, mass and inertia again.
    void solidChanged();
    void rebuildCompound();
    // A lone collider centred on the centre of mass is given to Bullet directly: much
    // cheaper contacts than through a compound of one.
    bool selectShape(); // true when it switched (and remade the pairs)
    void updateMassProperties();
    void moveCenterOfMass(const glm::vec3& newCom);
    void applyDrag();
    void applyFreeze();
    void applyKinematic();
    void readdToWorld();
    void beforeSubstep(int substep, int substeps);
    void endStep();

    RigidBody& owner;
    WorldImpl& world;
    btCompoundShape shape{false, 0};
    std::unique_ptr<btRigidBody> body;
    ObjectOwner tag;
    std::vector<Collider*> attached; // every collider on the body
    std::vector<Collider*> solids;   // the compound's children, in child order
    std::vector<Joint*> joints;

    float mass;
    float linearDrag;
    float angularDrag;
    bool kinematic;
    bool useGravity;
    bool canSleep;
    uint32_t freeze;
    glm::vec3 com{0};
    bool comOverridden = false;
    glm::vec3 inertia{1};
    uint64_t userData;
    bool enabled = true; // in the Bullet world at all

    glm::vec3 pendingForce{0};  // N, world, applied in every substep of the next step
    glm::vec3 pendingTorque{0}; // N·m, world
    bool hasPendingForce = false;
    bool moving = false; // a kinematic moveTo is under way
    btTransform moveFrom;
    btTransform moveTarget;
};

} // namespace cf::detail
