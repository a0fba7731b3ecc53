#pragma once
// A stand-in run for component tests: it records what it is told and asks nothing.
#include "common/ModeSettings.h"
#include "common/RunContract.h"

#include <string>
#include <vector>

namespace cf::test {

class RecordingRun : public RunContract {
public:
    explicit RecordingRun(Scene& scene) : scene_(scene) { attach(scene, this); }
    ~RecordingRun() override { attach(scene_, nullptr); }

    ModeSettings settings;
    std::vector<TruckEvent> events;
    int trickPoints = 0;
    std::string trickLabel;
    std::optional<PlayArea> area;

    const ModeSettings& mode() const override { return settings; }
    bool hasEnded() const override { return false; }
    void endRun() override {}
    void truckReported(const GameObject&, TruckEvent event) override { events.push_back(event); }
    void addClockSeconds(float) override {}
    void countSmashBlock() override {}
    void countSmashedBlock(const vec3&, const vec3&) override {}
    std::vector<TruckListing> truckListings() const override { return {}; }
    float playerResult(ResultScore) const override { return 0; }
    int smashBlocksInRun() const override { return 0; }
    std::optional<PlayArea> playArea() const override { return area; }
    void leaveRun() override {}
    void awardTrickPoints(int points, const std::string& label) override {
        trickPoints += points;
        trickLabel = label;
    }
    bool payReward(float, int) override { return true; }

private:
    Scene& scene_;
};

} // namespace cf::test
