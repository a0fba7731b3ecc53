#include "common/ModeSettings.h"

#include "common/GameMode.h"
#include "engine/core/Assets.h"

#include <initializer_list>
#include <utility>

namespace cf {
namespace {

// Reads the fields of one mode file; a field that is absent keeps its default, one of the
// wrong type is an AssetError naming the file and the field.
class ModeReader {
public:
    ModeReader(const Json& doc, std::string file) : doc_(doc), file_(std::move(file)) {}

    template <class T> void read(const char* key, T& value) const {
        const auto it = doc_.find(key);
        if (it == doc_.end() || it->is_null()) return;
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) fail(key, "must be true or false");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) fail(key, "must be a text");
        } else {
            if (!it->is_number()) fail(key, "must be a number");
        }
        value = it->get<T>();
    }

    template <class E> void choice(const char* key, E& value, std::initializer_list<std::pair<const char*, E>> choices) const {
        std::string text;
        read(key, text);
        if (text.empty()) return;
        for (const auto& [name, e] : choices)
            if (text == name) {
                value = e;
                return;
            }
        fail(key, "names no known choice");
    }

private:
    [[noreturn]] void fail(const char* key, const std::string& what) const {
        throw AssetError("assets/" + file_ + ": '" + key + "' " + what);
    }
    const Json& doc_;
    std::string file_;
};

} // namespace

std::optional<ModeSettings> ModeSettings::load(Assets& assets, int mode) {
    const std::string path = modeSettingsPath(mode);
    if (path.empty()) return std::nullopt;
    const ModeReader r(assets.document(path), path);
    ModeSettings m;
    r.read("name", m.name);
    r.read("gravity", m.gravity);
    r.read("considerFuel", m.considerFuel);
    r.read("pitchTorque", m.pitchTorque);
    r.read("sidePlane", m.sidePlane);
    r.read("damage", m.damage);
    r.read("damageMultiplier", m.damageMultiplier);
    r.read("opponentDamageMultiplier", m.opponentDamageMultiplier);
    r.choice("world", m.world,
             {{"stadium", RunWorld::Stadium}, {"tarmacStadium", RunWorld::TarmacStadium},
              {"hillRoad", RunWorld::HillRoad}, {"city", RunWorld::City}});
    r.read("fixedStadiums", m.fixedStadiums);
    r.choice("stadiumElements", m.stadiumElements,
             {{"freestyle", StadiumElements::Freestyle}, {"smashAttack", StadiumElements::SmashAttack},
              {"none", StadiumElements::None}});
    r.read("raceTrack", m.raceTrack);
    r.read("opponent", m.opponent);
    r.read("stadiumIntro", m.stadiumIntro);
    r.read("introTitle", m.introTitle);
    r.read("clockStart", m.clockStart);
    r.read("clockCountsDown", m.clockCountsDown);
    r.read("clockShowsDistance", m.clockShowsDistance);
    r.read("clockLabel", m.clockLabel);
    r.read("detectTricks", m.detectTricks);
    r.read("trickPointsTarget", m.trickPointsTarget);
    r.read("trickDash", m.trickDash);
    r.read("smashDash", m.smashDash);
    r.read("fuelGauge", m.fuelGauge);
    r.read("steeringControls", m.steeringControls);
    r.read("blueMoonlight", m.blueMoonlight);
    r.read("endsOnClock", m.endsOnClock);
    r.read("endsOnFuelOut", m.endsOnFuelOut);
    r.read("endsOnTipOver", m.endsOnTipOver);
    r.read("endsOnWreck", m.endsOnWreck);
    r.read("endsOnLastCheckpoint", m.endsOnLastCheckpoint);
    r.read("endsOnAllBlocks", m.endsOnAllBlocks);
    r.read("borderCameraAtEnd", m.borderCameraAtEnd);
    r.read("replayAtEnd", m.replayAtEnd);
    r.choice("playerScore", m.playerScore,
             {{"none", ResultScore::None}, {"trickPoints", ResultScore::TrickPoints},
              {"smashedBlocks", ResultScore::SmashedBlocks}, {"clockTime", ResultScore::ClockTime},
              {"distance", ResultScore::Distance}});
    r.choice("opponentScores", m.opponentScores,
             {{"none", OpponentScores::None}, {"trickPoints", OpponentScores::TrickPoints},
              {"raceTimes", OpponentScores::RaceTimes}, {"smashedBlocks", OpponentScores::SmashedBlocks}});
    r.read("scoreType", m.scoreType);
    r.read("orderType", m.orderType);
    r.choice("reward", m.reward,
             {{"rank", Reward::Rank}, {"raceRank", Reward::RaceRank}, {"collectedCredits", Reward::CollectedCredits}});
    return m;
}

} // namespace cf
