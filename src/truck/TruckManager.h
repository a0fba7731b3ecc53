#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class MeshRenderer;

// A truck's identity: the id the saves and the selection know it by, its garage price, its
// paint, and the body that can fly off in a crash.
class TruckManager : public Component {
public:
    std::vector<vec4> wheelPrimaryColor;   // to material 1 of wheel renderer i
    std::vector<vec4> wheelSecondaryColor; // to material 2 of wheel renderer i
    vec4 barsColor{1};                     // to material 0 of the roll bars
    // The tyres' tread and rims, to every wheel renderer; 0 keeps what the wheel's mesh says.
    int tyreLugCount = 0;                  // lugs per row
    float tyreLugDepth = 0;                // fraction of the tyre's radius
    float rimSize = 0;                     // rim radius, fraction of the tyre's radius
    std::vector<Ref<MeshRenderer>> wheelRenderers;
    Ref<MeshRenderer> barsRenderer;
    ObjectRef body;
    float price = 0;
    int id = 0;

    void configure(const Fields& f) override;
    void initialize();
};

} // namespace cf
