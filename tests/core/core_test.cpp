/*
 * Exercises the scene engine from data files to running objects. The fixture writes JSON templates
 * and a scene into a temporary folder, loads them through a real Engine and steps it with frame(),
 * so hooks, routines and physics run as they do in a game. A Probe component records the hooks
 * called on it and carries a value and an object reference, which show whether data was merged,
 * copied and resolved correctly. Objects made in code have to be passed to awaken() before their
 * hooks run, and destroyed ones last until the end of the frame.
 */
#include "engine/components/Colliders.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Operations.h"
#include "engine/scene/Engine.h"
#include "support/GameHarness.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <tuple>
#include <gtest/gtest.h>

namespace cf {
namespace {

using test::TempDir;

// Records what the engine calls on it.
class Probe : public Component {
public:
    // Points at a list owned by the test, or is null for no recording. The list must outlive the
    // component, since onDestroy writes to it too.
    std::vector<std::string>* events = nullptr;
    int value = 0;
    GameObject* buddy = nullptr;
    // Called with the merged data. The buddy is given as a path, such as Arm/Hand, and is looked
    // up from the root of the template.
    void configure(const Fields& f) override {
        value = f.getInt("value");
        buddy = f.object("buddy");
    }
    void awake() override { log("awake"); }
    void onEnable() override { log("enable"); }
    void start() override { log("start"); }
    void onDisable() override { log("disable"); }
    void onDestroy() override { log("destroy"); }
    // Makes add callable by name. The handler holds this, so it is valid for as long as the
    // component is.
    void publishOperations(OperationTable& ops) override {
        ops.addInt("add", [this](int i) { value += i; });
    }
    void log(const char* e) {
        if (events) events->push_back(gameObject().name + ":" + e);
    }
};

class Core : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        std::filesystem::create_directories(assets.path() / "scenes");
        // The base sets both value and buddy; child.json below changes the value alone, so a buddy
        // on a Child shows that components are merged field by field.
        write("base.json", R"({"name": "Base", "tag": "Thing", "components": {"Probe": {"value": 1, "buddy": "Arm/Hand"}},
                               "children": {"Arm": {"position": [1, 0, 0], "children": {"Hand": {}}}}})");
        write("child.json", R"({"extends": "base.json", "name": "Child", "components": {"Probe": {"value": 5}}})");
        // A is plain, B places the template, and C starts inactive. B takes the name Child from
        // its template, so the tests look it up by that name and not by its key.
        write("scenes/one.json", R"({"objects": {"A": {}, "B": {"template": "child.json", "position": [0, 2, 0]}, "C": {"active": false}}})");
        EngineConfig config{assets.path(), data.path(), true, {"scenes/one.json"}};
        engine = std::make_unique<Engine>(config);
        // Must come before the scene is loaded, because the templates in it name Probe.
        engine->registry().add<Probe>("Probe");
        engine->loadScene(0);
        engine->frame(1 / 60.0f);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(assets.path() / path) << text; }
    Scene& scene() { return *engine->activeScene(); }

    // Members are destroyed in reverse order, so the engine goes first, while its two folders
    // still exist.
    TempDir assets, data;
    std::unique_ptr<Engine> engine;
};

TEST_F(Core, TemplatesExtendAndPatchAndResolveReferencesFromTheirRoot) {
    GameObject* b = scene().find("Child");
    ASSERT_NE(b, nullptr);
    auto* probe = b->getComponent<Probe>();
    EXPECT_EQ(probe->value, 5);
    EXPECT_EQ(probe->buddy, b->find("Arm/Hand"));
    // Arm's offset (1, 0, 0) plus the placed position (0, 2, 0).
    EXPECT_EQ(b->transform().find("Arm/Hand")->position(), vec3(1, 2, 0));

    // The quaternion is given with w first, so (1, 0, 0, 0) is no rotation.
    GameObject& clone = scene().instantiate(engine->assets().prefab("child.json"), vec3(5, 0, 0), quat(1, 0, 0, 0));
    EXPECT_EQ(clone.name, "Child(Clone)");
    // The clone must refer to its own hand, not to the one in the object placed by the scene.
    EXPECT_EQ(clone.getComponent<Probe>()->buddy, clone.find("Arm/Hand"));
    // The placed Child and the clone; both get the tag from base.json.
    EXPECT_EQ(scene().findAllWithTag("Thing").size(), 2u);
}

