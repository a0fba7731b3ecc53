// The three fixed stadiums as the game loads them: a truck rests at each start, the border
// pieces carry what the intro, the weather and the cameras look for, the race tracks pair up,
// and the set pieces can be driven.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/Drivers.h"
#include "support/GameHarness.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/components/PointLightComponent.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/VirtualCamera.h"
#include "truck/MonsterTruckController.h"
#include "truck/TruckRecovery.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

constexpr int fixedStadiums[] = {0, 2, 3};

// A freestyle run in stadium `index`, straight from the garage.
class FixedStadium : public ::testing::Test {
protected:
    void open(int index) {
        game.reset();
        data = std::make_unique<TempDir>();
        PreferenceStore prefs(data->path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
        game = std::make_unique<GameHarness>(data->path());
        selection().selectedStadiumIndex = index;
        game->gameManager().flow.playScene(GameManager::gameplayScene);
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    }
    GameManager& gm() const { return game->gameManager(); }
    StadiumGenerator& stadium() const { return *gm().run.stadium(); }
    GameObject& truck() const { return *gm().activeTruck.get(); }
    void seconds(float s) {
        const double until = game->engine->time().time + s;
        while (game->engine->time().time < until) game->step();
    }

    std::unique_ptr<TempDir> data;
    std::unique_ptr<GameHarness> game;
};

TEST_F(FixedStadium, ATruckComesToRestOnTheFloorAtTheStart) {
    for (int index : fixedStadiums) {
        SCOPED_TRACE(testing::Message() << "stadium " << index);
        open(index);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(game->object(("STADIUMS/Stadium" + std::to_string(other)).c_str())->activeSelf(), other == index);
        ASSERT_TRUE(gm().run.stadium());
        const vec3 start = stadium().playerStartPosition;
        EXPECT_LT(glm::distance(truck().transform().position(), start), 0.05f);
        EXPECT_GT(start.x, stadium().stadiumXBounds.x);
        EXPECT_LT(start.x, stadium().stadiumXBounds.y);
        EXPECT_GT(start.z, stadium().stadiumZBounds.x);
        EXPECT_LT(start.z, stadium().stadiumZBounds.y);

        seconds(3);
        const vec3 at = truck().transform().position();
        const auto* controller = truck().getComponent<MonsterTruckController>();
        EXPECT_LT(glm::distance(vec2(at.x, at.z), vec2(start.x, start.z)), 0.3f);
        EXPECT_GT(at.y, 0.3f) << "fell through the floor";
        EXPECT_LT(at.y, start.y) << "did not settle";
        EXPECT_LT(glm::length(controller->chassis()->velocity()), 0.3f);
        EXPECT_GT(truck().transform().up().y, 0.97f);
    }
}

TEST_F(FixedStadium, BorderPiecesCarryTheSparksLampsAndCameras) {
    for (int index : fixedStadiums) {
        SCOPED_TRACE(testing::Message() << "stadium " << index);
        open(index);
        const StadiumGenerator& s = stadium();
        EXPECT_EQ(s.borders.size(), static_cast<size_t>(2 * (s.size.x + s.size.y) + 4));
        for (const ObjectRef& border : s.borders) {
            ASSERT_TRUE(border);
            SCOPED_TRACE(border->name);
            GameObject* sparks = border->find("SparkThrow");
            ASSERT_NE(sparks, nullptr);
            const auto* effect = sparks->getComponent<ParticleSystemComponent>();
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->preset, "sparks");
            EXPECT_FALSE(effect->loop);
            EXPECT_TRUE(effect->isPlaying()) << "the intro throws the sparks";
            GameObject* lamp = border->find("Point Light");
            ASSERT_NE(lamp, nullptr);
            EXPECT_NE(lamp->getComponent<PointLightComponent>(), nullptr);
            EXPECT_EQ(lamp->tag, "Lamp");
        }
        ASSERT_EQ(s.borderCams.size(), 4u);
        for (const ObjectRef& cam : s.borderCams) {
            ASSERT_TRUE(cam);
            EXPECT_EQ(cam->name, "BorderCamera");
            EXPECT_TRUE(cam->activeSelf()) << "zooming on the truck from the first frame";
            ASSERT_NE(cam->getComponent<VirtualCameraComponent>(), nullptr);
            EXPECT_FALSE(cam->getComponent<VirtualCameraComponent>()->enabled()) << "until the cycle comes to it";
        }
        seconds(0.9f);
        for (const ObjectRef& border : s.borders)
            EXPECT_FALSE(border->find("SparkThrow")->getComponent<ParticleSystemComponent>()->isPlaying())
                << border->name << ": a throw lasts less than the intro's second";
    }
}

