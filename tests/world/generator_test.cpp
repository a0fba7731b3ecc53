// The stadium and race-track components on small templates: the start without templates, the
// intro's sparks, and editor data that generation could not work with.
#include "SmallScene.h"

#include "engine/components/ParticleSystemComponent.h"
#include "world/StadiumGenerator.h"

namespace cf {
namespace {

using Stadium = test::SmallScene;

// Covers initiate on a generator with only a start position and rotation: it logs the lack of
// templates and carries on to place the truck instead of giving up.
TEST_F(Stadium, WithoutTemplatesInitiateSaysSoAndStillPutsTheTruckAtTheStart) {
    GameObject& root = make(R"({"components": {"StadiumGenerator": {
        "playerStartPosition": [10, 2, 20], "playerStartRotation": [0, 90, 0]}}})");
    auto& stadium = *root.getComponent<StadiumGenerator>();
    GameObject& truck = scene().createObject("Truck");
    // The truck is created in code and not through make, so it is awakened by hand.
    scene().awaken(truck);
    truck.transform().setPosition(vec3(0, 5, 0));

    Log::takeCaptured();
    stadium.initiate(); // no truck yet: nothing to move
    EXPECT_NE(Log::takeCaptured().find("lacks a border template"), std::string::npos);
    // A truck in the scene is not enough: initiate moves only the one that playerTruck points to.
    EXPECT_EQ(truck.transform().position(), vec3(0, 5, 0));

    stadium.playerTruck = &truck;
    stadium.initiate();
    EXPECT_LT(glm::distance(truck.transform().position(), vec3(10, 2, 20)), 1e-5f);
    // A yaw of 90 degrees turns forward from +z to +x.
    EXPECT_LT(glm::distance(truck.transform().forward(), vec3(1, 0, 0)), 1e-5f);
}

// The four borders cover the cases playSparcles can meet: A has a working spark system, B has no
// SparkThrow child, C has one without a particle system, and D is destroyed after the list was
// read.
TEST_F(Stadium, PlaySparclesSetsOffEveryBordersSparksAndSkipsWhatIsMissing) {
    const char* sparks = R"({"components": {"ParticleSystem": {"preset": "sparks", "loop": false}}})";
    GameObject& root = make(std::string(R"({"components": {"StadiumGenerator": {"borders": ["A", "B", "C", "D"]}},
        "children": {"A": {"children": {"SparkThrow": )") + sparks + R"(}}, "B": {}, "C": {"children": {"SparkThrow": {}}},
                     "D": {"children": {"SparkThrow": )" + sparks + "}}}}");
    auto& stadium = *root.getComponent<StadiumGenerator>();
    scene().destroy(root.find("D"));
    // Gives the removal of D time to finish, so playSparcles finds an entry whose object is gone.
    seconds(0.1f);
    stadium.playSparcles();
    // A is the one border left with a spark system, and it must play despite the unusable entries
    // after it.
    EXPECT_TRUE(root.find("A/SparkThrow")->getComponent<ParticleSystemComponent>()->isPlaying());
}

// Each row breaks one rule and names the field to blame, which need not be one the data contains:
// elements without elementsPossibilities is reported under the missing field, and jump elements
// without standardY likewise. The smash attack row has two elements against one possibility, so
// the lists must match in length.
TEST_F(Stadium, DataThatGenerationCouldNotUseIsRefusedNamingTheField) {
    write("element.json", "{}");
    struct Bad {
        const char* component;
        const char* fields;
        const char* field;
    };
    for (const Bad b : {
             Bad{"StadiumGenerator", R"({"height": 0})", "height"},
             Bad{"StadiumGenerator", R"({"height": 4})", "height"},
             Bad{"StadiumGenerator", R"({"size": [-1, 2]})", "size"},
             Bad{"StadiumGenerator", R"({"elements": ["element.json"]})", "elementsPossibilities"},
             Bad{"StadiumGenerator", R"({"elementsSmashAttack": ["element.json", "element.json"],
                                         "elementsSmashAttackPossibilities": [1]})", "elementsSmashAttackPossibilities"},
             Bad{"StadiumGenerator", R"({"trackGen": "."})", "trackGen"},
             Bad{"StadiumGenerator", R"({"borders": [null]})", "borders"},
             Bad{"RaceTrackGenerator", R"({"trackPreset": 4})", "trackPreset"},
             Bad{"RaceTrackGenerator", R"({"trackJumpsElements": ["element.json"]})", "standardY"},
             Bad{"RaceTrackGenerator", R"({"stadiumGen": "."})", "stadiumGen"},
             Bad{"RaceTrackGenerator", R"({"checkPoints": ["Gate"]})", "checkPoints"},
         }) {
        const std::string message = refusal(std::string(R"({"components": {")") + b.component + "\": " + b.fields + "}}");
        // The quotes are part of the search, so a message about 'elementsPossibilities' could not
        // pass for one about a field whose name is only part of that word.
        EXPECT_NE(message.find(std::string("field '") + b.field + "'"), std::string::npos)
            << b.component << " " << b.fields << ": " << message;
    }
}

} // namespace
} // namespace cf
