#pragma once
#include "engine/core/Component.h"
#include "engine/core/Operations.h"

#include <string>
#include <vector>

namespace cf {

// Calls bound operations in the scene; bindings name "OBJ/Type.op" with text arguments.
void callBindings(Scene& scene, const std::vector<Binding>& bindings, const Args& extra = {});

// A control pressed by pointer or finger: `onPress` on touch down, `onRelease` on lift,
// `onClick` when lifted over it. Hold-type controls bind press and release.
class Button : public Component {
public:
    std::vector<Binding> onClick, onPress, onRelease;
    bool interactable = true;
    vec4 pressedTint{0.75f, 0.75f, 0.75f, 1};
    bool pressed = false;

    void configure(const Fields& f) override;
    void press();
    void release(bool over = true);
    void click() { press(); release(true); }
};

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    std::vector<Binding> onValueChanged; // called with the new value

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void setValue(float v, bool notify = true);
    float normalized() const;
};

class Toggle : public Component {
public:
    bool isOn = false;
    std::vector<Binding> onValueChanged; // called with true or false

    void configure(const Fields& f) override;
    void setIsOn(bool on, bool notify = true);
};

class Dropdown : public Component {
public:
    std::vector<std::string> options;
    int value = 0;
    bool open = false;
    std::vector<Binding> onValueChanged; // called with the option index

    void configure(const Fields& f) override;
    void setValue(int v, bool notify = true);
};

// A one-line text entry (the seed). `onEndEdit` gets the text when editing ends.
class InputField : public Component {
public:
    std::string text;
    std::string placeholder;
    size_t characterLimit = 32;
    bool editing = false;
    std::vector<Binding> onEndEdit;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void endEdit();
};

// A viewport whose content (the first child) is taller than itself and scrolls.
class ScrollContent : public Component {
public:
    float scroll = 0; // canvas units from the top
    void configure(const Fields& f) override;
};

// Slides its object between a shown and a hidden anchored position.
class PanelAnimator : public Component {
public:
    vec2 shownPosition{0}, hiddenPosition{0};
    float seconds = 0.25f;
    bool shown = false;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void update() override;
    void setShown(bool s) { shown = s; }

private:
    float t_ = 0;
};

} // namespace cf
