// The city generator on small block templates: growth from the centre, the working list's
// duplicates, merges into bigger blocks, the grid's outer ring, template weights, and the
// thinning of a block's details after it is placed.
#include "SmallScene.h"

#include "world/SimpleCityGenerator.h"
#include "world/SimpleDestroy.h"

#include <algorithm>
#include <map>
#include <set>

namespace cf {
namespace {

// Tests either call Generate for a whole city or set up a grid by hand and run single stages on
// it. The templates carry little more than a CitySample, so the checks can read grid codes, block
// names and transforms directly.
class City : public test::SmallScene {
protected:
    void SetUp() override {
        SmallScene::SetUp();
        write("one.json", R"({"name": "CitySector1X1", "components": {"CitySample": {}}, "children": {"STARTPOS": {}}})");
        write("long.json", R"({"name": "Long", "components": {"CitySample": {}}})");
        write("angle.json", R"({"name": "Angle", "components": {"CitySample": {}}})");
        write("sqare.json", R"({"name": "Sqare", "components": {"CitySample": {}}})");
    }
    // A generator over the four templates above, with `fields` added to its own.
    SimpleCityGenerator& generator(const std::string& fields = "") {
        // The extra fields are pasted straight after the CityCentre array, so a non-empty string
        // must begin with a comma, as in , "BigSectorCount": 0.
        GameObject& o = make(R"({"name": "CITY_GENERATOR", "components": {"SimpleCityGenerator": {
            "List1x1": ["one.json"], "List1x2": ["long.json"], "ListAngle": ["angle.json"], "ListSqare": ["sqare.json"],
            "CityCentre": [100, 2, -50])" + fields + "}}}");
        return *o.getComponent<SimpleCityGenerator>();
    }
    // An empty grid of `side` cells, as Generate starts it, for driving single steps.
    static void emptyGrid(SimpleCityGenerator& g, int side) {
        // MapLength and IntMap must be set together, because cellsWith uses MapLength as the bound
        // for both indexes. Vacant is emptied since its entries would point into the previous
        // grid.
        g.MapLength = side;
        g.IntMap.assign(static_cast<size_t>(side), std::vector<int>(static_cast<size_t>(side), 0));
        g.Vacant.clear();
    }
    // The keep function is given a cell's code, not its position. The result is a set, so two
    // results compare equal whatever order the cells were filled in.
    static std::set<std::pair<int, int>> cellsWith(const SimpleCityGenerator& g, auto&& keep) {
        std::set<std::pair<int, int>> out;
        for (int x = 0; x < g.MapLength; ++x)
            for (int y = 0; y < g.MapLength; ++y)
                if (keep(g.IntMap[x][y])) out.insert({x, y});
        return out;
    }
    std::vector<GameObject*> blocks() {
        std::vector<GameObject*> out;
        for (Transform* t : scene().find("City")->transform().children()) out.push_back(&t->gameObject());
        return out;
    }
};

