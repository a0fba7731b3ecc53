/*
 * Builds a city in passes that share IntMap and Vacant. Generate seeds the centre cell,
 * CalculateCityZone grows the zone by random picks from Vacant, CalculateBigSectors adds the
 * filled cells to Vacant and tries random merges, and BuildCity turns the codes left in IntMap
 * into placed templates. The order matters: merges need the finished zone, and placing needs the
 * finished merges. The passes draw from the engine's one random source, so adding or moving a draw
 * changes the layout that a given random sequence yields.
 */
#include "world/SimpleCityGenerator.h"

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "world/CitySample.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace cf {

// A merged block: its anchor code and the cells it covers besides the anchor.
struct SimpleCityGenerator::Merge {
    int code;
    std::vector<CityCell> others; // offsets from the anchor
};

// Each step's two variants: the first is tried when its draw is 0, the second when it is 1.
const SimpleCityGenerator::Merge SimpleCityGenerator::long1x2_[2] = {{Long1x2X, {{1, 0}}}, {Long1x2Z, {{0, 1}}}};
const SimpleCityGenerator::Merge SimpleCityGenerator::angle_[2] = {{AngleXZ, {{1, 0}, {0, 1}}},
                                                                  {AngleZNegX, {{0, 1}, {-1, 0}}}};
const SimpleCityGenerator::Merge SimpleCityGenerator::sqare_[2] = {{SqareXZ, {{1, 0}, {0, 1}, {1, 1}}},
                                                                  {SqareNegXZ, {{-1, 0}, {0, -1}, {-1, -1}}}};

namespace {

constexpr int maxCityZoneCount = 100000;

// The largest side whose square fits in `area`.
int squareSide(int area) {
    // Tries sides upwards: an area of 800 gives 28, as 28 * 28 = 784 fits and 29 * 29 = 841 does
    // not.
    int side = 0;
    while ((side + 1) * (side + 1) <= area) ++side;
    return side;
}

int verity(const Prefab* block) {
    const CitySample* sample = block ? block->asset().getComponent<CitySample>() : nullptr;
    return sample ? sample->Verity : 0;
}

int totalVerity(const std::vector<const Prefab*>& list) {
    int total = 0;
    for (const Prefab* block : list) total += verity(block);
    return total;
}

std::vector<const Prefab*> blockList(const Fields& f, std::string_view name, bool required) {
    std::vector<const Prefab*> list = f.prefabs(name);
    for (const Prefab* block : list)
        if (!block || !block->asset().getComponent<CitySample>())
            f.fail(name, "must name templates that carry a CitySample");
    if (!list.empty() && totalVerity(list) == 0) f.fail(name, "needs a template with a Verity above 0");
    if (required && list.empty()) f.fail(name, "needs at least one template");
    return list;
}

} // namespace

void SimpleCityGenerator::configure(const Fields& f) {
    CityZoneCount = f.getInt("CityZoneCount", CityZoneCount);
    // The grid holds four cells a step: beyond this it would not fit in memory, let alone a run.
    if (CityZoneCount < 0 || CityZoneCount > maxCityZoneCount)
        f.fail("CityZoneCount", "must be 0.." + std::to_string(maxCityZoneCount));
    BigSectorCount = f.getInt("BigSectorCount", BigSectorCount);
    if (BigSectorCount < 0) f.fail("BigSectorCount", "must not be negative");
    SqareLength = f.getInt("SqareLength", SqareLength);
    if (SqareLength <= 0) f.fail("SqareLength", "must be above 0");
    if (f.has("CityCentre")) {
        const std::vector<int> centre = f.getInts("CityCentre");
        if (centre.size() != 3) f.fail("CityCentre", "must hold three whole numbers: x, y, z");
        CityCentre = glm::ivec3(centre[0], centre[1], centre[2]);
    }
    // Merged blocks need templates only when merges may happen.
    List1x1 = blockList(f, "List1x1", true);
    List1x2 = blockList(f, "List1x2", BigSectorCount > 0);
    ListAngle = blockList(f, "ListAngle", BigSectorCount > 0);
    ListSqare = blockList(f, "ListSqare", BigSectorCount > 0);
}

vec3 SimpleCityGenerator::cellPosition(int x, int y) const {
    // Cell [c, c] lies on CityCentre. With a side of 28, c is 14, so at 20 m a cell [15, 13] lies
    // 20 m along +x and 20 m along -z from it.
    const int c = MapLength / 2;
    return vec3(CityCentre.x + SqareLength * (x - c), CityCentre.y, CityCentre.z + SqareLength * (y - c));
}

