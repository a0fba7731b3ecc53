#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "world/LayoutDigest.h"

#include <vector>

namespace cf {

class Prefab;

// One cell of the city grid; y runs along world z.
struct CityCell {
    int x = 0;
    int y = 0;
    bool operator==(const CityCell&) const = default;
};

// Builds the free-driving city: grows a blob of cells from the grid's centre, merges cells
// into 1 x 2, L-shaped and 2 x 2 blocks, and places a weighted block template on every cell
// or merged group. The grid's outermost ring is never part of the city, so every neighbour
// lookup of a city cell stays inside the grid.
class SimpleCityGenerator : public Component {
public:
    // Cell codes of IntMap.
    enum Code : int {
        Empty = 0,       // or covered by a block anchored elsewhere
        Single = 1,
        Long1x2X = 21,   // covers [x+1, y]
        Long1x2Z = 22,   // covers [x, y+1]
        AngleXZ = 31,    // covers [x+1, y], [x, y+1]
        AngleZNegX = 32, // covers [x, y+1], [x-1, y]
        SqareXZ = 41,    // covers [x+1, y], [x, y+1], [x+1, y+1]
        SqareNegXZ = 42, // covers [x-1, y], [x, y-1], [x-1, y-1]
    };

    int CityZoneCount = 200;  // growth steps, and merge attempts
    int BigSectorCount = 500; // most merged blocks
    int SqareLength = 20;     // cell edge, m
    glm::ivec3 CityCentre{0}; // world position of the centre cell, m
    // Templates, each with a CitySample, anchored at the anchor cell's centre and extending
    // over the covered cells towards their own +x and +z.
    std::vector<const Prefab*> List1x1;   // one cell; named "CitySector1X1", with a child "STARTPOS"
    std::vector<const Prefab*> List1x2;   // the anchor and +x
    std::vector<const Prefab*> ListAngle; // the anchor, +x and +z
    std::vector<const Prefab*> ListSqare; // the anchor, +x, +z and +x+z

    int MapLength = 0;             // grid side, cells
    int CurrentBigSectorCount = 0; // merges still allowed
    std::vector<std::vector<int>> IntMap; // [x][y], cell codes
    std::vector<CityCell> Vacant;  // working list; a cell may be listed more than once

    void configure(const Fields& f) override;

    // Builds the city for this run: the grid, then the blocks under a new object "City".
    void Generate();

    // The steps of Generate, in its order.
    void CheckNeighbour(int x, int y);
    void CalculateCityZone();
    void CalculateBigSectors();
    void InsertLong1x2();
    void InsertAngle();
    void InsertSqare();
    void BuildCity();
    // A template's position in `list`, drawn by weight; -1 when the list has no weight.
    int SelectTemplate(const std::vector<const Prefab*>& list);

    // What the last Generate built: one piece per placed block, its template and yaw at its
    // cell's place, for reports and tests.
    const LayoutDigest& layout() const { return layout_; }
    bool generated() const { return generated_; }
    // Where cell [x, y] lies in the world.
    vec3 cellPosition(int x, int y) const;
    // Inside the grid and off its outermost ring.
    bool isInner(int x, int y) const { return x >= 1 && y >= 1 && x <= MapLength - 2 && y <= MapLength - 2; }

private:
    struct Merge;
    static const Merge long1x2_[2], angle_[2], sqare_[2];
    CityCell pickVacant();
    void removeFirst(CityCell cell);
    void tryMerge(CityCell anchor, const Merge& merge);
    void insert(const Merge (&variants)[2]);
    void place(const std::vector<const Prefab*>& list, CityCell cell, int code, int yaw, Transform& city);

    LayoutDigest layout_;
    bool generated_ = false;
};

} // namespace cf
