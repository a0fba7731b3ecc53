/*
 * Builds a ModeSettings from a mode's JSON file and tells whether a run uses the generated
 * stadium. load turns the mode number into a path, opens that document and reads it field by field
 * over the struct's defaults. A mode file therefore needs to name only what differs from those
 * defaults, and changing a default in the header changes each mode that leaves the field out.
 */
#include "common/ModeSettings.h"

#include "common/DataFields.h"
#include "common/GameMode.h"
#include "engine/core/Assets.h"

namespace cf {

bool ModeSettings::runsInGeneratedStadium(int stadiumIndex) const {
    switch (world) {
    case RunWorld::TarmacStadium: return true;
    // With fixedStadiums on, only index 1 gives true, so 0 or 2 gives false; with it off, the
    // index no longer matters.
    case RunWorld::Stadium: return !fixedStadiums || stadiumIndex == 1;
    default: return false;
    }
}

std::optional<ModeSettings> ModeSettings::load(Assets& assets, int mode) {
    const std::string path = modeSettingsPath(mode);
    // An unknown mode returns before any document is asked for, so callers must test the result
    // before using it.
    if (path.empty()) return std::nullopt;
    // The "assets/" prefix serves only the error messages; the document itself is looked up
    // without it.
    const DataFields r(assets.document(path), "assets/" + path);
    ModeSettings m;
    r.read("name", m.name);
    r.read("gravity", m.gravity);
    r.read("considerFuel", m.considerFuel);
    r.read("pitchTorque", m.pitchTorque);
    r.read("sidePlane", m.sidePlane);
    r.read("damage", m.damage);
    r.read("damageMultiplier", m.damageMultiplier);
    r.read("opponentDamageMultiplier", m.opponentDamageMultiplier);
    // The text must match a listed name exactly, case included: "Stadium" throws, while an absent,
    // null or empty value keeps the default. A new enum value can't be chosen from a file until it
    // is listed here.
    r.choice("world", m.world,
             {{"stadium", RunWorld::Stadium}, {"tarmacStadium", RunWorld::TarmacStadium},
              {"hillRoad", RunWorld::HillRoad}, {"city", RunWorld::City}});
    // Matters only when the world is "stadium"; runsInGeneratedStadium and usesChosenStadium
    // ignore it for the other worlds.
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
    // These names differ from playerScore's: "raceTimes" stands where the player has "clockTime",
    // and "distance" is not accepted.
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