void SimpleCityGenerator::Generate() {
    Vacant.clear();
    Log::info("Generating in game object : " + gameObject().name);
    // 200 growth steps give an area of 800 and so a side of 28. The range is applied again because
    // CityZoneCount is a public field that can change after configure.
    MapLength = squareSide(4 * std::clamp(CityZoneCount, 0, maxCityZoneCount));
    IntMap.assign(static_cast<size_t>(MapLength), std::vector<int>(static_cast<size_t>(MapLength), Empty));
    const int c = MapLength / 2;
    // Grids of fewer than three cells a side have no cell off the outer ring: no city.
    if (isInner(c, c)) IntMap[c][c] = Single;
    Log::info("Length of sqare map : " + std::to_string(MapLength) + ", city centre : " + std::to_string(c) + " : " +
              std::to_string(c));
    CurrentBigSectorCount = BigSectorCount;
    CheckNeighbour(c, c);
    CalculateCityZone();
    CalculateBigSectors();
    BuildCity();
}

// Lists each empty inner neighbour once per call, so a cell touching several filled cells can gain
// several entries and is likelier to be picked. A neighbour already filled loses one leftover
// entry, if it has any.
void SimpleCityGenerator::CheckNeighbour(int x, int y) {
    for (const CityCell n : {CityCell{x, y + 1}, CityCell{x, y - 1}, CityCell{x + 1, y}, CityCell{x - 1, y}}) {
        // The outer ring never joins the city, so the zone stops growing at it.
        if (!isInner(n.x, n.y)) continue;
        if (IntMap[n.x][n.y] != Empty) removeFirst(n);
        else Vacant.push_back(n);
    }
}

void SimpleCityGenerator::CalculateCityZone() {
    for (int step = 0; step < CityZoneCount; ++step) {
        if (Vacant.empty()) {
            Log::warning("city: the zone filled every cell inside the grid's outer ring after " + std::to_string(step) +
                         " of " + std::to_string(CityZoneCount) + " steps");
            break;
        }
        const CityCell cell = pickVacant();
        // Only one entry goes, so a cell listed twice can be picked again after it is filled. Such
        // a step adds no cell, so CityZoneCount + 1, counting the centre, is the most the zone can
        // hold.
        removeFirst(cell);
        IntMap[cell.x][cell.y] = Single;
        CheckNeighbour(cell.x, cell.y);
    }
    Log::info("City territory calculated");
}

void SimpleCityGenerator::CalculateBigSectors() {
    // Vacant may still list empty cells bordering the zone. They stay in the draw, and picking one
    // uses up an attempt, because tryMerge wants a Single anchor.
    for (int x = 0; x < MapLength; ++x)
        for (int y = 0; y < MapLength; ++y)
            if (IntMap[x][y] == Single) Vacant.push_back({x, y});
    // k limits attempts, failed ones included, while CurrentBigSectorCount limits the merges that
    // succeed. The loop also stops on an empty Vacant, which pickVacant could not draw from.
    int k = CityZoneCount;
    while (k > 0 && CurrentBigSectorCount > 0 && !Vacant.empty()) {
        const int t = engine().random().randomInt(0, 3);
        if (t == 2) InsertSqare();
        else if (t == 1) InsertAngle();
        else InsertLong1x2();
        --k;
    }
    if (k == 0) Log::info("Big Sectors Limit achieved");
    Log::info("Big sectors calculated");
}

void SimpleCityGenerator::InsertLong1x2() { insert(long1x2_); }
void SimpleCityGenerator::InsertAngle() { insert(angle_); }
void SimpleCityGenerator::InsertSqare() { insert(sqare_); }

void SimpleCityGenerator::insert(const Merge (&variants)[2]) {
    const CityCell anchor = pickVacant();
    const int d = engine().random().randomInt(0, 2);
    tryMerge(anchor, variants[d]);
}

