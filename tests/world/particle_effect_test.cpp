// The particle effect component: one-shot throws and loops, switching on and off, and the
// preset values that data may override.
#include "SmallScene.h"

#include "engine/components/ParticleSystemComponent.h"

namespace cf {
namespace {

using Effect = ParticleSystemComponent;

// Builds particle effects from JSON fields, steps the small scene's clock and checks when they
// emit and with which settings. Two tests drive an effect by play and stop calls or by its
// object's active flag, then read isPlaying and the live particles. The third reads the merged
// settings back, and feeds bad fields to the loader to check the text of its refusal.
class ParticleEffect : public test::SmallScene {
protected:
    // The fields are spliced in as raw JSON, braces included. With active false the object is
    // built switched off, so a test can move it before the effect first plays.
    Effect& effect(const std::string& fields, bool active = true) {
        GameObject& o = make(R"({"active": )" + std::string(active ? "true" : "false") +
                             R"(, "components": {"ParticleSystem": )" + fields + "}}");
        return *o.getComponent<Effect>();
    }
};

TEST_F(ParticleEffect, AThrowStopsAfterItsDurationWhileALoopGoesOn) {
    Effect& sparks = effect(R"({"preset": "sparks", "loop": false, "duration": 0.5})");
    Effect& smoke = effect(R"({"preset": "smoke"})");
    EXPECT_FALSE(sparks.isPlaying());
    sparks.play();
    smoke.play();
    seconds(0.3f);
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_FALSE(sparks.system().particles().empty());
    // 0.6 s have now passed, beyond the throw's 0.5 s; smoke, which leaves the loop setting to its
    // preset, must still run.
    seconds(0.3f);
    EXPECT_FALSE(sparks.isPlaying());
    EXPECT_TRUE(smoke.isPlaying());
    seconds(1);
    EXPECT_TRUE(sparks.system().particles().empty()) << "the last sparks die out";
    sparks.play();
    seconds(0.3f);
    EXPECT_TRUE(sparks.isPlaying()) << "a new throw gets the whole duration again";
    smoke.stop();
    EXPECT_FALSE(smoke.isPlaying());
}

TEST_F(ParticleEffect, PlaysWhenSwitchedOnFromWhereItStandsAndForgetsWhenSwitchedOff) {
    Effect& smoke = effect(R"({"preset": "smoke", "playOnAwake": true})", false);
    seconds(0.2f);
    EXPECT_FALSE(smoke.isPlaying());
    // Moved while off: smoke that came out at the place of creation would fail the distance check
    // below.
    smoke.transform().setPosition(vec3(30, 2, -4));
    smoke.gameObject().setActive(true);
    EXPECT_TRUE(smoke.isPlaying());
    seconds(0.5f);
    ASSERT_FALSE(smoke.system().particles().empty());
    // Height is left out, so the smoke may rise freely.
    for (const Particle& p : smoke.system().particles())
        EXPECT_LT(glm::distance(vec2(p.positionM.x, p.positionM.z), vec2(30, -4)), 1.5f);
    smoke.gameObject().setActive(false);
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(smoke.system().particles().empty());
}

TEST_F(ParticleEffect, DataOverridesThePresetAndBadValuesAreRefused) {
    const Effect& e = effect(R"({"preset": "sparks", "emissionRate": 50, "lifetime": 1.5, "startSpeed": [9, 15],
                                 "size": [0.4, 0.1], "coneAngle": 20})");
    const EmitterSettings& s = e.system().settings;
    const EmitterSettings sparks = sparksPreset();
    EXPECT_EQ(s.emissionRatePerS, 50);
    EXPECT_EQ(s.lifetimeS, 1.5f);
    EXPECT_EQ(vec2(s.startSpeedMinMps, s.startSpeedMaxMps), vec2(9, 15));
    EXPECT_EQ(vec2(s.startSizeM, s.endSizeM), vec2(0.4f, 0.1f));
    EXPECT_EQ(s.coneAngleDegrees, 20);
    EXPECT_EQ(s.startColour, sparks.startColour) << "what data leaves alone stays the preset's";
    EXPECT_EQ(s.additive, sparks.additive);

    struct Bad {
        const char* fields;
        const char* field;
    };
    // One fault a row, so the field named in the message can be pinned: zero duration or lifetime,
    // a negative rate or size, a speed range whose minimum exceeds its maximum.
    for (const Bad b : {Bad{R"({"preset": "fire"})", "preset"}, Bad{R"({"duration": 0})", "duration"},
                        Bad{R"({"emissionRate": -1})", "emissionRate"}, Bad{R"({"lifetime": 0})", "lifetime"},
                        Bad{R"({"startSpeed": [5, 1]})", "startSpeed"}, Bad{R"({"size": [-1, 0]})", "size"}}) {
        const std::string message = refusal(std::string(R"({"components": {"ParticleSystem": )") + b.fields + "}}");
        EXPECT_NE(message.find(std::string("field '") + b.field + "'"), std::string::npos) << b.fields << ": " << message;
    }
    EXPECT_NE(refusal(R"({"components": {"ParticleSystem": {"preset": "fire"}}})").find("rain, smoke, sparks"),
              std::string::npos)
        << "the message lists the presets";
}

} // namespace
} // namespace cf
