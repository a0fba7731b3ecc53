/*
 * Reads widget settings from scene data and does the arithmetic that turns them into screen
 * rectangles. Each configure hands over the field's present value as the fallback, so settings
 * absent from the data keep their defaults. Canvas::scaleFor gives window pixels per canvas unit,
 * while RectLayout::rectIn places one widget inside its parent's rectangle, so a parent must be
 * resolved before its children.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Fields.h"

#include <cmath>

namespace cf {

void Canvas::configure(const Fields& f) {
    referenceResolution = f.getVec2("referenceResolution", referenceResolution);
    matchWidthOrHeight = f.getFloat("matchWidthOrHeight", matchWidthOrHeight);
    sortOrder = f.getInt("sortOrder", sortOrder);
}

// Blends the two ratios as logarithms, so doubling one side and halving the other cancel out at
// 0.5. A 3840x1080 window against 1920x1080 gives w = 1, h = 0 and a scale of about 1.41. Window
// sizes must be above zero.
float Canvas::scaleFor(vec2 window) const {
    const float w = std::log2(window.x / referenceResolution.x);
    const float h = std::log2(window.y / referenceResolution.y);
    return std::exp2(w + (h - w) * matchWidthOrHeight);
}

void RectLayout::configure(const Fields& f) {
    anchorMin = f.getVec2("anchorMin", anchorMin);
    anchorMax = f.getVec2("anchorMax", anchorMax);
    // The shorthand overrides both anchors read above. With the two equal the span is zero, so the
    // size is sizeDelta alone.
    if (f.has("anchor")) anchorMin = anchorMax = f.getVec2("anchor");
    pivot = f.getVec2("pivot", pivot);
    anchoredPosition = f.getVec2("anchoredPosition", anchoredPosition);
    sizeDelta = f.getVec2("size", sizeDelta);
}

UiRect RectLayout::rectIn(const UiRect& parent) const {
    // Layout data has y up from the bottom; screen rectangles have y down from the top.
    const vec2 psize = parent.size();
    auto at = [&](vec2 anchor) { return vec2(parent.min.x + anchor.x * psize.x, parent.max.y - anchor.y * psize.y); };
    const vec2 a0 = at(anchorMin), a1 = at(anchorMax);
    const vec2 span(a1.x - a0.x, a0.y - a1.y);
    const vec2 size = span + sizeDelta;
    // The pivot's place: the anchors' reference point plus the anchored position.
    const vec2 reference(a0.x + span.x * pivot.x, a0.y - span.y * pivot.y);
    const vec2 pivotAt(reference.x + anchoredPosition.x, reference.y - anchoredPosition.y);
    UiRect r;
    // The pivot counts up from the bottom but min.y is the top edge, hence 1 - pivot.y. With a
    // pivot y of 1, the top edge lies exactly at pivotAt.y.
    r.min = vec2(pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * (1 - pivot.y));
    r.max = r.min + size;
    return r;
}

void WidgetFade::configure(const Fields& f) {
    alpha = f.getFloat("alpha", alpha);
    catchesPointer = f.getBool("catchesPointer", catchesPointer);
}

void Text::configure(const Fields& f) {
    text = f.getString("text", text);
    fontSize = f.getFloat("fontSize", fontSize);
    color = f.getColor("color", color);
    bold = f.getBool("bold", bold);
    shadow = f.getBool("shadow", shadow);
    align = f.getChoice("align", {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}},
                        align);
}

void Text::publishOperations(OperationTable& ops) {
    ops.addText("setText", [this](const std::string& t) { setText(t); });
}

void Image::configure(const Fields& f) {
    color = f.getColor("color", color);
    fillAmount = f.getFloat("fillAmount", fillAmount);
    cornerRadius = f.getFloat("cornerRadius", cornerRadius);
    picture = f.getString("picture", picture);
    outline = f.getColor("outline", outline);
    fill = f.getChoice("fill", {{"horizontal", Fill::Horizontal}, {"vertical", Fill::Vertical}, {"radial", Fill::Radial}},
                       fill);
}

} // namespace cf
