/*
 * Reads a drawable object's shape and materials from data fields and turns a shape into triangles.
 * MeshRenderer::configure gathers both through readMeshShape and readMaterial, which hand back the
 * current or default value for most fields the data leaves out. No triangles are made at that
 * point: buildMesh makes them on request, first the primitive, then its extra texture-coordinate
 * sets. A mesh handed to setMesh takes precedence over the shape in currentMesh.
 */
#include "engine/components/MeshRenderer.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

#include <algorithm>

namespace cf {

// A property name other than these two leaves the material as it was and logs a warning.
void Material::setColor(const std::string& property, const vec4& value) {
    if (property == "_Color") color = value;
    else if (property == "_EmissionColor") emission = value;
    else Log::warning("material: no colour property " + property);
}

namespace {

MeshData buildPrimitive(const MeshShape& s) {
    if (s.primitive == "cylinder")
        return makeCylinder(s.size.x * 0.5f, s.size.y, s.segments, s.axis == 'x' ? Axis::X : s.axis == 'z' ? Axis::Z : Axis::Y);
    if (s.primitive == "hull") return makeHull(s.size, s.topScale, s.topShift);
    if (s.primitive == "rimX") return makeCylinder(s.size.x * 0.5f, s.size.y, s.segments, Axis::X);
    // With the default 24 segments the middle argument is 24 / 2 + 2 = 14; the + 2 keeps it at 2
    // even when segments is 0 or 1.
    if (s.primitive == "sphere") return makeSphere(s.size.x * 0.5f, s.segments / 2 + 2, s.segments);
    if (s.primitive == "wedge") return makeWedge(s.size);
    if (s.primitive == "panelbox") return makeBox(s.size, s.segments);
    if (s.primitive == "rollbar") return makeRollBar(s.size);
    if (s.primitive == "profile") return makeProfile({s.size.x, s.outline, s.faces, s.sideDepth});
    if (s.primitive == "plane") return makePlane(vec2(s.size.x, s.size.z), std::max(1, s.segments));
    if (s.primitive == "tyre") {
        TyreShape t;
        t.radiusM = s.size.x * 0.5f;
        t.widthM = s.size.y;
        // Rim and lugs are fractions of the radius, so they scale with the tyre: a diameter of 1
        // gives a radius of 0.5, a rim of 0.5 × 0.56 = 0.28 and lugs 0.05 deep.
        t.rimRadiusM = t.radiusM * s.rimSize;
        t.lugDepthM = t.radiusM * s.lugDepth;
        t.lugCount = s.lugCount;
        t.segments = s.segments;
        return makeTyre(t);
    }
    // "box" has no test of its own: it lands here, and so does a name that matches none of the
    // above.
    return makeBox(s.size);
}

// A bad outline would give a mesh turned inside out or hanging under the floor: refuse it.
void configureProfile(const Fields& mesh, MeshShape& s) {
    s.outline = mesh.getVec2s("outline");
    s.faces = mesh.getChoice<ProfileFaces>(
        "faces",
        {{"all", ProfileFaces::All}, {"deck", ProfileFaces::Deck}, {"sides", ProfileFaces::Sides}},
        s.faces);
    s.sideDepth = mesh.getFloat("sideDepth", s.sideDepth);
    bool ordered = s.outline.size() >= 2;
    // Equal z values are allowed, so an outline may step straight up: (0, 0), (1, 0), (1, 2)
    // passes, while (0, 0), (2, 1), (1, 1) fails at the third point. A NaN coordinate fails too,
    // as comparisons with it are false.
    for (size_t i = 0; i < s.outline.size(); ++i)
        ordered =
            ordered && s.outline[i].y >= 0 && (i == 0 || s.outline[i].x >= s.outline[i - 1].x);
    if (!ordered || s.size.x <= 0 || s.sideDepth < 0)
        mesh.fail(
            "outline",
            "a profile needs 2 or more (z, y) points with z never falling and y 0 or more, a width "
            "('size' x) above 0 and a 'sideDepth' of 0 or more");
}

} // namespace

MeshData buildMesh(const MeshShape& s) {
    MeshData mesh = buildPrimitive(s);
    // uvSets counts the set the primitive already has, so 1 asks for no variants and 4 asks for
    // three.
    addUvVariants(mesh, s.uvSets - 1);
    return mesh;
}

void MeshRenderer::setMesh(MeshData mesh) {
    // Shared by all renderers and raised before use, so the first mesh set gets 1 and a stamp of 0
    // means that setMesh has not been called.
    static std::uint64_t nextStamp = 0;
    ownMesh_ = std::make_shared<MeshData>(std::move(mesh));
    ownMeshStamp_ = ++nextStamp;
    rewritten_ = {}; // the whole mesh goes up again
}

// Returns a copy, and without an own mesh builds the shape again on each call, so a caller that
// needs it often should keep the result.
MeshData MeshRenderer::currentMesh() const { return ownMesh_ ? *ownMesh_ : buildMesh(shape); }

Material readMaterial(const Fields& m) {
    Material material;
    material.color = m.getColor("color", material.color);
    material.texture = m.getString("texture");
    material.normalMap = m.getString("normalMap");
    material.tiling = m.getVec2("tiling", material.tiling);
    material.emission = m.getColor("emission", material.emission);
    material.smoothness = m.getFloat("smoothness", material.smoothness);
    material.vertexColours = m.getBool("vertexColours", material.vertexColours);
    material.transparent = m.getBool("transparent", material.transparent);
    material.receivesShadows = m.getBool("receivesShadows", material.receivesShadows);
    return material;
}

MeshShape readMeshShape(const Fields& f, MeshShape shape) {
    const Fields mesh = f.sub("mesh");
    shape.primitive = mesh.getString("primitive", shape.primitive);
    shape.size = mesh.getVec3("size", shape.size);
    shape.segments = mesh.getInt("segments", shape.segments);
    shape.uvSets = mesh.getInt("uvSets", shape.uvSets);
    shape.axis = mesh.getChoice<char>("axis", {{"x", 'x'}, {"y", 'y'}, {"z", 'z'}}, shape.axis);
    shape.topScale = mesh.getVec2("topScale", shape.topScale);
    shape.topShift = mesh.getFloat("topShift", shape.topShift);
    shape.lugCount = mesh.getInt("lugCount", shape.lugCount);
    shape.lugDepth = mesh.getFloat("lugDepth", shape.lugDepth);
    shape.rimSize = mesh.getFloat("rimSize", shape.rimSize);
    if (shape.uvSets < 1 || shape.uvSets > static_cast<int>(kMaxUvSets)) f.fail("mesh", "'uvSets' must be 1 to 4");
    // Checked whatever the primitive is; the defaults of 12, 0.1 and 0.56 pass, so a box that
    // leaves these fields out is not refused.
    if (shape.lugCount < 1 || shape.lugDepth < 0 || shape.lugDepth > 0.5f || shape.rimSize <= 0 || shape.rimSize > 1)
        f.fail("mesh", "a tyre needs 'lugCount' 1 or more, 'lugDepth' 0 to 0.5 and 'rimSize' above 0 up to 1");
    // Must follow the reading of 'size', since the profile check looks at size.x.
    if (shape.primitive == "profile") configureProfile(mesh, shape);
    return shape;
}

void MeshRenderer::configure(const Fields& f) {
    shape = readMeshShape(f, shape);
    castShadows = f.getBool("castShadows", castShadows);
    // Slots are appended to those already in the list, and a default one is added if it is still
    // empty, so there is at least one material after configuring.
    for (const Fields& m : f.subs("materials")) materials.push_back(readMaterial(m));
    if (materials.empty()) materials.emplace_back();
}

} // namespace cf
