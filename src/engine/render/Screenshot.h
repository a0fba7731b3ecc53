#pragma once
#include "engine/render/ProceduralTextures.h"

#include <string>

namespace cf {

// The default framebuffer's pixels, top row first (as an image viewer shows it).
TextureImage readFramebuffer(int widthPx, int heightPx);
// Returns an empty string on success, else why the file could not be written.
std::string writePng(const TextureImage& image, const std::string& path);
// readFramebuffer then writePng; call after the frame is drawn and before swapping.
std::string saveScreenshot(const std::string& path, int widthPx, int heightPx);

} // namespace cf
