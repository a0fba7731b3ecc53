// The pieces the city's blocks are made of: buildings, lights that come on after dark, and
// parked cars that a truck crushes.
#include "SmallScene.h"

#include "engine/components/Colliders.h"
#include "engine/components/Environment.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/Rigidbody.h"
#include "world/CityBuilding.h"
#include "world/CrushableCar.h"

namespace cf {
namespace {

using CityParts = test::SmallScene;

TEST_F(CityParts, ABuildingHasSolidWallsAndLightsAboutItsShareOfWindows) {
    GameObject& b = make(R"({"position": [40, 0, 0], "components": {"CityBuilding": {
        "footprint": [20, 10], "floors": 10, "floorHeight": 3, "litShare": 0.4}}})");
    const auto* collider = b.find("Walls")->getComponent<BoxColliderComponent>();
    EXPECT_EQ(collider->size, vec3(20, 30, 10));
    EXPECT_EQ(collider->center, vec3(0, 15, 0));
    EXPECT_EQ(b.find("LitWindows")->tag, "Light");
    auto panes = [&](const char* part) { return b.find(part)->getComponent<MeshRenderer>()->ownMesh()->indices.size() / 6; };
    const size_t lit = panes("LitWindows"), dark = panes("Windows");
    EXPECT_EQ(lit + dark, 10u * (2 * 6 + 2 * 2)) << "windows every 3 m inside 0.8 m of each corner, on every floor";
    EXPECT_NEAR(static_cast<float>(lit) / static_cast<float>(lit + dark), 0.4f, 0.1f);

    GameObject& none = make(R"({"components": {"CityBuilding": {"litShare": 0}}})");
    EXPECT_TRUE(none.find("LitWindows")->getComponent<MeshRenderer>()->ownMesh()->indices.empty());

    for (const auto& [fields, field] : std::vector<std::pair<std::string, std::string>>{
             {R"("floors": 0)", "floors"}, {R"("footprint": [1, 8])", "footprint"}, {R"("litShare": 1.5)", "litShare"},
             {R"("windowPitch": 0)", "windowPitch"}}) {
        const std::string message = refusal(R"({"components": {"CityBuilding": {)" + fields + "}}}");
        EXPECT_NE(message.find("field '" + field + "'"), std::string::npos) << fields << ": " << message;
    }
}

TEST_F(CityParts, WindowsAndLampsComeOnAfterDarkAndGoOffAtDawn) {
    GameObject& o = make(R"({"components": {"NightLights": {"emission": [1, 0.5, 0.25, 1], "darkBelow": 0.5}},
        "children": {"Pane": {"tag": "Light", "components": {"MeshRenderer": {}}},
                     "Wall": {"components": {"MeshRenderer": {}}},
                     "Lamp": {"components": {"PointLight": {}}}}})");
    auto emission = [&](const char* child) { return o.find(child)->getComponent<MeshRenderer>()->materials[0].emission; };
    SceneEnvironment& env = scene().extension<SceneEnvironment>();
    for (const auto& [sun, dark] : {std::pair(1.2f, false), std::pair(0.08f, true), std::pair(0.35f, true), std::pair(1.3f, false)}) {
        env.sun.intensity = sun;
        engine->frame(1 / 60.0f);
        EXPECT_EQ(emission("Pane"), dark ? vec4(1, 0.5f, 0.25f, 1) : vec4(0)) << sun;
        EXPECT_EQ(o.find("Lamp")->activeSelf(), dark) << sun;
        EXPECT_EQ(emission("Wall"), vec4(0)) << "only meshes tagged Light glow";
    }
}

class ParkedCar : public test::SmallScene {
protected:
    void SetUp() override {
        SmallScene::SetUp();
        make(R"({"position": [0, -0.5, 0], "components": {"BoxCollider": {"size": [60, 1, 60]}}})");
    }
    GameObject& car() {
        return make(R"({"position": [0, 0.31, 0], "components": {"BoxCollider": {"size": [1.8, 0.62, 4.2]},
            "Rigidbody": {"mass": 40}, "CrushableCar": {"crushImpulse": 6, "crushedHeight": 0.3}},
            "children": {"Cabin": {"position": [0, 0.58, 0], "components": {
                "MeshRenderer": {"mesh": {"primitive": "box", "size": [1.6, 0.56, 2]}}, "BoxCollider": {"size": [1.6, 0.56, 2]}}}}})");
    }
    // A 150 kg block, about a truck, dropped from `height` above the car or pushed at its side.
    void hit(const vec3& from, const vec3& velocity) {
        GameObject& block = make(R"({"components": {"BoxCollider": {"size": [2, 1, 2]}, "Rigidbody": {"mass": 150}}})");
        block.transform().setPosition(from);
        seconds(0.02f);
        block.getComponent<Rigidbody>()->setVelocity(velocity);
        seconds(1.5f);
    }
};

TEST_F(ParkedCar, ALandingOnTopFlattensTheCabinWhileRestingAndSideHitsDoNot) {
    GameObject& parked = car();
    seconds(2);
    EXPECT_FALSE(parked.getComponent<CrushableCar>()->crushed) << "its own weight on the ground";

    hit(vec3(-6, 1, 0), vec3(8, 0, 0));
    EXPECT_FALSE(parked.getComponent<CrushableCar>()->crushed) << "shoved from the side";

    GameObject& crushed = car();
    crushed.transform().setPosition(vec3(0, 0.31f, 20));
    seconds(0.5f);
    hit(vec3(0, 4, 20), vec3(0));
    EXPECT_TRUE(crushed.getComponent<CrushableCar>()->crushed);
    const Transform& cabin = crushed.find("Cabin")->transform();
    EXPECT_NEAR(cabin.localScale.y, 0.3f, 1e-5f);
    EXPECT_NEAR(cabin.localPosition.y, 0.58f - 0.7f * 0.28f, 1e-4f) << "squashed onto the body";
    EXPECT_FALSE(crushed.find("Cabin")->getComponent<BoxColliderComponent>()->enabled());
}

} // namespace
} // namespace cf
