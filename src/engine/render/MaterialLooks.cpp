/*
 * Counts users of each distinct material and hands out a small number for it. The map finds a look
 * by its contents, and contentsOf_ leads from the number back to the map entry on release. Each
 * acquire needs one matching release.
 */
#include "engine/render/MaterialLooks.h"

#include <cassert>

namespace cf {

namespace {

// The fields' bytes one after the other: no padding gets in, and equal contents give equal keys.
std::string contentsKey(const RenderMaterial& m) {
    // A field added to RenderMaterial must be added here too, or materials that differ only in it
    // would share a look.
    std::string key;
    const auto add = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(m.baseColour);
    add(m.albedo.index);
    add(m.albedo.generation);
    add(m.normalMap.index);
    add(m.normalMap.generation);
    add(m.uvScale);
    add(m.uvOffset);
    add(m.smoothness);
    add(m.metallic);
    add(m.emission);
    add(m.emissionIntensity);
    add(m.useVertexColour);
    add(m.doubleSided);
    add(m.transparent);
    add(m.receivesShadows);
    return key;
}

} // namespace

std::uint32_t MaterialLooks::acquire(const RenderMaterial& material) {
    std::string key = contentsKey(material);
    if (auto it = byContents_.find(key); it != byContents_.end()) {
        ++it->second.users;
        return it->second.look;
    }
    std::uint32_t look;
    if (freeLooks_.empty()) {
        look = static_cast<std::uint32_t>(contentsOf_.size());
        contentsOf_.push_back(key);
    } else {
        look = freeLooks_.back();
        freeLooks_.pop_back();
        // A reused number must point at its new contents, since release finds the entry through
        // them.
        contentsOf_[look] = key;
    }
    byContents_.emplace(std::move(key), Entry{look, 1});
    return look;
}

void MaterialLooks::release(std::uint32_t look) {
    assert(look < contentsOf_.size() && "released a look that was never acquired");
    const auto it = byContents_.find(contentsOf_[look]);
    assert(it != byContents_.end() && it->second.look == look);
    // Two acquires of equal materials need two releases before the number is free.
    if (--it->second.users > 0)
        return;
    byContents_.erase(it);
    freeLooks_.push_back(look);
}

} // namespace cf