void SimpleCityGenerator::tryMerge(CityCell anchor, const Merge& merge) {
    auto covered = [&](CityCell offset) { return CityCell{anchor.x + offset.x, anchor.y + offset.y}; };
    if (IntMap[anchor.x][anchor.y] != Single) return;
    // All the cells are checked before one is written, so a merge that does not fit leaves the map
    // as it was. The lookups stay in the grid because the anchor is an inner cell and the offsets
    // reach one cell at most.
    for (const CityCell offset : merge.others) {
        const CityCell cell = covered(offset);
        if (IntMap[cell.x][cell.y] != Single) return;
    }
    IntMap[anchor.x][anchor.y] = merge.code;
    removeFirst(anchor);
    for (const CityCell offset : merge.others) {
        const CityCell cell = covered(offset);
        // Emptying the covered cells keeps BuildCity from placing a second block there and later
        // merges from claiming them.
        IntMap[cell.x][cell.y] = Empty;
        removeFirst(cell);
    }
    --CurrentBigSectorCount;
}

void SimpleCityGenerator::BuildCity() {
    using Blocks = std::vector<const Prefab*> SimpleCityGenerator::*;
    // Each anchor code's templates and yaw, degrees; single cells draw theirs.
    struct Shape {
        int code;
        Blocks list;
        int yaw;
    };
    // The yaw turns a template's own +x and +z onto the cells its code covers. At -90, +x becomes
    // +z and +z becomes -x, which is the pair AngleZNegX needs; 180 reverses both for SqareNegXZ.
    static const Shape shapes[] = {
        {Single, &SimpleCityGenerator::List1x1, 0},        {Long1x2X, &SimpleCityGenerator::List1x2, 0},
        {Long1x2Z, &SimpleCityGenerator::List1x2, -90},    {AngleXZ, &SimpleCityGenerator::ListAngle, 0},
        {AngleZNegX, &SimpleCityGenerator::ListAngle, -90}, {SqareXZ, &SimpleCityGenerator::ListSqare, 0},
        {SqareNegXZ, &SimpleCityGenerator::ListSqare, 180},
    };
    GameObject& city = scene().createObject("City");
    city.transform().setPosition(vec3(CityCentre));
    scene().awaken(city);
    layout_.clear();
    for (int x = 1; x <= MapLength - 2; ++x)
        for (int y = 1; y <= MapLength - 2; ++y) {
            const int code = IntMap[x][y];
            const auto shape = std::find_if(std::begin(shapes), std::end(shapes), [&](const Shape& s) { return s.code == code; });
            // Empty has no entry in the table, so free and covered cells are passed over.
            if (shape != std::end(shapes)) place(this->*shape->list, {x, y}, code, shape->yaw, city.transform());
        }
    generated_ = true;
    Log::info("City was built");
}

void SimpleCityGenerator::place(const std::vector<const Prefab*>& list, CityCell cell, int code, int yaw,
                                Transform& city) {
    const int index = SelectTemplate(list);
    if (index < 0) {
        Log::warning("city: no block template for code " + std::to_string(code) + "; the cell stays empty");
        return;
    }
    // A one-cell block covers the same cell at any quarter turn, so its yaw is free: 0, 90, 180 or
    // 270.
    if (code == Single) yaw = engine().random().randomInt(0, 4) * 90;
    scene().instantiate(*list[static_cast<size_t>(index)], cellPosition(cell.x, cell.y),
                        fromEuler(vec3(0, static_cast<float>(yaw), 0)), &city);
    layout_.add(list[static_cast<size_t>(index)]->path() + " " + std::to_string(yaw), cellPosition(cell.x, cell.y));
}

// Walks the running sum of weights up to the draw. With weights 2 and 3, a draw of 2 stops at the
// first template and a draw of 3 at the second. A weight of 0 is never chosen, since it does not
// raise the sum.
int SimpleCityGenerator::SelectTemplate(const std::vector<const Prefab*>& list) {
    const int total = totalVerity(list);
    if (total <= 0) return -1;
    const int r = engine().random().randomInt(1, total);
    int sum = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        sum += verity(list[k]);
        if (sum >= r) return static_cast<int>(k);
    }
    return -1; // not reached: the running sum ends at total >= r
}

CityCell SimpleCityGenerator::pickVacant() {
    // The last entry is never picked (the draw's end is exclusive); a single entry is.
    const int count = static_cast<int>(Vacant.size());
    const CityCell cell = Vacant[static_cast<size_t>(engine().random().randomInt(0, count - 1))];
    assert(isInner(cell.x, cell.y));
    return cell;
}

// Takes out one entry and leaves any repeats; a cell that is not listed changes nothing.
void SimpleCityGenerator::removeFirst(CityCell cell) {
    if (auto it = std::find(Vacant.begin(), Vacant.end(), cell); it != Vacant.end()) Vacant.erase(it);
}

} // namespace cf
