#pragma once
// A headless engine on a flat proving ground with a 20 degree ramp at z = 80, a beam 5 m high
// across x = 100, z = 40 to strand a truck on, and one truck.
#include "common/Selection.h"
#include "engine/components/Joints.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "support/Drivers.h"
#include "truck/MonsterTruckController.h"

#include "support/GameHarness.h"

#include <memory>
#include <string>

namespace cf::test {

class TruckTestScene {
public:
    explicit TruckTestScene(float gravity = -13) {
        Log::setQuiet(true);
        selection().reset();
        EngineConfig config;
        config.assetsDir = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
        config.dataDir = data.path();
        config.scenes = {std::string(CRUSHFIELD_SOURCE_DIR) + "/tests/truck/proving_ground.json"};
        engine = std::make_unique<Engine>(config);
        registerGameComponents(engine->registry());
        engine->loadScene(0);
        engine->frame(0);
        physics().world().setGravity(vec3(0, gravity, 0));
    }

    // A catalogue truck standing on its wheels, engine on, in the player's hands.
    MonsterTruckController& spawn(const char* templatePath = "templates/trucks/base.json",
                                  vec3 at = vec3(0, 0.9f, 0), float yawDegrees = 0) {
        GameObject& truck = scene().instantiate(engine->assets().prefab(templatePath), at,
                                                fromEuler(vec3(0, yawDegrees, 0)));
        auto& c = *truck.getComponent<MonsterTruckController>();
        c.TurnOnOff(true);
        driverOf(c).controllable = true;
        return c;
    }

    // One 0.02 s physics step per call, as the engine runs them.
    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine->frame(Time::fixedDeltaTime);
    }
    void seconds(float s) { step(static_cast<int>(s / Time::fixedDeltaTime + 0.5f)); }

    Scene& scene() const { return *engine->activeScene(); }
    PhysicsScene& physics() const { return scene().extension<PhysicsScene>(); }
    Input& input() const { return engine->input(); }

    TempDir data;
    std::unique_ptr<Engine> engine;
};

} // namespace cf::test
