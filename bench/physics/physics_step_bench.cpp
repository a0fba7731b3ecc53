// Cost of one 0.02 s physics step with two light monster-truck rigs and 200 boxes, and
// the wheel loads of a truck dropped from 1 m (printed before the benchmarks run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/physics/ColliderShapes.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SixAxisJoint.h"

namespace {

using namespace cf;

// The defaults suit the light rig: each corner carries a quarter of the 100 kg chassis, about 245
// N, so a 600 N/m spring sags about 0.41 m and stays inside the 0.5 m travel.
struct RigTuning {
    float spring = 600;   // N/m, suspension
    float damper = 150;   // N·s/m
    float travel = 0.5f;  // m, ± suspension limit
};

// The rig weighs 100 + 4 * (4 + 8) = 148 kg; reportDrop derives the static wheel load from these
// same constants.
constexpr float chassisMass = 100;  // kg
constexpr float hubMass = 4;        // kg, the body between suspension and axle
constexpr float wheelMass = 8;      // kg
constexpr float wheelRadius = 0.9f; // m
// Wheels sit clear of the chassis box: the wheel and chassis are not joined directly, so they collide.
const glm::vec3 chassisHalf{0.8f, 0.3f, 1.6f};

// Chassis –six-axis suspension→ hub –axle hinge with motor→ wheel, for each corner.
struct TruckRig {
    // Builds each corner from the chassis outwards, because a joint needs both of its bodies to
    // exist. Hub and wheel start at the same point, and the hub gets no collider, so the two
    // cannot push each other apart.
    TruckRig(PhysicsWorld& world, const glm::vec3& position, const RigTuning& tuning) {
        chassis = std::make_unique<RigidBody>(world, RigidBodySettings{.mass = chassisMass, .position = position});
        colliders.push_back(std::make_unique<BoxCollider>(world, chassisHalf, ColliderSettings{.body = chassis.get()}));
        for (int i = 0; i < 4; ++i) {
            // The parity of i picks the side and its half picks the end: i = 2 gives (-1.9, -0.5,
            // 1.5). A wheel's inner edge is then at x = 1.0, 0.2 m clear of the chassis box.
            const glm::vec3 corner{i % 2 == 0 ? -1.9f : 1.9f, -0.5f, i < 2 ? -1.5f : 1.5f};
            hubs[i] = std::make_unique<RigidBody>(world, RigidBodySettings{.mass = hubMass, .position = position + corner});
            wheels[i] = std::make_unique<RigidBody>(world, RigidBodySettings{.mass = wheelMass, .position = position + corner});
            colliders.push_back(std::make_unique<SphereCollider>(
                world, wheelRadius, ColliderSettings{.body = wheels[i].get(), .material = {.friction = 1.0f}}));
            auto& spring = *(suspensions[i] = std::make_unique<SixAxisJoint>(world, *chassis, hubs[i].get(), corner));
            // Y is the one axis released here, and the spring works along it; how well the joint
            // holds x and z is what reportDrop measures as drift.
            spring.setLinearMotion(JointAxis::Y, JointMotion::Limited);
            spring.setLinearLimit(tuning.travel);
            spring.setLinearDrive(JointAxis::Y, {.positionSpring = tuning.spring, .positionDamper = tuning.damper});
            auto& axle = *(axles[i] = std::make_unique<HingeJoint>(world, *hubs[i], wheels[i].get(), glm::vec3(0), glm::vec3(1, 0, 0)));
            // With a target of 0 the running motor resists wheel spin, so a rig acts as braked
            // until drive() sets another speed.
            axle.setMotor({.targetVelocity = 0, .force = 400});
            axle.setUseMotor(true);
        }
    }
    // Speed is in degrees per second: 150 is 2.62 rad/s, or about 2.4 m/s at the rim of a 0.9 m
    // wheel. The motors are already switched on by the constructor.
    void drive(float degreesPerSecond) {
        for (auto& axle : axles) axle->setMotor({.targetVelocity = degreesPerSecond, .force = 400});
    }