TEST_F(Core, SceneObjectsCopyAsTheirDataDefineThem) {
    GameObject* original = scene().find("Child");
    GameObject* a = scene().find("A");
    original->getComponent<Probe>()->value = 99; // run-time state is not data
    GameObject& copy = scene().instantiate(*original, &a->transform());
    EXPECT_EQ(copy.name, "Child(Clone)");
    EXPECT_EQ(copy.transform().parent(), &a->transform());
    EXPECT_EQ(copy.getComponent<Probe>()->value, 5);
    EXPECT_EQ(copy.getComponent<Probe>()->buddy, copy.find("Arm/Hand"));

    // A child deep inside a template can be copied by itself, and takes its key as its name.
    GameObject& hand = scene().instantiate(*original->find("Arm/Hand"));
    EXPECT_EQ(hand.name, "Hand(Clone)");
    // Inside an instance made in code, references stay relative to that instance.
    write("holder.json", R"({"name": "Holder", "children": {"Slot": {"components": {"Probe": {"buddy": "Pin"}}}, "Pin": {}}})");
    GameObject& holder = scene().instantiate(engine->assets().prefab("holder.json"));
    GameObject& slot = scene().instantiate(*holder.find("Slot"), &holder.transform());
    // Pin lies outside the copied Slot, so the reference has to be resolved from the holder and
    // not from the copy.
    EXPECT_EQ(slot.getComponent<Probe>()->buddy, holder.find("Pin"));
    // An object put together in code has no data behind it to copy from.
    EXPECT_THROW(scene().instantiate(scene().createObject("Made in code")), AssetError);
}

// A scene switch drops the parsed files that nothing built holds; what the live scene and the
// templates were built from still serves their copies.
TEST_F(Core, ASceneSwitchForgetsTheFilesNothingBuiltHolds) {
    write("numbers.json", R"({"value": 1})");
    EXPECT_EQ(engine->assets().document("numbers.json")["value"], 1);
    write("numbers.json", R"({"value": 2})");
    EXPECT_EQ(engine->assets().document("numbers.json")["value"], 1) << "cached while the scene lasts";
    // This reference is kept across the scene switch and used below, so the switch must not drop
    // or move a template that has been handed out.
    const Prefab& child = engine->assets().prefab("child.json");
    engine->loadScene(0);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(engine->assets().document("numbers.json")["value"], 2) << "read again after the switch";
    EXPECT_EQ(scene().instantiate(*scene().find("Child")).getComponent<Probe>()->value, 5);
    GameObject& made = scene().instantiate(child, vec3(0), quat(1, 0, 0, 0));
    EXPECT_EQ(made.getComponent<Probe>()->buddy, made.find("Arm/Hand"));
}

