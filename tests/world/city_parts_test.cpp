// The pieces the city's blocks are made of: buildings and lights that come on after dark.
#include "SmallScene.h"

#include "engine/components/Colliders.h"
#include "engine/components/Environment.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PointLightComponent.h"
#include "world/CityBuilding.h"

namespace cf {
namespace {

using CityParts = test::SmallScene;

// The wall box follows from the fields: 10 floors of 3 m give a height of 30, and a centre at 15
// puts its foot on the ground.
TEST_F(CityParts, ABuildingHasSolidWallsAndLightsAboutItsShareOfWindows) {
    GameObject& b = make(R"({"position": [40, 0, 0], "components": {"CityBuilding": {
        "footprint": [20, 10], "floors": 10, "floorHeight": 3, "litShare": 0.4}}})");
    const auto* collider = b.find("Walls")->getComponent<BoxColliderComponent>();
    EXPECT_EQ(collider->size, vec3(20, 30, 10));
    EXPECT_EQ(collider->center, vec3(0, 15, 0));
    EXPECT_EQ(b.find("LitWindows")->tag, "Light");
    // A pane is two triangles, so six indices.
    auto panes = [&](const char* part) { return b.find(part)->getComponent<MeshRenderer>()->ownMesh()->indices.size() / 6; };
    const size_t lit = panes("LitWindows"), dark = panes("Windows");
    // The 20 m side has 18.4 m between its corners, room for 6 windows; the 10 m side has 8.4 m,
    // room for 2. That is 16 a floor and 160 in all, of which 48 to 80 may be lit.
    EXPECT_EQ(lit + dark, 10u * (2 * 6 + 2 * 2)) << "windows every 3 m inside 0.8 m of each corner, on every floor";
    EXPECT_NEAR(static_cast<float>(lit) / static_cast<float>(lit + dark), 0.4f, 0.1f);

    GameObject& none = make(R"({"components": {"CityBuilding": {"litShare": 0}}})");
    // The part still exists with no lit window, only its mesh is empty, so code may look it up
    // regardless.
    EXPECT_TRUE(none.find("LitWindows")->getComponent<MeshRenderer>()->ownMesh()->indices.empty());

    for (const auto& [fields, field] : std::vector<std::pair<std::string, std::string>>{
             {R"("floors": 0)", "floors"}, {R"("footprint": [1, 8])", "footprint"}, {R"("litShare": 1.5)", "litShare"},
             {R"("windowPitch": 0)", "windowPitch"}}) {
        // The message must name the field at fault, so that an unrelated refusal doesn't pass.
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
    // Day, night, dusk, day, around the limit of 0.5. The two dark steps in a row check that the
    // lights stay on, the last that they go off again.
    for (const auto& [sun, dark] : {std::pair(1.2f, false), std::pair(0.08f, true), std::pair(0.35f, true), std::pair(1.3f, false)}) {
        env.sun.intensity = sun;
        // The lights react to the sun during a frame, so one has to pass before checking.
        engine->frame(1 / 60.0f);
        EXPECT_EQ(emission("Pane"), dark ? vec4(1, 0.5f, 0.25f, 1) : vec4(0)) << sun;
        EXPECT_EQ(o.find("Lamp")->getComponent<PointLightComponent>()->enabled(), dark) << sun;
        EXPECT_EQ(emission("Wall"), vec4(0)) << "only meshes tagged Light glow";
    }
}

} // namespace
} // namespace cf
