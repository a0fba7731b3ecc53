#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// A city block template's weight in the draw among the templates of its shape.
class CitySample : public Component {
public:
    int Verity = 50; // selection weight, >= 0

    void configure(const Fields& f) override {
        Verity = f.getInt("Verity", Verity);
        if (Verity < 0) f.fail("Verity", "must not be negative");
    }
};

} // namespace cf