// A template placed with nothing but its own values is built from the template's one copy;
// it must come out as a patched instance of the same template does, and so must its copies.
TEST_F(Core, APlacedTemplateIsBuiltAsAPatchedOneAndCopiesAlike) {
    // Patched sets the value to the 5 it would have anyway. The result must equal Placed, but the
    // patch forces the other way of building it.
    write("both.json", R"({"name": "Both", "children": {
        "Placed": {"template": "child.json", "name": "P", "position": [0, 2, 0], "layer": 3},
        "Patched": {"template": "child.json", "name": "Q", "position": [0, 2, 0], "layer": 3,
                    "components": {"Probe": {"value": 5}}},
        "Untagged": {"template": "child.json", "tag": null}}})");
    GameObject& both = scene().instantiate(engine->assets().prefab("both.json"));
    GameObject& placed = *both.find("P");
    GameObject& patched = *both.find("Q");
    // Collects what can be compared between two instances. The buddy is reduced to whether it is
    // the object's own hand, as the pointers themselves differ.
    auto looks = [](GameObject& o) {
        auto* probe = o.getComponent<Probe>();
        return std::tuple(o.tag, o.layer, o.transform().localPosition(), probe->value, probe->buddy == o.find("Arm/Hand"),
                          o.find("Arm/Hand")->transform().position() - o.transform().position());
    };
    EXPECT_EQ(looks(placed), looks(patched));
    EXPECT_EQ(placed.tag, "Thing");
    GameObject& placedCopy = scene().instantiate(placed, &both.transform());
    GameObject& patchedCopy = scene().instantiate(patched, &both.transform());
    EXPECT_EQ(placedCopy.name, "P(Clone)");
    EXPECT_EQ(looks(placedCopy), looks(patchedCopy));
    EXPECT_EQ(looks(placedCopy), looks(placed));
    EXPECT_EQ(both.find("Child")->tag, "") << "a null removes the template's value";
}

TEST_F(Core, AComponentSwitchedOffInDataIsNeverEnabled) {
    std::vector<std::string> events;
    write("off.json", R"({"name": "Off", "components": {"Probe": {"enabled": false}}})");
    GameObject& o = scene().instantiate(engine->assets().prefab("off.json"));
    auto* probe = o.getComponent<Probe>();
    EXPECT_FALSE(probe->enabled());
    // Attached after the object was built, so the list starts empty and must hold just the one
    // enable caused by setEnabled.
    probe->events = &events;
    probe->setEnabled(true);
    EXPECT_EQ(events, (std::vector<std::string>{"Off(Clone):enable"}));
    // The engine belongs to the fixture and outlives the local list; without this the probe's
    // onDisable and onDestroy would write to a dead vector.
    probe->events = nullptr;
}

TEST_F(Core, BrokenDataNamesTheFile) {
    write("bad.json", R"({"components": {"Probe": {"value": "many"}}})");
    write("cycle.json", R"({"extends": "cycle.json"})");
    write("unknown.json", R"({"components": {"Nope": {}}})");
    write("badlayer.json", R"({"children": {"Arm": {"layer": "x"}}})");
    write("badtyre.json", R"({"components": {"MeshRenderer": {"mesh": {"primitive": "tyre", "lugDepth": 0.9}}}})");
    write("backwards.json", R"({"components": {"MeshRenderer": {"mesh": {"primitive": "profile", "outline": [[0, 0], [2, 1], [1, 0]]}}}})");
    write("underfloor.json", R"({"components": {"MeshRenderer": {"mesh": {"primitive": "profile", "outline": [[0, 0], [2, -1]]}}}})");
    write("notjson.json", "{");
    for (const char* file :
         {"bad.json", "unknown.json", "badlayer.json", "badtyre.json", "backwards.json", "underfloor.json"}) {
        try {
            // Some of these files may fail while being parsed and others while being built, so
            // both calls are inside the try. Either way the message has to name the file.
            scene().instantiate(engine->assets().prefab(file));
            ADD_FAILURE() << file;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
    // A template that extends itself must be detected; following the chain would not end. These
    // three fail when the template is requested, before anything is built.
    EXPECT_THROW(engine->assets().prefab("cycle.json"), AssetError);
    EXPECT_THROW(engine->assets().prefab("notjson.json"), AssetError);
    EXPECT_THROW(engine->assets().prefab("missing.json"), AssetError);
}

TEST_F(Core, HooksRunInOrderAndDestructionWaitsForTheEndOfTheFrame) {
    std::vector<std::string> events;
    GameObject& o = scene().createObject("P");
    // The list is attached before awaken(), so awake is recorded too.
    o.addComponent<Probe>().events = &events;
    scene().awaken(o);
    engine->frame(1 / 60.0f);
    o.setActive(false);
    o.setActive(true);
    scene().destroy(&o);
    EXPECT_EQ(scene().find("P"), nullptr); // gone for searches at once
    EXPECT_EQ(events.back(), "P:enable"); // but not yet destroyed
    engine->frame(1 / 60.0f);
    // Start appears once although the object was switched off and on again, and a live object is
    // disabled before it is destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"P:awake", "P:enable", "P:start", "P:disable", "P:enable",
                                                "P:disable", "P:destroy"}));
}

