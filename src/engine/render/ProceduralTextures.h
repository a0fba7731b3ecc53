#pragma once
#include <cstdint>
#include <vector>

namespace cf {

// An 8-bit RGBA image, row 0 first (row 0 is v = 0 on the GPU).
struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Textures made at start-up from tiling value noise. Sizes are powers of two (rounded up) so
// the images tile seamlessly and mipmap cleanly; the same seed gives the same image.
TextureImage makeDirtTexture(int sizePx = 512, std::uint32_t seed = 1);
TextureImage makeDirtNormalMap(int sizePx = 512, std::uint32_t seed = 1);
TextureImage makeTarmacTexture(int sizePx = 512, std::uint32_t seed = 2);
TextureImage makeTarmacNormalMap(int sizePx = 512, std::uint32_t seed = 2);
// Concrete terraces with seat rows; tiles horizontally (u).
TextureImage makeStandsTexture(int sizePx = 256, std::uint32_t seed = 3);
// Wooden boards along u with staggered joints; ramps and crates.
TextureImage makePlanksTexture(int sizePx = 256, std::uint32_t seed = 5);
// Rows of little coloured spectators; tiles in both directions.
TextureImage makeCrowdTexture(int sizePx = 512, std::uint32_t seed = 4);

// A tyre's track across u (soft edges) with its tread repeating along v; white, the shape in
// the alpha.
TextureImage makeTyreTrackTexture(int sizePx = 64, std::uint32_t seed = 6);

// A tangent-space normal map (x right, y along rows, z out) from the image's luminance.
TextureImage normalMapFromHeight(const TextureImage& height, float strength);

} // namespace cf
