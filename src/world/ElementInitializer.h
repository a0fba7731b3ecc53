#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class Prefab;

// Makes each placed element look different when it first becomes active: the detail level the
// player's destruction quality asks for, a texture variant, a random scale, a row of parked cars
// between two end pieces, and optional parts switched on at random. It draws in its start, so
// its numbers follow every draw of the stadium that placed it.
class ElementInitializer : public Component {
public:
    bool justInitializeDestructionQuality = false; // only the detail level and texture variant
    ObjectRef element;                 // scaled; the car row is built around it
    std::vector<ObjectRef> randomObjects; // optional parts, hidden in the template
    vec2 xScaleBounds{1};              // (min, max) x scale
    vec2 yScaleBounds{1};              // (min, max) y scale, and z scale too
    std::vector<ObjectRef> lods;       // detail variants, highest detail first
    bool carArray = false;
    std::vector<const Prefab*> carElements;
    const Prefab* arrayStart = nullptr; // end pieces, each with a child "INITIALIZER"
    const Prefab* arrayEnd = nullptr;
    int arrayLength = 0;               // cars in the row; drawn
    float arraySpaceFactor = 1.7f;     // m between cars along the row
    float carXPos = 2.3f;              // m, the cars' sideways offset from the element
    vec2 yScaleBoundsArrayEnds{1};     // (min, max) y and z scale of the end pieces

    static constexpr float arrayStartOffset = -5.3f; // m along z from the element
    static constexpr float arrayEndGap = 4;          // m along z past the last car's place

    void configure(const Fields& f) override;
    void start() override;

    void initializeScale();
    void initializeCarArray();

    // The detail variant shown for a destruction quality (0 low, 1 medium, 2 high) among
    // `count` variants; -1 for none.
    static int lodShown(int destructionQuality, int count);

private:
    void chooseDetailLevel();
    void placeArrayEnd(const Prefab& piece, const vec3& position, float yaw);
};

} // namespace cf
