#include "common/GameMode.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/random/Random.h"
#include "ui/EventManager.h"

#include <algorithm>
#include <limits>

namespace cf {
namespace {

class EventReader {
public:
    EventReader(const Json& event, std::string where) : event_(event), where_(std::move(where)) {}

    std::string text(const char* key) const {
        const Json& v = field(key);
        if (!v.is_string()) fail(key, "must be a text");
        return v.get<std::string>();
    }
    bool flag(const char* key) const {
        const Json& v = field(key);
        if (!v.is_boolean()) fail(key, "must be true or false");
        return v.get<bool>();
    }
    float number(const char* key) const {
        const Json& v = field(key);
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > std::numeric_limits<float>::max())
            fail(key, "must be a number from 0");
        return v.get<float>();
    }
    int count(const char* key) const { return wholeNumber(field(key), key); }
    std::vector<int> counts(const char* key) const {
        const Json& v = field(key);
        if (!v.is_array()) fail(key, "must be a list of whole numbers");
        std::vector<int> out;
        for (const Json& item : v) out.push_back(wholeNumber(item, key));
        return out;
    }
    // A list of places in something of `size` entries, named `what`.
    std::vector<int> places(const char* key, int size, const std::string& what) const {
        std::vector<int> out = counts(key);
        for (int i : out)
            if (i >= size)
                fail(key, "holds " + std::to_string(i) + ", but the garage has " + std::to_string(size) + " " + what);
        return out;
    }

private:
    const Json& field(const char* key) const {
        const auto it = event_.find(key);
        if (it == event_.end()) fail(key, "is missing");
        return *it;
    }
    int wholeNumber(const Json& v, const char* key) const {
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<int>::max())
            fail(key, "must be a whole number from 0");
        return v.get<int>();
    }
    [[noreturn]] void fail(const char* key, const std::string& what) const {
        throw AssetError(where_ + ": '" + key + "' " + what);
    }
    const Json& event_;
    std::string where_;
};

} // namespace

std::vector<EventPreset> loadEventCatalogue(Assets& assets, const std::string& path, int stadiumCount) {
    const Json& doc = assets.document(path);
    const std::string file = "assets/" + path;
    const auto events = doc.find("events");
    if (events == doc.end() || !events->is_array()) throw AssetError(file + ": 'events' must be a list");
    std::vector<EventPreset> out;
    for (const Json& event : *events) {
        const std::string where = file + ", event " + std::to_string(out.size());
        if (!event.is_object()) throw AssetError(where + " must be an object");
        const EventReader r(event, where);
        EventPreset p;
        p.name = r.text("name");
        p.length = r.count("length");
        p.freestyle = r.flag("freestyle");
        p.race = r.flag("race");
        p.stadiums = r.places("stadiums", stadiumCount, "stadiums");
        p.price = r.number("price");
        p.unlocksEventAtIndex = r.count("unlocksEventAtIndex");
        // Every draw uses a stadium up, the procedural one excepted.
        const bool keepsProcedural = std::find(p.stadiums.begin(), p.stadiums.end(), 1) != p.stadiums.end();
        if (p.stadiums.empty() || (!keepsProcedural && p.stadiums.size() < static_cast<size_t>(p.length)))
            throw AssetError(where + ": 'stadiums' must hold at least 'length' stadiums, or stadium 1");
        out.push_back(std::move(p));
    }
    return out;
}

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
        if (!smashPlaced && random.randomInt(0, preset.length) == 2) {
            add(proceduralStadium, GameMode::SmashAttack);
            smashPlaced = true;
        }
        if (stadium != proceduralStadium) pool.erase(pool.begin() + idx);
    }
    return runs;
}

} // namespace cf