TEST_F(City, TheDefaultGridIsCentredOnCityCentreAndFirstGrowsIntoOneOfThreeNeighbours) {
    SimpleCityGenerator& g = generator();
    std::map<std::pair<int, int>, int> firstCells;
    for (int seed = 0; seed < 60; ++seed) {
        engine->random().seed(seed);
        emptyGrid(g, 28);
        g.IntMap[14][14] = 1;
        // CalculateCityZone draws from Vacant, so the centre's neighbours have to be listed before
        // it runs; an empty list would give it nothing to grow into.
        g.CheckNeighbour(14, 14);
        g.CityZoneCount = 1;
        g.CalculateCityZone();
        const auto grown = cellsWith(g, [](int code) { return code == 1; });
        // The centre plus the one cell gained in a single step.
        ASSERT_EQ(grown.size(), 2u);
        for (const auto& cell : grown)
            if (cell != std::pair(14, 14)) ++firstCells[cell];
    }
    // [13, 14] is listed last, and the last entry is never drawn.
    const std::map<std::pair<int, int>, int> expected = {{{14, 15}, 0}, {{14, 13}, 0}, {{15, 14}, 0}};
    // With an even draw among three cells, the chance that sixty seeds miss a given one is
    // (2/3)^60, about 3 in 100 billion.
    EXPECT_EQ(firstCells.size(), 3u);
    // Only the keys of expected are used; its zeros are never compared with the counts.
    for (const auto& [cell, count] : firstCells) EXPECT_TRUE(expected.contains(cell)) << cell.first << "," << cell.second;

    // Drops earlier messages, so the searches below see only what Generate logs.
    Log::takeCaptured();
    g.CityZoneCount = 200;
    g.BigSectorCount = 0;
    g.Generate();
    EXPECT_EQ(g.MapLength, 28);
    EXPECT_EQ(g.IntMap[14][14], 1) << "with no merges the centre is a single block";
    EXPECT_EQ(g.cellPosition(14, 14), vec3(100, 2, -50));
    // Cell (15, 13) is one step up in x and one down in y from the centre: 100 + 20 = 120 and -50
    // - 20 = -70. The height stays at 2.
    EXPECT_EQ(g.cellPosition(15, 13), vec3(120, 2, -70)) << "grid y runs along world z, one SqareLength a cell";
    const std::string log = Log::takeCaptured();
    EXPECT_NE(log.find("Generating in game object : CITY_GENERATOR(Clone)"), std::string::npos) << log;
    EXPECT_NE(log.find("Length of sqare map : 28, city centre : 14 : 14"), std::string::npos) << log;
}

TEST_F(City, ACellBesideSeveralCityCellsIsListedOnceForEachAndKeepsItsLeftoversWhenPicked) {
    SimpleCityGenerator& g = generator();
    emptyGrid(g, 10);
    // These three cells all touch (5, 5) but not one another, so each CheckNeighbour call finds
    // (5, 5) empty and adds it once more.
    for (const auto& [x, y] : {std::pair(5, 6), std::pair(5, 4), std::pair(6, 5)}) {
        g.IntMap[x][y] = 1;
        g.CheckNeighbour(x, y);
    }
    const CityCell shared{5, 5};
    EXPECT_EQ(std::count(g.Vacant.begin(), g.Vacant.end(), shared), 3);

    // Every entry but the last is the shared cell, and the last is never drawn.
    g.Vacant = {shared, shared, shared, CityCell{1, 1}};
    g.CityZoneCount = 1;
    g.CalculateCityZone();
    EXPECT_EQ(g.IntMap[5][5], 1);
    // The pick also checks the neighbours of (5, 5), which can't add (5, 5) itself, so three
    // entries less one leave two.
    EXPECT_EQ(std::count(g.Vacant.begin(), g.Vacant.end(), shared), 2) << "one occurrence removed, two left over";

    // A leftover picked again changes nothing, and its neighbours are checked anew.
    g.Vacant = {shared, CityCell{1, 1}};
    // The last entry is never drawn, so this step must take the leftover, whose cell already holds
    // 1.
    g.CalculateCityZone();
    // The three cells set at the start and (5, 5).
    EXPECT_EQ(cellsWith(g, [](int code) { return code != 0; }).size(), 4u);
    // Vacant was replaced just before the step, so this entry can only come from the leftover's
    // own neighbour check.
    EXPECT_EQ(std::count(g.Vacant.begin(), g.Vacant.end(), CityCell{4, 5}), 1) << "its empty neighbour listed again";

    // A merge attempt on a leftover empty cell changes nothing, but counts.
    emptyGrid(g, 10);
    // A filled 2 by 2 square has room for each kind of merge, so a merge that strayed from the
    // drawn cell would show up here.
    g.IntMap[5][5] = g.IntMap[6][5] = g.IntMap[5][6] = g.IntMap[6][6] = 1;
    g.Vacant = {CityCell{3, 3}, CityCell{1, 1}};
    // This is the number of merges still allowed. Above zero, it can't be what stops the attempts,
    // and it would drop if one succeeded.
    g.CurrentBigSectorCount = 5;
    // The drawable entry is (3, 3), which is empty, so all thirty attempts start from a cell with
    // nothing to merge.
    for (int attempt = 0; attempt < 10; ++attempt) g.InsertSqare(), g.InsertAngle(), g.InsertLong1x2();
    EXPECT_EQ(cellsWith(g, [](int code) { return code == 1; }).size(), 4u);
    EXPECT_EQ(g.CurrentBigSectorCount, 5);
}

