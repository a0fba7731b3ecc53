#pragma once
#include <memory>
#include <string>

namespace cf {

class Engine;
struct ModeSettings;
struct PlanMap;

// A generated stadium's picture names its template: "layout:<template path>".
inline constexpr const char* layoutPicturePrefix = "layout:";

// The map of the stadium that the template's generator would lay out for a run of `mode` from
// the random generator's present state (for a fresh seed, that seed's stadium): the mode's
// elements (freestyle's, the smash blocks or none) or its race track, on its floor (dirt or
// tarmac). It is laid out in a scene of its own, and the generator is left as it was, so the
// run still draws the same stadium. Empty (with a log line) when the template cannot be used.
std::shared_ptr<const PlanMap> generatedStadiumPlan(Engine& engine, const std::string& templatePath,
                                                    const ModeSettings& mode);

} // namespace cf
