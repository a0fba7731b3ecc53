/*
 * Generates triangle meshes for simple solids, surfaces and tyres, with sizes in metres. Small
 * helpers append quads, tubes and rings to one growing MeshData, each taking the current vertex
 * count as the base of its indices, so parts can be added in sequence. The generators then hand
 * the mesh to finish, which settles the winding from the normals and computes tangents;
 * makeRollBar instead joins boxes that are already finished. Faces that meet at a hard edge have
 * their own vertices there, since a vertex carries a single normal. addUvVariants is a separate
 * step for a mesh that already has uv set 0.
 */
#include "engine/render/Primitives.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace cf {

namespace {

constexpr float kTau = 6.28318530718f;

// Adds to positions, normals and uv set 0 together, which keeps the three equally long as
// computeTangents needs. The returned index stays valid because vertices are only ever appended.
std::uint32_t addVertex(MeshData& mesh, const glm::vec3& p, const glm::vec3& n,
                        const glm::vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs[0].push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// Flat quad facing `n`, a grid of `cells` x `cells` squares; `u` points right and `v` up as
// seen from outside.
void addQuad(MeshData& mesh, const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v,
             float halfU, float halfV, const glm::vec3& n, int cells = 1) {
    cells = std::max(cells, 1);
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(cells);
            const float b = static_cast<float>(j) / static_cast<float>(cells);
            // a and b run from 0 to 1 across the quad, and the uvs from 0 to its full size in
            // metres, so a 2 x 1 m face spans uv (0, 0) to (2, 1) whatever the number of cells.
            addVertex(mesh, centre + u * halfU * (2 * a - 1) + v * halfV * (2 * b - 1), n, {2 * halfU * a, 2 * halfV * b});
        }
    for (std::uint32_t j = 0; j < row - 1; ++j)
        for (std::uint32_t i = 0; i < row - 1; ++i) {
            // Vertices lie row by row, so k + row is the neighbour one step along v. Both
            // triangles of a cell share the diagonal from k to k + row + 1.
            const std::uint32_t k = first + j * row + i;
            mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + row + 1, k, k + row + 1, k + row});
        }
}

// Makes every triangle wind counter-clockwise seen from the side its vertex normals face, so
// the generators need not track winding by hand.
void orientToNormals(MeshData& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // The operand order, c before b, decides which winding is kept; exchanging the two would
        // turn every generated face over. On the +z side of a box the product points along +z like
        // the normals, so that triangle stays as it is.
        const glm::vec3 geometric = glm::cross(mesh.positions[c] - mesh.positions[a],
                                               mesh.positions[b] - mesh.positions[a]);
        // The sum of the three normals stands for the side the triangle faces, which also works on
        // curved surfaces where they differ. A triangle without area gives a dot product of 0 and
        // is left alone.
        const glm::vec3 shading = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(geometric, shading) < 0.0f)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

// Last step of a generator. Normals and uv set 0 must be complete by now, because the winding is
// judged by the normals and the tangents are derived from both.
MeshData finish(MeshData mesh) {
    orientToNormals(mesh);
    computeTangents(mesh);
    return mesh;
}

// A tube around the y axis from y0 to y1; normals point away from the axis or towards it.
void addTube(MeshData& mesh, float radius, float y0, float y1, int segments, bool outward) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // Runs to segments inclusive: the last column lies on the first but has u at the full
    // circumference. Sharing the first column would squeeze the whole texture backwards into the
    // last segment.
    for (int i = 0; i <= segments; ++i) {
        const float angle = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 radial(std::cos(angle), 0.0f, std::sin(angle));
        const glm::vec3 n = outward ? radial : -radial;
        const float u = angle * radius;
        addVertex(mesh, radial * radius + glm::vec3(0, y0, 0), n, {u, y0});
        addVertex(mesh, radial * radius + glm::vec3(0, y1, 0), n, {u, y1});
    }
    for (int i = 0; i < segments; ++i) {
        // Each column holds two vertices, y0 then y1, so column i starts at base + 2 * i and the
        // next one at k + 2.
        const std::uint32_t k = base + static_cast<std::uint32_t>(i) * 2;
        mesh.indices.insert(mesh.indices.end(), {k, k + 2, k + 3, k, k + 3, k + 1});
    }
}

