#pragma once
#include "engine/render/MeshData.h"

#include <glm/glm.hpp>

#include <vector>

namespace cf {

enum class Axis { X, Y, Z };

// Generated meshes, centred on the origin, with normals, tangents and uv set 0. Flat faces and
// cylinder sides carry uvs in metres along the surface, so a material's uvScale is "tiles per
// metre" and textures tile at the same density on any size; the sphere maps 0..1 around and up.

// Each face a grid of `cells` x `cells` squares: props that dent need vertices to move.
MeshData makeBox(const glm::vec3& sizeM, int cells = 1);
MeshData makeCylinder(float radiusM, float lengthM, int segments = 24, Axis axis = Axis::Y,
                      bool capped = true);
MeshData makeSphere(float radiusM, int rings = 16, int segments = 24);
// A ramp in the box of `sizeM`: flat bottom, vertical back face at +z, the slope climbing from
// the bottom front edge (-z) to the top back edge (+z).
MeshData makeWedge(const glm::vec3& sizeM);
// A box whose top face is `topScale` (x, z fractions) of its bottom and slid by `topShiftM`
// along z: cabs with raked glass, tapered hoods, noses and armour plates from one shape. Six
// flat faces, each with its own normal; a top scale of 0 along z gives a ridge.
MeshData makeHull(const glm::vec3& sizeM, const glm::vec2& topScale, float topShiftM);
// A roll bar: a crossbar on two uprights, as wide and tall as `sizeM`, its tubes `sizeM.z`
// thick; one mesh, so one material paints it.
MeshData makeRollBar(const glm::vec3& sizeM);
// A flat grid in the xz-plane facing +y.
MeshData makePlane(const glm::vec2& sizeM, int subdivisions = 1);

enum class ProfileFaces { All, Deck, Sides };

struct ProfileShape {
    float widthM = 1; // across x, centred on it
    // (z, y) metres along the top, front to back; z never falls, y >= 0.
    std::vector<glm::vec2> outline;
    ProfileFaces faces = ProfileFaces::All;
    float sideDepthM = 0; // above 0: the sides reach only this far below the outline (a trim)
};
// An outline extruded across x, standing on y = 0: a ramp's ride surface, lip and back as one
// strip (the deck), closed by flat side walls down to the ground; open underneath. Bends gentler
// than 20 degrees are shaded smooth, so an arc of short steps reads as a curve, sharper ones keep
// their edge. The deck's uvs run across in metres (u) and along the outline in metres (v), so
// planks lie across the ramp at one density from the foot to the lip; the sides map (z, y).
// Fewer than two points give an empty mesh.
MeshData makeProfile(const ProfileShape& shape);

// Fills uv sets 1..`extraSets` (at most 3) from set 0, each a quarter turn further and shifted,
// so that a texture shows another part of itself in another direction: alternate looks of one
// mesh.
void addUvVariants(MeshData& mesh, int extraSets);

struct TyreShape {
    float radiusM = 0.8f;      // to the top of the lugs
    float widthM = 0.6f;
    int lugCount = 12;         // per row; two staggered rows
    float lugDepthM = 0.08f;
    float rimRadiusM = 0.45f;
    float rimRecessM = 0.12f;  // how deep the wheel face sits inside the sidewall
    int segments = 28;
};
// A wide tyre turning about the x axis: carcass, sidewalls, a recessed rim and chevron lugs.
MeshData makeTyre(const TyreShape& shape = {});

} // namespace cf
