/*
 * Checks that engine objects can be read, written, called, listed and created purely by name, the
 * way scripts use them. The fixture starts a small game through GameHarness, wraps its sprite,
 * camera and text in a Dynamic record, and lets Reflect::getPath and Reflect::setPath walk dotted
 * paths from there. The wrapped objects are the same ones the fixture holds as shared pointers, so
 * a change made by name is verified natively and the other way round. Type supplies classes by
 * their qualified names, for static fields, for creating instances and for inheritance checks. The
 * harness must have stepped once before the record is filled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "support/GameHarness.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;

// Turns a lambda into a state, so a test can describe its scene in place. The setup runs when the
// engine calls create(), not when the state is constructed.
class SetupState : public FlxState {
public:
    explicit SetupState(std::function<void(FlxState&)> setup) : setup_(std::move(setup)) {}
    void create() override { setup_(*this); }

private:
    std::function<void(FlxState&)> setup_;
};

// Two idle frames trimmed out of 20x16 pictures.
const char* IDLE_XML = R"(<TextureAtlas>
    <SubTexture name="idle0000" x="0" y="0" width="12" height="8" frameX="-5" frameY="-3" frameWidth="20" frameHeight="16"/>
    <SubTexture name="idle0001" x="12" y="0" width="12" height="8" frameX="-5" frameY="-3" frameWidth="20" frameHeight="16"/>
</TextureAtlas>)";

// The two 12-pixel-wide regions of IDLE_XML lie side by side and take 24 of the 32 pixels. The
// fill is opaque red.
std::shared_ptr<FlxGraphic> sheet() {
    return FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(32, 16, true, 0xFFFF0000), true, "", false);
}

// Returns the message of the DynamicError that fn throws, or an empty string if it throws nothing.
// Other exceptions pass through and fail the test.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DynamicError& e) {
        return e.what();
    }
    return "";
}

// A running game with a character, a text and a game camera, reached the way scripts reach
// them: a record of names, then dotted paths.
class EngineByName : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<GameHarness>(
            [this] {
                // The inner lambda assigns the fixture's members while the state is being created,
                // so they stay null until the harness has got that far.
                return std::make_shared<SetupState>([this](FlxState& state) {
                    camGame = FlxG::camera;
                    boyfriend = std::make_shared<FlxSprite>(40, 50);
                    // The frames must be set before addByPrefix, which picks them by name: "idle"
                    // matches idle0000 and idle0001, hence the two frames expected later.
                    boyfriend->setFrames(FlxAtlasFrames::fromSparrow(sheet(), IDLE_XML));
                    boyfriend->animation->addByPrefix("idle", "idle", 24);
                    boyfriend->animation->play("idle");
                    boyfriend->scale.set(1.5, 0.5);
                    boyfriend->offset.set(3, -7);
                    boyfriend->cameras = {camGame};
                    state.add(boyfriend);
                    scoreTxt = std::make_shared<FlxText>(0, 0, 0, "Score: 0", 16);
                    state.add(scoreTxt);
                });
            },
            W, H);
        // After this step the scene exists. Filling the record any earlier could wrap pointers
        // that are still null.
        harness->step();
        root = Dynamic::object();
        root.asObject().set("boyfriend", dynamicOf(boyfriend));
        root.asObject().set("camGame", dynamicOf(camGame));
        root.asObject().set("scoreTxt", dynamicOf(scoreTxt));
    }

    // Declared first so that it is destroyed last: the record, text, camera and sprite references
    // are released before the harness goes away.
    std::unique_ptr<GameHarness> harness;
    std::shared_ptr<FlxSprite> boyfriend;
    std::shared_ptr<FlxCamera> camGame;
    std::shared_ptr<FlxText> scoreTxt;
    Dynamic root;
};

TEST_F(EngineByName, PathsReachFieldsOfSpritesCamerasAndTexts) {
    camGame->zoom = 1.25;
    camGame->scroll.set(30, 40);
    struct Case {
        const char* path;
        Dynamic expected;
    };
    // The expected literals carry the type as well as the value: 40.0 is a float field, 20 an
    // integer one. frameWidth is 20, the untrimmed size from the atlas, not the 12 pixels that are
    // stored. Colours are signed integers, so opaque white is written as a cast. An unknown name
    // gives null, and so does any path continued through it.
    const Case cases[] = {
        {"boyfriend.x", 40.0},
        {"boyfriend.scale.x", 1.5},
        {"boyfriend.scale.y", 0.5},
        {"boyfriend.offset.y", -7.0},
        {"boyfriend.frameWidth", 20},
        {"boyfriend.flipX", false},
        {"boyfriend.alpha", 1.0},
        {"boyfriend.color", static_cast<int>(0xFFFFFFFF)},
        {"boyfriend.animation.curAnim.name", Dynamic("idle")},
        {"boyfriend.animation.curAnim.numFrames", 2},
        {"boyfriend.cameras[0].zoom", 1.25},
        {"boyfriend.exists", true},
        {"camGame.zoom", 1.25},
        {"camGame.scroll.x", 30.0},
        {"camGame.width", W},
        {"scoreTxt.text", Dynamic("Score: 0")},
        {"scoreTxt.size", 16},
        {"boyfriend.nothing", nullptr},
        {"boyfriend.nothing.x", nullptr},
        {"nobody.scale.x", nullptr},
    };
    for (const Case& c : cases) {
        Dynamic got = Reflect::getPath(root, c.path);
        // The kind is checked apart from the value, so that a field reporting an integer where a
        // float is due fails even if the numbers match.
        EXPECT_EQ(got.kind(), c.expected.kind()) << c.path << " = " << got.toString();
        EXPECT_EQ(got, c.expected) << c.path << " = " << got.toString();
    }
}

TEST_F(EngineByName, FlxGStaticsAndFrontEnds) {
    FlxG::camera->zoom = 0.75;
    // Wraps the class itself rather than an instance, so the first name of each path is a static
    // field.
    Dynamic flxG = Dynamic(Type::resolveClass("flixel.FlxG"));
    ASSERT_TRUE(flxG.asClass() != nullptr);
    struct Case {
        const char* path;
        Dynamic expected;
    };
    // Members appear in the order the setup added them, the sprite at 0 and the text at 1. The
    // camera is reached both directly and through the camera list, and both must show the zoom set
    // natively above.
    const Case cases[] = {
        {"width", W},
        {"height", H},
        {"camera.zoom", 0.75},
        {"cameras.list[0].zoom", 0.75},
        {"state.members[0].x", 40.0},
        {"state.members[1].text", Dynamic("Score: 0")},
        {"state.length", 2},
        {"keys.justPressed.SPACE", false},
        {"mouse.visible", true},
        {"gamepads.numActiveGamepads", 0},
        {"random.currentSeed", FlxG::random.currentSeed()},
    };
    for (const Case& c : cases) {
        Dynamic got = Reflect::getPath(flxG, c.path);
        EXPECT_EQ(got.kind(), c.expected.kind()) << c.path << " = " << got.toString();
        EXPECT_EQ(got, c.expected) << c.path << " = " << got.toString();
    }
    // The running state is really a SetupState, a C++ type local to this test, and by name it is
    // reported as the engine class it derives from.
    EXPECT_EQ(Type::getClassName(Type::getClass(Reflect::getPath(flxG, "state"))), "flixel.FlxState");
    EXPECT_TRUE(Reflect::getPath(flxG, "save.data").isObject());

    // justPressed holds for a single step: it is true after the first step and false after the
    // second, although the key was never released. A real key that is up reads false, while a name
    // that is no key reads null.
    harness->keyDown(SDLK_SPACE);
    harness->step();
    EXPECT_EQ(Reflect::getPath(flxG, "keys.justPressed.SPACE"), true);
    EXPECT_EQ(Reflect::getPath(flxG, "keys.pressed.SPACE"), true);
    EXPECT_EQ(Reflect::getPath(flxG, "keys.justPressed.ENTER"), false);
    EXPECT_TRUE(Reflect::getPath(flxG, "keys.justPressed.NOTAKEY").isNull());
    harness->step();
    EXPECT_EQ(Reflect::getPath(flxG, "keys.justPressed.SPACE"), false);

    Reflect::setPath(flxG, "camera.zoom", 2);
    EXPECT_DOUBLE_EQ(FlxG::camera->zoom, 2);
}

TEST_F(EngineByName, WritesConvertAndRunSetters) {
    struct Case {
        const char* path;
        Dynamic written;
        Dynamic readBack;
    };
    // Rows run in order on the same objects, so the last row for a path decides what the native
    // checks after the loop see. Values are converted to the field's type, as "12.5" becomes 12.5
    // and 7.9 becomes 7, and then go through the setter, which clamps alpha 1.7 to 1.0 and -2 to
    // 0.0. A blend mode may be a name in any case or an index; one that is unknown or out of range
    // falls back to normal.
    const Case cases[] = {
        {"boyfriend.alpha", 1.7, 1.0},
        {"boyfriend.alpha", -2, 0.0},
        {"boyfriend.alpha", Dynamic("0.25"), 0.25},
        {"boyfriend.scale.x", 2, 2.0},
        {"boyfriend.x", Dynamic("12.5"), 12.5},
        {"boyfriend.flipX", 1, true},
        {"boyfriend.color", static_cast<int>(0xFFFF0000), static_cast<int>(0xFFFF0000)},
        {"boyfriend.frameWidth", 7.9, 7},
        {"boyfriend.blend", Dynamic("MULTIPLY"), Dynamic("multiply")},
        {"boyfriend.blend", Dynamic("no such mode"), Dynamic("normal")},
        {"boyfriend.blend", 12, Dynamic("screen")},
        {"boyfriend.blend", 99, Dynamic("normal")},
        {"boyfriend.blend", Dynamic("add"), Dynamic("add")},
        {"boyfriend.animation.curAnim.frameRate", 12, 12.0},
        {"camGame.zoom", 1.2, 1.2},
        {"camGame.bgColor", 0x00000000, 0},
        {"scoreTxt.text", 42, Dynamic("42")},
    };
    for (const Case& c : cases) {
        Reflect::setPath(root, c.path, c.written);
        Dynamic got = Reflect::getPath(root, c.path);
        EXPECT_EQ(got, c.readBack) << c.path << " <- " << c.written.toString() << " read " << got.toString();
    }
    // Reading the C++ members shows that the writes reached the engine objects and not just the
    // reflected view of them.
    EXPECT_EQ(double(boyfriend->alpha), 0.25);
    EXPECT_EQ(boyfriend->color.value, 0xFFFF0000u);
    EXPECT_EQ(boyfriend->blend, BlendMode::ADD);
    EXPECT_EQ(scoreTxt->text(), "42");
    // The setter's result is the value stored.
    EXPECT_EQ(Reflect::setPath(root, "boyfriend.alpha", 3), 1.0);
}

TEST_F(EngineByName, UnknownAndReadOnlyNamesAreInvalidWrites) {
    struct Case {
        const char* path;
        const char* error;
    };
    // A write fails for a missing name, for a read-only property such as numFrames and for a
    // method such as makeGraphic. The message names only the last part of the path, so
    // boyfriend.scale.z reports z.
    const Case cases[] = {
        {"boyfriend.x2", "Invalid field:x2"},
        {"boyfriend.scale.z", "Invalid field:z"},
        {"boyfriend.numFrames", "Invalid field:numFrames"},
        {"boyfriend.makeGraphic", "Invalid field:makeGraphic"},
        {"camGame.nothing", "Invalid field:nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { Reflect::setPath(root, c.path, 1); }), c.error) << c.path;
    EXPECT_DOUBLE_EQ(boyfriend->x, 40);
}

TEST_F(EngineByName, MethodsByName) {
    Dynamic bf = dynamicOf(boyfriend);
    Reflect::callMethod(bf, "makeGraphic", {Dynamic(10), Dynamic(20), Dynamic(static_cast<int>(0xFF00FF00))});
    EXPECT_EQ(boyfriend->frameWidth, 10);
    EXPECT_EQ(boyfriend->getPixel32(1, 1), 0xFF00FF00u);
    // The height is left out, so the one factor 40 / 10 = 4 applies to both axes, and scale.y
    // becomes 4 as well. updateHitbox then makes the hitbox 4 * 10 = 40 wide.
    Reflect::callMethod(bf, "setGraphicSize", {Dynamic(40)});
    EXPECT_DOUBLE_EQ(boyfriend->scale.y, 4);
    Reflect::callMethod(bf, "updateHitbox");
    EXPECT_DOUBLE_EQ(boyfriend->width, 40);
    // Centres on the X axis only: (320 - 40) / 2 = 140. The call returns the sprite itself, which
    // the identity check confirms, and the midpoint lies 20 further right, at 160.
    Dynamic same = Reflect::callMethod(bf, "screenCenter", {Dynamic("X")});
    EXPECT_DOUBLE_EQ(boyfriend->x, (W - 40) / 2.0);
    EXPECT_EQ(same.identity(), bf.identity());
    EXPECT_EQ(Reflect::getPath(Reflect::callMethod(bf, "getMidpoint"), "x"), (W - 40) / 2.0 + 20);
    Reflect::callMethod(Reflect::field(bf, "offset"), "set", {Dynamic(5), Dynamic(6)});
    EXPECT_DOUBLE_EQ(boyfriend->offset.y, 6);
    Reflect::callMethod(bf, "kill");
    EXPECT_FALSE(boyfriend->alive);
    EXPECT_FALSE(boyfriend->exists);

    Dynamic cam = dynamicOf(camGame);
    // Focusing puts the point in the middle of the view, so scroll.x is 500 - 160 = 340.
    Reflect::callMethod(cam, "focusOn", {dynamicOf(std::make_shared<FlxPoint>(500, 300))});
    EXPECT_DOUBLE_EQ(camGame->scroll.x, 500 - W / 2.0);
    bool shaken = false;
    // The callback captures a local by reference, so the shake has to finish within this test. It
    // lasts 0.05 seconds, and the six steps below must outlast that.
    Reflect::callMethod(cam, "shake", {0.01, 0.05, Dynamic::function(0, [&](std::vector<Dynamic>&) {
                                           shaken = true;
                                           return Dynamic();
                                       })});
    harness->step(6);
    EXPECT_TRUE(shaken);
}

TEST_F(EngineByName, ListingIncludesTheParentClasses) {
    std::vector<std::string> names = Reflect::fields(dynamicOf(boyfriend));
    for (const char* want : {"alpha", "scale", "animation", "x", "scrollFactor", "visible", "cameras"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    // Methods can be called by name but are not listed among the fields.
    EXPECT_EQ(std::find(names.begin(), names.end(), "makeGraphic"), names.end());
}

TEST(EngineClassesByName, CreationWithArgumentsAndClassNames) {
    Dynamic sprite = Type::createInstance(Type::resolveClass("flixel.FlxSprite"), {Dynamic(10), Dynamic(20.5)});
    EXPECT_EQ(Reflect::field(sprite, "x"), 10.0);
    EXPECT_EQ(Reflect::field(sprite, "y"), 20.5);
    EXPECT_EQ(Type::getClassName(Type::getClass(sprite)), "flixel.FlxSprite");
    for (const char* parent : {"flixel.FlxObject", "flixel.FlxBasic"})
        EXPECT_TRUE(Type::isOfType(sprite, Type::resolveClass(parent))) << parent;
    EXPECT_FALSE(Type::isOfType(sprite, Type::resolveClass("flixel.FlxCamera")));

    // The length is computed from the coordinates: the square root of 9 + 16 is 5.
    Dynamic point = Type::createInstance(Type::resolveClass("flixel.math.FlxPoint"), {Dynamic(3), Dynamic(4)});
    EXPECT_EQ(Reflect::field(point, "length"), 5.0);
    // Called on the class, so this is the static get. With x 1 and width 3 the right edge is 4.
    Dynamic rect = Reflect::callMethod(Dynamic(Type::resolveClass("flixel.math.FlxRect")), "get", {1, 2, 3, 4});
    EXPECT_EQ(Reflect::field(rect, "right"), 4.0);

    Dynamic text = Type::createInstance(Type::resolveClass("flixel.text.FlxText"), {5, 6, 0, Dynamic("hi"), 16});
    EXPECT_TRUE(Type::isOfType(text, Type::resolveClass("flixel.FlxSprite")));
    EXPECT_EQ(Reflect::field(text, "x"), 5.0);

    Dynamic camera = Type::createInstance(Type::resolveClass("flixel.FlxCamera"), {0, 0, 100, 50, 2});
    EXPECT_EQ(Reflect::field(camera, "zoom"), 2.0);
    EXPECT_EQ(Reflect::field(camera, "height"), 50);

    for (const char* name : {"flixel.FlxState", "flixel.FlxSubState", "flixel.util.FlxSave", "flixel.math.FlxRandom",
                             "flixel.system.frontEnds.CameraFrontEnd", "flixel.input.keyboard.FlxKeyboard",
                             "flixel.input.mouse.FlxMouse", "flixel.input.gamepad.FlxGamepadManager",
                             "flixel.input.gamepad.FlxGamepad", "flixel.input.actions.FlxActionSet",
                             "flixel.input.actions.FlxActionDigital", "flixel.graphics.frames.FlxAtlasFrames"})
        EXPECT_NE(Type::resolveClass(name), nullptr) << name;
    // Both spellings must resolve to the very same class object, so that type checks agree
    // whichever name a script uses.
    EXPECT_EQ(Type::resolveClass("flixel.group.FlxGroup"), Type::resolveClass("flixel.group.FlxTypedGroup"));
    EXPECT_EQ(Type::resolveClass("flixel.group.FlxSpriteGroup"),
              Type::resolveClass("flixel.group.FlxTypedSpriteGroup"));
}

TEST(EngineClassesByName, GroupsOfAnyMemberTypeByName) {
    auto sprites = std::make_shared<FlxTypedGroup<FlxSprite>>();
    Dynamic group = dynamicOf(sprites);
    EXPECT_EQ(Type::getClassName(Type::getClass(group)), "flixel.group.FlxTypedGroup");
    // add returns the member it added, which indexOf finds again at position 0 below.
    Dynamic a = Reflect::callMethod(group, "add", {dynamicOf(std::make_shared<FlxSprite>(1, 2))});
    // A text is a sprite too, so the typed group takes it, and it keeps its own class name when
    // read back.
    Reflect::callMethod(group, "add", {dynamicOf(std::make_shared<FlxText>(7, 8, 0, "t"))});
    // A camera is no sprite: the typed group passes it over.
    EXPECT_TRUE(Reflect::callMethod(group, "add", {dynamicOf(std::make_shared<FlxCamera>())}).isNull());
    EXPECT_EQ(Reflect::field(group, "length"), 2);
    EXPECT_EQ(Reflect::getPath(group, "members[1].x"), 7.0);
    EXPECT_EQ(Type::getClassName(Type::getClass(Reflect::getPath(group, "members[1]"))), "flixel.text.FlxText");
    EXPECT_EQ(Reflect::callMethod(group, "indexOf", {a}), 0);
    // Inserting at 0 moves the others up, which leaves three members for the walk below.
    Reflect::callMethod(group, "insert", {0, dynamicOf(std::make_shared<FlxSprite>(9, 9))});
    EXPECT_EQ(Reflect::getPath(group, "members[0].x"), 9.0);
    int visited = 0;
    // The second argument of remove takes the slot out as well, so the list shrinks during the
    // walk. All three members are still visited, and the group ends up empty.
    Reflect::callMethod(group, "forEach", {Dynamic::function(1, [&](std::vector<Dynamic>& args) {
                            ++visited;
                            // Removing while walked does not disturb the walk.
                            Reflect::callMethod(group, "remove", {args[0], true});
                            return Dynamic();
                        })});
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(sprites->length(), 0);

    // A sprite group shifts what is added by its own position, so a sprite at 5 in a group at 100
    // ends up at 105.
    Dynamic spriteGroup = Type::createInstance(Type::resolveClass("flixel.group.FlxSpriteGroup"), {100, 0});
    Reflect::callMethod(spriteGroup, "add", {dynamicOf(std::make_shared<FlxSprite>(5, 0))});
    EXPECT_EQ(Reflect::getPath(spriteGroup, "members[0].x"), 105.0);
    EXPECT_EQ(Reflect::getPath(spriteGroup, "group.length"), 1);
    EXPECT_TRUE(Type::isOfType(spriteGroup, Type::resolveClass("flixel.FlxSprite")));
}

}  // namespace
