// The truck controller's rules, on a real jointed truck in a headless scene.
#include "TruckTestScene.h"

#include "support/Drivers.h"
#include "truck/TrickDetector.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

class ControllerTest : public ::testing::Test {
protected:
    TruckTestScene world;
    // Must stay below the world: members are initialised in order of declaration, and the truck is
    // spawned in that world.
    MonsterTruckController& truck = world.spawn();
};

TEST_F(ControllerTest, GasEasesUpAtItsRateAndFallsBackAtTheEngineBrakeRate) {
    driverOf(truck).gasSensitivity = 1;
    driverOf(truck).engineBrakeSensitivity = 0.8f;
    driverOf(truck).onGas(true);
    // 25 steps of 0.02 s at a rate of 1 per second give 0.5. On release below, the same half
    // second at 0.8 takes off 0.4, leaving 0.6.
    world.step(25);
    EXPECT_NEAR(driverOf(truck).gas, 0.5f, 1e-4f);
    world.step(25);
    EXPECT_NEAR(driverOf(truck).gas, 1, 1e-5f); // 50 steps of 0.02f fall short of 1 by float rounding
    world.step(1);
    EXPECT_EQ(driverOf(truck).gas, 1);
    driverOf(truck).onGas(false);
    world.step(25);
    EXPECT_NEAR(driverOf(truck).gas, 0.6f, 1e-4f);
}

TEST_F(ControllerTest, BrakeControlHoldsGasBelowZeroUnlessGasIsHeld) {
    driverOf(truck).onBrake(1);
    // The value is set by the call itself, before any step. The ten steps that follow must not
    // ease it back to 0 while the brake is held.
    EXPECT_FLOAT_EQ(driverOf(truck).gas, -0.7f);
    world.step(10);
    EXPECT_FLOAT_EQ(driverOf(truck).gas, -0.7f);
    driverOf(truck).onGas(true);
    world.step(10);
    EXPECT_GT(driverOf(truck).gas, -0.7f);
    driverOf(truck).onGas(false);
    driverOf(truck).onBrake(0);
    // Letting go of the brake clears the gas at once, again without a step.
    EXPECT_FLOAT_EQ(driverOf(truck).gas, 0);
}

TEST_F(ControllerTest, RightWinsOverLeftAndSteeringReturnsAtItsOwnRate) {
    driverOf(truck).turnSensitivity = 2;
    driverOf(truck).returnSensitivity = 3;
    driverOf(truck).turnLeft(true);
    driverOf(truck).turnRight(true);
    world.step(10);
    // Right is positive: 10 steps of 0.02 s at 2 per second give 0.4. After release, 5 steps at 3
    // per second take off 0.3, leaving 0.1.
    EXPECT_NEAR(driverOf(truck).turn, 0.4f, 1e-4f);
    driverOf(truck).turnLeft(false);
    driverOf(truck).turnRight(false);
    world.step(5);
    EXPECT_NEAR(driverOf(truck).turn, 0.1f, 1e-4f);
    // Tilt steering writes turn directly; the step eases it back towards 0.
    driverOf(truck).onTurn(-0.5f);
    world.step(1);
    // One step back at 3 per second is 0.06, so -0.5 becomes -0.44.
    EXPECT_NEAR(driverOf(truck).turn, -0.44f, 1e-4f);
}

TEST_F(ControllerTest, KeyboardAxesAddToTheTouchValues) {
    // At 100 per second a single step would add 2, so the gas is at its limit of 1 straight away.
    driverOf(truck).gasSensitivity = 100;
    driverOf(truck).onGas(true);
    world.input().overrideAxis("Vertical", 1);
    world.step(2);
    // Touch gas 1 plus axis 1: the sum is not clamped to 1, and the wheels' target speed doubles
    // with it.
    EXPECT_FLOAT_EQ(truck.effectiveThrottle(), 2);
    for (HingeJointComponent* wheel : truck.wheelJoints) {
        EXPECT_FLOAT_EQ(wheel->motor().targetVelocity, 2 * truck.angularSpeed);
        EXPECT_FLOAT_EQ(wheel->motor().force, truck.torque);
    }
}