TEST_F(FixedStadium, RaceTracksGiveEachTruckItsOwnGatesInOrder) {
    for (int index : fixedStadiums) {
        SCOPED_TRACE(testing::Message() << "stadium " << index);
        open(index);
        ASSERT_TRUE(stadium().trackGen);
        const RaceTrackGenerator& track = *stadium().trackGen.get();
        EXPECT_EQ(track.stadiumGen.get(), &stadium());
        ASSERT_GE(track.checkPoints.size(), 3u);
        ASSERT_EQ(track.checkPointsOpponent.size(), track.checkPoints.size());
        for (const auto* list : {&track.checkPoints, &track.checkPointsOpponent}) {
            const bool opponents = list == &track.checkPointsOpponent;
            for (size_t i = 0; i < list->size(); ++i) {
                GameObject& cp = (*list)[i]->gameObject();
                SCOPED_TRACE(testing::Message() << (opponents ? "opponent's " : "player's ") << i);
                EXPECT_EQ(cp.name, "CHECKPOINT(Clone)");
                EXPECT_EQ(cp.activeSelf(), i == 0) << "only the first gate is shown";
                const auto* trigger = cp.getComponent<BoxColliderComponent>();
                ASSERT_NE(trigger, nullptr);
                EXPECT_TRUE(trigger->isTrigger);
                ASSERT_NE(cp.find("Marker"), nullptr);
                EXPECT_EQ(cp.find("Marker")->activeSelf(), !opponents);
                // A truck tells its own gates from the other's by position alone.
                float nearestOther = 1e9f;
                for (const Transform* other : opponents ? track.checkPoints : track.checkPointsOpponent)
                    nearestOther = std::min(nearestOther, glm::distance(other->position(), (*list)[i]->position()));
                EXPECT_GT(nearestOther, 1);
            }
        }
        EXPECT_EQ(track.playerStartPosition, stadium().playerStartPosition);
        EXPECT_GT(glm::distance(stadium().opponentStartPosition, stadium().playerStartPosition), 4)
            << "the trucks start side by side";
    }
}

// Drives at full throttle from a standing start; each set piece must carry the truck over it.
TEST_F(FixedStadium, SetPiecesCarryATruckOverThem) {
    struct Drive {
        const char* what;
        int stadium;
        vec3 from;
        float yaw;
        int axis;          // 0 x, 2 z: the coordinate that grows or falls along the drive
        float passAt;      // the truck must get past this coordinate ...
        float heightThere; // ... at least this high (m, the truck's origin)
        float highest;     // and climb at least this high on the way
    };
    const Drive drives[] = {
        {"Dust Bowl long jump", 0, {40, 1.2f, 70}, 90, 0, 96, 0.3f, 5},
        {"Dust Bowl tabletop", 0, {50, 1.2f, 100}, 90, 0, 80, 2.5f, 3.5f},
        {"Ramp Park bridge", 2, {28, 1.2f, 112}, 180, 2, 60, 5, 5.5f},
        {"Ramp Park jump line", 2, {35, 1.2f, 50}, 90, 0, 88, 0.3f, 3},
        {"Junkyard car row", 3, {32, 1.2f, 36}, 90, 0, 60, 0.3f, 1.8f},
        {"Junkyard container jump", 3, {32, 1.2f, 50}, 90, 0, 58, 2.8f, 3.4f},
    };
    for (const Drive& d : drives) {
        SCOPED_TRACE(d.what);
        open(d.stadium);
        while (!gm().run.started) game->step();
        truck().transform().setPosition(d.from);
        truck().transform().setEulerAngles(vec3(0, d.yaw, 0));
        seconds(1.5f);
        auto* controller = truck().getComponent<MonsterTruckController>();
        driverOf(*controller).onGas(true);
        const float sign = d.passAt > d.from[d.axis] ? 1.0f : -1.0f;
        float highest = 0, heightThere = -1, upThere = -1;
        for (int step = 0; step < 600 && heightThere < 0; ++step) {
            game->step();
            const vec3 p = truck().transform().position();
            highest = std::max(highest, p.y);
            if ((p[d.axis] - d.passAt) * sign > 0) heightThere = p.y, upThere = truck().transform().up().y;
        }
        std::printf("[ measure  ] %s: highest %.1f m, %.1f m high and up.y %.2f at the mark\n", d.what, highest,
                    heightThere, upThere);
        EXPECT_GE(heightThere, d.heightThere) << "never got past the mark, or passed it too low";
        EXPECT_GE(highest, d.highest);
        EXPECT_GT(upThere, 0.6f) << "not on its wheels";
    }
}

