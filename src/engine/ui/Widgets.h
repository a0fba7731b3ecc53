#pragma once
#include "engine/core/Component.h"
#include "engine/core/Operations.h"

#include <memory>
#include <string>
#include <vector>

namespace cf {

struct PlanMap;

// A rectangle in canvas units, y down from the top left.
struct UiRect {
    vec2 min{0}, max{0};
    vec2 size() const { return max - min; }
    bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The root of an on-screen layer. Its layout is authored at `referenceResolution` and
// scaled to the window, matching width or height (or a blend) so that it holds from a
// 16:9 desktop window to a 20:9 phone.
class Canvas : public Component {
public:
    vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f; // 0 width, 1 height, blended logarithmically
    int sortOrder = 0;

    void configure(const Fields& f) override;
    // Canvas units per window pixel is 1 / scale.
    float scaleFor(vec2 windowPixels) const;
};

// Where a widget sits in its parent: anchors (0..1 of the parent), pivot, the anchored
// position of the pivot from the anchors, and the size beyond the anchors' span. Canvas
// units; +y is up, as editors lay out screens.
class RectLayout : public Component {
public:
    vec2 anchorMin{0.5f}, anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 anchoredPosition{0};
    vec2 sizeDelta{100, 100};

    void configure(const Fields& f) override;
    UiRect rectIn(const UiRect& parent) const;
};

// Fades an object and its children as one: `alpha` multiplies everything they draw, and
// while `catchesPointer` is false the pointer and fingers pass through them. Game code still
// reaches their controls (a script presses a faded button by name).
class WidgetFade : public Component {
public:
    float alpha = 1; // 0..1
    bool catchesPointer = true;

    void configure(const Fields& f) override;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    float fontSize = 36; // canvas units
    vec4 color{1};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool shadow = true;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void setText(std::string t) { text = std::move(t); }
};

// A filled shape: plain, rounded, or a named generated picture; `fillAmount` crops it
// horizontally (bars, gauges) or radially.
class Image : public Component {
public:
    enum class Fill { Horizontal, Vertical, Radial };
    vec4 color{1};
    float fillAmount = 1; // 0..1
    Fill fill = Fill::Horizontal;
    float cornerRadius = 0; // canvas units
    std::string picture;    // a generated picture's name; empty for a plain shape
    vec4 outline{0};        // outline colour; alpha 0 for none
    // A map made by game code, drawn in place of the picture while set.
    std::shared_ptr<const PlanMap> plan;

    void configure(const Fields& f) override;
};

} // namespace cf
