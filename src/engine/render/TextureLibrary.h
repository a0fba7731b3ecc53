#pragma once
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

class GeneratedCache;

// A procedural texture as materials name it, with what its texels mean.
struct NamedTexture {
    TextureImage image;
    TextureUsage usage = TextureUsage::Colour;
};
// "dirt", "dirt_normal", "tarmac", "tarmac_normal", "stands", "crowd".
using TextureSet = std::map<std::string, NamedTexture, std::less<>>;

// Bump when a texture generator changes what it makes, so that no cached image of the old
// recipe is read.
inline constexpr int kTextureRecipeRevision = 2;

// Every procedural texture, side by side on worker threads; with a cache, those kept there
// are read instead of made, and made ones are kept.
TextureSet makeTextureSet(const GeneratedCache* cache);
// One of them by name, read from the cache or made (and kept there); nothing for a name that
// no recipe makes.
std::optional<NamedTexture> makeTexture(std::string_view name, const GeneratedCache* cache);

} // namespace cf
