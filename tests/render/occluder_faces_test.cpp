/*
 * Checks which spheres a box hides from an eye point, first for a cube and a table of spheres,
 * then for a thin slab in two orientations. Boxes are added for a given eye, view direction and
 * near distance, and the spheres are tested afterwards against what was added.
 */
#include "engine/render/MeshData.h"
#include "engine/render/OccluderFaces.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace cf {
namespace {

// A 10 m cube whose near side stands at z = 15, seen along +z: a skipped item that could show
// would pop out of the wall, a kept hidden one only costs time.
TEST(OccluderFaces, HidesOnlyWhatLiesWhollyBehindASeenSide) {
    const Bounds cube{glm::vec3(-5.0f), glm::vec3(5.0f)};
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 20));
    struct Case {
        const char* what;
        glm::vec3 eye, centre;
        float radius;
        bool hidden;
    };
    const Case cases[] = {
        {"straight behind", {0, 5, 0}, {0, 5, 40}, 1, true},
        {"in front of the wall", {0, 5, 0}, {0, 5, 10}, 1, false},
        {"inside the silhouette's edge", {0, 5, 0}, {11, 5, 40}, 1, true},
        {"across the silhouette's edge", {0, 5, 0}, {13, 5, 40}, 1, false},
        {"over the top", {0, 5, 0}, {0, 19, 40}, 1, false},
        {"behind the eye", {0, 5, 0}, {0, 5, -20}, 1, false},
        {"the side cut by the near plane", {0, 5, 14.8f}, {0, 5, 40}, 1, false},
        {"the eye inside the box", {0, 5, 20}, {0, 5, 40}, 1, false},
    };
    for (const Case& c : cases) {
        OccluderFaces faces;
        faces.addBox(cube, model, c.eye, glm::vec3(0, 0, 1), 0.3f);
        EXPECT_EQ(faces.hides(c.centre, c.radius), c.hidden) << c.what;
    }
}

TEST(OccluderFaces, TurnedBoxesHideAlongTheirOwnSides) {
    const Bounds slab{glm::vec3(-10, 0, -0.5f), glm::vec3(10, 10, 0.5f)};
    const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20)),
                                         glm::radians(90.0f), glm::vec3(0, 1, 0));
    OccluderFaces faces;
    faces.addBox(slab, turned, glm::vec3(0, 5, 0), glm::vec3(0, 0, 1), 0.3f);
    // End-on, the slab's near side is at z = 10 and only 0.5 wide either way, which covers just 2
    // either way at z = 40, less than the radius of 3.
    EXPECT_FALSE(faces.hides(glm::vec3(0, 5, 40), 3)) << "turned end-on, the slab hides little";
    faces.clear();
    faces.addBox(slab, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20)), glm::vec3(0, 5, 0),
                 glm::vec3(0, 0, 1), 0.3f);
    EXPECT_TRUE(faces.hides(glm::vec3(0, 5, 40), 3));
}

} // namespace
} // namespace cf
