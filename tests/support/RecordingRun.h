/*
 * Stands in for a run, so that components which report to one can be tested without the game flow.
 * It attaches itself to a scene for its own lifetime; calls from components then land in public
 * fields, which a test reads afterwards or sets beforehand to choose the answers.
 */
#pragma once
// A stand-in run for component tests: it records what it is told and asks nothing.
#include "common/ModeSettings.h"
#include "common/RunContract.h"

#include <string>
#include <vector>

namespace cf::test {

class RecordingRun : public RunContract {
public:
    // The scene is held by reference and used again on destruction, so it must outlive this
    // object.
    explicit RecordingRun(Scene& scene) : scene_(scene) { attach(scene, this); }
    ~RecordingRun() override { attach(scene_, nullptr); }

    ModeSettings settings;
    std::vector<TruckEvent> events;
    int trickPoints = 0;
    std::string trickLabel;
    std::optional<PlayArea> area;
    int blocks = 0;
    // Filled together: the same index in both describes one smashed block.
    std::vector<vec3> smashedAt, smashedRotation;
    float clockSeconds = 0;
    bool ended = false;

    const ModeSettings& mode() const override { return settings; }
    bool hasEnded() const override { return ended; }
    void endRun() override { ended = true; }
    void truckReported(const GameObject&, TruckEvent event) override { events.push_back(event); }
    void addClockSeconds(float seconds) override { clockSeconds += seconds; }
    void countSmashBlock() override { ++blocks; }
    void countSmashedBlock(const vec3& position, const vec3& eulerDegrees) override {
        smashedAt.push_back(position);
        smashedRotation.push_back(eulerDegrees);
    }
    std::vector<TruckListing> truckListings() const override { return {}; }
    int stadiumCount() const override { return 0; }
    // Whichever score is asked for, the answer is the number of smashed blocks.
    float playerResult(ResultScore) const override { return static_cast<float>(smashedAt.size()); }
    int smashBlocksInRun() const override { return blocks; }
    std::optional<PlayArea> playArea() const override { return area; }
    void leaveRun() override {}
    void playScene(int) override {}
    void awardTrickPoints(int points, const std::string& label) override {
        trickPoints += points;
        trickLabel = label;
    }
    // Reports success without recording the amount.
    bool payReward(float, int) override { return true; }

private:
    Scene& scene_;
};

} // namespace cf::test
