/*
 * Builds a free-moving copy of a truck part. The visible renderers under the part are gathered,
 * and each becomes a child piece of a new root object placed at the part's pose. The same pass
 * collects their vertices in the root's space, which then form a single collider on the root
 * beside its rigid body.
 */
#include "truck/LooseParts.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <vector>

namespace cf {
namespace {

vec3 worldScale(const Transform& t) {
    vec3 scale(1);
    // Multiplies the local scales up to the topmost parent, axis by axis, without regard to
    // rotations between them.
    for (const Transform* p = &t; p; p = p->parent()) scale *= p->localScale();
    return scale;
}

void gatherRenderers(const GameObject& o, std::vector<const MeshRenderer*>& out) {
    // An inactive object hides its whole subtree, whereas a disabled renderer below leaves out
    // only itself.
    if (!o.activeSelf()) return;
    if (const auto* r = o.getComponent<MeshRenderer>(); r && r->enabled()) out.push_back(r);
    for (const Transform* child : o.transform().children()) gatherRenderers(child->gameObject(), out);
}

} // namespace

GameObject& breakLoose(Scene& scene, const GameObject& part, float massKg) {
    const Transform& from = part.transform();
    GameObject& loose = scene.createObject(part.name + " (loose)");
    loose.transform().setPosition(from.position());
    loose.transform().setRotation(from.rotation());
    const quat toLocal = glm::inverse(from.rotation());

    std::vector<const MeshRenderer*> renderers;
    gatherRenderers(part, renderers);
    std::vector<vec3> hull;
    std::vector<uint32_t> triangles;
    for (const MeshRenderer* source : renderers) {
        const Transform& t = source->transform();
        GameObject& piece = scene.createObject(source->gameObject().name, &loose.transform());
        piece.transform().setLocalPosition(toLocal * (t.position() - from.position()));
        piece.transform().setLocalRotation(toLocal * t.rotation());
        // The piece hangs directly under the new root, outside the truck's hierarchy, so it must
        // carry the scale of all its former parents itself.
        piece.transform().setLocalScale(worldScale(t));
        auto& look = piece.addComponent<MeshRenderer>();
        look.shape = source->shape;
        look.materials = source->materials;
        look.castShadows = source->castShadows;
        const MeshData mesh = source->currentMesh();
        if (source->ownMesh()) look.setMesh(mesh);
        const uint32_t base = static_cast<uint32_t>(hull.size());
        // The collider sits on the root, so each vertex is scaled, rotated and shifted by its
        // piece's local pose, in that order.
        for (const vec3& v : mesh.positions)
            hull.push_back(piece.transform().localPosition() + piece.transform().localRotation() * (v * piece.transform().localScale()));
        // Indices count from the start of their own mesh: if earlier pieces gave 24 vertices,
        // index 0 here becomes 24.
        for (uint32_t i : mesh.indices) triangles.push_back(base + i);
    }
    auto& collider = loose.addComponent<MeshColliderComponent>();
    collider.convex = true;
    collider.setMesh(std::move(hull), std::move(triangles));
    auto& body = loose.addComponent<Rigidbody>();
    body.settings.mass = massKg;
    scene.awaken(loose);
    // Only the linear velocity is handed over, not the spin; with no rigid body on the part or
    // above it, none is set.
    if (auto* moving = part.getComponentInParent<Rigidbody>()) body.setVelocity(moving->velocity());
    return loose;
}

} // namespace cf
