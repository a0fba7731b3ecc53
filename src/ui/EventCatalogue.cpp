/*
 * Turns the career's JSON catalogue into checked event presets, draws the runs of one preset and
 * words its summary for the career panel. Loading refuses a pool too small for its event, and
 * drawing relies on that, since a drawn stadium leaves the pool. Stadium 1 is exempt in both
 * places, so the two rules must change together.
 */
#include "common/DataFields.h"
#include "common/GameMode.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/random/Random.h"
#include "ui/EventManager.h"

#include <algorithm>
#include <string>

namespace cf {
namespace {

// A pool of stadium indices, each one the garage has.
std::vector<int> stadiumPool(const DataFields& r, const char* key, int stadiumCount) {
    std::vector<int> pool = r.counts(key);
    for (int i : pool)
        if (i >= stadiumCount)
            r.fail(key, "holds " + std::to_string(i) + ", but the garage has " + std::to_string(stadiumCount) + " stadiums");
    return pool;
}

} // namespace

std::vector<EventPreset> loadEventCatalogue(Assets& assets, const std::string& path, int stadiumCount) {
    const Json& doc = assets.document(path);
    const std::string file = "assets/" + path;
    const auto events = doc.find("events");
    if (events == doc.end() || !events->is_array()) throw AssetError(file + ": 'events' must be a list");
    std::vector<EventPreset> out;
    for (const Json& event : *events) {
        // An event joins the list only after passing, so the list's size is the zero-based index
        // of the one being read.
        const std::string where = file + ", event " + std::to_string(out.size());
        if (!event.is_object()) throw AssetError(where + " must be an object");
        const DataFields r(event, where);
        EventPreset p;
        p.name = r.text("name");
        p.length = r.count("length");
        p.freestyle = r.flag("freestyle");
        p.race = r.flag("race");
        p.stadiums = stadiumPool(r, "stadiums", stadiumCount);
        p.price = r.numberFrom0("price");
        p.unlocksEventAtIndex = r.count("unlocksEventAtIndex");
        // Every draw uses a stadium up, the procedural one excepted.
        const bool keepsProcedural = std::find(p.stadiums.begin(), p.stadiums.end(), 1) != p.stadiums.end();
        // With length 3, the pool {0, 4} is refused while {1} passes, as stadium 1 can be drawn
        // repeatedly.
        if (p.stadiums.empty() || (!keepsProcedural && p.stadiums.size() < static_cast<size_t>(p.length)))
            throw AssetError(where + ": 'stadiums' must hold at least 'length' stadiums, or stadium 1");
        out.push_back(std::move(p));
    }
    return out;
}

// Runs come out grouped by draw: with both modes on, drawing 4 and then 0 gives 4 freestyle, 4
// race, 0 freestyle, 0 race.
EventRuns drawEventRuns(const EventPreset& preset, Random& random) {
    constexpr int proceduralStadium = 1;
    EventRuns runs;
    std::vector<int> pool = preset.stadiums;
    bool smashPlaced = false;
    auto add = [&runs](int stadium, int mode) {
        runs.stadiums.push_back(stadium);
        runs.gameModes.push_back(mode);
    };
    // The catalogue's check keeps the pool from running dry; a preset made in code may not.
    for (int draw = 0; draw < preset.length && !pool.empty(); ++draw) {
        const int idx = random.randomInt(0, static_cast<int>(pool.size()));
        const int stadium = pool[static_cast<size_t>(idx)];
        if (preset.freestyle) add(stadium, GameMode::Freestyle);
        if (preset.race) add(stadium, GameMode::Race);
        // At most one smash run joins an event, on top of its regular runs. The upper bound is
        // exclusive, so a 2 needs a length of at least 3; at 3, each draw has one chance in three
        // until it hits.
        if (!smashPlaced && random.randomInt(0, preset.length) == 2) {
            add(proceduralStadium, GameMode::SmashAttack);
            smashPlaced = true;
        }
        // Removes the drawn entry alone, so a stadium listed twice can still come up twice.
        if (stadium != proceduralStadium) pool.erase(pool.begin() + idx);
    }
    return runs;
}

std::string eventSummary(const EventPreset& preset) {
    std::string modes;
    if (preset.freestyle) modes = "FREESTYLE";
    if (preset.race) modes += modes.empty() ? "RACE" : " + RACE";
    const std::string rounds = std::to_string(preset.length) + (preset.length == 1 ? " ROUND" : " ROUNDS");
    return modes.empty() ? rounds : rounds + ": " + modes;
}

} // namespace cf
