#pragma once
#include <array>

struct ImFont;
struct ImFontAtlas;

namespace cf {

enum class FontWeight { Regular, Bold };
// Base pixel heights at a 720-pixel-high window; the window scales them to its own height.
enum class FontSize { Small, Medium, Large, Huge };
inline constexpr std::array<float, 4> kFontBasePixels{18.0f, 28.0f, 44.0f, 72.0f};

// The DejaVu faces at every size, in an ImGui font atlas.
class UiFonts {
public:
    // Replaces what `atlas` holds with the faces and rasterises them; needs no ImGui context,
    // so it can run on a worker thread. Returns false (and logs which file is missing) when a
    // face cannot be read; ImGui's built-in font then stands in so the UI still draws.
    bool load(ImFontAtlas& atlas, float scale);
    ImFont* get(FontWeight weight, FontSize size) const;
    float scale() const { return scale_; }

private:
    std::array<ImFont*, 8> fonts_{};
    float scale_ = 1.0f;
};

} // namespace cf