TEST_F(City, MergedBlocksCoverTheGrownZoneExactlyOnce) {
    SimpleCityGenerator& g = generator();
    // Gives, for each code, the further cells its block covers, as offsets from the cell holding
    // the code. Code 32 at (5, 5) also covers (5, 6) and (4, 5). Those further cells must read 0
    // after the merge, or they would be counted as blocks of their own.
    const std::map<int, std::vector<std::pair<int, int>>> covers = {
        {1, {}}, {21, {{1, 0}}}, {22, {{0, 1}}}, {31, {{1, 0}, {0, 1}}}, {32, {{0, 1}, {-1, 0}}},
        {41, {{1, 0}, {0, 1}, {1, 1}}}, {42, {{-1, 0}, {0, -1}, {-1, -1}}}};
    std::set<int> codesSeen;
    for (int seed = 0; seed < 5; ++seed) {
        SCOPED_TRACE(seed);
        engine->random().seed(seed);
        emptyGrid(g, 28);
        g.IntMap[14][14] = 1;
        // The stages are run one by one here without Generate, so the allowance of merges has to
        // be filled by hand.
        g.CurrentBigSectorCount = g.BigSectorCount;
        g.CheckNeighbour(14, 14);
        g.CalculateCityZone();
        // Taken before merging, which overwrites the 1s; it is the only record of the cells the
        // blocks must cover.
        const auto zone = cellsWith(g, [](int code) { return code == 1; });
        Log::takeCaptured();
        g.CalculateBigSectors();
        EXPECT_NE(Log::takeCaptured().find("Big Sectors Limit achieved"), std::string::npos)
            << "500 merges allowed: the 200 attempts run out first";

        // Counts how many blocks lie over each cell. Code 41 at (10, 10) adds one to (10, 10),
        // (11, 10), (10, 11) and (11, 11); if (11, 10) still held a 1, that cell would come to 2.
        std::map<std::pair<int, int>, int> covered;
        int merges = 0;
        for (int x = 0; x < 28; ++x)
            for (int y = 0; y < 28; ++y) {
                const int code = g.IntMap[x][y];
                if (code == 0) continue;
                ASSERT_TRUE(covers.contains(code)) << code;
                codesSeen.insert(code);
                merges += code != 1;
                ++covered[{x, y}];
                for (const auto& [dx, dy] : covers.at(code)) ++covered[{x + dx, y + dy}];
            }
        // A merge costs one from the allowance whether it joins two, three or four cells.
        EXPECT_EQ(g.CurrentBigSectorCount, g.BigSectorCount - merges);
        std::set<std::pair<int, int>> coveredCells;
        for (const auto& [cell, times] : covered) {
            // A count of 2 means overlapping blocks. A cell with none isn't in this map at all, so
            // gaps are found by the comparison with zone below.
            EXPECT_EQ(times, 1) << cell.first << "," << cell.second;
            coveredCells.insert(cell);
        }
        // Equal sets rule out both an uncovered zone cell and a block reaching outside the zone.
        EXPECT_EQ(coveredCells, zone);
    }
    // Codes are gathered over all five seeds, so a single city need not contain each shape.
    EXPECT_EQ(codesSeen, (std::set<int>{1, 21, 22, 31, 32, 41, 42}));
}