// A flat ring (or a disc when rInner is 0) at height y, facing +y or -y.
void addAnnulus(MeshData& mesh, float y, float rInner, float rOuter, int segments, bool up) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    for (int i = 0; i <= segments; ++i) {
        const float angle = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 radial(std::cos(angle), 0.0f, std::sin(angle));
        for (float r : {rInner, rOuter}) {
            const glm::vec3 p = radial * r + glm::vec3(0, y, 0);
            addVertex(mesh, p, n, {p.x, p.z});
        }
    }
    for (int i = 0; i < segments; ++i) {
        // With rInner 0 the vertices k and k + 2 coincide, so the first triangle of each pair has
        // no area and the second one fills the disc.
        const std::uint32_t k = base + static_cast<std::uint32_t>(i) * 2;
        mesh.indices.insert(mesh.indices.end(), {k, k + 2, k + 3, k, k + 3, k + 1});
    }
}

// Rotation that carries +y onto the given axis, for shapes built around y. About z by a quarter
// turn backwards, (0, 1, 0) becomes (1, 0, 0); about x by a quarter turn forwards, it becomes (0,
// 0, 1).
glm::mat4 yAxisTo(Axis axis) {
    switch (axis) {
    case Axis::X:
        return glm::rotate(glm::mat4(1.0f), -kTau / 4.0f, glm::vec3(0, 0, 1));
    case Axis::Z:
        return glm::rotate(glm::mat4(1.0f), kTau / 4.0f, glm::vec3(1, 0, 0));
    case Axis::Y:
        break;
    }
    return glm::mat4(1.0f);
}

MeshData transformed(const MeshData& mesh, const glm::mat4& transform) {
    MeshData out;
    appendMesh(out, mesh, transform);
    return out;
}

// Bends of the outline gentler than this are shaded as one smooth surface.
constexpr float kSmoothBendRadians = 20.0f * kTau / 360.0f;

// The outline's direction (z, y) turned a quarter towards +y: the deck faces up and out.
glm::vec3 deckNormal(const glm::vec2& from, const glm::vec2& to) {
    // The points must differ, or normalize divides by zero; makeProfile drops repeated ones first.
    // A level stretch gives (0, 1, 0), and a vertical step upwards gives (0, 0, -1), facing back
    // towards the foot.
    const glm::vec2 d = glm::normalize(to - from);
    return {0.0f, d.x, -d.y};
}

void addProfileDeck(MeshData& mesh, const std::vector<glm::vec2>& outline, float halfW) {
    std::vector<glm::vec3> normals;
    for (std::size_t k = 0; k + 1 < outline.size(); ++k)
        normals.push_back(deckNormal(outline[k], outline[k + 1]));
    // Normal of segment `seg` at the end it shares with `neighbour`. The sum is the same from
    // either side, so a gentle joint gets one common normal: a 10 degree bend is shaded 5 degrees
    // from each segment. At a 45 degree bend each segment keeps its own normal and the edge stays
    // sharp.
    const auto atJoint = [&](std::size_t seg, std::size_t neighbour) {
        const bool smooth =
            glm::dot(normals[seg], normals[neighbour]) > std::cos(kSmoothBendRadians);
        return smooth ? glm::normalize(normals[seg] + normals[neighbour]) : normals[seg];
    };
    float along = 0; // metres from the foot: v, so planks keep their width up the curve
    for (std::size_t k = 0; k < normals.size(); ++k) {
        const glm::vec2 a = outline[k], b = outline[k + 1];
        // The first and last segments have no neighbour at their outer ends and use their own
        // normal there.
        const glm::vec3 na = k > 0 ? atJoint(k, k - 1) : normals[k];
        const glm::vec3 nb = k + 1 < normals.size() ? atJoint(k, k + 1) : normals[k];
        const float length = glm::distance(a, b);
        // Each segment gets four vertices of its own, even at a smooth joint, so that the normals
        // on the two sides of a joint may differ.
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        addVertex(mesh, {-halfW, a.y, a.x}, na, {-halfW, along});
        addVertex(mesh, {halfW, a.y, a.x}, na, {halfW, along});
        addVertex(mesh, {halfW, b.y, b.x}, nb, {halfW, along + length});
        addVertex(mesh, {-halfW, b.y, b.x}, nb, {-halfW, along + length});
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
        along += length;
    }
}

