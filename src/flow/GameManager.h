#pragma once
#include "common/ModeSettings.h"
#include "common/RunContract.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "flow/AdRewards.h"
#include "flow/Garage.h"
#include "flow/RunController.h"
#include "flow/SceneFlow.h"
#include "flow/SceneRefs.h"
#include "flow/TruckCatalogue.h"
#include "flow/Wallet.h"
#include "ui/AdService.h"

#include <optional>
#include <string>

namespace cf {

class WeatherManager;

// The component on "GAME_MANAGER" that scenes and scripts know. It reads the scene's
// references and hands its published operations to its parts: the garage, the run and the
// scene flow, and the rewards outside play. The selection that survives scene changes is
// `selection()`.
class GameManager : public Component, public RunContract, public RewardReceiver {
public:
    // The scene's game manager on "GAME_MANAGER", if it has one.
    static GameManager* of(const Scene& scene);

    SceneRefs refs;
    TruckCatalogue catalogue;
    ObjectRef activeTruck; // the player's truck in this scene: on the garage stand, or driving
    Garage garage{*this};
    RunController run{*this};
    SceneFlow flow{*this};
    AdRewards ads{*this};

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void awake() override;
    void onDestroy() override;
    void start() override;
    void update() override {
        run.update();
        ads.update();
    }
    void fixedUpdate() override { run.fixedUpdate(); }

    // The run's contract.
    const ModeSettings& mode() const override;
    bool hasEnded() const override { return run.ended; }
    void endRun() override { run.startEndRoutine(); }
    void truckReported(const GameObject& truck, TruckEvent event) override { run.truckReported(truck, event); }
    void addClockSeconds(float seconds) override { run.addClockSeconds(seconds); }
    void countSmashBlock() override { run.addSmashBlockCount(); }
    void countSmashedBlock(const vec3& position, const vec3& eulerDegrees) override {
        run.addSmashedBlockCount(position, eulerDegrees);
    }
    bool payReward(float amount, int unlocksEvent) override;
    void awardTrickPoints(int points, const std::string& label) override { run.awardTrickPoints(points, label); }
    std::optional<PlayArea> playArea() const override { return run.playArea(); }
    void leaveRun() override { flow.quitBtn(); }
    void playScene(int buildIndex) override { flow.playScene(buildIndex); }
    std::vector<TruckListing> truckListings() const override;
    int stadiumCount() const override { return static_cast<int>(refs.stadiums.size()); }
    float playerResult(ResultScore kind) const override { return run.playerResult(kind); }
    int smashBlocksInRun() const override { return run.complessiveSmashBoxes; }

    // Rewards outside play.
    void setAdType(int i) override { ads.setAdType(i); }
    void rewardAd() override { ads.rewardAd(); }
    bool payOneTimeReward(float amount, const std::string& doneKey) override {
        return ads.payOneTimeReward(amount, doneKey);
    }

    Wallet wallet() const;
    void updateMoneyLabel();
    // The mode settings of the selected mode, if it names one.
    const std::optional<ModeSettings>& selectedMode() const;
    WeatherManager* weather() const;
    // The time of day, fog and rain of the selection, on the stadium in use.
    void applyWeather() const;
    void renderReflectionProbe() const;

private:
    mutable std::optional<ModeSettings> mode_;
    mutable int modeFor_ = -1;
};

} // namespace cf