TEST_F(City, WithoutMergesEveryCellIsASingleBlockAtARightAngle) {
    SimpleCityGenerator& g = generator(R"(, "BigSectorCount": 0)");
    Log::takeCaptured();
    g.Generate();
    const std::string log = Log::takeCaptured();
    // An allowance of zero ends the merging stage before its attempts run out, yet the stage still
    // reports that it is done.
    EXPECT_EQ(log.find("Big Sectors Limit achieved"), std::string::npos);
    EXPECT_NE(log.find("Big sectors calculated"), std::string::npos);
    EXPECT_NE(log.find("City was built"), std::string::npos);

    const auto singles = cellsWith(g, [](int code) { return code == 1; });
    // No code other than 0 and 1 may occur, so the number of singles is also the number of blocks.
    EXPECT_EQ(cellsWith(g, [](int code) { return code != 0; }), singles);
    EXPECT_GT(singles.size(), 150u) << "200 steps, a few lost to leftover duplicates";
    EXPECT_EQ(blocks().size(), singles.size());
    EXPECT_EQ(g.layout().pieces(), static_cast<int>(singles.size()));
    std::set<int> yaws;
    for (GameObject* block : blocks()) {
        EXPECT_EQ(block->name, "CitySector1X1(Clone)");
        const float yaw = block->transform().eulerAngles().y;
        // The mask folds equal directions together: -90 degrees gives quarter -1, and -1 & 3 is 3,
        // the same as for 270.
        const int quarter = static_cast<int>(std::lround(yaw / 90)) & 3;
        // Rounding to a quarter would hide a crooked block, so the angle itself is compared with
        // the nearest right angle.
        EXPECT_NEAR(yaw, std::lround(yaw / 90) * 90.0f, 0.01f);
        yaws.insert(quarter);
    }
    EXPECT_EQ(yaws.size(), 4u);
}

TEST_F(City, MergedTemplatesTurnToCoverTheirCells) {
    SimpleCityGenerator& g = generator();
    g.Generate();
    // The template's own +x edge must point at its second cell, +z at its third.
    const std::map<int, std::pair<vec3, vec3>> frames = {
        {21, {{1, 0, 0}, {0, 0, 1}}}, {22, {{0, 0, 1}, {-1, 0, 0}}}, {31, {{1, 0, 0}, {0, 0, 1}}},
        {32, {{0, 0, 1}, {-1, 0, 0}}}, {41, {{1, 0, 0}, {0, 0, 1}}}, {42, {{-1, 0, 0}, {0, 0, -1}}}};
    int checked = 0;
    for (GameObject* block : blocks()) {
        const vec3 p = block->transform().position();
        // Reverses cellPosition: a block at x = 120, z = -70 gives (120 - 100) / 20 + 14 = 15 and
        // (-70 + 50) / 20 + 14 = 13. Rounding to the nearest integer absorbs float error that
        // truncation would turn into the wrong cell.
        const int x = static_cast<int>(std::lround((p.x - 100) / 20)) + 14, y = static_cast<int>(std::lround((p.z + 50) / 20)) + 14;
        const int code = g.IntMap[x][y];
        // A merged block stands on the cell that holds its code; one placed over another of its
        // cells would read 0 here.
        ASSERT_NE(code, 0);
        // Single blocks may face any quarter and have no entry in frames, where at would throw.
        if (code == 1) continue;
        // For code 32, right points along +z to cell (0, 1) and forward along -x to cell (-1, 0),
        // which are the two further cells that shape covers.
        const auto [right, forward] = frames.at(code);
        EXPECT_LT(glm::distance(block->transform().right(), right), 1e-4f) << code;
        EXPECT_LT(glm::distance(block->transform().forward(), forward), 1e-4f) << code;
        ++checked;
    }
    // Guards against a city with hardly any merges, in which the loop would have checked next to
    // nothing.
    EXPECT_GT(checked, 10);
}