// A derived type, to check that a walk over Probe also visits subclasses.
class LoudProbe : public Probe {};

TEST_F(Core, TypedWalksVisitTheirTypeInTheOrderObjectsWereMade) {
    auto walk = [&] {
        std::vector<std::string> names;
        scene().forEach<Probe>([&](Probe& p) { names.push_back(p.gameObject().name); });
        return names;
    };
    ASSERT_EQ(walk(), (std::vector<std::string>{"Child"})); // walked once, so its list exists
    GameObject& x = scene().createObject("X");
    x.addComponent<Probe>();
    GameObject& y = scene().createObject("Y");
    auto& loud = y.addComponent<LoudProbe>();
    // A was made before Child, so the walk lists it first even though its component is the newest.
    scene().find("A")->addComponent<Probe>(); // an old object's new component goes in its place
    EXPECT_EQ(walk(), (std::vector<std::string>{"A", "Child", "X", "Y"}));

    // Two separate reasons to be left out: an inactive object and a disabled component.
    x.setActive(false);
    loud.setEnabled(false);
    EXPECT_EQ(walk(), (std::vector<std::string>{"A", "Child"}));
    x.setActive(true);
    loud.setEnabled(true);
    y.transform().setParent(&scene().findAny("C")->transform()); // under an inactive parent
    scene().destroy(&x);
    engine->frame(1 / 60.0f);
    EXPECT_EQ(walk(), (std::vector<std::string>{"A", "Child"}));
    // Back at the root, Y returns to its old place: the order follows creation, not the latest
    // change of parent.
    y.transform().setParent(nullptr);
    EXPECT_EQ(walk(), (std::vector<std::string>{"A", "Child", "Y"}));
}

class Ticker : public Component {
public:
    int updates = 0, lateUpdates = 0;
    void update() override { ++updates; }
    void lateUpdate() override { ++lateUpdates; }
};

// Objects whose components have no hook of a kind are passed over by that walk; a component
// that joins such an object later must still be called.
TEST_F(Core, AComponentJoiningAnObjectWithoutFrameHooksGetsItsOwn) {
    // A Probe has neither update nor lateUpdate, so after these frames the engine may have noted
    // that the object has nothing to call.
    GameObject& o = scene().createObject("Quiet");
    o.addComponent<Probe>();
    scene().awaken(o);
    for (int i = 0; i < 3; ++i) engine->frame(1 / 60.0f);
    auto& ticker = o.addComponent<Ticker>();
    // The object is already awake, so the new component is woken by itself.
    scene().awakenComponent(ticker);
    for (int i = 0; i < 3; ++i) engine->frame(1 / 60.0f);
    // Three frames give three calls, which means the first came in the very next frame.
    EXPECT_EQ(ticker.updates, 3);
    EXPECT_EQ(ticker.lateUpdates, 3);
}

class Switcher : public Component {
public:
    std::vector<GameObject*> switchOn;
    void update() override {
        for (GameObject* o : switchOn) o->setActive(true);
    }
};

