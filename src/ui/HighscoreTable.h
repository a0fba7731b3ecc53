#pragma once
#include "engine/core/Component.h"

namespace cf {

// The ranked results table of a run.
class HighscoreTable : public Component {
public:
    int tableCounter = 0; // event tables still to show
    void nexTable() {}
};

} // namespace cf