TEST_F(City, TheZoneStopsAtTheGridsOuterRingHoweverSmallTheGrid) {
    // Small counts make small grids whose inside fills up long before the steps run out.
    for (int count : {0, 1, 2, 3, 4, 5, 6, 9, 12, 20}) {
        SCOPED_TRACE(count);
        SimpleCityGenerator& g = generator(R"(, "CityZoneCount": )" + std::to_string(count));
        g.Generate();
        const auto city = cellsWith(g, [](int code) { return code != 0; });
        for (const auto& [x, y] : city) EXPECT_TRUE(g.isInner(x, y)) << x << "," << y;
        // The waiting cells must be inner too, since any entry left there could be drawn by a
        // further step.
        for (const CityCell& cell : g.Vacant) EXPECT_TRUE(g.isInner(cell.x, cell.y));
        // Merges are allowed here, so this counts blocks, not covered cells: each non-zero code is
        // one block.
        EXPECT_EQ(g.layout().pieces(), static_cast<int>(city.size()));
        scene().destroy(&g.gameObject());
        scene().destroy(scene().find("City"));
        // Runs a frame of zero length after the removals, so the next count starts without the old
        // generator and City.
        engine->frame(0);
    }
    SimpleCityGenerator& g = generator(R"(, "CityZoneCount": 6, "BigSectorCount": 0)");
    Log::takeCaptured();
    g.Generate();
    // A side of 4 leaves x and y from 1 to 2 inside the ring, which is four cells, so six steps
    // can't all find a new one.
    EXPECT_EQ(g.MapLength, 4);
    EXPECT_EQ(cellsWith(g, [](int code) { return code == 1; }).size(), 4u) << "all four inner cells";
    EXPECT_NE(Log::takeCaptured().find("filled every cell inside the grid's outer ring"), std::string::npos);
}

TEST_F(City, TemplatesAreDrawnByWeightAndTheLastUnitIsNeverDrawn) {
    // Verity is a template's weight. The fourth file leaves it out and gets the default, 50.
    write("w0.json", R"({"components": {"CitySample": {"Verity": 0}}})");
    write("w1.json", R"({"components": {"CitySample": {"Verity": 1}}})");
    write("w2.json", R"({"components": {"CitySample": {"Verity": 2}}})");
    write("w50.json", R"({"components": {"CitySample": {}}})");
    SimpleCityGenerator& g = generator();
    auto& assets = engine->assets();
    const struct {
        std::vector<const Prefab*> list;
        std::vector<int> expected; // picks out of 990 draws, within 60
    } cases[] = {
        {{&assets.prefab("w50.json"), &assets.prefab("w50.json")}, {500, 490}},
        {{&assets.prefab("w1.json"), &assets.prefab("w0.json"), &assets.prefab("w2.json")}, {495, 0, 495}},
        {{&assets.prefab("w1.json")}, {990}},
        {{&assets.prefab("w2.json"), &assets.prefab("w1.json")}, {990, 0}},
    };
    // The weights are laid end to end and the last unit is left out. Two of 50 leave 99 units, 50
    // and 49, hence 500 and 490 of 990 draws. Weights 1, 0, 2 leave two units, one each for the
    // first and third. Weights 2, 1 leave both units to the first. A lone weight of 1 leaves none,
    // and the template is still picked.
    for (const auto& c : cases) {
        std::vector<int> picks(c.list.size());
        for (int draw = 0; draw < 990; ++draw) ++picks[static_cast<size_t>(g.SelectTemplate(c.list))];
        // For an even split the standard deviation is about 16 picks, so 60 is nearly four of
        // them.
        for (size_t k = 0; k < picks.size(); ++k) EXPECT_NEAR(picks[k], c.expected[k], 60) << k;
    }
    // An empty list gives -1, so a caller has to test the result before using it as an index.
    EXPECT_EQ(g.SelectTemplate({}), -1);
}

