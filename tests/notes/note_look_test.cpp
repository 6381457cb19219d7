// Notes of one sheet and colour share their frames and animation set, while each keeps its own
// playing state, colour shift and the names scripts reach them by.
#include "notes/NotesFixture.h"

#include "ColorSwap.h"
#include "Note.h"

#include "core/Reflect.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/DrawList.h"

#include <memory>
#include <string>
#include <vector>

TEST_F(NotesTest, NotesOfOneLookShareAnimationsAndPlayOnTheirOwn) {
    auto a = std::make_shared<Note>(0, 1);
    auto b = std::make_shared<Note>(100, 1);
    auto other = std::make_shared<Note>(0, 2);
    EXPECT_EQ(a->frames(), b->frames());
    EXPECT_EQ(a->frames(), other->frames());
    for (Note* n : {a.get(), b.get(), other.get()}) EXPECT_TRUE(n->animation->usesSharedAnimations());
    EXPECT_EQ(a->animation->getNameList(), std::vector<std::string>{"blueScroll"});
    EXPECT_EQ(other->animation->getNameList(), std::vector<std::string>{"greenScroll"});
    EXPECT_EQ(a->animation->name(), "blueScroll");
    EXPECT_EQ(a->frame(), b->frame());

    // A trail: the piece under the head plays the hold, the last one the end.
    auto piece = std::make_shared<Note>(100, 1, a, true);
    auto end = std::make_shared<Note>(200, 1, piece, true);
    EXPECT_EQ(piece->animation->name(), "bluehold");
    EXPECT_EQ(end->animation->name(), "blueholdend");
    EXPECT_NE(piece->frame(), end->frame());
    EXPECT_TRUE(piece->animation->exists("blueholdend"));

    // What one note does to its animation stays with it.
    FlxAnimation* mine = a->animation->getByName("blueScroll");
    ASSERT_NE(mine, nullptr);
    mine->setFrameRate(5);
    mine->looped = false;
    EXPECT_DOUBLE_EQ(b->animation->getByName("blueScroll")->frameRate(), 30);
    EXPECT_TRUE(b->animation->getByName("blueScroll")->looped);
    auto later = std::make_shared<Note>(300, 1);
    EXPECT_DOUBLE_EQ(later->animation->getByName("blueScroll")->frameRate(), 30);

    // Animations a script adds to one note are that note's only.
    Dynamic controller = Reflect::getPath(dynamicOf(b), "animation");
    Reflect::callMethod(controller, "addByPrefix", {Dynamic("spare"), Dynamic("blue0")});
    EXPECT_EQ(b->animation->getNameList(), (std::vector<std::string>{"blueScroll", "spare"}));
    EXPECT_FALSE(b->animation->usesSharedAnimations());
    EXPECT_FALSE(later->animation->exists("spare"));
    EXPECT_EQ(Reflect::getPath(dynamicOf(b), "animation.curAnim.name").toString(), "blueScroll");
}

TEST_F(NotesTest, ColourSwapOfANoteByNameDrawsFromItsOwnValues) {
    ClientPrefs::arrowHSV[1] = {90, -20, 10};
    auto a = std::make_shared<Note>(0, 1);
    auto b = std::make_shared<Note>(100, 1);
    a->set_noteType(std::string());
    b->set_noteType(std::string());
    ASSERT_NE(a->hsvShift, nullptr);
    EXPECT_EQ(a->shader, nullptr);
    // Notes of one colour draw from one set of values until a note's swap is reached by name.
    EXPECT_EQ(a->hsvShift, b->hsvShift);
    EXPECT_TRUE(a->sharesColorSwap());

    const Dynamic note = dynamicOf(a);
    EXPECT_DOUBLE_EQ(Reflect::getPath(note, "colorSwap.hue").toFloat(), 0.25);
    EXPECT_DOUBLE_EQ(Reflect::getPath(note, "colorSwap.saturation").toFloat(), -0.2);
    EXPECT_DOUBLE_EQ(Reflect::getPath(note, "colorSwap.brightness").toFloat(), 0.1);
    EXPECT_DOUBLE_EQ(a->hsvShift->hue, 0.25);

    Reflect::setPath(note, "colorSwap.hue", Dynamic(0.5));
    Reflect::setPath(note, "colorSwap.brightness", Dynamic(-1.0));
    EXPECT_DOUBLE_EQ(a->hsvShift->hue, 0.5);
    EXPECT_DOUBLE_EQ(a->hsvShift->brightness, -1);
    EXPECT_DOUBLE_EQ(b->hsvShift->hue, 0.25);
    EXPECT_DOUBLE_EQ(b->colorSwap->hue, 0.25);
    EXPECT_FALSE(a->sharesColorSwap());
    EXPECT_TRUE(b->sharesColorSwap());
    // A note made later takes the column's values, not those the script gave the first one.
    auto later = std::make_shared<Note>(200, 1);
    later->set_noteType(std::string());
    EXPECT_EQ(later->hsvShift, b->hsvShift);
    EXPECT_DOUBLE_EQ(later->colorSwap->hue, 0.25);
    // A hurt note loses the colour of its column alone.
    auto hurt = std::make_shared<Note>(300, 1);
    hurt->set_noteType(std::string("Hurt Note"));
    EXPECT_DOUBLE_EQ(hurt->colorSwap->hue, 0);
    EXPECT_DOUBLE_EQ(b->colorSwap->hue, 0.25);
    // The splash of the note takes the colour the note had when its type was set.
    EXPECT_DOUBLE_EQ(a->noteSplashHue, 0.25);

    // The shader object is there for a script that asks, and follows the values from then on.
    EXPECT_EQ(a->colorSwap->shader, nullptr);
    EXPECT_DOUBLE_EQ(Reflect::getPath(note, "colorSwap.shader.uTime.value").at(0).toFloat(), 0.5);
    a->colorSwap->set_saturation(0.3);
    EXPECT_DOUBLE_EQ(Reflect::getPath(note, "colorSwap.shader.uTime.value").at(1).toFloat(), 0.3);
    EXPECT_EQ(b->colorSwap->shader, nullptr);
}
