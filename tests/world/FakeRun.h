/*
 * Attaches itself to a scene while it lives, so that code asking the scene for its run reaches
 * this object. Reports of smashed blocks, clock seconds and the run's end land in public fields,
 * which a test can also set beforehand; the other calls do nothing or give fixed answers.
 */
#pragma once
// A run that records what the world reports to it, for props and generators tested without
// the run controller.
#include "common/ModeSettings.h"
#include "common/RunContract.h"

#include <string>
#include <vector>

namespace cf::test {

class FakeRun : public RunContract {
public:
    explicit FakeRun(Scene& scene) : scene_(scene) { attach(scene, this); }
    // The scene has to outlive this object; detaching keeps it from holding a dangling pointer.
    ~FakeRun() override { attach(scene_, nullptr); }

    ModeSettings settings;
    int blocks = 0;
    std::vector<vec3> smashedAt, smashedRotation;
    float clockSeconds = 0;
    bool ended = false;

    const ModeSettings& mode() const override { return settings; }
    bool hasEnded() const override { return ended; }
    void endRun() override { ended = true; }
    void truckReported(const GameObject&, TruckEvent) override {}
    void addClockSeconds(float seconds) override { clockSeconds += seconds; }
    void countSmashBlock() override { ++blocks; }
    void countSmashedBlock(const vec3& position, const vec3& eulerDegrees) override {
        smashedAt.push_back(position);
        smashedRotation.push_back(eulerDegrees);
    }
    std::vector<TruckListing> truckListings() const override { return {}; }
    // Whatever score is asked for, the answer is the number of recorded positions, not `blocks`.
    float playerResult(ResultScore) const override { return static_cast<float>(smashedAt.size()); }
    int smashBlocksInRun() const override { return blocks; }
    std::optional<PlayArea> playArea() const override { return std::nullopt; }
    void leaveRun() override {}
    void awardTrickPoints(int, const std::string&) override {}
    bool payReward(float, int) override { return true; }

private:
    Scene& scene_;
};

} // namespace cf::test
