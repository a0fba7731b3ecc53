#include "engine/platform/UiFonts.h"

#include "engine/core/Log.h"

#include <imgui.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace cf {

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr std::array<const char*, 2> kFaceFiles{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

std::size_t slot(FontWeight weight, FontSize size) {
    return static_cast<std::size_t>(weight) * kFontBasePixels.size() +
           static_cast<std::size_t>(size);
}
} // namespace

bool UiFonts::load(ImFontAtlas& atlas, float scale) {
    scale_ = scale;
    atlas.Clear();
    ImFont* fallback = atlas.AddFontDefault();
    bool allFound = true;
    for (std::size_t face = 0; face < kFaceFiles.size(); ++face) {
        const std::string path = std::string(kFontDir) + kFaceFiles[face];
        const bool found = std::filesystem::exists(path);
        if (!found) {
            Log::warning("UI font missing: " + path + " (install fonts-dejavu-core)");
            allFound = false;
        }
        for (std::size_t size = 0; size < kFontBasePixels.size(); ++size) {
            ImFont* font = found ? atlas.AddFontFromFileTTF(
                                       path.c_str(), kFontBasePixels[size] * scale)
                                 : nullptr;
            fonts_[face * kFontBasePixels.size() + size] = font ? font : fallback;
        }
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height); // the slow part: rasterising
    return allFound;
}

ImFont* UiFonts::get(FontWeight weight, FontSize size) const {
    return fonts_[slot(weight, size)];
}

} // namespace cf
