/*
 * Builds a flat floor mesh sized from the stadium's side lengths and gives it its default or
 * tarmac surface. createTerrain runs the whole path: CreateShape fills the vertex, uv and index
 * lists, the look and the physics surface are chosen, and ModifyMesh hands the mesh to the
 * renderer and collider. The surface must be chosen before ModifyMesh, because the collider is
 * rebuilt there.
 */
#include "world/StadiumTerrainGenerator.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshData.h"

namespace cf {
namespace {

// The surface comes in by value as the default, so a friction or bounciness left out keeps what
// the caller had.
PhysicsMaterial readSurface(const Fields& f, std::string_view name, PhysicsMaterial surface) {
    const Fields m = f.sub(name);
    surface.friction = m.getFloat("friction", surface.friction);
    surface.restitution = m.getFloat("bounciness", surface.restitution);
    if (surface.friction < 0 || surface.restitution < 0) f.fail(name, "needs a friction and bounciness of 0 or more");
    return surface;
}

} // namespace

void StadiumTerrainGenerator::configure(const Fields& f) {
    p_mat = readSurface(f, "p_mat", p_mat);
    p_matTarmac = readSurface(f, "p_matTarmac", p_matTarmac);
    tarmacAlbedo = f.getString("tarmacAlbedo", tarmacAlbedo);
    tarmacNormalMap = f.getString("tarmacNormalMap", tarmacNormalMap);
    tarmacStadium = f.getBool("tarmacStadium", tarmacStadium);
}

MeshRenderer* StadiumTerrainGenerator::renderer() const { return gameObject().getComponent<MeshRenderer>(); }

MeshColliderComponent* StadiumTerrainGenerator::collider() const {
    return gameObject().getComponent<MeshColliderComponent>();
}

void StadiumTerrainGenerator::createTerrain(int xLength, int zLength) {
    xSize = zSize = 2;
    // Matches the length of the ring's side: 5 pieces give 5 * 20 + 60 = 160 m. This is the edge
    // of one cell, so two cells reach 320 m.
    xTriangleSize = static_cast<float>(xLength) * 20 + 60;
    zTriangleSize = static_cast<float>(zLength) * 20 + 60;
    CreateShape();
    MeshColliderComponent* solid = collider();
    if (!solid) Log::warning("floor: " + gameObject().name + " has no MeshCollider; trucks fall through it");
    else solid->material = p_mat;
    MeshRenderer* look = renderer();
    if (!look) Log::warning("floor: " + gameObject().name + " has no MeshRenderer; it is not drawn");
    // Only the first material is painted; null means there is no renderer or no material.
    Material* paint = look && !look->materials.empty() ? &look->materials.front() : nullptr;
    if (paint) paint->tiling = vec2(static_cast<float>(xLength) * 4, static_cast<float>(zLength) * 4);
    if (tarmacStadium) {
        if (paint) {
            paint->texture = tarmacAlbedo;
            paint->normalMap = tarmacNormalMap;
            // Replaces the tiling set above: 5 pieces give 40 repeats instead of 20.
            paint->tiling = vec2(static_cast<float>(xLength) * 8, static_cast<float>(zLength) * 8);
        }
        // Wheels throw dirt only on gravel; a chassis on the tarmac still counts as grounded.
        gameObject().tag = "Untagged";
        if (solid) solid->material = p_matTarmac;
    }
    ModifyMesh();
}

void StadiumTerrainGenerator::CreateShape() {
    // Vertices are stored row by row, w to a row. With 2 by 2 cells there are 9, and the cell at r
    // = 1, c = 0 starts at index 3 and uses 3, 4, 6 and 7.
    const int w = xSize + 1;
    vertices.clear();
    uvs.clear();
    for (int r = 0; r <= zSize; ++r)
        for (int c = 0; c <= xSize; ++c) {
            vertices.emplace_back(static_cast<float>(c) * xTriangleSize, 0, static_cast<float>(r) * zTriangleSize);
            uvs.emplace_back(static_cast<float>(c) / static_cast<float>(xSize), static_cast<float>(r) / static_cast<float>(zSize));
        }
    triangles.clear();
    for (int r = 0; r < zSize; ++r)
        for (int c = 0; c < xSize; ++c) {
            const int a = r * w + c;
            // Counter-clockwise seen from above, the way this renderer and the physics face up.
            triangles.insert(triangles.end(), {a, a + 1, a + w, a + 1, a + w + 1, a + w});
        }
}

void StadiumTerrainGenerator::ModifyMesh() {
    // Before CreateShape has run there is nothing to hand over, and done is left as it was.
    if (vertices.empty()) return;
    MeshData mesh;
    mesh.positions = vertices;
    for (int i : triangles) mesh.indices.push_back(static_cast<uint32_t>(i));
    mesh.uvs[0] = uvs;
    computeNormals(mesh);
    computeTangents(mesh);
    if (MeshRenderer* look = renderer()) look->setMesh(mesh);
    if (MeshColliderComponent* solid = collider()) {
        solid->setMesh(mesh.positions, mesh.indices);
        solid->rebuild(); // with the surface chosen above
    }
    done = true;
}

} // namespace cf
