/*
 * Copies the window's pixels into an RGBA image, turns them the right way up and encodes them as a
 * PNG. A size of zero or less yields an empty image, which writePng then reports as an error, so
 * saveScreenshot needs no check of its own. The stb implementation is compiled here, and defining
 * its macro in a second source file would duplicate the symbols.
 */
#include "engine/render/Screenshot.h"

#include "engine/render/GlHeaders.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace cf {

TextureImage readFramebuffer(int widthPx, int heightPx) {
    TextureImage image;
    if (widthPx <= 0 || heightPx <= 0)
        return image;
    image.width = widthPx;
    image.height = heightPx;
    image.rgba.resize(static_cast<std::size_t>(widthPx * heightPx) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows must be tightly packed, as the flip below steps through them by exactly width * 4
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, widthPx, heightPx, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const std::size_t row = static_cast<std::size_t>(widthPx) * 4;
    std::vector<std::uint8_t> swap(row);
    // OpenGL returns the bottom row first, so rows swap in pairs. With 5 rows, 0 swaps with 4 and
    // 1 with 3, and the middle one stays.
    for (int y = 0; y < heightPx / 2; ++y) {
        std::uint8_t* top = &image.rgba[static_cast<std::size_t>(y) * row];
        std::uint8_t* bottom = &image.rgba[static_cast<std::size_t>(heightPx - 1 - y) * row];
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return image;
}

std::string writePng(const TextureImage& image, const std::string& path) {
    if (image.isEmpty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width * image.height) * 4)
        return "cannot write " + path + ": the image is empty";
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4))
        return "cannot write " + path + " (does the folder exist and is it writable?)";
    return {};
}

std::string saveScreenshot(const std::string& path, int widthPx, int heightPx) {
    return writePng(readFramebuffer(widthPx, heightPx), path);
}

} // namespace cf
