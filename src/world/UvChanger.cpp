/*
 * Copies one of a mesh's alternate texture-coordinate sets over the first on the renderer's mesh
 * and hands the result back; an index out of range, an absent renderer or a set of the wrong size
 * leaves the mesh alone.
 */
#include "world/UvChanger.h"

#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace cf {

void UvChanger::configure(const Fields& f) { uvIndex = f.getInt("uvIndex", uvIndex); }

void UvChanger::initiate() {
    if (uvIndex < 1 || uvIndex >= static_cast<int>(kMaxUvSets)) return;
    MeshRenderer* renderer = gameObject().getComponent<MeshRenderer>();
    if (!renderer) return;
    MeshData mesh = renderer->currentMesh();
    auto& alternate = mesh.uvs[static_cast<size_t>(uvIndex)];
    // A usable set holds one coordinate per vertex.
    if (alternate.size() != mesh.positions.size()) {
        Log::warning("uv changer: " + gameObject().name + "'s mesh has no uv set " + std::to_string(uvIndex));
        return;
    }
    mesh.uvs[0] = alternate;
    computeTangents(mesh); // they follow the direction of the first set
    renderer->setMesh(std::move(mesh));
}

} // namespace cf