// Every body of `t`'s tree moving at `velocity` (m/s): the truck already at full speed.
void launch(Transform& t, const vec3& velocity) {
    if (auto* rb = t.gameObject().getComponent<Rigidbody>()) rb->setVelocity(velocity);
    for (Transform* child : t.children()) launch(*child, velocity);
}

// Full throttle into every side of each stadium, from 30 m out at top speed and off a ramp
// aimed at the stands: the fence above the walls holds the truck inside, on the floor, with no
// recovery.
TEST_F(FixedStadium, WallsAndStandsCannotBeClimbedAtTopSpeed) {
    constexpr float topSpeed = 20;  // m/s, what the trucks reach on the flat
    constexpr float runUp = 15;     // m from the wall, clear of the set pieces
    struct Drive {
        const char* what;
        int stadium;
        float yaw;                // deg; 0 drives along +z, 90 along +x
        std::optional<vec3> from; // m; none: runUp before the wall ahead, in a lane off the middle
    };
    std::vector<Drive> drives;
    for (int index : fixedStadiums)
        for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) drives.push_back({"into the wall", index, yaw, std::nullopt});
    drives.push_back({"Ramp Park bridge at the stands", 2, 180, vec3(28, 1.2f, 112)});
    drives.push_back({"Ramp Park jump line at the stands", 2, 90, vec3(35, 1.2f, 50)});
    drives.push_back({"Junkyard car row at the stands", 3, 90, vec3(32, 1.2f, 36)});
    drives.push_back({"Junkyard big kicker at the stands", 3, 0, vec3(26, 1.2f, 6)});
    drives.push_back({"Ramp Park big kicker at the stands", 2, 270, vec3(135, 1.2f, 114)});
    for (const Drive& d : drives) {
        SCOPED_TRACE(testing::Message() << d.what << ", stadium " << d.stadium << ", yaw " << d.yaw);
        open(d.stadium);
        while (!gm().run.started) game->step();
        const vec2 xb = stadium().stadiumXBounds, zb = stadium().stadiumZBounds;
        const vec3 ahead(std::sin(glm::radians(d.yaw)), 0, std::cos(glm::radians(d.yaw)));
        const vec3 middle(0.5f * (xb.x + xb.y), 1.2f, 0.5f * (zb.x + zb.y));
        // A lane off the middle, where the stadiums keep their set pieces.
        const vec3 lane = vec3(ahead.z, 0, -ahead.x) * (ahead.x != 0 ? 0.25f * (zb.y - zb.x) : 0.25f * (xb.y - xb.x));
        const vec3 wall = middle + lane + ahead * (ahead.x != 0 ? 0.5f * (xb.y - xb.x) : 0.5f * (zb.y - zb.x));
        truck().transform().setPosition(d.from.value_or(wall - ahead * runUp));
        truck().transform().setEulerAngles(vec3(0, d.yaw, 0));
        game->step();
        launch(truck().transform(), ahead * topSpeed);
        driverOf(*truck().getComponent<MonsterTruckController>()).onGas(true);
        float highest = 0, nearestWall = 1e9f;
        vec3 lowest(1e9f), furthest(-1e9f);
        for (int step = 0; step < 8 * 60; ++step) {
            game->step();
            const vec3 p = truck().transform().position();
            highest = std::max(highest, p.y);
            lowest = glm::min(lowest, p);
            furthest = glm::max(furthest, p);
            const float toWall = std::min(std::min(p.x - xb.x, xb.y - p.x), std::min(p.z - zb.x, zb.y - p.z));
            nearestWall = std::min(nearestWall, toWall);
        }
        std::printf("[ measure  ] %s, stadium %d, yaw %.0f: x %.1f..%.1f of %.0f..%.0f, z %.1f..%.1f of %.0f..%.0f, "
                    "y %.1f..%.1f\n",
                    d.what, d.stadium, d.yaw, lowest.x, furthest.x, xb.x, xb.y, lowest.z, furthest.z, zb.x, zb.y,
                    lowest.y, highest);
        // Its nose at the wall: half a truck and the walls' own set-back inside the bounds.
        EXPECT_LT(nearestWall, 6) << "never reached a wall";
        EXPECT_GT(lowest.x, xb.x);
        EXPECT_LT(furthest.x, xb.y);
        EXPECT_GT(lowest.z, zb.x);
        EXPECT_LT(furthest.z, zb.y);
        EXPECT_GT(lowest.y, 0);
        EXPECT_LT(truck().transform().position().y, 4.5f) << "left up on a wall or the stands";
        EXPECT_EQ(truck().getComponent<TruckRecovery>()->recoveries(), 0) << "the fence, not the guard, must hold it";
    }
}

