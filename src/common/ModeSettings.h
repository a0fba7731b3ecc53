#pragma once
#include <optional>
#include <string>

namespace cf {

class Assets;

// How the run ends and how its result is scored, per mode.
enum class ResultScore { None, TrickPoints, SmashedBlocks, ClockTime, Distance };
enum class OpponentScores { None, TrickPoints, RaceTimes, SmashedBlocks };
enum class Reward { Rank, RaceRank, CollectedCredits };
// The ground a run drives on.
enum class RunWorld { Stadium, TarmacStadium, HillRoad, City };
// What the procedural stadium places inside its ring.
enum class StadiumElements { Freestyle, SmashAttack, None };

// The tuning of one game mode, read from its file under assets/modes/. The run reads it at
// set-up; nothing else in the game decides by mode.
struct ModeSettings {
    std::string name;            // shown to the player
    // Physics and truck.
    float gravity = -13;         // m/s², along y
    bool considerFuel = false;   // the truck burns fuel
    float pitchTorque = 0;       // rad/s² of pitch per unit of throttle or brake (0: none)
    bool sidePlane = false;      // the chassis moves only in the y-z plane
    bool damage = false;         // contacts damage the truck whatever the settings say
    float damageMultiplier = 1;
    float opponentDamageMultiplier = 1; // the opponent's, where the mode damages trucks
    // World and start.
    RunWorld world = RunWorld::Stadium;
    bool fixedStadiums = true;   // the chosen fixed stadium is used (else the procedural one)
    StadiumElements stadiumElements = StadiumElements::Freestyle;
    bool raceTrack = false;      // checkpoints to pass in order
    bool opponent = false;       // a computer-driven truck joins
    bool stadiumIntro = true;    // the camera glides along the stands before the countdown
    std::string introTitle;      // shown in the intro in place of the stadium's name
    // Clock.
    float clockStart = 0;        // s
    bool clockCountsDown = false;
    bool clockShowsDistance = false; // the clock label shows metres driven instead of time
    std::string clockLabel = "00:00"; // before the clock first runs
    // Scoring during the run.
    bool detectTricks = false;
    int trickPointsTarget = 0;   // points that earn the bonus time; 0: none
    // HUD and controls.
    bool trickDash = true, smashDash = false;
    bool fuelGauge = false;      // the trick dash shows the fuel instead
    bool steeringControls = true; // camera, reset, steering and replay controls are shown
    bool blueMoonlight = false;  // evening and night without stadium lamps
    // The end.
    bool endsOnClock = false, endsOnFuelOut = false, endsOnTipOver = false, endsOnWreck = false;
    bool endsOnLastCheckpoint = false, endsOnAllBlocks = false;
    bool borderCameraAtEnd = false; // the end cycles to the stands' view
    bool replayAtEnd = true;
    // Results.
    ResultScore playerScore = ResultScore::None;
    OpponentScores opponentScores = OpponentScores::None;
    int scoreType = 0;           // 1: whole numbers; otherwise times
    int orderType = 0;           // 0: ascending; otherwise descending
    Reward reward = Reward::Rank;

    // Whether a run drives in the generated stadium when the garage's stadium `stadiumIndex` is
    // chosen: index 1 is the generated one, and some modes always generate theirs.
    bool runsInGeneratedStadium(int stadiumIndex) const;
    // Whether the run drives in a stadium at all (not on the hill road or in the city).
    bool drivesInStadium() const { return world == RunWorld::Stadium || world == RunWorld::TarmacStadium; }
    // Whether the garage's stadium choice decides where the run drives.
    bool usesChosenStadium() const { return world == RunWorld::Stadium && fixedStadiums; }

    // The settings of `mode`, or none for a number that names no mode. Throws AssetError
    // for a broken file.
    static std::optional<ModeSettings> load(Assets& assets, int mode);
};

} // namespace cf