    // Members are destroyed in reverse order, so joints go first, then colliders, then the bodies
    // they refer to. Keep this order when adding members.
    std::unique_ptr<RigidBody> chassis;
    std::array<std::unique_ptr<RigidBody>, 4> hubs;
    std::array<std::unique_ptr<RigidBody>, 4> wheels;
    std::vector<std::unique_ptr<Collider>> colliders;
    std::array<std::unique_ptr<SixAxisJoint>, 4> suspensions;
    std::array<std::unique_ptr<HingeJoint>, 4> axles;
};

// Trucks start with their wheel bottoms 0.2 m above the ground and roll towards +z, away from the
// boxes, which all lie at negative z.
struct BenchScene {
    explicit BenchScene(const RigTuning& tuning = {}) {
        for (int i = 0; i < 2; ++i) trucks.push_back(std::make_unique<TruckRig>(world, glm::vec3(8.0f * static_cast<float>(i), 1.6f, 0), tuning));
        for (int i = 0; i < 200; ++i) {
            // A grid of 20 columns and 10 rows, 2 m apart: i = 199 lands at x = 19, z = -28. At y
            // = 0.5 the boxes, 0.5 m in half extent, start touching the ground.
            const glm::vec3 p{static_cast<float>(i % 20) * 2.0f - 19, 0.5f, -10.0f - static_cast<float>(i / 20) * 2.0f};
            boxes.push_back(std::make_unique<RigidBody>(world, RigidBodySettings{.mass = 20, .position = p}));
            boxColliders.push_back(std::make_unique<BoxCollider>(world, glm::vec3(0.5f), ColliderSettings{.body = boxes.back().get()}));
        }
    }
    // Declared first so that it outlives the ground, trucks and boxes, which are all built on a
    // reference to it.
    PhysicsWorld world;
    PlaneCollider ground{world};
    std::vector<std::unique_ptr<TruckRig>> trucks;
    std::vector<std::unique_ptr<RigidBody>> boxes;
    std::vector<std::unique_ptr<Collider>> boxColliders;
};

void BM_StepTwoTrucksAnd200Boxes(benchmark::State& state) {
    BenchScene scene;
    for (auto& truck : scene.trucks) truck->drive(150); // +x spin rolls the wheels towards +z
    // 150 steps of 0.02 s are 3 s, long enough to pass the sleep delay before timing begins.
    for (int i = 0; i < 150; ++i) scene.world.step();   // boxes fall asleep after 2 s
    for (auto _ : state) scene.world.step();
    int sleeping = 0;
    for (auto& box : scene.boxes) sleeping += box->isSleeping() ? 1 : 0;
    // Reported so that a reader can check that the boxes really slept; were they awake, the timing
    // would mean something else.
    state.counters["sleeping_boxes"] = sleeping;
}
BENCHMARK(BM_StepTwoTrucksAnd200Boxes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StepTwoTrucksAnd200AwakeBoxes(benchmark::State& state) {
    BenchScene scene;
    // Set before the warm-up, so no box can drop off during it. The trucks are not driven here,
    // and their motors hold the wheels at zero speed.
    for (auto& box : scene.boxes) box->setCanSleep(false);
    for (int i = 0; i < 150; ++i) scene.world.step();
    for (auto _ : state) scene.world.step();
}
BENCHMARK(BM_StepTwoTrucksAnd200AwakeBoxes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A truck falling 1 m (wheel bottoms 1 m above the ground): vertical force on each wheel
// (contact impulse / step) per step from first touch, and the suspension's state.
void reportDrop(const RigTuning& tuning, bool table) {
    PhysicsWorld world;
    PlaneCollider ground(world);
    // That is 2.4 m: the wheel centres hang 0.5 m lower at 1.9 m, and their bottoms another 0.9 m
    // lower at 1.0 m.
    const float height = 1.0f + wheelRadius + 0.5f; // chassis centre with wheel bottoms 1 m up
    TruckRig truck(world, {0, height, 0}, tuning);
    truck.chassis->setCanSleep(false); // sleeping pairs report no impulse
    const float dt = world.settings().fixedStep;
    int touched = -1;
    float peak = 0, lockedDrift = 0, lowest = 1e9f, restForce = 0, restTravel = 0;
    std::array<float, 4> forces{};
    if (table) std::printf("step  t(s)   wheel forces N (FL FR RL RR)        chassis y  spring travel\n");
    for (int step = 0; step < 250; ++step) {
        world.step();
        forces.fill(0);
        for (const ContactReport& r : world.contacts()) {
            for (int i = 0; i < 4; ++i) {
                // A report gives the impulse as its first body receives it, so the sign flips when
                // the wheel is the other body. Contacts are summed per wheel, and dividing by the
                // step gives the mean force: 7.26 N·s over 0.02 s is 363 N.
                if (r.otherBody == truck.wheels[i].get()) forces[i] += -r.impulse.y / dt;
                if (r.body == truck.wheels[i].get()) forces[i] += r.impulse.y / dt;
            }
        }
        const float total = forces[0] + forces[1] + forces[2] + forces[3];
        if (touched < 0 && total > 0) touched = step;
        for (float f : forces) peak = std::max(peak, f);
        for (auto& s : truck.suspensions) {
            // The y part is the spring travel; x and z should stay near zero, so their largest
            // size is the joint's error.
            const glm::vec3 rel = s->relativePosition();
            lockedDrift = std::max({lockedDrift, std::abs(rel.x), std::abs(rel.z)});
        }
        lowest = std::min(lowest, truck.chassis->position().y);
        if (step == 150) { // resting, before the truck may fall asleep
            restForce = forces[0];
            restTravel = truck.suspensions[0]->relativePosition().y;
        }
        // Prints the 20 steps starting at first touch, then the resting state at step 150. The
        // time shown is the end of the step, hence step + 1.
        if (table && touched >= 0 && (step - touched < 20 || step == 150)) {
            std::printf("%4d  %5.2f  %8.0f %8.0f %8.0f %8.0f   %8.3f  %8.3f\n", step, static_cast<float>(step + 1) * dt,
                        forces[0], forces[1], forces[2], forces[3], truck.chassis->position().y,
                        truck.suspensions[0]->relativePosition().y);
        }
    }
    // A quarter of the whole rig's weight, 148 * 9.81 / 4 = 363 N, to compare with the rest force.
    const float weight = (chassisMass + 4 * (hubMass + wheelMass)) * 9.81f / 4;
    std::printf("spring %6.0f N/m damper %4.0f: peak wheel force %6.0f N (static share %4.0f N), rest "
                "force %4.0f N, rest travel %.3f m, lowest chassis %.2f m, locked-axis drift %.4f m\n",
                tuning.spring, tuning.damper, peak, weight, restForce, restTravel, lowest, lockedDrift);
}

} // namespace

int main(int argc, char** argv) {
    reportDrop({}, true);
    for (float spring : {2000.0f, 6000.0f, 20000.0f, 60000.0f}) {
        // Critical damping grows with the square root of stiffness, so scaling the damper likewise
        // keeps the damping ratio of the default rig: 6000 N/m gets 150 * sqrt(10) = 474 N·s/m.
        reportDrop({.spring = spring, .damper = 150 * std::sqrt(spring / 600)}, false);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
