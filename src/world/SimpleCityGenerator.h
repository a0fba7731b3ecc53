#pragma once
#include "engine/core/Component.h"

namespace cf {

// Builds the free-driving city from blocks.
class SimpleCityGenerator : public Component {
public:
    void Generate() {}
};

} // namespace cf
