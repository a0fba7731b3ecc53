/*
 * Exercises the garage of a running game: browsing, buying and selecting trucks, the menu's
 * stadium, mode and day choices, and the turning stand. The fixture starts a new game in a
 * temporary folder for each test; the tests call the garage directly or click scene buttons, then
 * read the outcome back from the stores, the labels and the scene. Two numberings meet here:
 * garage.c is a position in the catalogue, while ownership and the selected truck go by truck id,
 * and truckAt leads from the first to the second.
 */
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/GameHarness.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Operations.h"
#include "engine/input/Input.h"
#include "flow/RotateObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "flow/TruckFigures.h"
#include "truck/TruckManager.h"

#include <gtest/gtest.h>

#include <climits>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// A player who has finished the first run, in the garage.
class Garage : public ::testing::Test {
protected:
    // The flag has to be on disk before the harness is built on the same folder; set later, it
    // would miss the game's start and the tests would not begin in the garage.
    void SetUp() override {
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
        game = std::make_unique<GameHarness>(dir.path());
        game->step(2);
    }
    GameManager& gm() { return game->gameManager(); }
    // Money is kept twice: this copy in the preferences is for show, the one in the saves decides
    // purchases.
    float display() { return game->engine->prefs().getFloat(keys::displayMoney); }
    float authoritative() { return game->engine->saves().load(keys::money); }
    // Takes a catalogue position, not a truck id, and reads the asset rather than the truck on the
    // stand. Nothing checks the range, so pass garage.c or a result of positionOf that is not -1.
    const TruckManager& truckAt(int c) { return *gm().catalogue.trucks[static_cast<size_t>(c)]->asset().getComponent<TruckManager>(); }
    std::string caption() { return game->object("TruckSelectionCanvas/SelectBtn/Caption")->getComponent<Text>()->text; }

    // Declared before the game so that it is destroyed after it: the folder must outlive the
    // engine that works in it.
    TempDir dir;
    std::unique_ptr<GameHarness> game;
};

TEST_F(Garage, CatalogueHasThirteenTrucksWithIdsWithoutGaps) {
    ASSERT_GE(gm().catalogue.trucks.size(), 13u);
    // Positions may come in any order; what matters is that each id from 0 to 12 is found
    // somewhere.
    for (int id = 0; id < 13; ++id) EXPECT_GE(gm().catalogue.positionOf(id), 0) << id;
    EXPECT_EQ(gm().catalogue.positionOf(99), -1);
    // A new player has to be able to pay for the truck with id 0.
    EXPECT_LE(truckAt(gm().catalogue.positionOf(0)).price, Wallet::startingMoney);
}

TEST_F(Garage, BuyingDebitsBothCopiesAndOpensTheWayBack) {
    EXPECT_EQ(game->scene().buildIndex(), GameManager::garageScene);
    EXPECT_FALSE(game->object("TruckSelectionCanvas/BackBtn")->activeSelf());
    const float price = truckAt(gm().garage.c).price;
    // Called directly, this pays at once; the confirmation dialog belongs to the button's path.
    gm().garage.selectTruckBTN();
    // Exact comparison of floats is sound here, since whole amounts of this size are represented
    // without rounding.
    EXPECT_EQ(display(), Wallet::startingMoney - price);
    EXPECT_EQ(authoritative(), Wallet::startingMoney - price);
    EXPECT_EQ(game->engine->saves().load(keys::truckOwned(truckAt(gm().garage.c).id)), 1.0f);
    EXPECT_EQ(game->engine->prefs().getInt(keys::firstTruck), 1);
    EXPECT_TRUE(game->object("TruckSelectionCanvas/BackBtn")->activeSelf());
    EXPECT_EQ(caption(), "SELECT");
    // 150000 at the start less 50000 for the first truck.
    EXPECT_EQ(game->object("HUD/Money/Amount")->getComponent<Text>()->text, "100000");
}

