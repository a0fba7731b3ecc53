#include "truck/TruckRecovery.h"

#include "common/RunContract.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "truck/MonsterTruckController.h"

#include <cstdio>

namespace cf {
namespace {

// A length or coordinate as the log shows it, m to a tenth.
std::string metres(float m) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", m);
    return text;
}

bool outside(float v, const vec2& range, float margin) { return v < range.x - margin || v > range.y + margin; }


} // namespace

void bringToRest(Transform& truck) {
    if (auto* rb = truck.gameObject().getComponent<Rigidbody>()) {
        rb->setVelocity(vec3(0));
        rb->body().setAngularVelocity(vec3(0));
    }
    for (Transform* child : truck.children()) bringToRest(*child);
}

void TruckRecovery::configure(const Fields& f) {
    maxSpeed = f.getFloat("maxSpeed", maxSpeed);
    boundsMargin = f.getFloat("boundsMargin", boundsMargin);
    floorMargin = f.getFloat("floorMargin", floorMargin);
    safeUprightness = f.getFloat("safeUprightness", safeUprightness);
    dropHeight = f.getFloat("dropHeight", dropHeight);
    if (maxSpeed <= 0) f.fail("maxSpeed", "must be above 0");
}

void TruckRecovery::start() {
    controller_ = gameObject().getComponent<MonsterTruckController>();
    safePosition_ = transform().position();
    safeRotation_ = transform().rotation();
}

void TruckRecovery::fixedUpdate() {
    Rigidbody* chassis = controller_ ? controller_->chassis() : nullptr;
    // A parked or replayed truck is moved by code, never by a fall.
    if (!chassis || chassis->isKinematic()) return;
    if (const std::string why = fault(); !why.empty()) {
        recover(why);
    } else if (safeHere()) {
        safePosition_ = transform().position();
        safeRotation_ = transform().rotation();
    }
}

std::string TruckRecovery::fault() const {
    const vec3 p = transform().position();
    const float speed = glm::length(controller_->chassis()->velocity());
    if (speed > maxSpeed) return "went " + std::to_string(static_cast<int>(speed * 3.6f)) + " km/h";
    const RunContract* run = RunContract::of(scene());
    const std::optional<PlayArea> area = run ? run->playArea() : std::nullopt;
    if (!area) return {};
    if (p.y < area->floorY - floorMargin) return "fell " + metres(area->floorY - p.y) + " m below the floor";
    // A truck that starts on a gate outside the ring is out only once it has stood inside.
    const bool cameFromInside = !outside(safePosition_.x, area->x, 0) && !outside(safePosition_.z, area->z, 0);
    if (cameFromInside && (outside(p.x, area->x, boundsMargin) || outside(p.z, area->z, boundsMargin)))
        return "left the stadium at (" + metres(p.x) + ", " + metres(p.y) + ", " + metres(p.z) + ")";
    return {};
}

bool TruckRecovery::safeHere() {
    return glm::dot(transform().up(), vec3(0, 1, 0)) >= safeUprightness && controller_->grounded();
}

void TruckRecovery::recover(const std::string& why) {
    ++recoveries_;
    Log::warning("RECOVERED: " + gameObject().name + " " + why + "; back at its last safe pose (" + metres(safePosition_.x) +
                 ", " + metres(safePosition_.y) + ", " + metres(safePosition_.z) + ")");
    // A little above where it stood, so that it drops onto whatever has come there since.
    transform().setPosition(safePosition_ + vec3(0, dropHeight, 0));
    transform().setRotation(safeRotation_);
    bringToRest(transform());
}

} // namespace cf
