/*
 * Holds the state of the UI controls and runs the bindings that react to it. configure() loads the
 * fields, and later changes go through the setters, which store the new value first and call the
 * bindings after it. A setter given the current value calls no bindings, so a binding that writes
 * the same value back does not loop. PanelAnimator differs: setShown() only names the goal, and
 * update() moves towards it frame by frame.
 */
#include "engine/ui/Controls.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace cf {

void callBindings(Scene& scene, const std::vector<Binding>& bindings, const Args& extra) {
    for (const Binding& b : bindings) {
        std::vector<std::string> args = b.args;
        // Bound arguments come first, the control's own after them: a binding with "music" on a
        // slider at 0.5 passes "music", "0.500000".
        args.insert(args.end(), extra.values().begin(), extra.values().end());
        const InvokeResult r = invoke(scene, b.target, Args(std::move(args)));
        if (r != InvokeResult::Done) Log::warning("ui: " + b.target + ": " + describe(r));
    }
}

void Button::configure(const Fields& f) {
    onClick = f.bindings("onClick");
    onPress = f.bindings("onPress");
    onRelease = f.bindings("onRelease");
    interactable = f.getBool("interactable", interactable);
    pressedTint = f.getColor("pressedTint", pressedTint);
}

void Button::press() {
    if (!interactable || pressed) return;
    pressed = true;
    callBindings(scene(), onPress);
}

void Button::release(bool over) {
    if (!pressed) return;
    pressed = false;
    // Runs even when the button was disabled while held, so whatever onPress started can be ended;
    // only onClick is withheld then.
    callBindings(scene(), onRelease);
    if (over && interactable) callBindings(scene(), onClick);
}

void Slider::configure(const Fields& f) {
    minValue = f.getFloat("minValue", minValue);
    maxValue = f.getFloat("maxValue", maxValue);
    wholeNumbers = f.getBool("wholeNumbers", wholeNumbers);
    // Falls back to the minValue read above: a slider from 10 to 20 with no value starts at 10.
    value = f.getFloat("value", minValue);
    onValueChanged = f.bindings("onValueChanged");
}

void Slider::publishOperations(OperationTable& ops) {
    ops.addFloat("setValue", [this](float v) { setValue(v); });
}

void Slider::setValue(float v, bool notify) {
    // The bounds are put in order first, since std::clamp is undefined when the lower exceeds the
    // upper.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    if (notify) callBindings(scene(), onValueChanged, Args({std::to_string(v)}));
}

float Slider::normalized() const {
    // A range running backwards works too: 7.5 between 10 and 0 gives 0.25.
    return maxValue == minValue ? 0 : (value - minValue) / (maxValue - minValue);
}

void Toggle::configure(const Fields& f) {
    isOn = f.getBool("isOn", isOn);
    onValueChanged = f.bindings("onValueChanged");
}

void Toggle::setIsOn(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    if (notify) callBindings(scene(), onValueChanged, Args({on ? "true" : "false"}));
}

void Dropdown::configure(const Fields& f) {
    options = f.getStrings("options");
    value = f.getInt("value", value);
    onValueChanged = f.bindings("onValueChanged");
}

void Dropdown::setValue(int v, bool notify) {
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    // Comes before the equality test, so picking the current option closes the list as well.
    open = false;
    if (v == value) return;
    value = v;
    if (notify) callBindings(scene(), onValueChanged, Args({std::to_string(v)}));
}

void InputField::configure(const Fields& f) {
    text = f.getString("text", text);
    placeholder = f.getString("placeholder", placeholder);
    characterLimit = static_cast<size_t>(f.getInt("characterLimit", static_cast<int>(characterLimit)));
    onEndEdit = f.bindings("onEndEdit");
}

void InputField::publishOperations(OperationTable& ops) {
    ops.addText("submit", [this](const std::string& t) {
        text = t.substr(0, characterLimit);
        endEdit();
    });
}

void InputField::endEdit() {
    editing = false;
    callBindings(scene(), onEndEdit, Args({text}));
}

void ScrollContent::configure(const Fields& f) { scroll = f.getFloat("scroll", scroll); }

void PanelAnimator::configure(const Fields& f) {
    shownPosition = f.getVec2("shownPosition", shownPosition);
    hiddenPosition = f.getVec2("hiddenPosition", hiddenPosition);
    seconds = f.getFloat("seconds", seconds);
    shown = f.getBool("shown", shown);
    // Starts at the end of the slide, so a panel shown from the outset does not move in.
    t_ = shown ? 1.0f : 0.0f;
}

void PanelAnimator::publishOperations(OperationTable& ops) {
    ops.addBool("setShown", [this](bool s) { setShown(s); });
    ops.add("toggle", [this] { setShown(!shown); });
}

void PanelAnimator::update() {
    // Menus animate in real time, even while the game runs in slow motion.
    const float dt = scene().time().unscaledDeltaTime;
    // The share of the slide covered this frame: 0.05 s of a 0.25 s slide is 0.2. Without a
    // positive duration the slide takes one frame.
    const float step = seconds > 0 ? dt / seconds : 1.0f;
    t_ = moveTowards(t_, shown ? 1.0f : 0.0f, step);
    if (auto* rect = gameObject().getComponent<RectLayout>())
        rect->anchoredPosition = glm::mix(hiddenPosition, shownPosition, easeInOut(t_));
}

} // namespace cf
