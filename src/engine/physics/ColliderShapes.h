#pragma once
#include <span>

#include "engine/physics/Collider.h"

namespace cf {

class SphereCollider : public Collider {
public:
    SphereCollider(PhysicsWorld& world, float radius, const ColliderSettings& settings = {});
    void setRadius(float metres);
    float radius() const; // m
};

class BoxCollider : public Collider {
public:
    BoxCollider(PhysicsWorld& world, const glm::vec3& halfExtents,
                const ColliderSettings& settings = {});
    void setHalfExtents(const glm::vec3& metres);
    glm::vec3 halfExtents() const; // m
};

// Convex: the hull of the vertices, usable on bodies (grown by a 0.04 m margin).
// Not convex: the triangles (three indices each), static or trigger only; sphere contacts
// on it are smoothed across the inner edges so rolling wheels are not kicked.
class MeshCollider : public Collider {
public:
    MeshCollider(PhysicsWorld& world, std::span<const glm::vec3> vertices,
                 std::span<const uint32_t> indices, bool convex,
                 const ColliderSettings& settings = {});
    bool isConvex() const;
    // New places for the same vertices, as given at creation (a dent): the triangles and their
    // tree stay and are refitted, far cheaper than a new collider. False, changing nothing,
    // for a different vertex count.
    bool moveVertices(std::span<const glm::vec3> vertices);
};

// The infinite plane {p : dot(normal, p) = offset}; static only. Ground for tests and tools.
class PlaneCollider : public Collider {
public:
    PlaneCollider(PhysicsWorld& world, const glm::vec3& normal = {0, 1, 0}, float offset = 0,
                  const ColliderSettings& settings = {});
};

} // namespace cf
