/*
 * Turns Bullet's contact manifolds into one report per touching pair of colliders for each game
 * step. A step runs as beginStep, one gather after each substep, then endStep. gather adds
 * impulses and contact points to the pairs of this step, with the collider of the lower id first.
 * endStep compares those pairs with the ones that touched in the previous step and derives Begin,
 * Stay or End from the difference. Both lists are walked in ascending key order, so that order has
 * to survive every change to them.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ColliderImpl.h"

namespace cf::detail {

namespace {

// Points this close count as touching even before the solver pushed on them (m).
constexpr btScalar touchDistance = 0.002f;

// Static and kinematic objects can be active too, so activity alone would count sleeping crates on
// the ground as solved.
bool awakeDynamic(const btCollisionObject& object) {
    return !object.isStaticOrKinematicObject() && object.isActive();
}

// Expects only Begin, Stay or End, which is all that endStep passes; the default branch therefore
// stands for End.
ContactEvent eventFor(bool trigger, ContactEvent contact) {
    if (!trigger) return contact;
    switch (contact) {
    case ContactEvent::Begin: return ContactEvent::TriggerEnter;
    case ContactEvent::Stay: return ContactEvent::TriggerStay;
    default: return ContactEvent::TriggerExit;
    }
}

} // namespace

void ContactTracker::beginStep() {
    stepPairs_.clear();
    stepIndex_.clear();
    stepPoints_.clear();
}

// Finds or creates the entry of a pair. The caller must pass the collider with the lower id as a,
// or the same two colliders would get two keys. May grow stepPairs_, so references from earlier
// calls do not survive this one.
ContactTracker::StepPair& ContactTracker::stepPair(Collider* a, Collider* b, bool trigger,
                                                   int substep) {
    // The first id fills the upper 32 bits: ids 2 and 5 give 2 * 2^32 + 5. Sorting by key thus
    // sorts by a, then by b.
    const uint64_t key = (static_cast<uint64_t>(a->impl().id) << 32) | b->impl().id;
    const auto [found, inserted] =
        stepIndex_.try_emplace(key, static_cast<uint32_t>(stepPairs_.size()));
    if (inserted) stepPairs_.push_back(StepPair{Pair{key, a, b, trigger}});
    StepPair& pair = stepPairs_[found->second];
    // The impulse sums over all substeps, but the points start afresh in each one. With two points
    // in substep 0 and two in substep 1, the run becomes entries 2 and 3, and entries 0 and 1 stay
    // behind unused.
    if (pair.substep != substep) {
        pair.substep = substep;
        pair.pointBegin = static_cast<uint32_t>(stepPoints_.size());
        pair.pointCount = 0;
    }
    return pair;
}

// Must run right after a substep, while the manifolds still hold the impulses of that solve.
// Trigger pairs are read in every substep, so an overlap that lasts for only one of them is still
// reported.
void ContactTracker::gather(btDispatcher& dispatcher, int substep, bool lastSubstep,
                            bool twoFrictionDirections) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const int count = manifold.getNumContacts();
        if (count == 0) continue;
        const btCollisionObject& object0 = *manifold.getBody0();
        const btCollisionObject& object1 = *manifold.getBody1();
        const bool trigger = !object0.hasContactResponse() || !object1.hasContactResponse();
        // Sleeping pairs keep the impulses of their last solve; they push nothing now.
        const bool solved = !trigger && (awakeDynamic(object0) || awakeDynamic(object1));
        // Nothing changes in a sleeping pair between substeps: read it once.
        if (!solved && !trigger && !lastSubstep) continue;
        // Caches the pair of the previous point. It is looked up again when the colliders change,
        // because one manifold between compound shapes can touch several children.
        StepPair* last = nullptr;
        for (int i = 0; i < count; ++i) {
            const btManifoldPoint& point = manifold.getContactPoint(i);
            const bool pushed = solved && point.getAppliedImpulse() > 0;
            // A point 0.005 m apart counts if the solver pushed on it and is dropped if it did
            // not; at 0.001 m it counts either way.
            if (point.getDistance() > touchDistance && !pushed) continue;
            Collider* a = colliderOf(object0, point.m_index0);
            Collider* b = colliderOf(object1, point.m_index1);
            if (a == nullptr || b == nullptr || a == b) continue;
            // Friction directions are left unset until the solver first uses them.
            btVector3 impulse = zeroVector();
            if (solved) {
                // The normal points from object1 towards object0, so this is the impulse on
                // object0. The swap below flips its sign along with the normal, which keeps both
                // relative to the collider that ends up as a.
                impulse = point.m_normalWorldOnB * point.getAppliedImpulse();
                if (point.m_appliedImpulseLateral1 != 0) {
                    impulse += point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1;
                }
                if (twoFrictionDirections && point.m_appliedImpulseLateral2 != 0) {
                    impulse += point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                }
            }
            glm::vec3 normal = toGlm(point.m_normalWorldOnB);
            if (a->impl().id > b->impl().id) {
                std::swap(a, b);
                impulse = -impulse;
                normal = -normal;
            }
            if (last == nullptr || last->pair.a != a || last->pair.b != b) {
                last = &stepPair(a, b, trigger, substep);
            }
            StepPair& pair = *last;
            pair.impulse += toGlm(impulse);
            // A report can only span adjacent points. If P owns entries 0 and 1 and Q added entry
            // 2, the next point of P first copies 0 and 1 to 3 and 4, then lands at 5, giving a
            // run of three from 3.
            if (pair.pointBegin + pair.pointCount != stepPoints_.size()) {
                // Another pair's points came in between: move this pair's run to the end.
                const auto begin = static_cast<uint32_t>(stepPoints_.size());
                for (uint32_t k = 0; k < pair.pointCount; ++k) {
                    const ContactPoint copy = stepPoints_[pair.pointBegin + k];
                    stepPoints_.push_back(copy);
                }
                pair.pointBegin = begin;
            }
            const btVector3 middle = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            stepPoints_.push_back(ContactPoint{toGlm(middle), normal, point.getDistance()});
            ++pair.pointCount;
        }
    }
}

// Sorting moves the entries, so the positions in stepIndex_ no longer fit from here until
// beginStep clears them.
void ContactTracker::endStep() {
    std::sort(stepPairs_.begin(), stepPairs_.end(),
              [](const StepPair& x, const StepPair& y) { return x.pair.key < y.pair.key; });
    reports_.clear();
    nextTouching_.clear();
    auto report = [&](const Pair& pair, ContactEvent event, const StepPair* step) {
        ContactReport r;
        r.event = eventFor(pair.trigger, event);
        r.collider = pair.a;
        r.otherCollider = pair.b;
        r.body = pair.a->body();
        r.otherBody = pair.b->body();
        if (step != nullptr) {
            if (!pair.trigger) r.impulse = step->impulse;
            // The span points straight into stepPoints_, which gains no more points in this step;
            // the next beginStep ends its validity.
            r.points = std::span<const ContactPoint>(stepPoints_.data() + step->pointBegin,
                                                     step->pointCount);
        }
        reports_.push_back(r);
    };
    size_t before = 0;
    for (const StepPair& now : stepPairs_) {
        // Old pairs with smaller keys have no match in this step and have ended. With old keys 3
        // and 7 and new keys 3 and 9, the reports are Stay for 3, End for 7 and Begin for 9.
        while (before < touching_.size() && touching_[before].key < now.pair.key) {
            report(touching_[before++], ContactEvent::End, nullptr);
        }
        const bool continuing = before < touching_.size() && touching_[before].key == now.pair.key;
        if (continuing) ++before;
        report(now.pair, continuing ? ContactEvent::Stay : ContactEvent::Begin, &now);
        nextTouching_.push_back(now.pair);
    }
    while (before < touching_.size()) report(touching_[before++], ContactEvent::End, nullptr);
    std::swap(touching_, nextTouching_);
}

// Drops the collider's pairs from touching_, so the next endStep does not follow a pointer to it;
// no End is reported for them. Erasing keeps the remaining pairs in key order. Reports already
// made stay in the list with the pointer to this collider set to null.
void ContactTracker::forget(const Collider& collider) {
    std::erase_if(touching_, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
    for (ContactReport& r : reports_) {
        if (r.collider == &collider || r.otherCollider == &collider) {
            r.collider = r.collider == &collider ? nullptr : r.collider;
            r.otherCollider = r.otherCollider == &collider ? nullptr : r.otherCollider;
        }
    }
}

} // namespace cf::detail