TEST_F(City, BlockDataGenerationCouldNotUseIsRefusedNamingTheField) {
    write("plain.json", "{}");
    for (const auto& [fields, field] : std::vector<std::pair<std::string, std::string>>{
             {R"("CityZoneCount": -1)", "CityZoneCount"},
             {R"("CityZoneCount": 100001)", "CityZoneCount"},
             {R"("SqareLength": 0)", "SqareLength"},
             {R"("BigSectorCount": -3)", "BigSectorCount"},
             {R"("CityCentre": [1, 2])", "CityCentre"},
             {R"("List1x1": [])", "List1x1"},
             {R"("List1x1": ["plain.json"])", "List1x1"},
             {R"("ListSqare": [])", "ListSqare"},
         }) {
        // The tested field comes after the valid lists, so where a list such as List1x1 is given
        // twice, the second value has to win for the case to test anything.
        const std::string message = refusal(R"({"components": {"SimpleCityGenerator": {
            "List1x1": ["one.json"], "List1x2": ["long.json"], "ListAngle": ["angle.json"], "ListSqare": ["sqare.json"], )" +
                                            fields + "}}}");
        EXPECT_NE(message.find("field '" + field + "'"), std::string::npos) << fields << ": " << message;
    }
    // An empty message means the data was accepted.
    EXPECT_EQ(refusal(R"({"components": {"SimpleCityGenerator": {"List1x1": ["one.json"], "BigSectorCount": 0}}})"), "")
        << "without merges only single blocks are needed";
    EXPECT_NE(refusal(R"({"components": {"CitySample": {"Verity": -1}}})").find("field 'Verity'"), std::string::npos);
}

class Thinning : public test::SmallScene {
protected:
    // Unlike the extra fields of the city generator, destroyFields is a whole JSON object. The
    // children are named 0, 1, 2 and so on, with a comma before each but the first.
    GameObject& block(const std::string& destroyFields, int children) {
        std::string kids;
        for (int k = 0; k < children; ++k) kids += (k ? ", \"" : "\"") + std::to_string(k) + "\": {}";
        return make(R"({"components": {"SimpleDestroy": )" + destroyFields + R"(}, "children": {)" + kids + "}}");
    }
    static size_t children(GameObject& o) { return o.transform().children().size(); }
};

TEST_F(Thinning, ChildrenGoOnePerFrameUntilLeaveCountRemain) {
    GameObject& o = block(R"({"DestroyChildrens": true})", 5);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 7; ++frame) {
        engine->frame(1 / 60.0f);
        counts.push_back(children(o));
    }
    // Four frames take five children down to one, the count kept when LeaveCount isn't given. The
    // remaining frames show that thinning stops there.
    EXPECT_EQ(counts, (std::vector<size_t>{4, 3, 2, 1, 1, 1, 1}));

    // Switched off and on again, as the city's start search does, it does not thin twice.
    GameObject& kept = block(R"({"DestroyChildrens": true, "LeaveCount": 3})", 5);
    // Lets the first thinning finish, from five children to three, before the object is switched
    // off.
    seconds(0.2f);
    kept.setActive(false);
    kept.setActive(true);
    seconds(0.2f);
    EXPECT_EQ(children(kept), 3u);
    EXPECT_EQ(children(block(R"({"DestroyChildrens": true, "LeaveCount": 4})", 2)), 2u);
}

TEST_F(Thinning, AnObjectSurvivesWithChancePlusOneInAHundred) {
    // Each row holds the chance and the survivors allowed out of 400. Chance 49 means 50 in 100,
    // so about 200 with a standard deviation of 10; 99 keeps all and -1 keeps none, which allows
    // no spread.
    for (const auto& [chance, low, high] : {std::tuple(49, 170, 230), std::tuple(99, 400, 400), std::tuple(-1, 0, 0)}) {
        // An ObjectRef turns false once its object is destroyed, which makes survivors countable;
        // a raw pointer would dangle.
        std::vector<ObjectRef> made;
        for (int k = 0; k < 400; ++k) made.emplace_back(&block(R"({"Chance": )" + std::to_string(chance) + "}", 0));
        seconds(0.05f);
        const auto left = std::count_if(made.begin(), made.end(), [](const ObjectRef& r) { return bool(r); });
        EXPECT_GE(left, low) << chance;
        EXPECT_LE(left, high) << chance;
        for (const ObjectRef& r : made) scene().destroy(r.get());
    }
}

} // namespace
} // namespace cf
