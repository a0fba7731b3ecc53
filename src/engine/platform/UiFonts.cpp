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

// Horizontal oversampling places small glyphs at sub-pixel positions; at 44 px and above a
// glyph's own pixels are fine enough, and oversampling them would triple the atlas.
constexpr std::array<int, kFontBasePixels.size()> kOversampleH{3, 2, 1, 1};

// Printable ASCII: every text the game's data hold, and all that a text field takes. Without
// the Latin-1 letters the atlas holds half the glyphs.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x007E, 0};

std::size_t slot(FontWeight weight, FontSize size) {
    return static_cast<std::size_t>(weight) * kFontBasePixels.size() +
           static_cast<std::size_t>(size);
}
} // namespace

bool UiFonts::load(ImFontAtlas& atlas, float scale) {
    scale_ = scale;
    atlas.Clear();
    // The GPU copy needs no power-of-two height, and rounding up would waste a third of it.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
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
            ImFontConfig config;
            config.OversampleH = kOversampleH[size];
            config.GlyphRanges = kGlyphRanges;
            ImFont* font = found ? atlas.AddFontFromFileTTF(
                                       path.c_str(), kFontBasePixels[size] * scale, &config)
                                 : nullptr;
            fonts_[face * kFontBasePixels.size() + size] = font ? font : fallback;
        }
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height); // the slow part: rasterising
    // The glyphs are built: the font files' copies (one per size) are no longer read.
    atlas.ClearInputData();
    return allFound;
}

ImFont* UiFonts::get(FontWeight weight, FontSize size) const {
    return fonts_[slot(weight, size)];
}

} // namespace cf
