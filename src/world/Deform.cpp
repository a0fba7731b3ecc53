#include "world/Deform.h"

#include "common/Keys.h"
#include "common/RunContract.h"
#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"

#include <cmath>

namespace cf {

void Deform::configure(const Fields& f) {
    deformRadius = f.getFloat("deformRadius", deformRadius);
    maxDeform = f.getFloat("maxDeform", maxDeform);
    damageFalloff = f.getFloat("damageFalloff", damageFalloff);
    damageMultiplier = f.getFloat("damageMultiplier", damageMultiplier);
    minDamage = f.getFloat("minDamage", minDamage);
    minDamageDestruct = f.getFloat("minDamageDestruct", minDamageDestruct);
    massAfterDestruction = f.getFloat("massAfterDestruction", massAfterDestruction);
    dragAfterDestruction = f.getFloat("dragAfterDestruction", dragAfterDestruction);
    mainMixer = f.getBool("mainMixer", mainMixer);
    collisionSounds = f.getStrings("collisionSounds");
    deformable = f.getBool("deformable", deformable);
    detachable = f.getBool("detachable", detachable);
    onlyY = f.getBool("onlyY", onlyY);
    crashParticles = f.prefab("crashParticles");
    firstDestruction = f.getBool("firstDestruction", firstDestruction);
    pointsForFirstDestruction = f.getFloat("pointsForFirstDestruction", pointsForFirstDestruction);
    if (deformRadius <= 0) f.fail("deformRadius", "must be above 0");
    if (massAfterDestruction <= 0) f.fail("massAfterDestruction", "must be above 0");
}

void Deform::awake() {
    filter = gameObject().getComponent<MeshRenderer>();
    coll = gameObject().getComponent<MeshColliderComponent>();
    if (!filter) {
        Log::error("props: " + gameObject().name + " has a Deform but no mesh to dent");
        return;
    }
}

// A truck (its chassis or a wheel) sits under a root tagged "Player"; props, floors and parts
// that came off do not.
bool Deform::isTruck(const Collision& c) {
    if (!c.other) return false;
    const Transform* root = &c.other->transform();
    while (root->parent()) root = root->parent();
    return root->gameObject().tag == "Player";
}

void Deform::onCollisionEnter(const Collision& c) {
    // The bonus is the player's for crashing into the prop: a tyre stack leaning on it earns
    // nobody anything.
    if (!firstDestruction && isTruck(c)) {
        if (RunContract* run = RunContract::of(scene()))
            run->awardTrickPoints(static_cast<int>(pointsForFirstDestruction), "DESTRUCTION");
        firstDestruction = true;
    }
    const float m = glm::length(c.impulse);
    if (m > minDamage && deformable && filter) {
        Random& random = engine().random();
        if (random.randomInt(0, 10) <= 3) playImpactSound();
        if (crashParticles && !c.contacts.empty()) {
            const int r = random.randomInt(0, 10);
            if (m > 70 && r <= 1) scene().instantiate(*crashParticles, c.contacts.front().point, quat(1, 0, 0, 0));
        }
        // The mesh is copied at the first dent, not at creation: a city places hundreds of
        // props that are never hit, and the mesh cannot change before it is dented.
        if (startingVerticies.empty()) {
            meshVerticies = startingVerticies = filter->currentMesh().positions;
            if (coll && coll->hasOwnMesh()) colliderVertices = startingColliderVertices = coll->vertices();
        }
        for (const CollisionPoint& point : c.contacts) {
            const vec3 p = transform().inverseTransformPoint(point.point);
            dent(p, startingVerticies, meshVerticies);
            dent(p, startingColliderVertices, colliderVertices);
        }
        UpdateMeshVerticies();
    }
    if (!detached && m > minDamageDestruct && detachable) breakLoose();
}

// Moves the vertices near `p` (the prop's own axes) inwards, each by at most maxDeform per
// axis, and not at all once it has moved maxDeform from where it started.
void Deform::dent(const vec3& p, const std::vector<vec3>& starting, std::vector<vec3>& current) const {
    for (size_t k = 0; k < current.size(); ++k) {
        const vec3 v = current[k];
        const float distance = glm::length(v - p);
        if (distance >= deformRadius || glm::length(starting[k] - v) >= maxDeform) continue;
        const float f = 1 - distance / deformRadius * damageFalloff;
        vec3 move(0);
        for (int axis = 0; axis < 3; ++axis) {
            const float q = p[axis] * f;
            const bool frozen = onlyY && axis != 1;
            move[axis] = q < 0 || frozen ? 0 : std::min(q, maxDeform);
        }
        current[k] = v - move * damageMultiplier;
    }
}

void Deform::UpdateMeshVerticies() {
    if (!filter || meshVerticies.empty()) return; // never dented: the mesh is as it was made
    MeshData mesh = filter->currentMesh();
    mesh.positions = meshVerticies;
    filter->setMesh(std::move(mesh));
    if (coll) coll->moveVertices(coll->hasOwnMesh() ? colliderVertices : meshVerticies);
}

void Deform::playImpactSound() {
    if (!mainMixer || collisionSounds.empty()) return;
    const std::string& name = collisionSounds[static_cast<size_t>(engine().random().randomInt(0, static_cast<int>(collisionSounds.size())))];
    // The main volume at 0 silences impacts; any other level plays them in full.
    const PreferenceStore& prefs = engine().prefs();
    if (prefs.hasKey(keys::mainVolume) && prefs.getFloat(keys::mainVolume) <= 0) return;
    engine().playSound(name, transform().position());
}

// The prop becomes a free body, heavy and sluggish, that the trucks push about.
void Deform::breakLoose() {
    detached = true;
    auto& body = gameObject().addComponent<Rigidbody>();
    body.settings.mass = massAfterDestruction;
    body.settings.linearDrag = dragAfterDestruction;
    scene().awakenComponent(body);
    if (coll) coll->convex = true;
    rejoin(gameObject());
}

// The colliders of the prop's tree move onto its new body.
void Deform::rejoin(GameObject& o) {
    for (ColliderComponent* collider : o.getComponents<ColliderComponent>()) collider->rebuild();
    for (Transform* child : o.transform().children()) rejoin(child->gameObject());
}

} // namespace cf