// The biggest kicker of the first-launch stadium and of Ramp Park, taken from rest at the far end
// of its run-up with the gas let go in the air, gives two seconds in the air (no wheel and no
// part of the chassis touching anything) and brings the truck down on its wheels.
TEST_F(FixedStadium, TheBigKickersGiveTwoSecondsOfAir) {
    const struct {
        const char* what;
        int stadium;
        vec3 from; // m, from rest: the longest run-up the stadium gives
        float yaw; // deg
    } kickers[] = {
        {"Ramp Park big kicker", 2, {135, 1.2f, 114}, 270},
        {"Junkyard big kicker", 3, {26, 1.2f, 6}, 0},
    };
    for (const auto& k : kickers) {
        SCOPED_TRACE(k.what);
        open(k.stadium);
        while (!gm().run.started) game->step();
        truck().transform().setPosition(k.from);
        truck().transform().setEulerAngles(vec3(0, k.yaw, 0));
        seconds(1);
        auto& controller = *truck().getComponent<MonsterTruckController>();
        driverOf(controller).onGas(true);
        int air = 0, longest = 0; // frames of 1/60 s
        float highest = 0, upAtLanding = 0;
        for (int step = 0; step < 10 * 60; ++step) {
            game->step();
            const bool down = !controller.airborne();
            air = down ? 0 : air + 1;
            if (air > 12) driverOf(controller).onGas(false); // a jump, not a bump of the run-up
            if (down && air == 0 && longest > 0 && upAtLanding == 0) upAtLanding = truck().transform().up().y;
            if (air > longest) longest = air, upAtLanding = 0;
            highest = std::max(highest, truck().transform().position().y);
        }
        std::printf("[ measure  ] %s: %.2f s of air, %.1f m high, up.y %.2f at the landing\n", k.what, longest / 60.0f,
                    highest, upAtLanding);
        EXPECT_GE(longest, 2 * 60);
        EXPECT_GT(upAtLanding, 0.5f) << "came down on its roof or side";
        EXPECT_GT(truck().transform().up().y, 0.9f) << "not back on its wheels";
        EXPECT_EQ(truck().getComponent<TruckRecovery>()->recoveries(), 0);
    }
}

