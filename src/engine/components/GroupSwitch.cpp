/*
 * Hides its members while set aside and marks those it switched off. Late updates repeat the
 * sweep, so a member switched on meanwhile is hidden and marked too. Showing the group wakes only
 * marked members.
 */
#include "engine/components/GroupSwitch.h"

#include "engine/core/Fields.h"
#include "engine/core/Operations.h"

namespace cf {

void GroupSwitch::configure(const Fields& f) {
    for (GameObject* o : f.objects("objects")) members_.push_back({o});
}

void GroupSwitch::publishOperations(OperationTable& ops) {
    ops.addBool("setShown", [this](bool shown) { setShown(shown); });
}

void GroupSwitch::setShown(bool shown) {
    if (shown == !aside_) return;
    aside_ = !shown;
    if (aside_) {
        // Marks from an earlier hiding would otherwise wake members that have since been switched
        // off.
        for (Member& m : members_) m.wasActive = false;
        setMembersAside();
        return;
    }
    for (Member& m : members_)
        if (GameObject* o = m.object.get(); o && m.wasActive) o->setActive(true);
}

void GroupSwitch::lateUpdate() {
    if (aside_) setMembersAside();
}

void GroupSwitch::setMembersAside() {
    for (Member& m : members_) {
        GameObject* o = m.object.get();
        // Skipping a member that is already off leaves its mark as it was.
        if (!o || !o->activeSelf()) continue;
        m.wasActive = true;
        o->setActive(false);
    }
}

} // namespace cf
