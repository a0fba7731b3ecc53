#pragma once
#include <memory>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/physics/Joint.h"
#include "engine/physics/detail/BulletMath.h"

namespace cf::detail {

struct WorldImpl;

// Every joint is a Bullet 6-DOF spring constraint; frames are kept in the bodies' object
// space and shifted into the centre-of-mass frames Bullet wants.
struct JointImpl {
    JointImpl(Joint& owner, WorldImpl& world, RigidBody& bodyA, RigidBody* bodyB,
              const btTransform& frameA);
    ~JointImpl();

    void updateFrames(); // after a body's centre of mass moved
    void bodyDestroyed(const RigidBody& body);
    void beforeSubstep() {
        if (constraint && enabled) owner.beforeSubstep();
    }
    void wake() const;
    btVector3 axisWorld(int axis) const;          // A's joint axis in the world
    btVector3 relativeAngularVelocity() const;    // rad/s, B minus A, world
    float linearVelocity(int axis) const;         // m/s of B's frame along A's axis
    btGeneric6DofSpring2Constraint* bt() const { return constraint.get(); }

    Joint& owner;
    WorldImpl& world;
    RigidBody* a;
    RigidBody* b;
    btTransform frameA; // in A's object space
    btTransform frameB; // in B's object space, or the world
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    bool enabled = true;
};

} // namespace cf::detail
