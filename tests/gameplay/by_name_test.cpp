/*
 * Plays a song until a gameplay state is running, then reads and writes that state's fields and
 * the class's statics by name through Reflect and checks what reaches the C++ members. The fixture
 * wraps the running state in a Dynamic, so a write through it can be checked by name or directly
 * on the state. The defaults test plays no song and looks at two newly built states instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "PlayState.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"

// The field listing of the gameplay state (its 189 names, then its base's) is checked with every
// other published listing in tests/shell/field_lists_test.cpp.

namespace {

class PlayStateWrites : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        play("tutorial", "tutorial");
        // Taken after play(), so that it wraps the state the song runs in.
        self = dynamicOf(state);
    }
    Dynamic self;
};

}  // namespace

// A write converts the value to the field's kind.
TEST_F(PlayStateWrites, ValuesTakeTheFieldsKind) {
    struct Case {
        const char* field;
        Dynamic value;
        Dynamic expected;
    };
    // The rows run in order on one state, so "12" is written over the 2 left by 2.9. Fractions are
    // dropped rather than rounded, which also makes 0.5 false. For a bool the text "true" gives
    // false while "1" gives true, and text that is no number gives 0.
    const Case cases[] = {
        {"combo", Dynamic(2.9), Dynamic(2)},
        {"combo", Dynamic("12"), Dynamic(12)},
        {"canPause", Dynamic(0.5), Dynamic(false)},
        {"cpuControlled", Dynamic("true"), Dynamic(false)},
        {"cpuControlled", Dynamic("1"), Dynamic(true)},
        {"health", Dynamic(true), Dynamic(1.0)},
        {"health", Dynamic("1.5"), Dynamic(1.5)},
        {"health", Dynamic("x"), Dynamic(0.0)},
        {"curSong", Dynamic(12), Dynamic("12")},
    };
    for (const Case& c : cases) {
        Reflect::setProperty(self, c.field, c.value);
        EXPECT_EQ(Reflect::getProperty(self, c.field), c.expected) << c.field << " <- " << c.value.toString();
    }
    // Holds the character itself, so the later comparison shows that the refused write left the
    // same object in place.
    const auto dad = state->dad;
    EXPECT_THROW(Reflect::setProperty(self, "dad", dynamicOf(std::make_shared<FlxSprite>())), EmptyingRefused)
        << "a plain sprite is not a character";
    EXPECT_EQ(state->dad, dad) << "the character stays";
}

TEST_F(PlayStateWrites, NamesOutsideTheTables) {
    // Names are case-sensitive, and a method such as endSong can be read as a function but not
    // written. An unknown name throws on a write, yet reads as null.
    EXPECT_THROW(Reflect::setProperty(self, "Health", Dynamic(1)), DynamicError);
    EXPECT_THROW(Reflect::setProperty(self, "endSong", Dynamic(1)), DynamicError);
    EXPECT_TRUE(Reflect::getProperty(self, "noSuchField").isNull());
    EXPECT_EQ(Reflect::getProperty(self, "ratingName"), Dynamic("?"));
    EXPECT_TRUE(Reflect::getProperty(self, "endSong").isFunction());

    const ClassInfo* cls = Type::resolveClass("PlayState");
    Dynamic value;
    EXPECT_TRUE(Reflect::readStatic(cls, "cancelMusicFadeTween", value));
    EXPECT_TRUE(value.isFunction());
    Reflect::writeStatic(cls, "instance", self);
    EXPECT_EQ(PlayState::instance, state.get());
    Reflect::writeStatic(cls, "STRUM_X", Dynamic(50));
    EXPECT_EQ(PlayState::STRUM_X, 50);
    // The static outlives this test, so it must not stay at 50.
    PlayState::STRUM_X = 42;
}

// What a state holds before its set-up; two states draw their own tank values.
TEST(PlayStateFields, FreshStateDefaults) {
    PlayState a;
    PlayState b;
    EXPECT_DOUBLE_EQ(a.health, 1);
    EXPECT_EQ(a.ratingName, "?");
    EXPECT_FALSE(a.ratingFC.has_value());
    EXPECT_DOUBLE_EQ(a.noteKillOffset, 350);
    EXPECT_DOUBLE_EQ(a.spawnTime, 2000);
    EXPECT_DOUBLE_EQ(a.defaultCamZoom, 1.05);
    EXPECT_TRUE(a.updateTime && a.canPause && a.canReset && a.showRating && a.showComboNum && a.fastCarCanDrive);
    EXPECT_FALSE(a.showCombo);
    EXPECT_EQ(a.lastStepHit, -1);
    EXPECT_EQ(a.curLightEvent, -1);
    EXPECT_EQ(a.singAnimations, (std::vector<std::string>{"singLEFT", "singDOWN", "singUP", "singRIGHT"}));
    EXPECT_EQ(a.dialogue, (std::vector<std::string>{"blah blah blah", "coolswag"}));
    EXPECT_NE(a.wiggleShit, nullptr);
    for (const PlayState* s : {&a, &b}) {
        EXPECT_GE(s->tankSpeed, 5);
        EXPECT_LE(s->tankSpeed, 7);
        // Only a whole number equals its own floor: -36.5 would floor to -37 and fail.
        EXPECT_EQ(s->tankAngle, std::floor(s->tankAngle));
        EXPECT_GE(s->tankAngle, -90);
        EXPECT_LE(s->tankAngle, 45);
    }
    // Asserted, not expected, because rows 9 and 4 are indexed next.
    ASSERT_EQ(PlayState::ratingStuff.size(), 10u);
    EXPECT_TRUE(PlayState::ratingStuff[9][1].isInt());
    EXPECT_TRUE(PlayState::ratingStuff[4][1].isFloat());
}
