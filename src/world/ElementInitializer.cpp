/*
 * Varies a placed element as it starts. The detail level comes first and is the only step when
 * justInitializeDestructionQuality is set; after it come the scale, the optional car row and the
 * random parts. The row hangs under the same element that was scaled, and its end pieces carry
 * initializers of their own, which get their scale bounds from here. All draws come from the
 * engine's shared random generator, so adding, dropping or reordering one changes everything drawn
 * after it.
 */
#include "world/ElementInitializer.h"

#include "common/Keys.h"
#include "engine/components/Colliders.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "world/UvChanger.h"

namespace cf {
namespace {

std::vector<ObjectRef> refs(const std::vector<GameObject*>& objects) { return {objects.begin(), objects.end()}; }

// `visit` for the object and every active object below it.
template <class F> void forActiveHierarchy(GameObject& o, F&& visit) {
    // An inactive object ends the walk for its whole subtree, which is how the hidden detail
    // variants are passed over.
    if (!o.activeInHierarchy()) return;
    visit(o);
    for (Transform* child : o.transform().children()) forActiveHierarchy(child->gameObject(), visit);
}

// Shapes take their size from the scale when they are made; a scale drawn later remakes them.
void rescaleColliders(GameObject& o) {
    for (ColliderComponent* c : o.getComponents<ColliderComponent>()) c->rebuild();
    for (Transform* child : o.transform().children()) rescaleColliders(child->gameObject());
}

} // namespace

void ElementInitializer::configure(const Fields& f) {
    justInitializeDestructionQuality = f.getBool("justInitializeDestructionQuality", justInitializeDestructionQuality);
    element = f.object("element");
    randomObjects = refs(f.objects("randomObjects"));
    xScaleBounds = f.getVec2("xScaleBounds", xScaleBounds);
    yScaleBounds = f.getVec2("yScaleBounds", yScaleBounds);
    lods = refs(f.objects("lods"));
    carArray = f.getBool("carArray", carArray);
    carElements = f.prefabs("carElements");
    arrayStart = f.prefab("arrayStart");
    arrayEnd = f.prefab("arrayEnd");
    arrayLength = f.getInt("arrayLength", arrayLength);
    arraySpaceFactor = f.getFloat("arraySpaceFactor", arraySpaceFactor);
    carXPos = f.getFloat("carXPos", carXPos);
    yScaleBoundsArrayEnds = f.getVec2("yScaleBoundsArrayEnds", yScaleBoundsArrayEnds);
    // Names whichever end is missing; initializeCarArray dereferences both without checking.
    if (carArray && (!arrayStart || !arrayEnd)) f.fail(arrayStart ? "arrayEnd" : "arrayStart", "is needed for a car row");
}

// With three variants, qualities 0, 1 and 2 give indices 2, 1 and 0. With two, qualities 0 and 1
// both give index 1. An empty list or any other quality gives -1, which leaves every variant
// hidden.
int ElementInitializer::lodShown(int destructionQuality, int count) {
    if (count <= 0) return -1;
    switch (destructionQuality) {
    case 0: return count - 1;
    case 1: return count >= 3 ? 1 : count - 1;
    case 2: return 0;
    default: return -1;
    }
}

void ElementInitializer::start() {
    if (!lods.empty()) chooseDetailLevel();
    if (justInitializeDestructionQuality) return;
    initializeScale();
    if (carArray) initializeCarArray();
    Random& random = engine().random();
    for (const ObjectRef& part : randomObjects) {
        // Draws 0 to 9, so a part appears four times in ten. The draw comes before the null test,
        // so a missing part still uses up its number.
        const bool shown = random.randomInt(0, 10) <= 3;
        if (GameObject* o = part.get(); o && shown) o->setActive(true);
    }
}

void ElementInitializer::chooseDetailLevel() {
    for (const ObjectRef& lod : lods)
        if (GameObject* o = lod.get()) o->setActive(false);
    const int quality = engine().prefs().getInt(keys::destructionQuality, 0);
    const int shown = lodShown(quality, static_cast<int>(lods.size()));
    if (GameObject* o = shown >= 0 ? lods[static_cast<size_t>(shown)].get() : nullptr) o->setActive(true);
    // A draw for every variant, but only the one shown is active, so only it takes the look.
    Random& random = engine().random();
    // Runs after the switch above, since the walk skips whatever is inactive. One look from 0 to 2
    // is shared by all the UvChangers of a variant.
    for (const ObjectRef& lod : lods) {
        const int look = random.randomInt(0, 3);
        GameObject* o = lod.get();
        if (!o) continue;
        forActiveHierarchy(*o, [look](GameObject& part) {
            if (auto* changer = part.getComponent<UvChanger>()) {
                changer->uvIndex = look;
                changer->initiate();
            }
        });
    }
}

void ElementInitializer::initializeScale() {
    // All three numbers are drawn before the element is checked, so a missing element does not
    // shift later draws. Depth gets its own draw from the y bounds.
    Random& random = engine().random();
    const float x = random.randomFloat(xScaleBounds.x, xScaleBounds.y);
    const float y = random.randomFloat(yScaleBounds.x, yScaleBounds.y);
    const float z = random.randomFloat(yScaleBounds.x, yScaleBounds.y);
    GameObject* o = element.get();
    if (!o) return;
    o->transform().setLocalScale(vec3(x, y, z));
    rescaleColliders(*o);
}

// Needs a live `element`, which initializeCarArray has checked. The bounds are written before the
// scale is drawn, so they replace the piece's own y and z range while its x range stays.
void ElementInitializer::placeArrayEnd(const Prefab& piece, const vec3& position, float yaw) {
    GameObject& end = scene().instantiate(piece, position, fromEuler(vec3(0, yaw, 0)), &element->transform());
    GameObject* init = end.find("INITIALIZER");
    auto* initializer = init ? init->getComponent<ElementInitializer>() : nullptr;
    if (!initializer) {
        Log::warning("element: car row end " + end.name + " has no INITIALIZER with an ElementInitializer");
        return;
    }
    initializer->yScaleBounds = yScaleBoundsArrayEnds;
    initializer->initializeScale();
}

void ElementInitializer::initializeCarArray() {
    GameObject* anchor = element.get();
    if (!anchor) {
        Log::warning("element: " + gameObject().name + " has a car row but no element to build it around");
        return;
    }
    Random& random = engine().random();
    const vec3 p = anchor->transform().position();
    // Replaces any configured length with 2, 3 or 4 cars.
    arrayLength = random.randomInt(2, 5);
    placeArrayEnd(*arrayStart, p + vec3(0, 0, arrayStartOffset), 0);
    const int templates = static_cast<int>(carElements.size());
    for (int i = 0; i < arrayLength && templates > 0; ++i) {
        // The list's last template never comes up: randomInt excludes its upper end.
        const int pick = random.randomInt(0, templates - 1);
        scene().instantiate(*carElements[static_cast<size_t>(pick)],
                            p + vec3(carXPos, 0, arraySpaceFactor * static_cast<float>(i)), fromEuler(vec3(0, 90, 0)),
                            &anchor->transform());
    }
    if (templates == 0) Log::warning("element: " + gameObject().name + "'s car row has no car templates");
    // With a spacing of 1.7 and three cars, the cars stand at z offsets 0, 1.7 and 3.4, and this
    // end at 1.7 * 3 + 4 = 9.1, turned to face back along the row.
    placeArrayEnd(*arrayEnd, p + vec3(0, 0, arraySpaceFactor * static_cast<float>(arrayLength) + arrayEndGap), 180);
}

} // namespace cf
