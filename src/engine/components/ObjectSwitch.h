#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"

namespace cf {

// Lets controls switch its object on and off ("MainCanvas/ObjectSwitch.setActive" false), as a
// scene editor wires a button to an object's active flag.
class ObjectSwitch : public Component {
public:
    void publishOperations(OperationTable& ops) override {
        ops.addBool("setActive", [this](bool on) { gameObject().setActive(on); });
    }
};

} // namespace cf
