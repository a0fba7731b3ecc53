// Bullet's contact-added hook: per-collider materials and smooth triangle-mesh ground.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/ColliderImpl.h"

namespace cf::detail {

namespace {

float combine(float a, float b, CombineRule ruleA, CombineRule ruleB) {
    switch (std::max(ruleA, ruleB)) {
    case CombineRule::Average: return (a + b) * 0.5f;
    case CombineRule::Minimum: return std::min(a, b);
    case CombineRule::Multiply: return a * b;
    case CombineRule::Maximum: return std::max(a, b);
    }
    return a;
}

bool isTriangleMesh(const btCollisionObjectWrapper& wrapper) {
    return wrapper.getCollisionObject()->getCollisionShape()->getShapeType() ==
           TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// A sphere crossing the shared edge of two flat triangles gets a contact on the edge whose
// normal and point tilt towards the edge, which kicks fast wheels upwards. Bullet's edge
// fix straightens the normal; the point is then moved under the sphere centre along it.
void smoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper& sphereSide,
                       const btCollisionObjectWrapper& meshSide, int partId, int index) {
    btAdjustInternalEdgeContacts(point, &meshSide, &sphereSide, partId, index);
    if (sphereSide.getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;
    const btScalar radius = static_cast<const btSphereShape*>(sphereSide.getCollisionShape())->getRadius();
    const btVector3 centre = sphereSide.getWorldTransform().getOrigin();
    const btVector3& up = point.m_normalWorldOnB; // from the mesh towards the sphere
    const btScalar height = (centre - point.m_positionWorldOnB).dot(up);
    point.m_positionWorldOnB = centre - up * height;
    point.m_positionWorldOnA = centre - up * radius;
    point.m_distance1 = height - radius;
    point.m_localPointA =
        sphereSide.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
    point.m_localPointB =
        meshSide.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
}

bool contactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int,
                  int, const btCollisionObjectWrapper* wrapper1, int partId1, int index1) {
    const Collider* collider0 = colliderOf(*wrapper0);
    const Collider* collider1 = colliderOf(*wrapper1);
    if (collider0 != nullptr && collider1 != nullptr) {
        const PhysicsMaterial& a = collider0->material();
        const PhysicsMaterial& b = collider1->material();
        point.m_combinedFriction = combine(a.friction, b.friction, a.frictionCombine, b.frictionCombine);
        point.m_combinedRestitution =
            combine(a.restitution, b.restitution, a.restitutionCombine, b.restitutionCombine);
    }
    // Convex-versus-mesh manifolds always put the mesh second.
    if (isTriangleMesh(*wrapper1) && !isTriangleMesh(*wrapper0)) {
        smoothMeshContact(point, *wrapper0, *wrapper1, partId1, index1);
    }
    return true;
}

} // namespace

void installContactCallback() { gContactAddedCallback = contactAdded; }

} // namespace cf::detail
