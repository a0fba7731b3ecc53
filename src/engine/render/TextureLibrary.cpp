/*
 * Makes the named procedural textures from a fixed table of recipes, going through an optional
 * cache. Both entry points end in readOrMake, which tries the cached bytes first and otherwise
 * runs the generator and stores its result. makeTexture does this for one name on the calling
 * thread, while makeTextureSet starts a task per recipe and gathers the results.
 */
#include "engine/render/TextureLibrary.h"

#include "engine/cache/GeneratedCache.h"

#include <cstring>
#include <future>
#include <optional>
#include <vector>

namespace cf {
namespace {

struct Recipe {
    const char* name;
    TextureUsage usage;
    TextureImage (*make)(int sizePx, std::uint32_t seed);
    int sizePx;
    std::uint32_t seed;
};

// Names must be unique: with a duplicate, makeTexture would return the first recipe while
// makeTextureSet would keep the last.
constexpr Recipe recipes[] = {
    {"dirt", TextureUsage::Colour, makeDirtTexture, 512, 1},
    {"dirt_normal", TextureUsage::Data, makeDirtNormalMap, 512, 1},
    {"tarmac", TextureUsage::Colour, makeTarmacTexture, 512, 2},
    {"tarmac_normal", TextureUsage::Data, makeTarmacNormalMap, 512, 2},
    {"stands", TextureUsage::Colour, makeStandsTexture, 256, 3},
    {"crowd", TextureUsage::Colour, makeCrowdTexture, 512, 4},
    {"planks", TextureUsage::Colour, makePlanksTexture, 256, 5},
    {"tyre_track", TextureUsage::Colour, makeTyreTrackTexture, 64, 6},
};

constexpr int maxSidePx = 8192;

// Everything listed here is part of the key, so changing a size, a seed or the revision misses the
// old entry and makes the image anew.
std::uint64_t keyOf(const Recipe& r) {
    return GeneratedCache::key("texture " + std::string(r.name) + " size " + std::to_string(r.sizePx) + " seed " +
                               std::to_string(r.seed) + " revision " + std::to_string(kTextureRecipeRevision));
}

// Stored as width and height (32-bit each), then the RGBA rows.
std::vector<std::byte> encode(const TextureImage& image) {
    std::vector<std::byte> out(2 * sizeof(std::int32_t) + image.rgba.size());
    const std::int32_t size[2] = {image.width, image.height};
    std::memcpy(out.data(), size, sizeof size);
    std::memcpy(out.data() + sizeof size, image.rgba.data(), image.rgba.size());
    return out;
}

std::optional<TextureImage> decode(const std::vector<std::byte>& data) {
    std::int32_t size[2];
    if (data.size() < sizeof size) return std::nullopt;
    std::memcpy(size, data.data(), sizeof size);
    // The sides are bounded before they are multiplied, and the length must match exactly: a 512
    // by 512 image takes 8 + 1048576 bytes.
    if (size[0] <= 0 || size[1] <= 0 || size[0] > maxSidePx || size[1] > maxSidePx ||
        data.size() != sizeof size + size_t(size[0]) * size_t(size[1]) * 4)
        return std::nullopt;
    TextureImage image;
    image.width = size[0];
    image.height = size[1];
    image.rgba.resize(data.size() - sizeof size);
    std::memcpy(image.rgba.data(), data.data() + sizeof size, image.rgba.size());
    return image;
}

TextureImage readOrMake(const Recipe& r, const GeneratedCache* cache) {
    const std::uint64_t key = keyOf(r);
    const std::string entry = "texture." + std::string(r.name); // "crowd" is also a clip
    // A missing entry and one that decode rejects both fall through to the generator, whose image
    // is then stored under the same name and key.
    if (cache)
        if (auto bytes = cache->load(entry, key))
            if (auto image = decode(*bytes)) return std::move(*image);
    TextureImage image = r.make(r.sizePx, r.seed);
    if (cache) cache->store(entry, key, encode(image));
    return image;
}

} // namespace

std::optional<NamedTexture> makeTexture(std::string_view name, const GeneratedCache* cache) {
    for (const Recipe& r : recipes)
        if (r.name == name) return NamedTexture{readOrMake(r, cache), r.usage};
    return std::nullopt;
}

TextureSet makeTextureSet(const GeneratedCache* cache) {
    std::vector<std::future<TextureImage>> images;
    // Tasks run at the same time and share the cache, so its load and store must allow concurrent
    // calls. The recipe references stay valid because the table is static.
    for (const Recipe& r : recipes) images.push_back(std::async(std::launch::async, readOrMake, std::cref(r), cache));
    TextureSet set;
    // Waiting in a second loop lets all tasks start first; images[i] belongs to recipes[i]
    // whichever finishes earlier. get rethrows an exception from its task.
    for (size_t i = 0; i < images.size(); ++i) set[recipes[i].name] = {images[i].get(), recipes[i].usage};
    return set;
}

} // namespace cf
