// The chase camera follows its truck's height more slowly than its ground track, so that a jump
// carries the truck up the screen instead of the camera up with it.
#include "world/SmallScene.h"

#include "engine/components/VirtualCamera.h"

namespace cf {
namespace {

class ChaseCamera : public test::SmallScene {};

TEST_F(ChaseCamera, HeightLagsBehindTheGroundTrack) {
    GameObject& truck = make(R"({"name": "Truck"})");
    GameObject& camera = make(R"({"name": "Chase"})");
    auto& chase = camera.addComponent<VirtualCameraComponent>();
    chase.follow = &truck;
    chase.offset = vec3(0, 4, -9);
    chase.damping = 0.25f;
    chase.verticalDamping = 0.9f;
    chase.place(1 / 60.0f);
    const vec3 start = chase.place(1 / 60.0f).positionM;

    truck.transform().setPosition(vec3(10, 10, 0)); // as far up as across
    vec3 at = start;
    for (int i = 0; i < 30; ++i) at = chase.place(1 / 60.0f).positionM; // half a second
    const float across = (at.x - start.x) / 10, up = (at.y - start.y) / 10;
    EXPECT_GT(across, 0.6f);
    EXPECT_LT(up, 0.35f);
    EXPECT_GT(up, 0.05f) << "it still follows";
}

} // namespace
} // namespace cf