// Each side wall is a row of trapezoids from the outline down to the ground, or to `depthM`
// below the outline; a vertical step of the outline has no side.
void addProfileSides(MeshData& mesh, const std::vector<glm::vec2>& outline, float halfW,
                     float depthM) {
    // With a depth of 0.5 m an outline height of 2 m ends at 1.5 m, and one of 0.3 m stops at the
    // ground, y = 0. A depth of 0 or less means walls down to the ground.
    const auto bottom = [&](float y) { return depthM > 0 ? std::max(y - depthM, 0.0f) : 0.0f; };
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 n(side, 0.0f, 0.0f);
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const glm::vec2 a = outline[k], b = outline[k + 1];
            // Also passes over a stretch that runs back towards smaller z, not just a vertical
            // step.
            if (b.x - a.x < 1e-6f) continue;
            const auto base = static_cast<std::uint32_t>(mesh.positions.size());
            for (const glm::vec2 p :
                 {a, b, glm::vec2(b.x, bottom(b.y)), glm::vec2(a.x, bottom(a.y))})
                addVertex(mesh, {side * halfW, p.y, p.x}, n, {p.x * -side, p.y});
            mesh.indices.insert(mesh.indices.end(),
                                {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
}

} // namespace

// Centred on the origin. Each side has its own grid of (cells + 1) squared vertices, so edges stay
// sharp: cells = 1 gives 24 vertices and 12 triangles, cells = 2 gives 54 and 48.
MeshData makeBox(const glm::vec3& sizeM, int cells) {
    MeshData mesh;
    const glm::vec3 h = sizeM * 0.5f;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    addQuad(mesh, z * h.z, -x, y, h.x, h.y, z, cells);
    addQuad(mesh, -z * h.z, x, y, h.x, h.y, -z, cells);
    addQuad(mesh, x * h.x, z, y, h.z, h.y, x, cells);
    addQuad(mesh, -x * h.x, -z, y, h.z, h.y, -x, cells);
    addQuad(mesh, y * h.y, x, z, h.x, h.z, y, cells);
    addQuad(mesh, -y * h.y, -x, z, h.x, h.z, -y, cells);
    return finish(std::move(mesh));
}

MeshData makeHull(const glm::vec3& sizeM, const glm::vec2& topScale, float topShiftM) {
    const glm::vec3 h = sizeM * 0.5f;
    // Half extents of the top along x and z. A scale of 0 on one axis draws the top into a ridge,
    // on both into a point.
    const glm::vec2 top = glm::clamp(topScale, glm::vec2(0.0f), glm::vec2(4.0f)) * glm::vec2(h.x, h.z);
    // Corners: bottom then top, each going -x-z, +x-z, +x+z, -x+z.
    const glm::vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z},
                            {-top.x, h.y, topShiftM - top.y}, {top.x, h.y, topShiftM - top.y},
                            {top.x, h.y, topShiftM + top.y}, {-top.x, h.y, topShiftM + top.y}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    MeshData mesh;
    for (const auto& f : faces) {
        const glm::vec3 a = c[f[0]], b = c[f[1]], cc = c[f[2]], d = c[f[3]];
        // The cross product of the diagonals still gives a normal when one edge of the face has
        // shrunk to a point, where a product of two edges could be zero.
        glm::vec3 n = glm::cross(cc - a, d - b);
        if (glm::length(n) < 1e-9f) continue; // a face squeezed to a line
        n = glm::normalize(n);
        // Takes the origin as inside, which holds while topShiftM is smaller in size than h.z +
        // top.y, the half lengths of bottom and top together. Beyond that an end face would be
        // turned inwards.
        if (glm::dot(n, (a + b + cc + d) * 0.25f) < 0.0f) n = -n;
        // Uvs in metres on the face's own plane, so textures keep their density.
        const glm::vec3 u = glm::length(b - a) > 1e-6f ? glm::normalize(b - a) : glm::normalize(cc - d);
        // n and u are perpendicular unit vectors, so v has unit length too and the dot products
        // below are metres.
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (const glm::vec3& p : {a, b, cc, d}) addVertex(mesh, p, n, {glm::dot(p, u), glm::dot(p, v)});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return finish(std::move(mesh));
}

// An upside-down U in which sizeM.z is both the depth and the thickness of the bars, so the height
// must exceed it.
MeshData makeRollBar(const glm::vec3& sizeM) {
    const float t = sizeM.z, halfW = sizeM.x * 0.5f, halfH = sizeM.y * 0.5f;
    const MeshData cross = makeBox({sizeM.x, t, t});
    const MeshData upright = makeBox({t, sizeM.y - t, t});
    MeshData mesh;
    // The crossbar takes the top t of the height and the uprights end just below it. For a height
    // of 1.2 and t = 0.05 the crossbar fills y 0.55 to 0.6, and the uprights, 1.15 long and
    // centred at -0.025, run from -0.6 to 0.55.
    appendMesh(mesh, cross, glm::translate(glm::mat4(1.0f), {0, halfH - t * 0.5f, 0}));
    for (const float side : {-1.0f, 1.0f})
        appendMesh(mesh, upright, glm::translate(glm::mat4(1.0f), {side * (halfW - t * 0.5f), -t * 0.5f, 0}));
    // Needs no finish of its own: the boxes come out of makeBox finished and are only shifted.
    return mesh;
}

MeshData makeProfile(const ProfileShape& shape) {
    std::vector<glm::vec2> outline; // without repeated points, which have no direction
    for (const glm::vec2& p : shape.outline)
        if (outline.empty() || glm::distance(outline.back(), p) > 1e-5f) outline.push_back(p);
    MeshData mesh;
    // Fewer than two distinct points make no segment, so the caller gets an empty mesh.
    if (outline.size() < 2) return mesh;
    const float halfW = shape.widthM * 0.5f;
    if (shape.faces != ProfileFaces::Sides) addProfileDeck(mesh, outline, halfW);
    if (shape.faces != ProfileFaces::Deck) addProfileSides(mesh, outline, halfW, shape.sideDepthM);
    return finish(std::move(mesh));
}

MeshData makeCylinder(float radiusM, float lengthM, int segments, Axis axis, bool capped) {
    segments = std::max(segments, 3);
    MeshData mesh;
    const float half = lengthM * 0.5f;
    addTube(mesh, radiusM, -half, half, segments, true);
    // The caps bring their own rim vertices, so the edge between wall and cap is shaded sharp.
    if (capped) {
        addAnnulus(mesh, half, 0.0f, radiusM, segments, true);
        addAnnulus(mesh, -half, 0.0f, radiusM, segments, false);
    }
    // Turned before finish, so winding and tangents are worked out from the final positions and
    // normals.
    return finish(transformed(mesh, yAxisTo(axis)));
}

// Rows run from the pole at -y to the pole at +y, and the uvs cover 0..1 rather than metres. A
// mesh has (rings + 1) * (segments + 1) vertices, the last column repeating the first so that u
// can reach 1.
MeshData makeSphere(float radiusM, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    MeshData mesh;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = v * kTau * 0.5f;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * kTau;
            const glm::vec3 n(std::sin(polar) * std::cos(angle), -std::cos(polar),
                              std::sin(polar) * std::sin(angle));
            addVertex(mesh, n * radiusM, n, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t k = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // In the first ring k and k + 1 both lie on the lower pole, and in the last ring k +
            // row and k + row + 1 on the upper one. Leaving out those empty triangles gives 2 *
            // segments * (rings - 1) in all, or 6 for 2 rings and 3 segments.
            if (r > 0)
                mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + row + 1});
            if (r < rings - 1)
                mesh.indices.insert(mesh.indices.end(), {k, k + row + 1, k + row});
        }
    }
    return finish(std::move(mesh));
}