// Walks leave out switched-off objects; one that a hook switches on again must still get its
// turn in that very walk when it comes later in the order, and an earlier one from the next.
TEST_F(Core, AnObjectSwitchedOnDuringAWalkTakesItsTurnInOrder) {
    GameObject& early = scene().createObject("Early");
    auto& earlyTicker = early.addComponent<Ticker>();
    GameObject& switcherObject = scene().createObject("Switcher");
    auto& switcher = switcherObject.addComponent<Switcher>();
    GameObject& late = scene().createObject("Late");
    auto& lateTicker = late.addComponent<Ticker>();
    // Awakened in the order they were made: Early, Switcher, Late.
    for (GameObject* o : {&early, &switcherObject, &late}) scene().awaken(*o);
    engine->frame(1 / 60.0f);
    early.setActive(false);
    late.setActive(false);
    scene().findAny("C")->setActive(true); // the walks are made anew while the two are off
    engine->frame(1 / 60.0f);
    switcher.switchOn = {&early, &late};
    engine->frame(1 / 60.0f);
    // In the first frame both tickers count 1 and in the second nothing. In the third, Early's
    // turn has passed when Switcher acts, so it stays at 1, while Late still gets its turn and
    // reaches 2. The lateUpdate walk comes afterwards and finds both switched on, hence 2 and 2.
    EXPECT_EQ(earlyTicker.updates, 1);
    EXPECT_EQ(lateTicker.updates, 2);
    EXPECT_EQ(earlyTicker.lateUpdates, 2);
    EXPECT_EQ(lateTicker.lateUpdates, 2);
}

// Starts are only looked for when something may have made one due; each way must be seen.
TEST_F(Core, AComponentThatBecomesAbleToStartStartsOnTheNextFrame) {
    GameObject& inactive = *scene().findAny("C");
    // Each entry keeps the probe from starting in a different way: by its own flag, by its object,
    // or by an inactive parent.
    const std::vector<std::pair<const char*, std::function<void(GameObject&, Probe&)>>> ways = {
        {"enabled", [](GameObject&, Probe& p) { p.setEnabled(false); }},
        {"switched on", [](GameObject& o, Probe&) { o.setActive(false); }},
        {"moved out from under an inactive parent",
         [&](GameObject& o, Probe&) { o.transform().setParent(&inactive.transform()); }},
    };
    for (const auto& [way, hold] : ways) {
        SCOPED_TRACE(way);
        std::vector<std::string> events;
        GameObject& o = scene().createObject("S");
        auto& probe = o.addComponent<Probe>();
        probe.events = &events;
        scene().awaken(o);
        // Applied after awaken() but before the first frame, so the probe is awake and its start
        // is still due.
        hold(o, probe);
        engine->frame(1 / 60.0f);
        ASSERT_EQ(std::count(events.begin(), events.end(), "S:start"), 0);
        // Undoes all three holds whichever one was used; the other two calls change nothing.
        probe.setEnabled(true);
        o.setActive(true);
        o.transform().setParent(nullptr);
        engine->frame(1 / 60.0f);
        // Counts starts instead of comparing the whole list, because the enable and disable
        // entries differ between the ways.
        EXPECT_EQ(std::count(events.begin(), events.end(), "S:start"), 1);
        // The frame after this carries out the destruction while the events list, local to this
        // pass, still exists.
        scene().destroy(&o);
        engine->frame(1 / 60.0f);
    }
}

TEST_F(Core, FindSkipsInactiveObjectsButDataReferencesReachThem) {
    EXPECT_EQ(scene().find("C"), nullptr);
    EXPECT_NE(scene().findAny("C"), nullptr);
    EXPECT_NE(scene().find("Child/Arm/Hand"), nullptr);
    EXPECT_EQ(scene().find("Arm/Hand"), nullptr); // a path starts at a root object
}

