#pragma once
#include "engine/render/ProceduralTextures.h"

namespace cf {

// The next mipmap level: each texel the mean of a 2x2 block (a side of 1 stays 1). sRGB
// colours are averaged as light (decoded, averaged, encoded again), as the GPU's own mipmaps
// of an sRGB texture are; other data byte by byte. Made on the CPU because a software driver
// builds mipmaps with a draw whose shader it first has to compile, a tenth of a second at
// start-up.
TextureImage nextMipLevel(const TextureImage& image, bool srgb);

} // namespace cf