// A ramp centred on the origin that rises from the bottom edge at -z to full height at +z.
MeshData makeWedge(const glm::vec3& sizeM) {
    MeshData mesh;
    const glm::vec3 h = sizeM * 0.5f;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    addQuad(mesh, -y * h.y, -x, z, h.x, h.z, -y);
    addQuad(mesh, z * h.z, -x, y, h.x, h.y, z);
    // For a height of 3 and a length of 4 the slope runs along (0, 0.6, 0.8) with normal (0, 0.8,
    // -0.6). Its middle is the origin, and its half length is the length of (1.5, 2), which is
    // 2.5.
    const glm::vec3 slopeUp = glm::normalize(glm::vec3(0.0f, sizeM.y, sizeM.z));
    const glm::vec3 slopeNormal = glm::normalize(glm::vec3(0.0f, sizeM.z, -sizeM.y));
    addQuad(mesh, glm::vec3(0.0f), x, slopeUp, h.x, glm::length(glm::vec2(h.y, h.z)), slopeNormal);
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 n = x * side;
        const glm::vec3 a(side * h.x, -h.y, -h.z), b(side * h.x, -h.y, h.z), c(side * h.x, h.y, h.z);
        const std::uint32_t ia = addVertex(mesh, a, n, {a.z * -side, a.y});
        const std::uint32_t ib = addVertex(mesh, b, n, {b.z * -side, b.y});
        const std::uint32_t ic = addVertex(mesh, c, n, {c.z * -side, c.y});
        mesh.indices.insert(mesh.indices.end(), {ia, ib, ic});
    }
    return finish(std::move(mesh));
}

