#pragma once
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace cf {

class GameObject;
class MeshColliderComponent;
class MeshRenderer;
class Prefab;

// A prop that dents where it is hit: vertices near each contact point move in, the collider
// follows the dented mesh (or dents alike when it has a coarser mesh of its own), hard hits
// make a sound and debris, a hard enough one knocks the prop loose, and its first contact
// earns the player a trick bonus.
class Deform : public Component {
public:
    float deformRadius = 0.2f;  // m, mesh units: vertices this close to a contact move
    float maxDeform = 0.1f;     // m: largest move per axis per contact, and of a vertex in all
    float damageFalloff = 1;    // how fast a dent weakens towards the edge of the radius
    float damageMultiplier = 1; // scale of every move
    float minDamage = 1;        // N·s of impulse above which a contact dents
    float minDamageDestruct = 1; // N·s of impulse above which the prop breaks loose
    float massAfterDestruction = 70; // kg
    float dragAfterDestruction = 70; // 1/s
    bool mainMixer = false;     // impact sounds play (through the main mix)
    std::vector<std::string> collisionSounds; // clip names
    MeshRenderer* filter = nullptr;
    MeshColliderComponent* coll = nullptr;
    bool deformable = true;
    bool detachable = true;
    bool onlyY = false;         // dents move vertices along the local y axis only
    const Prefab* crashParticles = nullptr; // debris
    bool firstDestruction = false; // the first-contact bonus was given
    float pointsForFirstDestruction = 0;

    void configure(const Fields& f) override;
    void awake() override;
    void onCollisionEnter(const Collision& c) override;

    // The dented vertices into the mesh and, when there is one, the collider.
    void UpdateMeshVerticies();
    bool isDetached() const { return detached; }

private:
    // Moves `current` (dented from `starting`) in around `localPoint`.
    void dent(const vec3& localPoint, const std::vector<vec3>& starting, std::vector<vec3>& current) const;
    void playImpactSound();
    void breakLoose();
    static void rejoin(GameObject& o);
    static bool isTruck(const Collision& c);

    std::vector<vec3> startingVerticies, meshVerticies;
    // A collider with a coarser mesh of its own dents alike, on its own vertices.
    std::vector<vec3> startingColliderVertices, colliderVertices;
    bool detached = false;
};

} // namespace cf
