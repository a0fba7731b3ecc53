// The scene's guard against a physics blow-up: a body whose step leaves it with a pose or
// velocity that is not finite, or an absurd speed, goes back to its last sound pose at rest.
#include "world/SmallScene.h"

#include "engine/components/Rigidbody.h"

#include <cmath>
#include <limits>

namespace cf {
namespace {

class BlowUp : public test::SmallScene {
protected:
    // A crate resting high above nothing, without gravity, so its pose only changes by the fault.
    Rigidbody& crate() {
        GameObject& o = make(R"({"name": "Crate", "position": [3, 10, -2], "components": {
            "Rigidbody": {"mass": 50, "useGravity": false}, "BoxCollider": {"size": [1, 1, 1]}}})");
        seconds(0.1f);
        Log::takeCaptured();
        return *o.getComponent<Rigidbody>();
    }
};

TEST_F(BlowUp, ABodyGivenANonFiniteOrAbsurdVelocityIsPutBackInTheNextStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        vec3 velocity; // m/s
        const char* logged;
    } cases[] = {
        {"NaN", vec3(nan, 0, 0), "not finite"},
        {"infinite", vec3(0, std::numeric_limits<float>::infinity(), 0), "not finite"},
        {"1000 m/s", vec3(0, 0, 1000), "a speed beyond any it can reach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody& rb = crate();
        const vec3 before = rb.transform().position();
        rb.setVelocity(c.velocity);
        engine->frame(Time::fixedDeltaTime);
        const vec3 p = rb.transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LT(glm::length(p - before), 1e-3f);
        EXPECT_EQ(rb.velocity(), vec3(0));
        const std::string log = Log::takeCaptured();
        EXPECT_NE(log.find("physics: Crate(Clone) had"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // It stays sound afterwards: no line in the following steps.
        seconds(0.2f);
        EXPECT_EQ(Log::takeCaptured(), "");
        scene().destroy(&rb.gameObject());
        engine->frame(0);
    }
}

TEST_F(BlowUp, ANonFinitePoseSetByCodeIsRefusedAndTheBodyStays) {
    Rigidbody& rb = crate();
    const vec3 before = rb.transform().position();
    rb.transform().setPosition(vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    engine->frame(Time::fixedDeltaTime);
    EXPECT_LT(glm::length(rb.transform().position() - before), 1e-3f);
    EXPECT_NE(Log::takeCaptured().find("not finite"), std::string::npos);
}

} // namespace
} // namespace cf