// Lies at y = 0 around the origin, with sizeM.y as its extent along z. Uvs are the x and z
// positions in metres, so they are negative on the low sides.
MeshData makePlane(const glm::vec2& sizeM, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    MeshData mesh;
    const auto row = static_cast<std::uint32_t>(subdivisions + 1);
    for (int j = 0; j <= subdivisions; ++j) {
        for (int i = 0; i <= subdivisions; ++i) {
            const float fx = static_cast<float>(i) / static_cast<float>(subdivisions) - 0.5f;
            const float fz = static_cast<float>(j) / static_cast<float>(subdivisions) - 0.5f;
            const glm::vec3 p(fx * sizeM.x, 0.0f, fz * sizeM.y);
            addVertex(mesh, p, {0, 1, 0}, {p.x, p.z});
        }
    }
    for (int j = 0; j < subdivisions; ++j) {
        for (int i = 0; i < subdivisions; ++i) {
            const std::uint32_t k = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
            mesh.indices.insert(mesh.indices.end(), {k, k + row, k + row + 1, k, k + row + 1, k + 1});
        }
    }
    return finish(std::move(mesh));
}

void addUvVariants(MeshData& mesh, int extraSets) {
    // Set 0 is the source and is not touched; the limit keeps k inside the uvs array. With
    // extraSets of 0 or less nothing changes. Tangents are not recomputed and go on following set
    // 0.
    const int sets = std::min(extraSets, static_cast<int>(kMaxUvSets) - 1);
    for (int k = 1; k <= sets; ++k) {
        auto& uv = mesh.uvs[static_cast<std::size_t>(k)];
        uv.clear();
        const glm::vec2 shift(0.37f * static_cast<float>(k), 0.61f * static_cast<float>(k));
        for (const glm::vec2& p : mesh.uvs[0]) {
            glm::vec2 q = p;
            // Set k is set 0 after k quarter turns and a shift. The uv (1, 0) becomes (0, 1) and
            // then (0.37, 1.61) in set 1, and (-1, 0) and then (-0.26, 1.22) in set 2.
            for (int turn = 0; turn < k; ++turn) q = glm::vec2(-q.y, q.x);
            uv.push_back(q + shift);
        }
    }
}