// The big kicker is drawn by one smooth mesh and ridden on by boxes: where the two part, a
// truck floats over the planks or sinks into them.
TEST_F(FixedStadium, TheBigKickersDrawnDeckLiesOnItsColliders) {
    for (const int index : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "stadium " << index);
        open(index);
        int sampled = 0;
        game->scene().forEach<MeshRenderer>([&](MeshRenderer& deck) {
            if (deck.gameObject().name != "Deck" || deck.shape.primitive != "profile") return;
            // The ride ends at the lip's edge, the first highest point; the back is not ridden.
            const auto& outline = deck.shape.outline;
            const float lipEdgeZ =
                std::max_element(outline.begin(), outline.end(), [](vec2 a, vec2 b) { return a.y < b.y; })->x;
            const auto& physics = *game->scene().findExtension<PhysicsScene>();
            for (const vec3& p : deck.currentMesh().positions) {
                if (p.z > lipEdgeZ + 1e-3f) continue;
                // Inside the edges, where a wheel runs.
                const vec3 at = vec3(deck.transform().localToWorld() * vec4(p.x * 0.75f, p.y, p.z, 1));
                const auto hit = physics.raycast(at + vec3(0, 1, 0), vec3(0, -1, 0), 2);
                ASSERT_TRUE(hit.has_value()) << "nothing under the deck at z " << p.z;
                EXPECT_NEAR(hit->point.y, at.y, 0.08f) << "at z " << p.z;
                ++sampled;
            }
        });
        EXPECT_GT(sampled, 20);
    }
}

TEST_F(FixedStadium, ARaceEndsAtTheLastGatePassedInOrder) {
    TempDir data;
    {
        PreferenceStore prefs(data.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
    }
    GameHarness race(data.path());
    selection().gameMode = Race;
    selection().selectedStadiumIndex = 2;
    race.gameManager().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(race.runUntilScene(GameManager::gameplayScene));
    GameManager& gm = race.gameManager();
    race.step(7 * 60); // past "GO!"
    GameObject& truck = *gm.activeTruck.get();
    const std::vector<Transform*> gates = truck.getComponent<MonsterTruckController>()->checkPoints;
    ASSERT_GE(gates.size(), 3u);
    auto driveThrough = [&](const Transform* gate) {
        truck.transform().setPosition(gate->position() + vec3(0, 1.5f, 0));
        truck.transform().setRotation(gate->rotation());
        race.step(3);
    };
    driveThrough(gates[2]); // out of order: that gate is not even shown
    EXPECT_FALSE(gates[2]->gameObject().activeSelf());
    for (size_t i = 0; i + 1 < gates.size(); ++i) {
        SCOPED_TRACE(i);
        driveThrough(gates[i]);
        EXPECT_FALSE(gates[i]->gameObject().activeSelf());
        EXPECT_TRUE(gates[i + 1]->gameObject().activeSelf());
        EXPECT_FALSE(gm.run.ended);
    }
    driveThrough(gates.back());
    EXPECT_TRUE(gm.run.ended);
}

// A chassis contact with a "Gravel" or untagged surface suspends trick scoring until a contact
// with a surface of another tag, so only the floors may be gravel and nothing solid untagged.
TEST_F(FixedStadium, EverySolidPieceCarriesATagOfItsOwn) {
    for (int index : fixedStadiums) {
        SCOPED_TRACE(testing::Message() << "stadium " << index);
        open(index);
        int gravel = 0, tagged = 0;
        std::vector<const Transform*> open{&stadium().transform()};
        while (!open.empty()) {
            const GameObject& o = open.back()->gameObject();
            open.pop_back();
            for (const Transform* child : o.transform().children()) open.push_back(child);
            const auto* collider = o.getComponent<ColliderComponent>();
            if (!collider || collider->isTrigger) continue;
            EXPECT_FALSE(o.tag.empty()) << o.name;
            (o.tag == "Gravel" ? gravel : tagged)++;
        }
        EXPECT_GT(gravel, 0);
        EXPECT_GT(tagged, gravel) << "walls, stands and set pieces";
    }
}

} // namespace
} // namespace cf