TEST_F(Garage, APurchaseAsksFirstWithThePriceAndTheMoneyLeft) {
    auto click = [&](const char* path) { game->object(path)->getComponent<Button>()->click(); };
    auto text = [&](const char* path) { return game->object(path)->getComponent<Text>()->text; };
    const auto dialogShown = [&] { return game->object("HUD/PurchaseConfirm")->activeSelf(); };
    gm().garage.truckSelector(+1); // Rattle Can, 75000
    const float price = truckAt(gm().garage.c).price;
    click("TruckSelectionCanvas/SelectBtn");
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(text("HUD/PurchaseConfirm/Question"), "BUY Rattle Can FOR $75000?");
    // The sum shown is what would remain after paying: 150000 - 75000 = 75000.
    EXPECT_EQ(text("HUD/PurchaseConfirm/MoneyLeft"), "MONEY LEFT: $75000");
    EXPECT_EQ(authoritative(), Wallet::startingMoney) << "nothing is paid before the answer";

    click("HUD/PurchaseConfirm/CancelBuyBtn");
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(authoritative(), Wallet::startingMoney);
    EXPECT_FALSE(gm().wallet().owns(truckAt(gm().garage.c).id));

    // Asking a second time also shows that a cancelled purchase leaves the truck for sale.
    click("TruckSelectionCanvas/SelectBtn");
    click("HUD/PurchaseConfirm/ConfirmBuyBtn");
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(authoritative(), Wallet::startingMoney - price);
    EXPECT_TRUE(gm().wallet().owns(truckAt(gm().garage.c).id));
    EXPECT_EQ(caption(), "SELECT");
}

TEST_F(Garage, ThePriceButtonShowsWhetherTheWalletCoversIt) {
    const Image& button = *game->object("TruckSelectionCanvas/SelectBtn")->getComponent<Image>();
    gm().garage.truckSelector(+1); // 75000 of 150000
    EXPECT_EQ(button.color, gm().refs.affordableColor);
    // From position 1, two steps back would be -1, which wraps to the last truck.
    gm().garage.truckSelector(-2); // the last and dearest
    EXPECT_GT(truckAt(gm().garage.c).price, Wallet::startingMoney);
    EXPECT_EQ(button.color, gm().refs.unaffordableColor);
    // Asking to buy it shows the shortfall, never the confirmation.
    gm().garage.askToBuyTruck();
    EXPECT_FALSE(game->object("HUD/PurchaseConfirm")->activeSelf());
    EXPECT_TRUE(game->object("HUD/NotEnoughMoney")->activeSelf());
}

TEST_F(Garage, EachTrucksFiguresShowAsBarsAgainstTheBestOfTheCatalogue) {
    const auto fill = [&](const char* row) {
        return game->object(("TruckSelectionCanvas/Figures/" + std::string(row) + "/Bar/Fill").c_str())->getComponent<Image>()->fillAmount;
    };
    // Holds the fullest bar seen so far for each figure, in the same order as the fills array
    // below.
    std::array<float, 4> best{};
    // As many steps of +1 as there are trucks, with wrapping, visit each truck once from whatever
    // position the garage starts at.
    for (int step = 0; step < gm().catalogue.size(); ++step) {
        gm().garage.truckSelector(+1);
        const TruckFigures f = figuresOf(gm().catalogue.trucks[static_cast<size_t>(gm().garage.c)]->asset(), gm().mode().gravity);
        EXPECT_GT(f.topSpeedKmh, 40);
        EXPECT_GT(f.accelerationMs2, 1);
        EXPECT_GT(f.weightKg, 50);
        const float fills[] = {fill("TopSpeed"), fill("Acceleration"), fill("Grip"), fill("Weight")};
        for (size_t i = 0; i < best.size(); ++i) {
            EXPECT_GT(fills[i], 0);
            EXPECT_LE(fills[i], 1);
            best[i] = std::max(best[i], fills[i]);
        }
        EXPECT_EQ(game->object("TruckSelectionCanvas/Figures/TopSpeed/Value")->getComponent<Text>()->text, f.texts()[0]);
    }
    // Bars no greater than 1 could still be scaled against too large a value; requiring some truck
    // to reach 1 for each figure rules that out.
    for (float b : best) EXPECT_FLOAT_EQ(b, 1) << "the best truck fills its bar";
}

TEST_F(Garage, TheQuitControlEndsTheGame) {
    EXPECT_FALSE(game->engine->quitRequested());
    game->object("MainCanvas/MainMenu/QuitBtn")->getComponent<Button>()->click();
    // No frame is stepped in between, so the click itself must raise the request.
    EXPECT_TRUE(game->engine->quitRequested());
}