MeshData makeTyre(const TyreShape& shape) {
    const int segments = std::max(shape.segments, 8);
    const int lugs = std::max(shape.lugCount, 1);
    const float half = shape.widthM * 0.5f;
    // The carcass is the smooth body below the tread, and the lugs fill the rest up to radiusM.
    // The clamps here keep it above zero radius, the rim within it and the recess short of the
    // middle, so that the two rim faces cannot meet.
    const float carcassR = std::max(shape.radiusM - shape.lugDepthM, 0.01f);
    const float rimR = std::clamp(shape.rimRadiusM, 0.0f, carcassR);
    const float recess = std::clamp(shape.rimRecessM, 0.0f, half * 0.9f);

    // Built around y, then turned so the axle is x.
    MeshData tyre;
    addTube(tyre, carcassR, -half, half, segments, true);
    for (float side : {-1.0f, 1.0f}) {
        const bool up = side > 0.0f;
        // Each side is a sidewall ring, a short tube facing the axle that leads inwards, and a
        // disc that closes it at the recessed depth. With half = 0.1 and a recess of 0.03 the
        // discs lie at 0.07 and -0.07.
        addAnnulus(tyre, side * half, rimR, carcassR, segments, up);
        const float faceY = side * (half - recess);
        addTube(tyre, rimR, std::min(faceY, side * half), std::max(faceY, side * half), segments,
                false);
        addAnnulus(tyre, faceY, 0.0f, rimR, segments, up);
    }
    MeshData mesh = transformed(tyre, yAxisTo(Axis::X));

    const float pitch = kTau / static_cast<float>(lugs);
    // A lug is 1.2 lug depths high and placed with its outer face at radiusM, so it sinks 0.2 of a
    // depth into the carcass and no gap shows. Its length is half the pitch along the tread, which
    // leaves the other half as groove.
    const glm::vec3 lugSize(shape.widthM * 0.42f, shape.lugDepthM * 1.2f,
                            shape.radiusM * pitch * 0.5f);
    const MeshData lug = makeBox(lugSize);
    constexpr float kChevronRadians = 0.2f;
    for (int row = 0; row < 2; ++row) {
        const float side = row == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < lugs; ++i) {
            // The second row is half a pitch further round, so its lugs stand opposite the gaps of
            // the first.
            const float angle = pitch * (static_cast<float>(i) + 0.5f * static_cast<float>(row));
            // The steps apply to the lug in reverse: it is first twisted about its own y, in
            // opposite senses for the two rows, then moved out to the tread and to its half of the
            // width, and last carried round the axle.
            glm::mat4 m = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0));
            m = glm::translate(m, glm::vec3(side * shape.widthM * 0.25f,
                                            shape.radiusM - lugSize.y * 0.5f, 0.0f));
            m = glm::rotate(m, side * kChevronRadians, glm::vec3(0, 1, 0));
            appendMesh(mesh, lug, m);
        }
    }
    // Runs over carcass and lugs together, since the carcass parts have not been through finish
    // yet.
    return finish(std::move(mesh));
}

} // namespace cf
