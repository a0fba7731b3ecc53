/*
 * Builds the Bullet shapes behind the concrete colliders and changes them in place. Each
 * constructor makes its shape before the Collider base runs, as the base files it with the world
 * at once. Unusable sizes, normals and indices are logged and replaced or dropped, so construction
 * still yields a shape. Later changes edit the same Bullet shape and then call shapeChanged, so
 * that the body or the world takes up the new bounds.
 */
#include "engine/physics/ColliderShapes.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/detail/ColliderImpl.h"

namespace cf {

namespace {

using detail::ColliderShape;
using detail::toBt;

std::unique_ptr<ColliderShape> holding(std::unique_ptr<btCollisionShape> shape) {
    auto holder = std::make_unique<ColliderShape>();
    holder->shape = std::move(shape);
    return holder;
}

float validRadius(float radius) {
    // NaN fails the first test and infinity the second.
    if (radius > 0 && std::isfinite(radius)) return radius;
    Log::error("physics: a sphere collider needs a positive radius; using 0.5 m");
    return 0.5f;
}

glm::vec3 validHalfExtents(const glm::vec3& halfExtents) {
    // One bad extent replaces all three: (1, 0, 1) becomes (0.5, 0.5, 0.5).
    if (halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0) return halfExtents;
    Log::error("physics: a box collider needs positive half extents; using 0.5 m");
    return glm::vec3(0.5f);
}

std::unique_ptr<btBoxShape> makeBox(const glm::vec3& halfExtents) {
    return std::make_unique<btBoxShape>(toBt(validHalfExtents(halfExtents)));
}

std::unique_ptr<ColliderShape> makeHull(std::span<const glm::vec3> vertices) {
    auto hull = std::make_unique<btConvexHullShape>();
    // false puts off the bounds update, which would otherwise run for each point; recalcLocalAabb
    // does it once at the end.
    for (const glm::vec3& v : vertices) hull->addPoint(toBt(v), false);
    if (vertices.empty()) {
        Log::error("physics: a convex mesh collider needs vertices; using a point");
        hull->addPoint(btVector3(0, 0, 0), false);
    }
    hull->recalcLocalAabb();
    return holding(std::move(hull));
}

// Copies the mesh into the holder, since Bullet reads vertices and indices from the caller's
// memory for as long as the shape lives. The steps run in order: fill both arrays, wrap them,
// build the tree, then derive the edge data.
std::unique_ptr<ColliderShape> makeTriangles(std::span<const glm::vec3> vertices,
                                             std::span<const uint32_t> indices) {
    auto holder = std::make_unique<ColliderShape>();
    for (const glm::vec3& v : vertices) holder->vertices.insert(holder->vertices.end(), {v.x, v.y, v.z});
    size_t dropped = 0;
    // Written as i + 2 so that fewer than three indices cannot underflow. Seven indices give two
    // triangles and a leftover that is reported below.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // One bad index drops the whole triangle, which keeps the remaining indices in threes.
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size()) {
            ++dropped;
            continue;
        }
        for (size_t k = 0; k < 3; ++k) holder->indices.push_back(static_cast<int>(indices[i + k]));
    }
    if (dropped > 0 || indices.size() % 3 != 0) {
        Log::error("physics: a mesh collider had indices out of range or not in threes; "
                   "those triangles were dropped");
    }
    const int triangles = static_cast<int>(holder->indices.size() / 3);
    if (triangles == 0) {
        Log::error("physics: a mesh collider has no triangles; it collides with nothing");
        holder->shape = std::make_unique<btEmptyShape>();
        return holder;
    }
    // Stores plain pointers into the two vectors, so neither may be resized from here on.
    holder->mesh = std::make_unique<btTriangleIndexVertexArray>(
        triangles, holder->indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), holder->vertices.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(holder->mesh.get(), true);
    holder->edges = std::make_unique<btTriangleInfoMap>();
    // Finds the angles between neighbouring triangles for smoothing contacts at inner edges. The
    // mesh shape keeps a pointer to the map, which is why the holder owns it.
    btGenerateInternalEdgeInfo(mesh.get(), holder->edges.get());
    holder->shape = std::move(mesh);
    return holder;
}

std::unique_ptr<ColliderShape> makeMesh(std::span<const glm::vec3> vertices,
                                        std::span<const uint32_t> indices, bool convex) {
    // A hull needs only the points, so the indices are ignored when convex.
    return convex ? makeHull(vertices) : makeTriangles(vertices, indices);
}

