/*
 * Lays out a tab box with one page of widgets, opens its drop-down list with mouse events and
 * writes the frame to a PNG. The widgets are built by a function handed to the screen, and the
 * menu pointer is carried out of it so that the test can look at the list afterwards. The checks
 * cover the menu being built, the list being open and the picture being written; how the widgets
 * look is not compared with anything.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "FlxUIDropDownMenuCustom.h"
#include "KitScreen.h"
#include "core/DynamicConvert.h"
#include "flixel/system/FlxG.h"
#include "support/GameHarness.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISlider.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

// Every widget of the kit on one small panel, as an editor lays one out, kept as a picture for a
// person to look at: test-output/ui_kit_widgets.png.
TEST(KitScreen, EveryWidgetOnOnePanel) {
    std::shared_ptr<FlxUIDropDownMenuCustom> menu;
    GameHarness h([&menu]() {
        auto s = std::make_shared<KitScreen>();
        s->build = [&menu](KitScreen& screen) {
            auto box = std::make_shared<FlxUITabMenu>(
                nullptr, std::vector<StrNameLabel>{{"Song", "Song"}, {"Section", "Section"}, {"Charting", "Charting"}},
                true);
            box->resize(300, 260);
            box->x = 40;
            box->y = 30;
            auto page = std::make_shared<FlxUI>(Dynamic(), box.get());
            page->name = "Song";
            auto caption = std::make_shared<FlxUIText>(10, 12, 0, "Song name:", 8);
            caption->setColor(0xFF000000);
            page->add(caption);
            page->add(std::make_shared<FlxUIInputText>(10, 30, 120, "Test", 8));
            auto check = std::make_shared<FlxUICheckBox>(150, 28, "", "", "Needs voices", 100);
            check->setChecked(true);
            page->add(check);
            page->add(std::make_shared<FlxUINumericStepper>(10, 60, 0.1, 1, 0.1, 10, 1));
            page->add(std::make_shared<FlxUIButton>(150, 60, "Save"));
            // The slider is bound to the screen's playbackSpeed by name. shared_from_this needs
            // the screen to be owned by a shared_ptr already, which the factory's make_shared sees
            // to.
            auto slider =
                std::make_shared<FlxUISlider>(dynamicOf(std::static_pointer_cast<KitScreen>(screen.shared_from_this())),
                                              "playbackSpeed", 60, 120, 0.5, 3, 150, 15, 5, 0xFFFFFFFF, 0xFF000000);
            slider->nameLabel->setText("Playback Rate");
            page->add(slider);
            menu = std::make_shared<FlxUIDropDownMenuCustom>(
                10, 175, FlxUIDropDownMenuCustom::makeStrIdLabelArray({"stage", "spooky", "philly", "limo"}, true));
            page->add(menu);
            box->addGroup(page);
            screen.add(box);
        };
        return s;
    });
    h.step(2);
    ASSERT_TRUE(menu);
    // The header stands at x 40 + 10 = 50 and y 30 + 20 + 175 = 225, the 20 being the tab row. It
    // is 120 by 20, so (100, 235) lies inside it. Moving the box or the menu means moving this
    // point too.
    h.mouseMove(100, 235);
    h.step();
    h.mouseButton(100, 235, SDL_BUTTON_LEFT, true);
    h.step();
    h.mouseButton(100, 235, SDL_BUTTON_LEFT, false);
    h.step();
    ASSERT_TRUE(menu->dropPanel->visible);
    // The rows start at 245 and are 20 high, so y 275 rests on the second one and the picture
    // shows the pointer over an open list.
    h.mouseMove(100, 275);
    h.step(2);
    ASSERT_TRUE(h.writePng(std::string(GRIMTUNE_TEST_OUTPUT_DIR) + "/ui_kit_widgets.png"));
}
