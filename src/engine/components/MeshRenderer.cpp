#include "engine/components/MeshRenderer.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace cf {

void Material::setColor(const std::string& property, const vec4& value) {
    if (property == "_Color") color = value;
    else if (property == "_EmissionColor") emission = value;
    else Log::warning("material: no colour property " + property);
}

void MeshRenderer::configure(const Fields& f) {
    const Fields mesh = f.sub("mesh");
    shape.primitive = mesh.getString("primitive", shape.primitive);
    shape.size = mesh.getVec3("size", shape.size);
    shape.segments = mesh.getInt("segments", shape.segments);
    castShadows = f.getBool("castShadows", castShadows);
    for (const Fields& m : f.subs("materials")) {
        Material material;
        material.color = m.getColor("color", material.color);
        material.texture = m.getString("texture");
        material.normalMap = m.getString("normalMap");
        material.tiling = m.getVec2("tiling", material.tiling);
        material.emission = m.getColor("emission", material.emission);
        material.smoothness = m.getFloat("smoothness", material.smoothness);
        materials.push_back(material);
    }
    if (materials.empty()) materials.emplace_back();
}

} // namespace cf
