#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

// Sets a group of objects aside and brings each back as it was ("Canvas/Results/GroupSwitch.setShown"
// false, then true): a screen laid over another hides the other's controls where they stand, so
// their paths stay the ones scripts name. One the game switches on while the group is aside
// waits for the group to come back.
class GroupSwitch : public Component {
public:
    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void lateUpdate() override;

    void setShown(bool shown);

private:
    struct Member {
        ObjectRef object;
        bool wasActive = false;
    };
    // Switches off every member still on, noting that it was.
    void setMembersAside();

    std::vector<Member> members_;
    bool aside_ = false;
};

} // namespace cf
