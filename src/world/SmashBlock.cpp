#include "world/SmashBlock.h"

#include "common/RunContract.h"
#include "engine/components/Colliders.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <vector>

namespace cf {
namespace {

// Lives on a broken block: its fragments stay solid a moment, long enough to push apart, then
// fall away and vanish. A block's own routines end with it, so the pieces keep their own.
class BrokenBlock : public Component {
public:
    void start() override { startRoutine(fade()); }

private:
    Routine fade() {
        co_await wait(SmashBlock::fragmentSolidSeconds);
        for (Transform* child : transform().children())
            for (ColliderComponent* c : child->gameObject().getComponents<ColliderComponent>()) c->setEnabled(false);
        co_await wait(SmashBlock::fragmentSeconds - SmashBlock::fragmentSolidSeconds);
        for (Transform* child : transform().children()) scene().destroy(&child->gameObject());
    }
};

} // namespace

void SmashBlock::configure(const Fields& f) { smashedTemplate = f.prefab("smashedTemplate"); }

void SmashBlock::start() {
    Initiate();
    if (RunContract* run = RunContract::of(scene())) run->countSmashBlock();
}

void SmashBlock::Initiate() { startRoutine(arm()); }

Routine SmashBlock::arm() {
    initialized = false;
    co_await wait(armingSeconds);
    initialized = true;
}

vec3 SmashBlock::contactForce(const Collision& collision) { return collision.impulse / Time::fixedDeltaTime; }

void SmashBlock::onCollisionEnter(const Collision& collision) {
    if (!initialized || !breaksUnder(contactForce(collision))) return;
    burst();
    if (!gaveTime) reportSmashed();
}

void SmashBlock::burst() {
    if (!smashedTemplate) {
        Log::warning("smash block: " + gameObject().name + " has no smashedTemplate; it just vanishes");
    } else {
        // Built and posed before it wakes, so the fragments' colliders take the block's scale.
        Transform& block = transform();
        GameObject& broken = smashedTemplate->build(scene(), block.parent());
        broken.name += "(Clone)";
        broken.transform().setPosition(block.position());
        broken.transform().setRotation(block.rotation());
        broken.transform().setLocalScale(block.localScale());
        broken.addComponent<BrokenBlock>();
        scene().awaken(broken);
    }
    scene().destroy(&gameObject());
}

void SmashBlock::reportSmashed() {
    gaveTime = true;
    RunContract* run = RunContract::of(scene());
    if (!run) return;
    run->countSmashedBlock(transform().position(), transform().eulerAngles());
    run->addClockSeconds(bonusSeconds);
}

} // namespace cf
