#pragma once
#include <cstdint>

namespace cf {
class Collider;
class RigidBody;
} // namespace cf

namespace cf::detail {

// What every Bullet collision object's user pointer points at.
struct ObjectOwner {
    RigidBody* body = nullptr;    // the body the object moves with
    Collider* collider = nullptr; // set when the object carries a single collider
    uint32_t layers = 0;          // layer bits of the colliders on the object
    bool trigger = false;
    bool dynamic = false; // a solid body that forces move (not kinematic)
};

} // namespace cf::detail
