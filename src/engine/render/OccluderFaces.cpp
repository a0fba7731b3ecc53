/*
 * Collects the box sides that face the camera and tests whether a sphere is wholly hidden behind
 * one of them. addBox splits a placed box into six quads, addFace turns each usable quad into five
 * planes, and hides looks for one set of planes that contains the sphere. Four of the planes pass
 * through the eye given to addBox, so the stored faces hold only for that eye position and must be
 * cleared and added again when it moves.
 */
#include "engine/render/OccluderFaces.h"

#include "engine/render/MeshData.h"

namespace cf {
namespace {

// Kept clear of a side so that rounding in the rasteriser cannot let a skipped item show.
constexpr float kMarginM = 0.05f;

} // namespace

void OccluderFaces::addBox(const Bounds& bounds, const glm::mat4& model, const glm::vec3& eye,
                           const glm::vec3& forward, float nearM) {
    const glm::vec3 boxCentre = glm::vec3(model * glm::vec4(bounds.centre(), 1.0f));
    // Walks round the rim of the side, so that neighbouring corners share an edge. addFace relies
    // on this for its edge planes and for the normal it takes from corners 0, 1 and 3.
    constexpr glm::bvec2 kLoop[4] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (const float side : {bounds.min[axis], bounds.max[axis]}) {
            std::array<glm::vec3, 4> corners;
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p;
                p[axis] = side;
                p[u] = kLoop[k].x ? bounds.max[u] : bounds.min[u];
                p[v] = kLoop[k].y ? bounds.max[v] : bounds.min[v];
                corners[k] = glm::vec3(model * glm::vec4(p, 1.0f));
            }
            addFace(corners, boxCentre, eye, forward, nearM);
        }
    }
}

void OccluderFaces::addFace(const std::array<glm::vec3, 4>& corners, const glm::vec3& boxCentre,
                            const glm::vec3& eye, const glm::vec3& forward, float nearM) {
    glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[3] - corners[0]);
    if (glm::length(normal) < 1e-6f)
        return;  // a flat box has no side here
    normal = glm::normalize(normal);
    // Both sides of an axis are walked in the same sense, so the box centre has to settle which
    // way is out.
    if (glm::dot(normal, corners[0] - boxCentre) < 0.0f)
        normal = -normal;
    if (glm::dot(normal, eye - corners[0]) <= 0.0f)
        return;  // seen from inside or edge-on
    for (const glm::vec3& corner : corners)
        if (glm::dot(forward, corner - eye) <= nearM)
            return;
    Face face;
    // A point's value against this plane is its depth in metres behind the side, positive away
    // from the eye.
    face[0] = glm::vec4(-normal, glm::dot(normal, corners[0]));
    const glm::vec3 middle = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    for (std::size_t k = 0; k < 4; ++k) {
        glm::vec3 edgeNormal = glm::cross(corners[k] - eye, corners[(k + 1) % 4] - eye);
        const float length = glm::length(edgeNormal);
        if (length < 1e-6f)
            return;
        edgeNormal /= length;
        if (glm::dot(edgeNormal, middle - eye) < 0.0f)
            edgeNormal = -edgeNormal;
        face[k + 1] = glm::vec4(edgeNormal, -glm::dot(edgeNormal, eye));
    }
    faces_.push_back(face);
}

bool OccluderFaces::hides(const glm::vec3& centre, float radius) const {
    // Plane normals have unit length, so plane values are distances: a sphere of radius 1 needs
    // its centre at least 1.05 m inside all five planes. One face must do this alone; two that
    // cover the sphere only together do not count.
    const float reach = radius + kMarginM;
    for (const Face& face : faces_) {
        bool inside = true;
        for (const glm::vec4& plane : face)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < reach) {
                inside = false;
                break;
            }
        if (inside)
            return true;
    }
    return false;
}

} // namespace cf