// A target reads Object/Component.operation, and the result tells which part could not be found.
// Child's value starts at 5, and +3 makes it 8.
TEST_F(Core, OperationsAreCalledByName) {
    EXPECT_EQ(invoke(scene(), "Child/Probe.add", Args({"+3"})), InvokeResult::Done);
    EXPECT_EQ(scene().find("Child")->getComponent<Probe>()->value, 8);
    EXPECT_EQ(invoke(scene(), "Nobody/Probe.add", Args()), InvokeResult::NoObject);
    EXPECT_EQ(invoke(scene(), "Child/Other.add", Args()), InvokeResult::NoComponent);
    EXPECT_EQ(invoke(scene(), "Child/Probe.sub", Args()), InvokeResult::NoOperation);
    EXPECT_EQ(invoke(scene(), "Child.add", Args()), InvokeResult::BadTarget);
    // A number the call does not give, or gives as something else, would quietly read 0.
    for (const Args& bad : {Args(), Args({""}), Args({"abc"}), Args({"1.5"}), Args({"2x"})})
        EXPECT_EQ(invoke(scene(), "Child/Probe.add", bad), InvokeResult::BadArgument) << bad.text(0);
    // Still 8, so a bad argument is refused before the handler runs.
    EXPECT_EQ(scene().find("Child")->getComponent<Probe>()->value, 8);
}

// A coroutine keeps reference parameters as references, so both the list and the clock must
// outlive it. The labels are due at 0, 1, 2 and 3 game seconds, and the last entry comes at the
// end of the frame that wrote GO!.
Routine countdown(std::vector<std::pair<std::string, double>>& out, const Time& time) {
    for (const char* label : {"3", "2", "1"}) {
        out.emplace_back(label, time.time);
        co_await wait(1);
    }
    out.emplace_back("GO!", time.time);
    co_await endOfFrame();
    out.emplace_back("end", time.time);
}

TEST_F(Core, RoutinesWaitInScaledGameTimeAndEndWithTheirObject) {
    std::vector<std::pair<std::string, double>> seen;
    GameObject& o = scene().createObject("R");
    auto& probe = o.addComponent<Probe>();
    scene().awaken(o);
    engine->time().timeScale = 0.5f;
    const double t0 = engine->time().time;
    probe.startRoutine(countdown(seen, engine->time()));
    ASSERT_EQ(seen.size(), 1u); // runs at once up to its first wait
    int frames = 0;
    // The limit of 1000 frames turns a routine that gets stuck into a failure instead of a hang.
    while (seen.size() < 5 && frames < 1000) {
        engine->frame(1 / 60.0f);
        ++frames;
    }
    ASSERT_EQ(seen.size(), 5u);
    // Waits end on a frame, not at the exact second, hence the tolerance.
    EXPECT_NEAR(seen[3].second - t0, 3.0, 1 / 60.0); // game seconds...
    EXPECT_NEAR(frames, 360, 2);                     // ...that took 6 s at half speed

    probe.startRoutine(countdown(seen, engine->time()));
    scene().destroy(&o);
    for (int i = 0; i < 200; ++i) engine->frame(1 / 60.0f);
    // The second run adds its first label at once, making six. The 200 frames are 1.67 game
    // seconds at half speed, longer than the one-second wait, so a routine that outlived its
    // object would have added a seventh.
    EXPECT_EQ(seen.size(), 6u);
}