TEST_F(ControllerTest, MotorForceIsZeroAtSmallThrottleOrWithJump) {
    struct Case {
        float vertical, jump;
        bool driven, locked;
    };
    // The pairs sit on either side of the limits: a throttle of 0.05 gives no force and 0.06 does;
    // a jump of 0.09 leaves the force on and 0.1 cuts it. Locking needs more jump than that, as
    // 0.1 leaves the wheel free and 0.5 locks it.
    for (const Case c : {Case{0.05f, 0, false, false}, Case{0.06f, 0, true, false}, Case{1, 0.09f, true, false},
                         Case{1, 0.1f, false, false}, Case{1, 0.5f, false, true}}) {
        // Both axes are set for each case, because the truck is shared and an override would
        // otherwise carry over.
        world.input().overrideAxis("Vertical", c.vertical);
        world.input().overrideAxis("Jump", c.jump);
        world.step(1);
        SCOPED_TRACE("vertical " + std::to_string(c.vertical) + " jump " + std::to_string(c.jump));
        EXPECT_EQ(truck.wheelJoints[0]->motor().force, c.driven ? truck.torque : 0);
        EXPECT_EQ(truck.wheelJoints[0]->isSpinLocked(), c.locked);
    }
}

TEST_F(ControllerTest, AnEngineThatIsOffLocksTheWheels) {
    // Shows the wheel free with the engine on, so the lock seen later comes from switching it off.
    world.step(1);
    EXPECT_FALSE(truck.wheelJoints[3]->isSpinLocked());
    truck.TurnOnOff(false);
    world.step(1);
    for (HingeJointComponent* wheel : truck.wheelJoints) EXPECT_TRUE(wheel->isSpinLocked());
    world.seconds(0.5f);
    EXPECT_FALSE(truck.mySound->activeSelf()) << "silent once the sound has died away";
}

TEST_F(ControllerTest, RearOnlyDriveAndBrakeLeaveTheFrontWheelsAlone) {
    truck.allWheelDrive = false;
    truck.allWheelBrake = false;
    // Wheels 0 and 1 are the front pair. They get a motor setting and a lock that the controller
    // would not choose here, so any write to them shows.
    HingeMotor untouched{.targetVelocity = 12, .force = 3, .freeSpin = false};
    truck.wheelJoints[0]->setMotor(untouched);
    truck.wheelJoints[1]->setSpinLocked(true);
    driverOf(truck).onRealBrake(-1); // brake = 1: locks
    world.input().overrideAxis("Vertical", 1);
    world.step(1);
    EXPECT_EQ(truck.wheelJoints[0]->motor().targetVelocity, 12);
    EXPECT_EQ(truck.wheelJoints[0]->motor().force, 3);
    EXPECT_TRUE(truck.wheelJoints[1]->isSpinLocked());
    EXPECT_FALSE(truck.wheelJoints[0]->isSpinLocked());
    // The rear motor still gets its target from the throttle, even though the brake locks the same
    // wheel.
    EXPECT_FLOAT_EQ(truck.wheelJoints[2]->motor().targetVelocity, truck.angularSpeed);
    EXPECT_TRUE(truck.wheelJoints[2]->isSpinLocked());
    EXPECT_TRUE(truck.wheelJoints[3]->isSpinLocked());
}

TEST_F(ControllerTest, RunningOutOfFuelIsHandledOnce) {
    truck.considerFuel = true;
    truck.fuelAmount = 0.001f;
    driverOf(truck).gasSensitivity = 100;
    driverOf(truck).onGas(true);
    world.step(1); // revs are 0 until the first frame step: this step still drives
    world.step(2);
    EXPECT_FALSE(truck.isOn());
    EXPECT_EQ(truck.torque, 0);
    EXPECT_EQ(truck.angularSpeed, 0);
    EXPECT_EQ(truck.fuelAmount, 0);
    // The driver never touched the brake; running dry applies it in full.
    EXPECT_EQ(truck.driverInput().brake, 1);
    for (HingeJointComponent* wheel : truck.wheelJoints) {
        EXPECT_FALSE(wheel->useMotor());
        EXPECT_TRUE(wheel->isSpinLocked());
    }
    truck.torque = 5; // a second exhaustion would zero it again
    world.step(3);
    EXPECT_EQ(truck.torque, 5);
}

