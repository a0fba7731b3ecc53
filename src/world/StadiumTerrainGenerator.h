#pragma once
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <string>
#include <vector>

namespace cf {

class MeshColliderComponent;
class MeshRenderer;

// The procedural stadium's floor: a flat grid sized to the stadium, drawn and solid, dirt by
// default and tarmac when the run asks for it. Until createTerrain runs, its object's renderer
// and mesh collider keep the plain floor of their data, for runs that build no stadium.
class StadiumTerrainGenerator : public Component {
public:
    PhysicsMaterial p_mat;       // the dirt floor's surface
    PhysicsMaterial p_matTarmac; // the tarmac floor's surface
    std::vector<vec3> vertices;  // (xSize + 1) * (zSize + 1), z rows of x columns
    std::vector<int> triangles;  // xSize * zSize * 6 vertex indices
    int xSize = 2, zSize = 2;    // grid cells along x and z
    float xTriangleSize = 0, zTriangleSize = 0; // m, one cell's edges
    bool done = false;           // the mesh has reached the renderer and the collider
    std::vector<vec2> uvs;       // one per vertex
    std::string tarmacAlbedo = "tarmac";
    std::string tarmacNormalMap = "tarmac_normal";
    bool tarmacStadium = false;  // set by the run in smash attack and derby

    void configure(const Fields& f) override;

    // Builds the floor for a stadium of `xLength` by `zLength` straight pieces per side.
    void createTerrain(int xLength, int zLength);
    void CreateShape();
    // Hands the grid to the renderer and the collider.
    void ModifyMesh();

private:
    MeshRenderer* renderer() const;
    MeshColliderComponent* collider() const;
};

} // namespace cf
