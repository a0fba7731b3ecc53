#pragma once
#include "engine/core/Component.h"

namespace cf {

// Thins a placed template's details at random, so that copies of one block differ: either
// the object itself survives by chance, or all but LeaveCount of its children go, one per
// frame. Runs once, when the object first starts.
class SimpleDestroy : public Component {
public:
    int Chance = 49;               // 0..100: the object stays when a draw of 0..99 is at most this
    bool DestroyChildrens = false; // thin the children instead of the object itself
    int LeaveCount = 1;            // children kept
    int i = 0;                     // the last value drawn

    void configure(const Fields& f) override;
    void start() override;

private:
    Routine thinChildren();
};

} // namespace cf
