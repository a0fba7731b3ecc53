#pragma once
#include "engine/math/MathUtil.h"

namespace cf {

class GameObject;
class Scene;

// A free copy of a truck part as it looks now (its meshes and their paint) at its world pose,
// inside one convex collider around them, on a rigid body of `massKg` that keeps the part's
// velocity. The part on the truck is left as it is: the caller hides it.
GameObject& breakLoose(Scene& scene, const GameObject& part, float massKg);

} // namespace cf
