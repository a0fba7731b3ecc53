/*
 * Places the scene's canvases in window pixels, passes pointer, touch, wheel and key input to the
 * controls found there, and draws the widgets through ImGui. present() runs a frame: it lays the
 * scene out and, when no input is waiting and the recorded look equals that of the last drawn
 * frame, asks the window to show that frame again. Otherwise draw() applies the input to this
 * layout, makes a second one and draws it. What a finger or pointer has grabbed is remembered in
 * members, since a press and its release usually fall in different frames.
 */
#include "engine/ui/UiDrawer.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ImColor.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <type_traits>
#include <vector>

namespace cf {

// What a widget takes from its parents.
struct Inherited {
    UiRect clip; // window pixels: the part of the window it may draw on
    float alpha = 1; // the fades above it and its own, multiplied
    // Once a fade above has switched this off, a widget further down cannot switch it on again.
    bool catchesPointer = true;
};

struct Placed : Inherited {
    GameObject* object;
    UiRect rect; // window pixels
};

struct PlacedCanvas {
    float scale;
    std::vector<Placed> placed;
};

namespace {

UiRect intersect(const UiRect& a, const UiRect& b) {
    // The maximum is never let below the minimum, so rectangles that do not meet give an empty
    // one: 0..10 with 20..30 becomes 20..20, not 20..10.
    return {glm::max(a.min, b.min), glm::max(glm::max(a.min, b.min), glm::min(a.max, b.max))};
}

// Walks a canvas tree, placing every active widget in window pixels, parents first. A scroll
// view moves its content up by its scroll and clips it to itself.
void place(GameObject& o, const UiRect& parentUnits, float scale, Inherited from, std::vector<Placed>& out) {
    if (!o.activeSelf()) return;
    UiRect units = parentUnits;
    // A widget without an enabled RectLayout fills its parent's rectangle.
    if (auto* layout = o.getComponent<RectLayout>(); layout && layout->enabled()) units = layout->rectIn(parentUnits);
    if (auto* fade = o.getComponent<WidgetFade>(); fade && fade->enabled()) {
        // `from` is this call's own copy, so the change reaches the widget and its children but
        // not its siblings. A fade of 0.5 inside another of 0.5 leaves 0.25.
        from.alpha *= std::clamp(fade->alpha, 0.0f, 1.0f);
        from.catchesPointer = from.catchesPointer && fade->catchesPointer;
    }
    const UiRect pixels{units.min * scale, units.max * scale};
    // Added before the scroll view narrows the clip below, so the view itself keeps its parent's
    // clip. Parents standing before their children is the order that drawing, hitTest() and
    // scrollViewAt() rely on.
    out.push_back({from, &o, pixels});
    UiRect inner = units;
    if (auto* view = o.getComponent<ScrollContent>(); view && view->enabled()) {
        // y grows downwards, so subtracting the scroll moves the content up; only the children get
        // this shifted rectangle.
        inner = {units.min - vec2(0, view->scroll), units.max - vec2(0, view->scroll)};
        from.clip = intersect(from.clip, pixels);
    }
    for (Transform* child : o.transform().children()) place(child->gameObject(), inner, scale, from, out);
}

// Every active canvas in draw order, its widgets placed in window pixels.
std::vector<PlacedCanvas> layOut(Scene& scene, vec2 window) {
    std::vector<Canvas*> canvases;
    scene.forEach<Canvas>([&](Canvas& c) { canvases.push_back(&c); });
    // Stable, so canvases with the same sortOrder stay in the order the scene gave them.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<PlacedCanvas> out;
    for (Canvas* canvas : canvases) {
        PlacedCanvas& pc = out.emplace_back(PlacedCanvas{canvas->scaleFor(window), {}});
        // The root rectangle is the window in canvas units: 1920 px at a scale of 1.5 make 1280
        // units, which place() multiplies back into pixels.
        place(canvas->gameObject(), UiRect{vec2(0), window / pc.scale}, pc.scale, Inherited{UiRect{vec2(0), window}}, pc.placed);
    }
    return out;
}

// The topmost control under `at`: the last one drawn. An open list catches the pointer
// anywhere over itself.
std::pair<Component*, UiRect> hitTest(const std::vector<PlacedCanvas>& canvases, vec2 at) {
    std::pair<Component*, UiRect> hit{nullptr, {}};
    for (const PlacedCanvas& canvas : canvases)
        for (const Placed& p : canvas.placed) {
            if (!p.catchesPointer) continue;
            GameObject& o = *p.object;
            // Tested without the clip, because an open list is also drawn outside it. The area
            // reaches one row past the last option: with 3 options and a box at 0..40 px the rows
            // end at 160 and the area at 200. A press in that extra row closes the list.
            if (auto* d = o.getComponent<Dropdown>(); d && d->open) {
                const float h = p.rect.max.y - p.rect.min.y;
                UiRect list{p.rect.min, vec2(p.rect.max.x, p.rect.max.y + h * float(d->options.size() + 1))};
                if (list.contains(at)) hit = {d, p.rect};
                continue;
            }
            if (!p.rect.contains(at) || !p.clip.contains(at)) continue;
            // When one object carries several enabled controls, the last in this order wins. The
            // casts give the list a single element type.
            for (Component* c : {static_cast<Component*>(o.getComponent<Button>()), static_cast<Component*>(o.getComponent<Slider>()),
                                 static_cast<Component*>(o.getComponent<Toggle>()), static_cast<Component*>(o.getComponent<Dropdown>()),
                                 static_cast<Component*>(o.getComponent<InputField>())})
                if (c && c->enabled()) hit = {c, p.rect};
        }
    return hit;
}

ImFont* fontFor(Window& window, bool bold, float pixels) {
    const float scale = window.uiScale();
    // Takes the first size that reaches 95% of the wanted height once scaled, so 38 px will do for
    // 40. If none before it does, index 3 is used however large the text is.
    int size = 0;
    while (size < 3 && kFontBasePixels[static_cast<size_t>(size)] * scale < pixels * 0.95f) ++size;
    return window.font(bold ? FontWeight::Bold : FontWeight::Regular, static_cast<FontSize>(size));
}

// A line wider than its rectangle shrinks to fit instead of spilling over its neighbours (a
// long stadium name between two arrows), though not below this share of its size.
constexpr float kSmallestFit = 0.6f;

void drawText(ImDrawList& dl, Window& window, const Text& t, const UiRect& r, float scale) {
    if (t.text.empty()) return;
    float px = t.fontSize * scale;
    // Chooses the font again on each call, since a reduced text may be served by a smaller one.
    const auto measure = [&](ImFont*& font) {
        font = fontFor(window, t.bold, px);
        if (!font) font = ImGui::GetFont();
        return font->CalcTextSizeA(px, FLT_MAX, 0, t.text.c_str());
    };
    ImFont* font = nullptr;
    ImVec2 size = measure(font);
    const float width = r.max.x - r.min.x;
    if (size.x > width && width > 0) {
        // Text 300 px wide in a 200 px rectangle shrinks to two thirds. At 400 px the ratio of 0.5
        // is raised to 0.6, and the line still spills over.
        px *= std::max(width / size.x, kSmallestFit);
        size = measure(font);
    }
    float x = r.min.x;
    if (t.align == TextAlign::Center) x = (r.min.x + r.max.x - size.x) * 0.5f;
    else if (t.align == TextAlign::Right) x = r.max.x - size.x;
    const float y = (r.min.y + r.max.y - size.y) * 0.5f;
    if (t.shadow) {
        // The shadow is offset by a twentieth of the text height but at least one pixel, and goes
        // in first so the text covers it.
        const float o = std::max(1.0f, px * 0.05f);
        dl.AddText(font, px, ImVec2(x + o, y + o), IM_COL32(0, 0, 0, int(180 * t.color.a)), t.text.c_str());
    }
    dl.AddText(font, px, ImVec2(x, y), toColor(t.color), t.text.c_str());
}

// Line-art icons for the driving controls, drawn in the image's colour inside its rectangle.
bool drawIcon(ImDrawList& dl, const std::string& name, const UiRect& r, ImU32 colour, float scale) {
    const ImVec2 c((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f);
    const float e = 0.5f * std::min(r.max.x - r.min.x, r.max.y - r.min.y); // half extent
    const float line = std::max(2.0f, 7 * scale);
    // Maps icon coordinates to pixels: (0, 0) is the centre and -1 to 1 spans the shorter side,
    // with y pointing down. Icons therefore keep their proportions in a rectangle that is not
    // square.
    auto at = [&](float x, float y) { return ImVec2(c.x + x * e, c.y + y * e); };
    if (name == "icon_left") dl.AddTriangleFilled(at(-0.8f, 0), at(0.6f, -0.8f), at(0.6f, 0.8f), colour);
    else if (name == "icon_right") dl.AddTriangleFilled(at(0.8f, 0), at(-0.6f, 0.8f), at(-0.6f, -0.8f), colour);
    else if (name == "icon_gas") {
        dl.AddTriangleFilled(at(0, -0.85f), at(0.75f, 0.05f), at(-0.75f, 0.05f), colour);
        dl.AddRectFilled(at(-0.3f, 0.05f), at(0.3f, 0.8f), colour, 4 * scale);
    } else if (name == "icon_brake") {
        dl.AddTriangleFilled(at(0, 0.85f), at(-0.75f, -0.05f), at(0.75f, -0.05f), colour);
        dl.AddRectFilled(at(-0.3f, -0.8f), at(0.3f, -0.05f), colour, 4 * scale);
    } else if (name == "icon_camera") {
        dl.AddRect(at(-0.8f, -0.45f), at(0.8f, 0.6f), colour, 8 * scale, 0, line);
        dl.AddRectFilled(at(-0.35f, -0.7f), at(0.35f, -0.45f), colour, 3 * scale);
        dl.AddCircle(at(0, 0.08f), 0.3f * e, colour, 24, line);
    } else if (name == "icon_reset") {
        // The arc runs from 0.6 to 5.6 radians, leaving a gap of about 1.28 on the right. The
        // arrowhead below sits where the arc starts.
        dl.PathArcTo(c, 0.62f * e, 0.6f, 5.6f, 28);
        dl.PathStroke(colour, 0, line);
        const ImVec2 tip(c.x + 0.62f * e * std::cos(0.6f), c.y + 0.62f * e * std::sin(0.6f));
        dl.AddTriangleFilled(ImVec2(tip.x - 0.32f * e, tip.y - 0.05f * e), ImVec2(tip.x + 0.3f * e, tip.y - 0.12f * e),
                             ImVec2(tip.x + 0.02f * e, tip.y + 0.38f * e), colour);
    } else {
        // Nothing has been drawn for an unknown name, which tells drawImage() to paint its
        // gradient instead.
        return false;
    }
    return true;
}

void drawImage(ImDrawList& dl, const Image& img, const UiRect& r, float scale, vec4 tint) {
    vec2 max = r.max;
    // A fill of 0.25 on a 200 px wide image keeps the left 50 px; a vertical fill grows from the
    // top down.
    if (img.fill == Image::Fill::Horizontal) max.x = r.min.x + (r.max.x - r.min.x) * std::clamp(img.fillAmount, 0.0f, 1.0f);
    else if (img.fill == Image::Fill::Vertical) max.y = r.min.y + (r.max.y - r.min.y) * std::clamp(img.fillAmount, 0.0f, 1.0f);
    // At a fill of zero the outline is left out too.
    if (max.x <= r.min.x || max.y <= r.min.y) return;
    // Measured on the filled part: a bar filled to 6 px cannot round its corners by more than 3.
    const float radius = std::min(img.cornerRadius * scale, 0.5f * std::min(max.x - r.min.x, max.y - r.min.y));
    const vec4 c = img.color * tint;
    // The fill cuts the plain rectangle and the gradient, while an icon is given the whole
    // rectangle.
    if (img.picture.empty()) {
        dl.AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(max.x, max.y), toColor(c), radius);
    } else if (!drawIcon(dl, img.picture, r, toColor(c), scale)) {
        // A generated picture: a banded gradient seeded by the name, until thumbnails exist.
        const size_t h = std::hash<std::string>{}(img.picture);
        // Each varying channel uses a different byte of the hash; red, for one, runs from 0.2 to
        // about 0.84. Equal names give equal colours throughout a run of the program.
        const vec4 top(0.2f + (h & 0xff) / 400.0f, 0.3f + ((h >> 8) & 0xff) / 500.0f, 0.5f + ((h >> 16) & 0xff) / 600.0f, 1);
        const vec4 bottom(0.35f + ((h >> 24) & 0xff) / 500.0f, 0.25f, 0.15f, 1);
        dl.AddRectFilledMultiColor(ImVec2(r.min.x, r.min.y), ImVec2(max.x, max.y), toColor(top), toColor(top),
                                   toColor(bottom), toColor(bottom));
    }
    // A whole number of pixels: ImGui then draws the line from the atlas's baked line texture,
    // two triangles a segment instead of six, and setting up triangles is most of what the UI
    // costs the main thread on a software renderer.
    const float outlinePx = std::max(1.0f, std::round(2 * scale));
    if (img.outline.a > 0) dl.AddRect(ImVec2(r.min.x, r.min.y), ImVec2(max.x, max.y), toColor(img.outline), radius, 0, outlinePx);
}

void drawSlider(ImDrawList& dl, const Slider& s, const UiRect& r, float scale) {
    const float mid = (r.min.y + r.max.y) * 0.5f;
    const float h = (r.max.y - r.min.y);
    // The knob's centre travels from edge to edge, so at either end half of the knob reaches past
    // the rectangle.
    const float x = r.min.x + (r.max.x - r.min.x) * s.normalized();
    dl.AddRectFilled(ImVec2(r.min.x, mid - h * 0.15f), ImVec2(x, mid + h * 0.15f), IM_COL32(255, 122, 0, 255), h * 0.15f);
    dl.AddCircleFilled(ImVec2(x, mid), h * 0.45f, IM_COL32(240, 240, 240, 255), 24);
    (void)scale;
}

void drawToggle(ImDrawList& dl, const Toggle& t, const UiRect& r, float scale) {
    const float size = (r.max.y - r.min.y) * 0.6f;
    // The box is square, 60% of the row's height, and stands 12 canvas units in from the right
    // edge.
    const ImVec2 a(r.max.x - size - 12 * scale, (r.min.y + r.max.y - size) * 0.5f);
    const ImVec2 b(a.x + size, a.y + size);
    dl.AddRect(a, b, IM_COL32(240, 240, 240, 255), 6 * scale, 0, 3 * scale);
    if (t.isOn) dl.AddRectFilled(ImVec2(a.x + 6 * scale, a.y + 6 * scale), ImVec2(b.x - 6 * scale, b.y - 6 * scale), IM_COL32(255, 122, 0, 255), 4 * scale);
}

// Draws one bold line through a temporary Text. `px` is already in window pixels, which is why
// drawText() gets a scale of 1.
void drawLine(ImDrawList& dl, Window& window, const std::string& text, const UiRect& r, float px, vec4 color) {
    Text t;
    t.text = text;
    t.fontSize = px;
    t.color = color;
    t.bold = true;
    drawText(dl, window, t, r, 1);
}

void drawDropdown(ImDrawList& dl, Window& window, const Dropdown& d, const UiRect& r) {
    const float h = r.max.y - r.min.y;
    // configure() does not check the value against the options, so an index out of range has to be
    // caught here; the box then shows no text.
    if (d.value >= 0 && d.value < static_cast<int>(d.options.size()))
        drawLine(dl, window, d.options[static_cast<size_t>(d.value)], r, h * 0.45f, vec4(1));
    if (!d.open) return;
    for (size_t i = 0; i < d.options.size(); ++i) {
        // Row i begins i heights below the closed box: with a height of 40 and the bottom at 100,
        // row 2 covers 180 to 220. handlePointer() works out the pressed row from the same layout,
        // so change both together.
        UiRect row{vec2(r.min.x, r.max.y + h * float(i)), vec2(r.max.x, r.max.y + h * float(i + 1))};
        dl.AddRectFilled(ImVec2(row.min.x, row.min.y), ImVec2(row.max.x, row.max.y),
                         static_cast<int>(i) == d.value ? IM_COL32(255, 122, 0, 240) : IM_COL32(30, 42, 56, 240));
        drawLine(dl, window, d.options[i], row, h * 0.4f, vec4(1));
    }
}

// Fades what was drawn from `firstVertex` on: ImGui has no alpha for a group of shapes.
void fadeSince(ImDrawList& dl, int firstVertex, float alpha) {
    for (int i = firstVertex; i < dl.VtxBuffer.Size; ++i) {
        ImU32& c = dl.VtxBuffer[i].col;
        // Scales the alpha byte alone and rounds it: 255 at a fade of 0.5 becomes 128.
        const auto a = static_cast<ImU32>(float((c & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT) * alpha + 0.5f);
        c = (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
    }
}

// Appends values to a Look as raw bytes, texts with their length so that no two lists of
// values read alike.
class LookWriter {
public:
    explicit LookWriter(UiDrawer::Look& look) : look_(look) {}
    template <class T> void add(const T& value) {
        // Raw bytes stand for a value only in such types; a vector, for instance, would be
        // recorded by its address instead of its elements.
        static_assert(std::is_trivially_copyable_v<T>);
        look_.values.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void add(const std::string& text) {
        // Without the length, "ab" then "c" would leave the same bytes as "a" then "bc".
        add(text.size());
        look_.values += text;
    }
    void add(const std::shared_ptr<const PlanMap>& plan) {
        add(plan.get());
        // The look shares ownership of the plan, so its address cannot be taken by a new plan
        // while the old look is still compared.
        if (plan) look_.plans.push_back(plan);
    }

private:
    UiDrawer::Look& look_;
};

// Every value the drawing below reads, for each widget it draws; what is added here must
// follow what draw() and the draw functions above read.
UiDrawer::Look lookOf(const std::vector<PlacedCanvas>& canvases, vec2 window) {
    UiDrawer::Look look;
    LookWriter w(look);
    w.add(window);
    for (const PlacedCanvas& canvas : canvases) {
        w.add(canvas.scale);
        w.add(canvas.placed.size());
        for (const Placed& p : canvas.placed) {
            // The same test as in draw(): changes inside a fully faded widget do not force a new
            // frame.
            if (p.alpha <= 0) continue;
            w.add(p.rect);
            w.add(p.clip);
            w.add(p.alpha);
            GameObject& o = *p.object;
            // Recorded without asking whether the button is enabled, because draw() takes its tint
            // from a disabled one too.
            if (const Button* b = o.getComponent<Button>()) {
                w.add(b->pressed);
                w.add(b->interactable);
                w.add(b->pressedTint);
            }
            if (const Image* img = o.getComponent<Image>(); img && img->enabled()) {
                // The letter marks which kind of widget follows, so values of different kinds
                // cannot be mistaken for each other.
                w.add('I');
                w.add(img->plan);
                w.add(img->picture);
                w.add(img->color);
                w.add(img->fill);
                w.add(img->fillAmount);
                w.add(img->cornerRadius);
                w.add(img->outline);
            }
            if (const Slider* sl = o.getComponent<Slider>(); sl && sl->enabled()) {
                w.add('S');
                // Drawing uses only the knob's position, so a change of value and range that
                // leaves it in place needs no new frame.
                w.add(sl->normalized());
            }
            if (const Toggle* t = o.getComponent<Toggle>(); t && t->enabled()) {
                w.add('T');
                w.add(t->isOn);
            }
            if (const InputField* f = o.getComponent<InputField>(); f && f->enabled()) {
                w.add('F');
                w.add(f->text);
                w.add(f->placeholder);
                w.add(f->editing);
            }
            if (const Dropdown* d = o.getComponent<Dropdown>(); d && d->enabled()) {
                w.add('D');
                w.add(d->value);
                w.add(d->open);
                w.add(d->options.size());
                for (const std::string& option : d->options) w.add(option);
            }
            if (const Text* t = o.getComponent<Text>(); t && t->enabled()) {
                w.add('X');
                w.add(t->text);
                w.add(t->fontSize);
                w.add(t->color);
                w.add(t->align);
                w.add(t->bold);
                w.add(t->shadow);
            }
        }
    }
    return look;
}

} // namespace

// For a caller that has already begun the UI frame, which the foreground draw list needs;
// present() does so itself.
void UiDrawer::draw(Scene& scene, Input& input) {
    draw(scene, input, layOut(scene, windowSize()));
}

void UiDrawer::draw(Scene& scene, Input& input, const std::vector<PlacedCanvas>& seen) {
    lastFrameReusable_ = false; // present() says when it is
    const vec2 window = windowSize();
    // Input lands on the layout as the player saw it, whatever a press switches on or off.
    const bool pressUsed = handlePointer(scene, input, seen);
    handleScrolling(input, pressUsed, seen);
    handleTouches(input, seen);
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    // Laid out again after the input is handled, so a tap's effect shows in the same frame.
    const std::vector<PlacedCanvas> shown = layOut(scene, window);
    // Taken from the layout about to be drawn, after the input, so the next frame is compared with
    // what is really on screen.
    lastLook_ = lookOf(shown, window);
    for (const PlacedCanvas& canvas : shown) {
        const float scale = canvas.scale;
        // Collects closed dropdowns as well as open ones, since drawDropdown() also writes the
        // chosen option. The pointers lead into `shown`, which does not change while drawing.
        std::vector<std::pair<const Dropdown*, const Placed*>> openDropdowns;
        for (const Placed& p : canvas.placed) {
            if (p.alpha <= 0) continue;
            // Marks where this widget's vertices start, for the fade after it is drawn.
            const int firstVertex = dl.VtxBuffer.Size;
            GameObject& o = *p.object;
            const Button* button = o.getComponent<Button>();
            dl.PushClipRect(ImVec2(p.clip.min.x, p.clip.min.y), ImVec2(p.clip.max.x, p.clip.max.y), true);
            // Being pressed outranks being disabled when a button is both.
            const vec4 tint = button && button->pressed ? button->pressedTint
                              : button && !button->interactable ? vec4(0.6f, 0.6f, 0.6f, 1)
                                                                : vec4(1);
            if (auto* img = o.getComponent<Image>(); img && img->enabled()) {
                // A plan handed over by game code comes first, then a "plan:" name with its prefix
                // cut off, and last an ordinary picture, icon or plain fill.
                if (img->plan)
                    PlanPictures::draw(dl, *img->plan, p.rect, img->color * tint);
                else if (img->picture.starts_with(PlanPictures::prefix))
                    plans_.draw(dl, img->picture.substr(std::string_view(PlanPictures::prefix).size()), p.rect,
                                assets_, img->color * tint);
                else
                    drawImage(dl, *img, p.rect, scale, tint);
            }
            if (auto* s = o.getComponent<Slider>(); s && s->enabled()) drawSlider(dl, *s, p.rect, scale);
            if (auto* t = o.getComponent<Toggle>(); t && t->enabled()) drawToggle(dl, *t, p.rect, scale);
            if (auto* f = o.getComponent<InputField>(); f && f->enabled()) {
                // The placeholder disappears as soon as editing starts. The trailing "_" serves as
                // the cursor, so "42" reads "42_" while it is edited.
                const bool empty = f->text.empty() && !f->editing;
                drawLine(dl, window_, empty ? f->placeholder : f->text + (f->editing ? "_" : ""), p.rect,
                         (p.rect.max.y - p.rect.min.y) * 0.5f, empty ? vec4(0.6f) : vec4(1));
            }
            if (auto* d = o.getComponent<Dropdown>(); d && d->enabled()) openDropdowns.emplace_back(d, &p);
            if (auto* t = o.getComponent<Text>(); t && t->enabled()) drawText(dl, window_, *t, p.rect, scale);
            dl.PopClipRect();
            if (p.alpha < 1) fadeSince(dl, firstVertex, p.alpha);
        }
        // Open lists lie over everything else of their canvas.
        for (auto& [d, p] : openDropdowns) {
            const int firstVertex = dl.VtxBuffer.Size;
            // The widget's own clip has been popped by now, which lets a list hang out of the
            // scroll view that holds its box.
            drawDropdown(dl, window_, *d, p->rect);
            if (p->alpha < 1) fadeSince(dl, firstVertex, p->alpha);
        }
    }
}

void UiDrawer::present(Scene& scene, Input& input, const std::function<void()>& extra) {
    // One layout serves both the check and, when the frame is made anew, the input.
    const std::vector<PlacedCanvas> seen = layOut(scene, windowSize());
    // redrawLastUi() stands last because it acts: it is called only when the old frame may be
    // shown, and when it returns false a new one is made.
    if (!extra && lastFrameReusable_ && unchanged(scene, input, seen) && window_.redrawLastUi()) return;
    window_.beginUiFrame();
    // draw() clears lastFrameReusable_ and it is set again only at the end, so a frame broken off
    // by an exception is not reused.
    draw(scene, input, seen);
    if (extra) extra();
    window_.endUiFrame();
    // What `extra` drew is not in the look.
    lastFrameReusable_ = !extra;
}

bool UiDrawer::unchanged(Scene& scene, const Input& input, const std::vector<PlacedCanvas>& seen) const {
    // Waiting or ongoing input has to reach draw(), even if it turns out to change nothing. A held
    // pointer counts, as it may be dragging a slider or a scroll view.
    if (window_.uiInputWaiting() || input.pointerHeld() || input.pointerPressedThisFrame() ||
        input.pointerReleasedThisFrame() || !input.touches().empty())
        return false;
    bool editing = false; // typing repeats a held key with no new event
    scene.forEach<InputField>([&](InputField& f) { editing = editing || f.editing; });
    if (editing) return false;
    // Movement without input, such as a sliding panel, shows up here as changed rectangles.
    return lookOf(seen, windowSize()) == lastLook_;
}

vec2 UiDrawer::windowSize() const { return vec2(float(window_.widthPx()), float(window_.heightPx())); }

// Tracks each finger by its id, so several buttons can be held at once. Touches work only buttons
// here; the other controls are worked by the pointer.
void UiDrawer::handleTouches(Input& input, const std::vector<PlacedCanvas>& layout) {
    for (const Input::Touch& t : input.touches()) {
        if (t.pressedThisFrame)
            if (auto* b = dynamic_cast<Button*>(hitTest(layout, t.position).first)) {
                // Should the pointer report the same press, Button::press() ignores the second
                // call.
                b->press();
                touchedButtons_[t.id] = &b->gameObject();
            }
        // Not an alternative to the press above: a quick tap can begin and end within one frame,
        // and both halves must run.
        if (!t.releasedThisFrame) continue;
        auto it = touchedButtons_.find(t.id);
        if (it == touchedButtons_.end()) continue;
        // The button may have been destroyed while held. A finger lifted elsewhere still releases
        // its button, with `over` false, so onRelease runs and onClick does not.
        if (GameObject* o = it->second.get())
            if (auto* b = o->getComponent<Button>()) b->release(hitTest(layout, t.position).first == b);
        touchedButtons_.erase(it);
    }
}

namespace {

// The innermost scroll view under `at`, with its placement and its content's.
struct ScrollHit {
    ScrollContent* view = nullptr;
    float scale = 1;
    float range = 0; // canvas units the content can move
};

// Goes through the widgets in drawing order and lets later hits replace earlier ones, so a nested
// view wins over the one around it.
ScrollHit scrollViewAt(const std::vector<PlacedCanvas>& canvases, vec2 at) {
    ScrollHit hit;
    for (const PlacedCanvas& canvas : canvases)
        for (size_t i = 0; i < canvas.placed.size(); ++i) {
            const Placed& p = canvas.placed[i];
            auto* view = p.object->getComponent<ScrollContent>();
            if (!view || !view->enabled() || !p.catchesPointer || !p.rect.contains(at) || !p.clip.contains(at)) continue;
            const auto& children = p.object->transform().children();
            float contentHeight = 0;
            // Children are placed after their parent, so the search starts behind the view. A
            // first child that is switched off is not in the list; the height stays 0 and the view
            // cannot scroll.
            if (!children.empty())
                for (size_t k = i + 1; k < canvas.placed.size(); ++k)
                    if (canvas.placed[k].object == &children.front()->gameObject()) {
                        contentHeight = canvas.placed[k].rect.size().y;
                        break;
                    }
            // Content of 900 px in a 600 px view at a scale of 1.5 can move 200 units. Shorter
            // content gives 0, which keeps the upper bound of the later clamps from falling below
            // the lower one.
            hit = {view, canvas.scale, std::max(0.0f, (contentHeight - p.rect.size().y) / canvas.scale)};
        }
    return hit;
}

} // namespace

void UiDrawer::handleScrolling(Input& input, bool pressUsed, const std::vector<PlacedCanvas>& layout) {
    // A press that landed on a control belongs to it and does not start a drag.
    const bool pressed = input.pointerPressedThisFrame() && !pressUsed;
    const float wheel = ImGui::GetIO().MouseWheel;
    if (pressed) {
        const ScrollHit hit = scrollViewAt(layout, input.pressPosition());
        scrolled_ = hit.view ? &hit.view->gameObject() : nullptr;
        // The drag is measured from this starting scroll rather than added up frame by frame, so a
        // finger returning to where it began restores the position unless the range has changed.
        scrollFrom_ = hit.view ? hit.view->scroll : 0;
    }
    // The wheel acts on the view under the pointer, with no press needed, and moves it 90 canvas
    // units per step; a positive step goes towards the top.
    if (wheel != 0)
        if (const ScrollHit hit = scrollViewAt(layout, input.pointerPosition()); hit.view)
            hit.view->scroll = std::clamp(hit.view->scroll - wheel * 90, 0.0f, hit.range);
    GameObject* dragged = scrolled_.get();
    // The drag ends when the pointer is lifted or the view's object is gone.
    if (!dragged || !input.pointerHeld()) {
        scrolled_ = nullptr;
        return;
    }
    // Looked up anew for the current range and scale. If another view now lies under the press
    // position, this frame's movement is skipped but the drag is not dropped.
    const ScrollHit hit = scrollViewAt(layout, input.pressPosition());
    if (hit.view != dragged->getComponent<ScrollContent>()) return;
    // Moving from y 500 to 440 at a scale of 1.5 gives -40, so the scroll grows by 40 and the
    // content follows the finger up.
    const float moved = (input.pointerPosition().y - input.pressPosition().y) / hit.scale;
    hit.view->scroll = std::clamp(scrollFrom_ - moved, 0.0f, hit.range);
}

bool UiDrawer::handlePointer(Scene& scene, Input& input, const std::vector<PlacedCanvas>& layout) {
    const bool held = input.pointerHeld();
    const vec2 at = input.pointerPosition();
    bool pressUsed = false;
    if (input.pointerPressedThisFrame()) {
        // The press may have happened elsewhere than where the pointer is now, so this position
        // replaces the outer `at` within the block.
        const vec2 at = input.pressPosition();
        auto [hit, rect] = hitTest(layout, at);
        pressUsed = hit != nullptr;
        grabbed_ = hit;
        // Kept beside the plain pointer because it turns empty when the object is destroyed, which
        // the check after this block relies on.
        grabbedObject_ = hit ? &hit->gameObject() : nullptr;
        grabbedRect_ = rect;
        if (auto* b = dynamic_cast<Button*>(hit)) b->press();
        if (auto* d = dynamic_cast<Dropdown*>(hit)) {
            if (!d->open) d->open = true;
            else {
                const float h = rect.max.y - rect.min.y;
                // With the box's bottom at 100 and a height of 40, a press at 190 gives 90 / 40,
                // row 2. The conversion rounds towards zero, so a press on the box can also come
                // out as row 0; the comparison with rect.max.y below tells them apart.
                const int row = int((at.y - rect.max.y) / h);
                if (at.y > rect.max.y && row >= 0 && row < int(d->options.size())) d->setValue(row);
                else d->open = false;
            }
        }
        if (auto* f = dynamic_cast<InputField*>(hit)) f->editing = true;
    }
    if (grabbed_ && !grabbedObject_) grabbed_ = nullptr; // destroyed under the finger
    // A slider follows the finger along the track it was grabbed on, even off the track.
    if (auto* s = dynamic_cast<Slider*>(grabbed_); s && held) {
        const UiRect& track = grabbedRect_;
        // A track without width would divide by zero. Otherwise, a pointer at 150 on a track from
        // 100 to 300 gives 0.25, or 2.5 on a slider from 0 to 10.
        if (track.max.x > track.min.x)
            s->setValue(s->minValue + (s->maxValue - s->minValue) *
                                          std::clamp((at.x - track.min.x) / (track.max.x - track.min.x), 0.0f, 1.0f));
    }
    if (input.pointerReleasedThisFrame() && grabbed_) {
        const Component* hit = hitTest(layout, input.releasePosition()).first;
        // A grabbed button is released wherever the pointer is lifted, or it would stay pressed; a
        // toggle flips only when the pointer is still over it.
        if (auto* b = dynamic_cast<Button*>(grabbed_)) b->release(hit == grabbed_);
        if (auto* t = dynamic_cast<Toggle*>(grabbed_); t && hit == grabbed_) t->setIsOn(!t->isOn);
        grabbed_ = nullptr;
    }
    // Typing into the focused text field; Enter ends the edit.
    scene.forEach<InputField>([&](InputField& f) {
        if (!f.editing) return;
        ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
            const ImWchar ch = io.InputQueueCharacters[i];
            // Only printable ASCII is taken, so a typed character is one byte, and both the limit
            // and the backspace below can count bytes.
            if (ch >= 32 && ch < 127 && f.text.size() < f.characterLimit) f.text.push_back(char(ch));
        }
        if (ImGui::IsKeyPressed(ImGuiKey_Backspace) && !f.text.empty()) f.text.pop_back();
        if (ImGui::IsKeyPressed(ImGuiKey_Enter) || ImGui::IsKeyPressed(ImGuiKey_KeyPadEnter)) f.endEdit();
    });
    // Tells handleScrolling() whether a control took the press.
    return pressUsed;
}

} // namespace cf
