#pragma once
#include "engine/ui/PlanMap.h"
#include "engine/ui/Widgets.h"

#include <map>
#include <string>

struct ImDrawList;

namespace cf {

class Assets;

// Maps drawn as pictures: a template's ("plan:<template path>"), made once per template, or
// one that game code handed an Image.
class PlanPictures {
public:
    static constexpr const char* prefix = "plan:";

    void draw(ImDrawList& dl, const std::string& templatePath, const UiRect& rect, Assets& assets, vec4 tint);
    static void draw(ImDrawList& dl, const PlanMap& plan, const UiRect& rect, vec4 tint);

private:
    const PlanMap& planOf(const std::string& templatePath, Assets& assets);

    std::map<std::string, PlanMap> plans_;
};

} // namespace cf
