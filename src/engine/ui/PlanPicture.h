#pragma once
#include "engine/ui/Widgets.h"

#include <map>
#include <string>
#include <vector>

struct ImDrawList;

namespace cf {

class Assets;

// A template seen from above, as a map: every mesh's footprint in its own colour, higher
// pieces over lower ones. Stadium pictures are drawn this way ("plan:<template path>").
class PlanPictures {
public:
    static constexpr const char* prefix = "plan:";

    void draw(ImDrawList& dl, const std::string& templatePath, const UiRect& rect, Assets& assets, vec4 tint);

private:
    struct Shape {
        std::vector<vec2> outline; // x and z in metres, around the footprint
        vec4 colour{1};
        float top = 0; // m, for the drawing order
    };
    struct Plan {
        std::vector<Shape> shapes; // lowest first
        vec2 min{0}, max{0};
    };
    const Plan& planOf(const std::string& templatePath, Assets& assets);

    std::map<std::string, Plan> plans_;
};

} // namespace cf