std::unique_ptr<ColliderShape> makePlane(const glm::vec3& normal, float offset) {
    btVector3 n = toBt(normal);
    // Negated so that a NaN normal is caught along with a zero one.
    if (!(n.length2() > 0)) {
        Log::error("physics: a plane collider needs a non-zero normal; using +y");
        n = btVector3(0, 1, 0);
    }
    return holding(std::make_unique<btStaticPlaneShape>(n.normalized(), offset));
}

} // namespace

SphereCollider::SphereCollider(PhysicsWorld& world, float radius, const ColliderSettings& settings)
    : Collider(world, holding(std::make_unique<btSphereShape>(validRadius(radius))), settings) {}

void SphereCollider::setRadius(float metres) {
    // The cast holds because the constructor puts a btSphereShape here and nothing replaces it.
    static_cast<btSphereShape&>(*shape().shape).setUnscaledRadius(validRadius(metres));
    shapeChanged();
}

float SphereCollider::radius() const {
    return static_cast<const btSphereShape&>(*shape().shape).getRadius();
}

BoxCollider::BoxCollider(PhysicsWorld& world, const glm::vec3& halfExtents,
                         const ColliderSettings& settings)
    : Collider(world, holding(makeBox(halfExtents)), settings) {}

void BoxCollider::setHalfExtents(const glm::vec3& metres) {
    auto& box = static_cast<btBoxShape&>(*shape().shape);
    const btVector3 halfExtents = toBt(validHalfExtents(metres));
    // Bullet keeps the box shrunk by its margin; the margin itself depends on the size.
    box.setSafeMargin(halfExtents);
    // Comes after the margin is settled. With a half extent of 0.1 m and a margin of 0.01 m Bullet
    // stores 0.09, and halfExtents() adds the margin back to return 0.1.
    box.setImplicitShapeDimensions(halfExtents - btVector3(1, 1, 1) * box.getMargin());
    shapeChanged();
}

glm::vec3 BoxCollider::halfExtents() const {
    return detail::toGlm(static_cast<const btBoxShape&>(*shape().shape).getHalfExtentsWithMargin());
}

MeshCollider::MeshCollider(PhysicsWorld& world, std::span<const glm::vec3> vertices,
                           std::span<const uint32_t> indices, bool convex,
                           const ColliderSettings& settings)
    : Collider(world, makeMesh(vertices, indices, convex), settings) {}

bool MeshCollider::isConvex() const { return shape().shape->isConvex(); }

bool MeshCollider::moveVertices(std::span<const glm::vec3> vertices) {
    detail::ColliderShape& s = shape();
    if (auto* hull = dynamic_cast<btConvexHullShape*>(s.shape.get())) {
        // A hull made from no vertices holds one substitute point, so an empty span is refused
        // here.
        if (static_cast<size_t>(hull->getNumPoints()) != vertices.size()) return false;
        btVector3* points = hull->getUnscaledPoints();
        for (size_t i = 0; i < vertices.size(); ++i) points[i] = toBt(vertices[i]);
        hull->recalcLocalAabb();
    } else if (auto* triangles = dynamic_cast<btBvhTriangleMeshShape*>(s.shape.get())) {
        // The holder keeps three numbers for each vertex given at creation, including those of
        // dropped triangles: four vertices need 12.
        if (s.vertices.size() != vertices.size() * 3) return false;
        // Starts inside out, so the first vertex sets both corners. The refit scales the tree's
        // compressed boxes to this range, so it must enclose all the vertices.
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const glm::vec3& v = vertices[i];
            // Overwrites in place, because Bullet's mesh array points at this memory.
            s.vertices[3 * i] = v.x, s.vertices[3 * i + 1] = v.y, s.vertices[3 * i + 2] = v.z;
            low.setMin(toBt(v));
            high.setMax(toBt(v));
        }
        triangles->refitTree(low, high);
    } else {
        // A mesh without usable triangles has an empty shape, which cannot be moved.
        return false;
    }
    // The shape's own bounds are new by now; this passes them on to the body or the world.
    shapeChanged();
    return true;
}

PlaneCollider::PlaneCollider(PhysicsWorld& world, const glm::vec3& normal, float offset,
                             const ColliderSettings& settings)
    : Collider(world, makePlane(normal, offset), settings) {}

} // namespace cf