TEST_F(Garage, OnlyTheAuthoritativeCopyDecidesAPurchase) {
    const float price = truckAt(gm().garage.c).price;
    // The two copies are set apart on purpose. A balance equal to the price is enough, although
    // the display copy says 0.
    game->engine->saves().save(keys::money, price); // exactly enough
    game->engine->prefs().setFloat(keys::displayMoney, 0);
    gm().garage.selectTruckBTN();
    EXPECT_EQ(authoritative(), 0.0f);
    // Both copies are debited by the same amount without clamping, so the display copy goes from 0
    // to minus the price.
    EXPECT_EQ(display(), -price);

    gm().garage.truckSelector(+1);
    gm().garage.selectTruckBTN(); // broke now: nothing changes but the notice
    EXPECT_EQ(authoritative(), 0.0f);
    EXPECT_TRUE(game->object("HUD/NotEnoughMoney")->activeSelf());
    EXPECT_NE(game->engine->saves().load(keys::truckOwned(truckAt(gm().garage.c).id)), 1.0f);
}

TEST_F(Garage, BackAndOkLeaveNoTruckBoughtOrSelected) {
    auto click = [&](const char* path) { game->object(path)->getComponent<Button>()->click(); };
    gm().garage.selectTruckBTN(); // the first purchase, selected
    const int selected = selection().selectedTruckIndex;
    // Only the saved copy is emptied, which is enough to make the next purchase fail.
    game->engine->saves().save(keys::money, 0);
    gm().garage.truckSelector(+1);
    gm().garage.selectTruckBTN();
    ASSERT_TRUE(game->object("HUD/NotEnoughMoney")->activeSelf());
    click("HUD/NotEnoughMoney/OkBtn");
    EXPECT_FALSE(game->object("HUD/NotEnoughMoney")->activeSelf());

    // The browsing position is now two steps past the owned truck, so going back has something to
    // undo.
    gm().garage.truckSelector(+1); // browsing a truck the player does not own
    click("TruckSelectionCanvas/BackBtn");
    EXPECT_EQ(selection().selectedTruckIndex, selected);
    EXPECT_EQ(game->engine->prefs().getInt(keys::selectedTruck), selected);
    // Going back must also return the browsing position and the truck on the stand to the selected
    // one, not just keep the stored id.
    EXPECT_EQ(gm().activeTruck->name, gm().catalogue.trucks[static_cast<size_t>(gm().garage.c)]->name() + "(Clone)");
    EXPECT_EQ(truckAt(gm().garage.c).id, selected);
    EXPECT_TRUE(game->object("MainCanvas")->activeSelf());
    EXPECT_FALSE(game->object("TruckSelectionCanvas")->activeSelf());
}

TEST_F(Garage, OwnershipIsExactlyOne) {
    // Ownership is stored as a float and compared with 1; a test for non-zero would wrongly accept
    // 0.5 and 2.
    for (float value : {0.5f, 2.0f, 0.0f}) {
        game->engine->saves().save(keys::truckOwned(truckAt(gm().garage.c).id), value);
        // A step of 0 stays on the same truck but refreshes the button's caption from the saves.
        gm().garage.truckSelector(0);
        EXPECT_NE(caption(), "SELECT") << value;
    }
    game->engine->saves().save(keys::truckOwned(truckAt(gm().garage.c).id), 1);
    gm().garage.truckSelector(0);
    EXPECT_EQ(caption(), "SELECT");
    const float before = authoritative();
    gm().garage.selectTruckBTN(); // owned: selected without payment
    EXPECT_EQ(authoritative(), before);
    EXPECT_EQ(selection().selectedTruckIndex, truckAt(gm().garage.c).id);
}

TEST_F(Garage, DeleteAllSavesForgetsTrucksOnly) {
    gm().garage.selectTruckBTN();
    const float money = authoritative();
    gm().garage.deleteAllSaves();
    // Goes through the whole catalogue, so the truck just bought is covered wherever it stands.
    for (int c = 0; c < static_cast<int>(gm().catalogue.trucks.size()); ++c)
        EXPECT_EQ(game->engine->saves().load(keys::truckOwned(truckAt(c).id)), 0.0f);
    EXPECT_EQ(authoritative(), money);
    EXPECT_EQ(game->engine->prefs().getInt(keys::firstTruck), 1);
}

