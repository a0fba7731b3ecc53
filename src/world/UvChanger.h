#pragma once
#include "engine/core/Component.h"

namespace cf {

// Gives its object's mesh another look: one of the mesh's alternate texture-coordinate sets
// becomes the one drawn, on the object's own copy of the mesh.
class UvChanger : public Component {
public:
    int uvIndex = 0; // 1..3 pick the second to fourth set; anything else keeps the first

    void configure(const Fields& f) override;
    void initiate();
};

} // namespace cf
