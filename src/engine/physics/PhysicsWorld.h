#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace cf {

namespace detail {
struct WorldImpl;
}

struct PhysicsSettings {
    glm::vec3 gravity{0, -9.81f, 0}; // m/s²
    float fixedStep = 0.02f;         // s advanced by one step()
    // Bullet steps this many times inside one step(); 2 gives 100 Hz, which jointed
    // wheel chains need to stay stiff.
    int substeps = 2;
    int solverIterations = 10;
    // Bodies slower than both for 2 s fall asleep.
    float sleepLinearSpeed = 0.08f;  // m/s
    float sleepAngularSpeed = 0.1f;  // rad/s
    // A body faster than this, or with a pose or velocity that is not finite, has blown up:
    // the scene puts it back where it last stood (see PhysicsScene).
    float blowUpSpeed = 300; // m/s
};

// One simulated world. Bodies, colliders and joints are created against a world and
// must be destroyed before it. Nothing may change the world during step(); contacts
// are handed out afterwards for that reason.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances one fixed step (settings().fixedStep seconds) and rebuilds contacts().
    void step();
    // Contact and trigger reports of the last step, ordered by the colliders' ids.
    const std::vector<ContactReport>& contacts() const;

    const PhysicsSettings& settings() const;
    float substepTime() const; // s, one Bullet step
    uint64_t stepCount() const;

    void setGravity(const glm::vec3& gravity); // m/s², wakes every body
    glm::vec3 gravity() const;

    // Whether colliders on these layers (0..31) touch each other; all pairs do by default.
    void setLayersCollide(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // Closest hit along the ray within maxDistance (m) against colliders whose layer is in
    // layerMask. Triggers are skipped unless hitTriggers.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, uint32_t layerMask = AllLayers,
                                      bool hitTriggers = false) const;

    // Engine-internal: the module's own sources reach Bullet through this.
    detail::WorldImpl& impl() const { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

} // namespace cf