TEST_F(Garage, SelectorsWrapToTheOtherEndHoweverFarTheyStep) {
    const int last = static_cast<int>(gm().catalogue.trucks.size()) - 1;
    struct Case { int from, step, expected; };
    // Overshooting lands on the opposite end and is not a remainder: with 13 trucks, 11 + 5 gives
    // 0, where a modulo would give 3. The last two rows use the extreme steps; adding INT_MAX to
    // the last position does not fit in an int, so a plain sum would overflow.
    for (const Case& k : {Case{last, 1, 0}, Case{0, -1, last}, Case{last - 1, 5, 0}, Case{1, -5, last},
                          Case{last, INT_MAX, 0}, Case{0, INT_MIN, last}}) {
        gm().garage.c = k.from;
        gm().garage.truckSelector(k.step);
        EXPECT_EQ(gm().garage.c, k.expected) << k.from << " " << k.step;
    }
    // No frame has run since the six selections, so each replaced truck must already be out of the
    // tag search.
    EXPECT_EQ(game->scene().findAllWithTag("Player").size(), 1u);

    // Stadiums run from 0 to 3. The steps below go 3 + 1 to 0, 0 + 1 to 1, and 1 - 3 = -2, which
    // wraps to 3.
    selection().selectedStadiumIndex = 3;
    gm().garage.stadiumSelector(1);
    EXPECT_EQ(selection().selectedStadiumIndex, 0);
    gm().garage.stadiumSelector(1);
    EXPECT_TRUE(game->object("MainCanvas/MainMenu/Seed")->activeSelf()); // the procedural stadium
    gm().garage.stadiumSelector(-3);
    EXPECT_EQ(selection().selectedStadiumIndex, 3);
    EXPECT_FALSE(game->object("MainCanvas/MainMenu/Seed")->activeSelf());

    // Day times follow the same rule over 0 to 3, and the label has to follow the stored value.
    selection().selectedDayTime = 3;
    gm().garage.dayTimeSelector(1);
    EXPECT_EQ(selection().selectedDayTime, 0);
    gm().garage.dayTimeSelector(-1);
    EXPECT_EQ(selection().selectedDayTime, 3);
    EXPECT_EQ(game->object("MainCanvas/MainMenu/DayTimeText")->getComponent<Text>()->text, "Night");
}

