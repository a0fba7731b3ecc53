// What tells the catalogue's trucks apart on the stand: each one's tyres and rims reach all four
// of its wheels, and two kinds of truck do not share a tyre.
#include "TruckTestScene.h"

#include "engine/components/MeshRenderer.h"
#include "truck/TruckManager.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

TEST(TruckIdentity, EachTrucksTreadAndRimsReachAllFourWheels) {
    TruckTestScene world;
    size_t vertices[2] = {};
    const char* trucks[] = {"templates/trucks/05_copper_comet.json", "templates/trucks/07_boulder_buster.json"};
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(trucks[t]);
        auto& identity = *world.spawn(trucks[t], vec3(10.0f * t, 0.9f, 0)).gameObject().getComponent<TruckManager>();
        identity.initialize();
        ASSERT_EQ(identity.wheelRenderers.size(), 4u);
        EXPECT_GT(identity.tyreLugCount, 0);
        for (const Ref<MeshRenderer>& wheel : identity.wheelRenderers) {
            EXPECT_EQ(wheel->shape.lugCount, identity.tyreLugCount);
            EXPECT_FLOAT_EQ(wheel->shape.lugDepth, identity.tyreLugDepth);
            EXPECT_FLOAT_EQ(wheel->shape.rimSize, identity.rimSize);
        }
        vertices[t] = buildMesh(identity.wheelRenderers[0]->shape).positions.size();
    }
    EXPECT_NE(vertices[0], vertices[1]) << "a street tyre and a tractor tyre built alike";
}

} // namespace
} // namespace cf::test