// Without the limit a scale of 1e6 would turn one frame into more than 16000 game seconds. A
// negative scale must not turn time back, and NaN must not reach the clock: both comparisons would
// fail on it.
TEST_F(Core, AFrameNeverRunsMoreThanAThirdOfASecondOfGameTime) {
    for (const float scale : {1e6f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        engine->time().timeScale = scale;
        const double before = engine->time().time;
        engine->frame(1 / 60.0f);
        const double advanced = engine->time().time - before;
        EXPECT_GE(advanced, 0.0);
        EXPECT_LE(advanced, 1 / 3.0 + 1e-6);
    }
}

// World poses are remembered between reads; any change up the chain must show at once.
TEST_F(Core, WorldPosesFollowEveryChangeUpTheChain) {
    GameObject& top = scene().createObject("Top");
    GameObject& mid = scene().createObject("Mid", &top.transform());
    GameObject& leaf = scene().createObject("Leaf", &mid.transform());
    GameObject& other = scene().createObject("Other");
    other.transform().setLocalPosition(vec3(0, 0, 100));
    leaf.transform().setLocalPosition(vec3(1, 0, 0));
    // The changes are applied one after another and build up, so each starts from the pose the
    // earlier ones left. A stale pose anywhere in the chain shows up as a difference from the one
    // worked out by hand.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"top moved", [&] { top.transform().setLocalPosition(top.transform().localPosition() + vec3(0, 5, 0)); }},
        {"mid turned", [&] { mid.transform().setLocalEulerAngles(vec3(0, 90, 0)); }},
        {"top scaled", [&] { top.transform().setLocalScale(vec3(2)); }},
        {"leaf moved", [&] { leaf.transform().setLocalPosition(vec3(1, 0, 3)); }},
        {"mid moved to another parent", [&] { mid.transform().setParent(&other.transform()); }},
        {"other turned", [&] { other.transform().setLocalRotation(glm::angleAxis(0.5f, vec3(1, 0, 0))); }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        (void)leaf.transform().position(), (void)leaf.transform().rotation(); // remembered
        apply();
        // The chain worked out by hand, from the root down.
        glm::mat4 world(1);
        // The root is asked for through mid's parent, because it changes from Top to Other partway
        // through the list.
        for (const Transform* t : {mid.transform().parent(), &mid.transform(), &leaf.transform()})
            world = world * t->localMatrix();
        // Rotations are multiplied by themselves, without the matrices, which also contain the
        // scale.
        const quat rotation = mid.transform().parent()->localRotation() * mid.transform().localRotation() *
                              leaf.transform().localRotation();
        const vec3 expected(world[3]);
        EXPECT_LT(glm::distance(leaf.transform().position(), expected), 1e-4f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_GT(std::abs(glm::dot(leaf.transform().rotation(), rotation)), 1 - 1e-6f);
    }
}

TEST_F(Core, AMoveByCodeSurvivesAFrameWithoutAPhysicsStep) {
    GameObject& box = scene().createObject("Box");
    box.transform().setPosition(vec3(0, 10, 0));
    box.addComponent<Rigidbody>();
    box.addComponent<BoxColliderComponent>();
    scene().awaken(box);
    engine->frame(0.03f); // one step: the box falls, so smoothing has somewhere to go
    box.transform().setPosition(vec3(5, 20, 0));
    engine->frame(0.005f); // too short for a step
    // Compared exactly: smoothing between physics poses must not write over the position that code
    // has just set.
    EXPECT_EQ(box.transform().position(), vec3(5, 20, 0));
    engine->frame(0.02f);
    EXPECT_NEAR(box.transform().position().x, 5, 1e-4f) << "the body took the move";
    // The box has fallen for a few hundredths of a second from 20. Near 10 it would mean that the
    // body had kept its old place.
    EXPECT_GT(box.transform().position().y, 19.5f);
}

// Yaw of 90 degrees turns +Z to +X, and pitch of 30 degrees gives y = -sin 30 = -0.5.
TEST(Euler, YawTurnsForwardTowardsRightAndRoundTrips) {
    const vec3 f = fromEuler(vec3(0, 90, 0)) * vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    EXPECT_NEAR((fromEuler(vec3(30, 0, 0)) * vec3(0, 0, 1)).y, -0.5f, 1e-6); // pitch noses down
    for (vec3 e : {vec3(10, 20, 30), vec3(350, 117, 5), vec3(0, 243, 0), vec3(80, 10, 200)}) {
        // Compared as rotations and not as angles, since different triples can mean the same one:
        // 350 degrees equals -10.
        const vec3 back = toEuler(fromEuler(e));
        const quat a = fromEuler(e), b = fromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5) << e.x << " " << e.y << " " << e.z;
    }
}

} // namespace
} // namespace cf