TEST_F(ControllerTest, ResetFromTheRoofStandsTheTruckUpWithTheSameHeading) {
    Transform& t = truck.transform();
    t.setPosition(vec3(3, 1.8f, 4));
    t.setRotation(fromEuler(vec3(0, 40, 180)));
    // 75 steps for the truck to drop and settle on its roof before its pose is recorded.
    world.seconds(1.5f);
    ASSERT_LT(t.up().y, -0.8f) << "the truck should lie on its roof";
    EXPECT_FALSE(truck.grounded());
    const vec3 before = t.position();
    const float heading = t.eulerAngles().y;
    truck.reset();
    // No step runs between the reset and these checks, so the one metre lift, the upright pose and
    // the zero velocity are the reset's own work, not the physics'.
    EXPECT_NEAR(t.position().y, before.y + 1, 1e-4f);
    EXPECT_NEAR(t.up().y, 1, 1e-5f);
    // The difference is taken as an angle, so that headings of 359.99 and 0 count as close.
    EXPECT_NEAR(deltaAngle(t.eulerAngles().y, heading), 0, 0.01f);
    EXPECT_EQ(truck.chassis()->velocity(), vec3(0));
    auto* tricks = truck.gameObject().getComponent<TrickDetector>();
    EXPECT_FALSE(tricks->shouldDetect);
    EXPECT_TRUE(tricks->resetting);
    // Time to fall from the raised position and come to rest on the wheels.
    world.seconds(2);
    EXPECT_GT(t.up().y, 0.9f);
    EXPECT_TRUE(truck.grounded());
}

TEST_F(ControllerTest, NoDownForceUpsideDown) {
    world.seconds(1);
    EXPECT_TRUE(truck.grounded());
    // The truck is flipped where it stands, and one step is enough for it to stop counting as
    // grounded.
    truck.transform().setRotation(fromEuler(vec3(0, 0, 180)));
    world.step(1);
    EXPECT_FALSE(truck.grounded());
}

// Held through a long flight, the side-on road's lean tips the nose its way but never spins the
// truck onto its roof or its nose.
TEST(ControllerLean, AHeldLeanInTheAirStopsShortOfTurningTheTruckOver) {
    const struct {
        const char* pedal;
        float noseUpSign; // the way the pedal leans the nose
    } cases[] = {{"gas", 1}, {"brake", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pedal);
        // Each pedal gets a new world, so the second lean does not start from the first one's pose
        // or spin.
        TruckTestScene world(0); // no gravity: a flight that does not end
        MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(0, 50, 0));
        truck.pitchTorque = 1;
        if (c.noseUpSign > 0) driverOf(truck).onGas(true);
        else driverOf(truck).onRealBrake(-1);
        float most = 0; // deg the nose turned the pedal's way
        // 300 steps are 6 s of holding the pedal.
        for (int i = 0; i < 300; ++i) {
            world.step();
            // The height of the unit forward vector is the sine of the nose's angle. Rounding can
            // push it just past 1, where asin would return NaN, hence the clamp.
            const float noseUp = glm::degrees(std::asin(std::clamp(truck.transform().forward().y, -1.0f, 1.0f)));
            // The sign lets both pedals share the limits below: a nose 35 degrees down under the
            // brake counts as 35.
            most = std::max(most, noseUp * c.noseUpSign);
            // Checked on each step, because the nose angle peaks at 90 and falls again past the
            // vertical, so by itself it could not show that the truck went over.
            ASSERT_GT(truck.transform().up().y, 0) << "turned over after " << i << " steps";
        }
        EXPECT_GT(most, 30) << "the lean still leans";
        // Leaves 10 degrees for overshoot beyond the limit.
        EXPECT_LT(most, truck.leanLimit + 10) << "it holds near its limit";
    }
}

} // namespace
} // namespace cf::test