// However the mode was chosen, the drop-down shows it, and the stadium choice fades out as
// far as the mode ignores it; a script's tap on a faded arrow still steps the stored choice.
TEST_F(Garage, TheModeInUseShowsInTheDropDownAndFadesTheStadiumChoiceItIgnores) {
    // Besides reporting a full fade, this checks that a control catches the pointer exactly when
    // it is fully opaque. A half-faded control counts as not faded and must let the pointer
    // through.
    auto faded = [&](const char* name) {
        const auto* fade = game->object((std::string("MainCanvas/MainMenu/") + name).c_str())->getComponent<WidgetFade>();
        EXPECT_EQ(fade->catchesPointer, fade->alpha == 1) << name << ": the pointer passes through a faded control";
        return fade->alpha == 0;
    };
    const Dropdown& modes = *game->object("MainCanvas/MainMenu/ModeDropdown")->getComponent<Dropdown>();
    // The arrows and the details fade separately: smash attack and demolition derby still show
    // which stadium is used but offer no change, while hill climb and the city hide both.
    struct Case { int mode; bool arrows, details; };
    const Case cases[] = {{Freestyle, true, true},    {HillClimb, false, false},      {Race, true, true},
                          {SmashAttack, false, true}, {DemolitionDerby, false, true}, {City, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Goes through the script entry with the mode as text, so the drop-down is not what made
        // the choice and has to be updated.
        ASSERT_EQ(invoke(game->scene(), "GAME_MANAGER/GameManager.setGameMode", Args({std::to_string(c.mode)})),
                  InvokeResult::Done);
        EXPECT_EQ(modes.value, c.mode);
        EXPECT_EQ(faded("StadiumPrev"), !c.arrows);
        EXPECT_EQ(faded("StadiumNext"), !c.arrows);
        for (const char* detail : {"StadiumLabel", "StadiumName", "StadiumImage", "Seed"}) EXPECT_EQ(faded(detail), !c.details);
        const int stadium = selection().selectedStadiumIndex;
        // Calling click directly does not go through the pointer, so it reaches the arrow even
        // while it is faded.
        game->object("MainCanvas/MainMenu/StadiumNext")->getComponent<Button>()->click();
        EXPECT_EQ(selection().selectedStadiumIndex, (stadium + 1) % 4);
    }
    // Relies on City being the last row above, as that is the entry that has to remain.
    invoke(game->scene(), "GAME_MANAGER/GameManager.setGameMode", Args({"9"}));
    EXPECT_EQ(modes.value, City) << "a number that names no mode leaves the entry shown";
}

TEST_F(Garage, TwoInstancesOfOneTruckDoNotSharePaint) {
    GameObject& a = game->scene().instantiate(*gm().catalogue.trucks[0]);
    GameObject& b = game->scene().instantiate(*gm().catalogue.trucks[0]);
    auto* ra = a.find("Suspension/FL/Steer/WheelFL/Wheel")->getComponent<MeshRenderer>();
    auto* rb = b.find("Suspension/FL/Steer/WheelFL/Wheel")->getComponent<MeshRenderer>();
    // Writes to one instance only; if the materials were shared with the asset or the other
    // instance, the green would show there too.
    ra->materials[1].setColor("_Color", vec4(0, 1, 0, 1));
    EXPECT_NE(rb->materials[1].color, vec4(0, 1, 0, 1));
    EXPECT_EQ(a.name, gm().catalogue.trucks[0]->name() + "(Clone)");
}

TEST_F(Garage, BrowsingReplacesTheTruckOnTheStand) {
    for (int i = 0; i < 3; ++i) {
        gm().garage.truckSelector(1);
        // Letting frames pass between selections gives any leftover truck the chance to show up in
        // the count.
        game->step(3);
    }
    EXPECT_EQ(game->scene().findAllWithTag("Player").size(), 1u);
    EXPECT_EQ(gm().activeTruck->name, gm().catalogue.trucks[static_cast<size_t>(gm().garage.c)]->name() + "(Clone)");
}

TEST_F(Garage, DraggingOverTheTruckSpinsItsStandUntilTheFingerLifts) {
    GameObject* truck = gm().activeTruck.get();
    ASSERT_NE(truck, nullptr);
    // On the stand the truck follows its transform instead of being pushed by the simulation.
    EXPECT_TRUE(truck->getComponent<Rigidbody>()->isKinematic());
    Input& input = game->engine->input();
    const auto* camera = CameraComponent::main(game->scene());
    // Aims 1.5 units above the truck's origin, to press on its body. The projection may yield no
    // pixel, hence the check before use.
    const auto pixel = camera->worldToScreenPoint(truck->transform().position() + vec3(0, 1.5f, 0), input.screenSize());
    ASSERT_TRUE(pixel.has_value());
    auto* spin = game->object("Garage/Stand")->getComponent<RotateObject>();
    const float yaw = truck->transform().eulerAngles().y;

    input.pointerDown(*pixel);
    game->step();
    EXPECT_TRUE(spin->isDragging);
    input.pointerMove(*pixel + vec2(-40, 0));
    // Pointer changes are set on the input first and take effect in the garage when a frame is
    // stepped.
    game->step();
    game->step(30); // the finger rests: the last movement keeps turning it
    // The wrapped difference keeps a turn across 0 degrees small, as from 350 to 10 being 20, and
    // the absolute value accepts either direction.
    EXPECT_GT(std::abs(deltaAngle(yaw, truck->transform().eulerAngles().y)), 5);
    input.pointerUp(*pixel);
    game->step();
    EXPECT_FALSE(spin->isDragging);

    input.pointerDown(vec2(5, 5)); // the sky: no drag
    game->step();
    EXPECT_FALSE(spin->isDragging);
    input.pointerUp(vec2(5, 5));
    game->step();

    // The earlier drag left a movement behind; a new press has to clear it, or the stand would
    // turn before the finger moves.
    input.pointerDown(*pixel); // a new press that does not move yet pushes nothing
    game->step();
    EXPECT_TRUE(spin->isDragging);
    EXPECT_EQ(spin->direction, vec3(0));
    input.pointerUp(*pixel);
}

} // namespace
} // namespace cf
