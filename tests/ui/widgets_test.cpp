/*
 * Tests the widgets through the input a player would give: a Kit starts a game whose screen builds
 * the widgets, sends mouse, wheel, key and text events, and steps frames so that they take effect.
 * Results are read in three places: the widget's own fields, the events the screen has collected,
 * and pixels of the drawn frame. Coordinates are screen pixels in a game area 720 high, so many
 * expected numbers follow from where a test places its widget. Focus is shared by all widgets,
 * which is why several tests finish by clicking or pressing on an empty spot.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FlxUIDropDownMenuCustom.h"
#include "KitScreen.h"
#include "core/ClassInfo.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/GameHarness.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISlider.h"
#include "ui/FlxUITabMenu.h"

namespace {

// The screen of one test, with its widgets built in create as an editor builds its panels.
struct Kit {
    std::unique_ptr<GameHarness> h;
    // Tests hand in lambdas that capture their locals by reference, so those locals are declared
    // before the Kit and outlive the screen that uses them. The two steps let the screen be
    // created and run before the test looks at it.
    explicit Kit(std::function<void(KitScreen&)> build) {
        h = std::make_unique<GameHarness>([build]() {
            auto s = std::make_shared<KitScreen>();
            s->build = build;
            return s;
        });
        h->step(2);
    }
    // Looks the state up anew on each call. The cast gives null for another kind of state, so this
    // may be called only while a KitScreen is the current one.
    KitScreen& screen() { return *std::dynamic_pointer_cast<KitScreen>(FlxG::state()); }
    // The screen's own list, not a copy: a test may clear it and count from there.
    std::vector<KitScreen::Event>& events() { return screen().events; }
    // The pointer gets a frame of its own before the button goes down, so the widget has seen it
    // arrive. The button stays held afterwards, which lets a test drag or check what the press
    // alone does; release has to follow.
    void press(int x, int y) {
        h->mouseMove(x, y);
        h->step();
        h->mouseButton(x, y, SDL_BUTTON_LEFT, true);
        h->step();
    }
    void release(int x, int y) {
        h->mouseButton(x, y, SDL_BUTTON_LEFT, false);
        h->step();
    }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // Sends one text event for the whole string, so "0.25" reaches the field as a single edit. The
    // event starts zeroed and the copy leaves the last byte alone, so the text stays terminated; a
    // string too long for the buffer is cut.
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        h->push(e);
        h->step();
    }
    // The modifier is down for a full frame before the key is tapped and is let go after it, so
    // the key is seen with the modifier held.
    void chord(SDL_Keycode modifier, SDL_Keycode key) {
        h->keyDown(modifier);
        h->step();
        h->tapKey(key);
        h->keyUp(modifier);
        h->step();
    }
};

// Looks at red and green and ignores blue, so pale yellow counts as light as well as white. The
// bounds are strict: a channel of exactly 0xC0 is not light.
bool isLight(uint32_t argb) { return ((argb >> 16) & 0xFF) > 0xC0 && ((argb >> 8) & 0xFF) > 0xC0; }
// Blue may go up to 0x5F while red and green stop at 0x3F, so a very dark blue still counts as
// dark.
bool isDark(uint32_t argb) {
    return ((argb >> 16) & 0xFF) < 0x40 && ((argb >> 8) & 0xFF) < 0x40 && (argb & 0xFF) < 0x60;
}

}  // namespace

TEST(DropDown, HeaderPanelAndRowsStandWhereTheListSaysAndAChosenRowIsReported) {
    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    std::vector<std::string> chosen;
    Kit kit([&](KitScreen& s) {
        // With the flag true the ids are the positions, "0", "1" and "2", and the strings serve as
        // labels. That is why choosing beta reports "1".
        menu = std::make_shared<FlxUIDropDownMenuCustom>(
            100, 50, FlxUIDropDownMenuCustom::makeStrIdLabelArray({"alpha", "beta", "gamma"}, true),
            [&](const std::string& id) { chosen.push_back(id); });
        // Extra values that travel with the widget's events; the click below is expected to carry
        // "extra" in its params.
        menu->set_params(Dynamic::array({Dynamic("extra")}));
        s.add(menu);
    });
    EXPECT_EQ(menu->header->background->x, 100);
    EXPECT_EQ(menu->header->background->y, 50);
    EXPECT_EQ(menu->header->background->width, 120);
    EXPECT_EQ(menu->header->background->height, 20);
    EXPECT_EQ(menu->header->text->text(), "alpha");
    EXPECT_EQ(menu->selectedId(), "0");
    // The panel hangs directly under the header: 50 + 20 = 70, and three rows of 20 make it 60
    // high. Rows are inset by one pixel on each side, 120 - 2 = 118 wide, and their height of 19
    // leaves a line between neighbours.
    EXPECT_EQ(menu->dropPanel->x, 100);
    EXPECT_EQ(menu->dropPanel->y, 70);
    EXPECT_EQ(menu->dropPanel->height, 60);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(menu->list[size_t(k)]->x, 101);
        EXPECT_EQ(menu->list[size_t(k)]->y, 70 + 20 * k);
        EXPECT_EQ(menu->list[size_t(k)]->width, 118);
        EXPECT_EQ(menu->list[size_t(k)]->height, 19);
    }
    EXPECT_TRUE(isLight(kit.h->pixel(150, 60))) << "the header box is drawn";
    EXPECT_FALSE(isLight(kit.h->pixel(150, 105))) << "the closed list shows nothing";

    kit.click(150, 60);
    ASSERT_TRUE(menu->dropPanel->visible);
    EXPECT_EQ(FlxUI::focusedWidget(), menu.get());
    EXPECT_TRUE(isLight(kit.h->pixel(180, 125))) << "the open panel is drawn";

    kit.click(150, 100);  // the second row
    EXPECT_FALSE(menu->dropPanel->visible);
    EXPECT_EQ(menu->selectedId(), "1");
    EXPECT_EQ(menu->selectedLabel(), "beta");
    EXPECT_EQ(menu->header->text->text(), "beta");
    // The callback gets the id, not the label, and is called once for the choice.
    EXPECT_EQ(chosen, std::vector<std::string>{"1"});
    ASSERT_EQ(kit.events().size(), 1u);
    EXPECT_EQ(kit.events()[0].name, "click_dropdown");
    EXPECT_EQ(dynamicPtr<FlxUIDropDownMenuCustom>(kit.events()[0].sender), menu.get());
    EXPECT_EQ(kit.events()[0].data.toString(), "1");
    ASSERT_EQ(kit.events()[0].params.size(), 1u);
    EXPECT_EQ(kit.events()[0].params[0].toString(), "extra");
    // Closing the list has to give the focus back, or the other widgets would stay cut off from
    // the pointer.
    EXPECT_EQ(FlxUI::focusedWidget(), nullptr);
}

TEST(DropDown, AnOpenListStaysOnScreenScrollsOneRowPerFrameAndClosesOnAPressOutside) {
    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    Kit kit([&](KitScreen& s) {
        // Ten rows below a header at y 600: five fit between it and the screen's foot.
        menu = std::make_shared<FlxUIDropDownMenuCustom>(
            10, 600, FlxUIDropDownMenuCustom::makeStrIdLabelArray({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
        s.add(menu);
    });
    kit.click(40, 610);
    ASSERT_TRUE(menu->dropPanel->visible);
    EXPECT_DOUBLE_EQ(menu->dropPanel->y, 620);
    EXPECT_DOUBLE_EQ(menu->dropPanel->height, 100) << "the panel holds the rows that fit";
    // The rows drawn in the panel (parked rows stand far above it).
    auto shownRows = [&] {
        // A row counts if it is flagged visible and stands at or below the top of the panel, so a
        // parked row is left out whatever its flag says.
        std::vector<std::string> out;
        for (const auto& row : menu->list)
            if (row->visible && row->y >= menu->dropPanel->y) out.push_back(row->text());
        return out;
    };
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    struct Case {
        const char* what;
        std::function<void()> input;
        // Expected index of the first row shown once the case has run.
        int scroll;
    };
    // The cases build on each other: each starts from the scroll position the one before it left.
    // With ten rows and room for five, the position runs from 0 to 10 - 5 = 5.
    const Case cases[] = {
        {"wheel up on the first row stays", [&] { kit.h->mouseWheel(1); }, 0},
        {"wheel down (three notches) moves one row", [&] { kit.h->mouseWheel(-3); }, 1},
        {"Down key", [&] { kit.h->tapKey(SDLK_DOWN); }, 2},
        {"Down key", [&] { kit.h->tapKey(SDLK_DOWN); }, 3},
        {"Down key", [&] { kit.h->tapKey(SDLK_DOWN); }, 4},
        {"Down key brings the last row to the panel's foot", [&] { kit.h->tapKey(SDLK_DOWN); }, 5},
        {"Down key with the last row at the foot stays", [&] { kit.h->tapKey(SDLK_DOWN); }, 5},
        {"wheel up and Down in one frame go up",
         [&] {
             // This case steps the frame itself, so that wheel and key fall in the same one, and
             // lets the key go before the loop steps again. From 5 the result 4 shows that the
             // wheel alone was obeyed: Down alone, or both cancelling out, would leave 5.
             kit.h->mouseWheel(1);
             kit.h->keyDown(SDLK_DOWN);
             kit.h->step();
             kit.h->keyUp(SDLK_DOWN);
         },
         4},
        {"wheel down", [&] { kit.h->mouseWheel(-1); }, 5},
    };
    for (const auto& c : cases) {
        c.input();
        kit.h->step();
        EXPECT_EQ(menu->currentScroll, c.scroll) << c.what;
    }
    EXPECT_EQ(menu->list[0]->y, -99999) << "rows above the scroll position are parked";
    EXPECT_EQ(menu->list[5]->y, 620) << "the first shown row stands at the top of the panel";
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"f", "g", "h", "i", "j"}));
    // Five rows from 620 put the last one at 620 + 4 x 20 = 700, and its foot at 720 meets the
    // bottom of the game area.
    EXPECT_EQ(menu->list[9]->y + 20, 720) << "the last row ends the panel: no empty stretch after it";
    kit.h->step();
    EXPECT_TRUE(isLight(kit.h->pixel(100, 710))) << "the last row is drawn";

    // The widget spans x 10 to 130, so 400 lies well beside it. The list must close on the press
    // itself, before the button is let go.
    kit.press(400, 300);
    EXPECT_FALSE(menu->dropPanel->visible) << "a press right of the widget is outside";
    kit.release(400, 300);
    kit.click(40, 610);
    EXPECT_EQ(menu->currentScroll, 0) << "reopened from the first row";
    EXPECT_EQ(menu->list[0]->y, 620);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(DropDown, AParkedRowStretchesTheWidgetSoAPressBelowThePanelWithinItsWidthIsInside) {
    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    Kit kit([&](KitScreen& s) {
        std::vector<std::string> items;
        for (int i = 0; i < 40; ++i) items.push_back("item " + std::to_string(i));
        menu = std::make_shared<FlxUIDropDownMenuCustom>(10, 10, FlxUIDropDownMenuCustom::makeStrIdLabelArray(items));
        s.add(menu);
    });
    kit.click(40, 20);
    ASSERT_TRUE(menu->dropPanel->visible);
    // The panel starts at 10 + 20 = 30, which leaves 690 pixels: 34 whole rows take 680 and end at
    // 710, and the 10 left over are too few for another.
    EXPECT_DOUBLE_EQ(menu->dropPanel->y + menu->dropPanel->height, 710) << "34 rows fit below the header";
    // Scrolling by one parks the first row far above the screen, which the next press depends on:
    // the widget's extent now takes in that row as well.
    kit.h->mouseWheel(-1);
    kit.h->step();
    ASSERT_EQ(menu->currentScroll, 1);
    // Five pixels below the panel's foot at 710, but within the widget's width of 10 to 130, so it
    // counts as inside and the list stays open.
    kit.press(60, 715);
    EXPECT_TRUE(menu->dropPanel->visible);
    kit.release(60, 715);
    // Beside the widget the stretched height makes no difference, and the press closes the list.
    kit.press(400, 300);
    EXPECT_FALSE(menu->dropPanel->visible);
    kit.release(400, 300);
}

TEST(DropDown, AListThatCannotScrollStaysPutAndHidingTheWidgetLeavesItsListOpen) {
    std::shared_ptr<FlxUIDropDownMenuCustom> single, fits, locked;
    Kit kit([&](KitScreen& s) {
        single = std::make_shared<FlxUIDropDownMenuCustom>(10, 10, FlxUIDropDownMenuCustom::makeStrIdLabelArray({"a"}));
        fits = std::make_shared<FlxUIDropDownMenuCustom>(150, 10,
                                                         FlxUIDropDownMenuCustom::makeStrIdLabelArray({"a", "b", "c"}));
        locked = std::make_shared<FlxUIDropDownMenuCustom>(
            300, 10, FlxUIDropDownMenuCustom::makeStrIdLabelArray({"a", "b", "c"}));
        // Same three rows as the menu before it, so the flag is the one thing that sets them
        // apart.
        locked->canScroll = false;
        s.add(single);
        s.add(fits);
        s.add(locked);
    });
    // The lists are opened from code, with no click. Both ways of scrolling are tried on each: one
    // list has a single row, one has three rows that all fit, and one is barred by its flag.
    for (auto* menu : {&single, &fits, &locked}) {
        (*menu)->showList(true);
        kit.h->mouseWheel(-1);
        kit.h->step();
        kit.h->tapKey(SDLK_DOWN);
        EXPECT_EQ((*menu)->currentScroll, 0);
    }
    // The widget's visibility and that of its panel are separate flags. The panel's stays true
    // while the widget is hidden, so the list is still open when the widget is shown again, and
    // the press below has something to close.
    locked->set_visible(false);
    kit.h->step();
    EXPECT_TRUE(locked->dropPanel->visible) << "hiding the widget neither opens nor closes its list";
    locked->set_visible(true);
    kit.press(700, 400);
    EXPECT_FALSE(locked->dropPanel->visible) << "a press outside closes a list that cannot scroll";
}

TEST(DropDown, AnOpenListKeepsThePointerFromTheWidgetsUnderIt) {
    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    std::shared_ptr<FlxUICheckBox> box;
    Kit kit([&](KitScreen& s) {
        // Added before the menu, so the open list is drawn over it. The rows start at y 30, which
        // puts the second at 50 to 70, and the point (20, 58) is in that row and on the box at
        // once.
        box = std::make_shared<FlxUICheckBox>(12, 52, "", "", "Under the list");
        menu = std::make_shared<FlxUIDropDownMenuCustom>(10, 10,
                                                         FlxUIDropDownMenuCustom::makeStrIdLabelArray({"a", "b", "c"}));
        s.add(box);
        s.add(menu);
    });
    kit.click(40, 20);
    kit.click(20, 58);  // the second row, over the box
    EXPECT_EQ(menu->selectedLabel(), "b");
    EXPECT_FALSE(box->checked());
    kit.click(20, 58);  // closed now: the box takes the click
    EXPECT_TRUE(box->checked());
}

// The focus given to a sprite that is then let go of, as a script may: the focus goes with it,
// and the widgets take the pointer again.
TEST(DropDown, AFocusHolderLetGoOfNoLongerHoldsThePointer) {
    std::shared_ptr<FlxUICheckBox> box;
    Kit kit([&](KitScreen& s) {
        box = std::make_shared<FlxUICheckBox>(12, 52, "", "", "Under the focus");
        s.add(box);
    });
    // The sprite is not added to the screen and covers nothing; holding the focus is enough to
    // keep the click from the box.
    auto holder = std::make_shared<FlxSprite>();
    FlxUI::forceFocus(true, holder.get());
    kit.click(20, 58);
    EXPECT_FALSE(box->checked()) << "the focus is held";
    // The focus was given a plain pointer, so it must notice that the sprite is gone: a stale
    // pointer here would block every widget or be read after its object had died.
    holder.reset();
    EXPECT_EQ(FlxUI::focusedWidget(), nullptr);
    kit.click(20, 58);
    EXPECT_TRUE(box->checked());
}

TEST(DropDown, ItemsChangeAndSelectionsAreMadeByNameAsScriptsAndEditorsMakeThem) {
    const ClassInfo* cls = ClassInfo::byName("FlxUIDropDownMenuCustom");
    ASSERT_NE(cls, nullptr);
    // Calls the static function through the class value, as a script does, and gets the items as
    // plain values whose fields are read by name.
    Dynamic items = Reflect::callMethod(Reflect::field(Dynamic(cls), "makeStrIdLabelArray"),
                                        {Dynamic::array({Dynamic("a"), Dynamic("b")}), Dynamic(true)});
    ASSERT_TRUE(items.isArray());
    EXPECT_EQ(Reflect::field(items.at(1), "name").toString(), "1");
    EXPECT_EQ(Reflect::field(items.at(1), "label").toString(), "b");

    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    Kit kit([&](KitScreen& s) {
        // Position and items alone; the remaining constructor arguments are left out, so creating
        // by name has to cope with a short list.
        std::vector<Dynamic> args = {Dynamic(5), Dynamic(5), items};
        Dynamic made = cls->create(args);
        // Takes a shared owner out of the dynamic value, so the menu lives on in the test after
        // made goes out of scope.
        menu = dynamicShared<FlxUIDropDownMenuCustom>(made);
        s.add(menu);
    });
    ASSERT_TRUE(menu);
    Dynamic self = dynamicOf(menu);
    EXPECT_EQ(Reflect::getProperty(self, "selectedLabel").toString(), "a");
    Reflect::setProperty(self, "selectedLabel", Dynamic("nothing like it"));
    EXPECT_EQ(menu->selectedLabel(), "a") << "an unknown label changes nothing";
    Reflect::setProperty(self, "selectedLabel", Dynamic("b"));
    EXPECT_EQ(menu->selectedId(), "1");
    EXPECT_EQ(menu->header->text->text(), "b");
    menu->changeLabelById("1", "renamed");
    EXPECT_EQ(menu->selectedLabel(), "b") << "relabelling keeps the selection's text";
    EXPECT_EQ(Reflect::field(Reflect::field(self, "dropPanel"), "visible").toBool(), false);

    // Replacing the data reuses the widget: the list grows from two rows to four, the first item
    // becomes the selection, and the panel takes 4 x 20 = 80.
    menu->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray({"x", "y", "z", "w"}));
    EXPECT_EQ(menu->list.size(), 4u);
    EXPECT_FALSE(menu->list[3]->visible) << "added rows start hidden";
    EXPECT_EQ(menu->selectedLabel(), "x");
    EXPECT_EQ(menu->dropPanel->height, 80);
    // Shrinking drops the spare rows, so index 1 now lies past the end and gives null.
    menu->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray({"only"}));
    EXPECT_EQ(menu->list.size(), 1u);
    EXPECT_EQ(menu->dropPanel->height, 20);
    EXPECT_EQ(menu->getBtnByIndex(1), nullptr);

    // Automatic opens above exactly when the list would pass the bottom of the game area.
    Reflect::setProperty(self, "dropDirection", Dynamic("Automatic"));
    menu->y = 720 - 40;
    EXPECT_FALSE(menu->dropsUp()) << "y + (1 + 1) x 20 = 720 still opens below";
    // One pixel lower, 681 + 2 x 20 = 721 passes 720, and the list turns upwards.
    menu->y = 720 - 39;
    EXPECT_TRUE(menu->dropsUp());
    menu->setData({});
    EXPECT_EQ(menu->selectedLabel(), "") << "an empty list leaves nothing selected";
    EXPECT_EQ(menu->header->text->text(), "");
}

TEST(CheckBox, AClickFlipsItRunsItsCallbackThenReportsTheNewState) {
    std::shared_ptr<FlxUICheckBox> box;
    // Starts at a count the callback would not store here, so a callback that did not run cannot
    // pass for one that saw 0 events.
    size_t eventsSeenByCallback = 99;
    Kit kit([&](KitScreen& s) {
        box = std::make_shared<FlxUICheckBox>(20, 20, "", "", "Must hit section", 100);
        box->callback = [&]() {
            eventsSeenByCallback = std::dynamic_pointer_cast<KitScreen>(FlxG::state())->events.size();
        };
        s.add(box);
    });
    // The unticked look at a point inside the box. It is compared twice: it must change with the
    // tick and return exactly when the tick is taken away.
    const uint32_t before = kit.h->pixel(28, 28);
    kit.click(60, 27);  // on the label
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(eventsSeenByCallback, 0u) << "the callback runs before the event";
    ASSERT_EQ(kit.events().size(), 1u);
    EXPECT_EQ(kit.events()[0].name, "click_check_box");
    EXPECT_TRUE(kit.events()[0].data.toBool());
    EXPECT_EQ(Reflect::field(kit.events()[0].sender, "text").toString(), "Must hit section");
    EXPECT_NE(kit.h->pixel(28, 28), before) << "the mark shows";
    box->setChecked(false);
    // The new state reaches the screen with the next drawn frame, so the pixel is read after this
    // step.
    kit.h->step();
    EXPECT_EQ(kit.events().size(), 1u) << "a state set from code raises nothing";
    EXPECT_EQ(kit.h->pixel(28, 28), before);
}

TEST(CheckBox, TheEmptyEndOfALabelOverTheNextBoxLeavesTheClickToThatBox) {
    std::shared_ptr<FlxUICheckBox> notes, events;
    Kit kit([&](KitScreen& s) {
        notes = std::make_shared<FlxUICheckBox>(10, 20, "", "", "Notes", 100);
        events = std::make_shared<FlxUICheckBox>(110, 20, "", "", "Events", 100);
        s.add(notes);
        s.add(events);
    });
    // A guard for the test itself: if the first label's field did not reach over the second box,
    // the click below would prove nothing.
    ASSERT_GT(notes->button_label->x + notes->button_label->width, events->box->x + 2) << "the fields overlap";
    kit.click(int(events->box->x + events->box->width / 2), int(events->box->y + events->box->height / 2));
    EXPECT_TRUE(events->checked());
    EXPECT_FALSE(notes->checked());
    ASSERT_EQ(kit.events().size(), 1u);
    // Four pixels into the label falls on its written part, unlike the empty end that lies over
    // the other box.
    kit.click(int(notes->button_label->x + 4), int(notes->box->y + notes->box->height / 2));
    EXPECT_TRUE(notes->checked()) << "the written label still takes the click";
    EXPECT_TRUE(events->checked());
}

TEST(NumericStepper, ButtonsAndTypedNumbersChangeTheValueWithinItsBounds) {
    std::shared_ptr<FlxUINumericStepper> stepper;
    Kit kit([&](KitScreen& s) {
        // Steps of 0.1 starting from 0.6, bounds 0 and 1, one decimal kept.
        stepper = std::make_shared<FlxUINumericStepper>(20, 20, 0.1, 0.6, 0, 1, 1);
        stepper->name = "inst_volume";
        s.add(stepper);
    });
    EXPECT_EQ(stepper->text_field->text(), "0.6");
    const auto& plus = stepper->button_plus;
    const int px = int(plus->x + plus->width / 2), py = int(plus->y + plus->height / 2);
    // Six clicks from 0.6: four of them give 0.7, 0.8, 0.9 and 1.0, the last two meet the maximum.
    // Hence four events, the first carrying 0.7.
    for (int i = 0; i < 6; ++i) kit.click(px, py);
    EXPECT_DOUBLE_EQ(stepper->value(), 1.0) << "held at the maximum";
    EXPECT_EQ(stepper->text_field->text(), "1");
    ASSERT_EQ(kit.events().size(), 4u) << "a step that changes nothing raises nothing";
    EXPECT_EQ(kit.events()[0].name, "change_numeric_stepper");
    EXPECT_EQ(Reflect::field(kit.events()[0].sender, "name").toString(), "inst_volume");
    EXPECT_DOUBLE_EQ(kit.events()[0].data.toFloat(), 0.7);

    // Forgets the button clicks, so the events checked next come from the typing.
    kit.events().clear();
    kit.click(int(stepper->text_field->x + 30), int(stepper->text_field->y + 5));
    ASSERT_TRUE(stepper->text_field->hasFocus());
    // The field holds "1" at this point. End and Backspace empty it, so that 0.25 is typed into a
    // blank field and not joined to the old digit.
    kit.h->tapKey(SDLK_END);
    kit.h->tapKey(SDLK_BACKSPACE);
    kit.type("0.25");
    EXPECT_DOUBLE_EQ(stepper->value(), 0.3) << "rounded to one decimal";
    ASSERT_FALSE(kit.events().empty());
    EXPECT_EQ(kit.events().back().name, "change_numeric_stepper");
    kit.click(600, 600);
    EXPECT_EQ(stepper->text_field->text(), "0.3") << "leaving the field shows the value kept";
    // A value set from code is held to the same bounds: 7 becomes 1.
    stepper->setValue(7);
    EXPECT_DOUBLE_EQ(stepper->value(), 1);
}

TEST(InputText, TypedEditsReportEachChangeAndTheSoundKeysRestWhileItHasFocus) {
    std::shared_ptr<FlxUIInputText> field;
    Kit kit([&](KitScreen& s) {
        field = std::make_shared<FlxUIInputText>(20, 20, 150, "", 8);
        s.add(field);
    });
    ASSERT_NE(FlxG::sound, nullptr);
    // A copy, taken before the field gets the focus and the lists are emptied; it is compared with
    // the restored keys near the end.
    const auto muteKeys = FlxG::sound->muteKeys;
    EXPECT_TRUE(isLight(kit.h->pixel(100, 26))) << "the field's background";
    kit.click(100, 26);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    EXPECT_TRUE(FlxG::sound->volumeUpKeys.empty());
    kit.type("a");
    kit.type("b");
    // Puts the caret between a and b, so the X lands in the middle. Backspace then removes the X
    // before the caret, and Delete removes the b after it.
    kit.h->tapKey(SDLK_LEFT);
    kit.type("X");
    EXPECT_EQ(field->text(), "aXb");
    kit.h->tapKey(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "ab");
    kit.h->tapKey(SDLK_DELETE);
    EXPECT_EQ(field->text(), "a");
    // Typing a, b and X, then Backspace and Delete make five; the Left key moves the caret without
    // changing the text and adds none. The event at index 2 is the X.
    ASSERT_EQ(kit.events().size(), 5u) << "one event per edit";
    for (auto& e : kit.events()) EXPECT_EQ(e.name, "change_input_text");
    EXPECT_EQ(kit.events()[2].data.toString(), "aXb");
    EXPECT_EQ(dynamicPtr<FlxUIInputText>(kit.events()[0].sender), field.get());

    // Select all, copy, paste at the end: the clipboard round trip.
    kit.chord(SDLK_LCTRL, SDLK_a);
    EXPECT_EQ(field->selectionStart(), 0);
    EXPECT_EQ(field->selectionEnd(), 1);
    kit.chord(SDLK_LCTRL, SDLK_c);
    // End drops the selection first. Pasting over the selected "a" would leave "a", while pasting
    // after it gives "aa".
    kit.h->tapKey(SDLK_END);
    kit.chord(SDLK_LCTRL, SDLK_v);
    EXPECT_EQ(field->text(), "aa");

    field->setText("from code");
    kit.h->step();
    // Counted before the click outside and the typing, neither of which may add an event.
    const size_t seen = kit.events().size();
    kit.click(700, 500);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(FlxG::sound->muteKeys, muteKeys) << "the sound keys come back with the focus";
    kit.type("z");
    EXPECT_EQ(field->text(), "from code") << "no focus, no typing";
    EXPECT_EQ(kit.events().size(), seen) << "text set from code raises nothing";
}

TEST(Slider, DraggingWritesTheBoundFieldAndTheHandleFollowsItsChanges) {
    std::shared_ptr<FlxUISlider> slider;
    Kit kit([&](KitScreen& s) {
        slider = std::make_shared<FlxUISlider>(dynamicOf(std::static_pointer_cast<KitScreen>(s.shared_from_this())),
                                               "playbackSpeed", 120, 120, 0.5, 3, 150, 15, 5, 0xFFFFFFFF, 0xFF000000);
        slider->nameLabel->setText("Playback Rate");
        s.add(slider);
    });
    // The screen's speed starts at 1: (1 - 0.5) / (3 - 0.5) = 0.2 of the way along.
    EXPECT_NEAR(slider->relativePos(), 0.2, 1e-9);
    kit.press(150, 127);
    // The button is still held from the press, so this is a drag. The track starts at 120, and 20
    // pixels further left the value must stop at the minimum, 0.5.
    kit.h->mouseMove(100, 127);  // past the left end
    kit.h->step();
    kit.release(100, 127);
    EXPECT_DOUBLE_EQ(kit.screen().playbackSpeed, 0.5);
    ASSERT_FALSE(kit.events().empty());
    EXPECT_EQ(kit.events().back().name, "change_slider");
    EXPECT_DOUBLE_EQ(kit.events().back().data.toFloat(), 0.5);

    // Changes the field behind the slider's back; the slider picks it up during the next frame, so
    // the step is needed before the handle is measured.
    kit.screen().playbackSpeed = 3;
    kit.h->step();
    EXPECT_DOUBLE_EQ(slider->value(), 3);
    // At the maximum the handle's right edge meets the end of the track at 270, so its x is 270
    // less its own width.
    EXPECT_NEAR(slider->handle->x, 120 + 150 - slider->handle->width, 0.5);
    EXPECT_TRUE(isDark(kit.h->pixel(int(slider->handle->x + 1), 127))) << "the handle is drawn at the right end";
}

TEST(TabMenu, AClickOnATabShowsItsPageOnly) {
    std::shared_ptr<FlxUITabMenu> menu;
    std::shared_ptr<FlxUICheckBox> first, second;
    Kit kit([&](KitScreen& s) {
        menu = std::make_shared<FlxUITabMenu>(
            nullptr, std::vector<StrNameLabel>{{"Song", "Song"}, {"Charting", "Charting"}}, true);
        menu->resize(300, 200);
        menu->x = 600;
        menu->y = 25;
        auto pageA = std::make_shared<FlxUI>(Dynamic(), menu.get());
        // The page's name ties it to the tab of the same name, and getTabGroup finds it by that
        // name.
        pageA->name = "Song";
        first = std::make_shared<FlxUICheckBox>(10, 10, "", "", "On the song page");
        pageA->add(first);
        auto pageB = std::make_shared<FlxUI>(Dynamic(), menu.get());
        pageB->name = "Charting";
        second = std::make_shared<FlxUICheckBox>(10, 10, "", "", "On the charting page");
        pageB->add(second);
        menu->addGroup(pageA);
        menu->addGroup(pageB);
        s.add(menu);
    });
    EXPECT_EQ(menu->selected_tab_id(), "Song");
    // Adding the page to the menu shifts its widgets to screen positions: x is 600 + 10, and y
    // adds the 20 pixels of the tab row.
    EXPECT_EQ(first->x, 610);
    EXPECT_EQ(first->y, 25 + 20 + 10);
    kit.click(610 + 200, 35);  // the second tab
    EXPECT_EQ(menu->selected_tab_id(), "Charting");
    EXPECT_EQ(kit.events().back().name, "click_tab");
    // Both check boxes stand at (610, 55), one per page, so this point would hit either; the page
    // being shown decides which of them takes the click.
    kit.click(618, 63);
    EXPECT_TRUE(second->checked());
    EXPECT_FALSE(first->checked()) << "the hidden page takes no clicks";
    EXPECT_FALSE(menu->getTabGroup("Song")->visible);
    // Inside the menu's area, x 600 to 900 and y 25 to 225, and away from tabs and check boxes, so
    // the panel's own background is what gets read.
    EXPECT_TRUE(isLight(kit.h->pixel(850, 200))) << "the box under the pages";
}

TEST(InputText, ALongTextScrollsToTheCaretAndNeverSpillsPastTheField) {
    // Tall red letters, then a tail of dots: which part of the line the field shows can be read
    // from where red pixels stand in the upper half of the field, which the dots do not reach.
    std::shared_ptr<FlxUIInputText> field;
    Kit kit([&](KitScreen& s) {
        field =
            std::make_shared<FlxUIInputText>(20, 20, 80, std::string(30, 'W') + std::string(24, '.'), 8, 0xFFFF0000);
        s.add(field);
    });
    // Counts red pixels in the upper half of the field, from column x0 up to but not including x1.
    // The field covers x 20 to 100, so a range beyond that shows whether text spills out.
    auto redIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 20; y < int(20 + field->height / 2); ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = kit.h->pixel(x, y);
                if (((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60) ++n;
            }
        return n;
    };
    kit.h->step();
    EXPECT_GT(redIn(70, 100), 0) << "unfocused, the field shows the start of its text";
    EXPECT_EQ(redIn(101, 400), 0) << "the rest of the line is cut at the field's edge";

    kit.click(30, 26);
    ASSERT_TRUE(field->hasFocus());
    kit.h->tapKey(SDLK_END);
    kit.h->step();
    // The caret stands after the last dot, so the field has scrolled and the letters are out of
    // its right half; the next line makes sure they are not drawn past the edge instead.
    EXPECT_EQ(redIn(60, 100), 0) << "at the end the tail of dots is what the field shows";
    EXPECT_EQ(redIn(101, 400), 0);
    kit.type("W");
    kit.h->step();
    EXPECT_GT(redIn(80, 100), 0) << "a letter typed at the end is seen at the caret";
    // Adds up both sides, since a scrolled line could run out on the left as well as on the right.
    EXPECT_EQ(redIn(0, 19) + redIn(101, 400), 0);
    kit.h->dumpPicture("_long_field");

    // Moves the caret from the far end back to the first letter, so the scroll must be undone the
    // whole way for red to show at the field's left edge.
    kit.h->tapKey(SDLK_HOME);
    kit.h->step();
    EXPECT_GT(redIn(20, 40), 0) << "home scrolls back to the start";
}
