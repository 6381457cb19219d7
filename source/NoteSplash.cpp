/*
 * Builds a splash's animations from a skin's atlas and restarts one of them for each hit. The
 * constructor loads the default skin, attaches a colour shift and arms the splash once. Later hits
 * go straight to setupNoteSplash, which moves it, changes the skin if needed, sets the colour and
 * starts an animation. update watches that animation and kills the sprite once it has ended.
 */
#include "NoteSplash.h"

#include "core/DynamicArgs.h"

#include "ClientPrefs.h"
#include "Note.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxAtlasFrames.h"

#include <cstdlib>

// The default skin is loaded first, so setupNoteSplash finds textureLoaded already matching and
// does not load the sheet twice.
NoteSplash::NoteSplash(double xIn, double yIn, int column) : FlxSprite(xIn, yIn) {
    loadAnims(defaultSkin());
    colorSwap = std::make_shared<ColorSwap>();
    colorSwap->wear(*this);
    setupNoteSplash(xIn, yIn, column);
    antialiasing = ClientPrefs::globalAntialiasing;
}

std::string NoteSplash::defaultSkin() {
    // Unlike the arrow skin, a one-character splash skin is taken.
    std::optional<std::string> skin = Note::chartText("splashSkin");
    return skin && !skin->empty() ? *skin : std::string("noteSplashes");
}

void NoteSplash::loadAnims(const std::string& texture) {
    setFrames(Paths::getSparrowAtlas(texture));
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        // The animation name carries the column and the variant, so column 1 with variant 2 is
        // "note1-2". Looping is off because update waits for the animation to finish.
        animation->addByPrefix("note1-" + n, "note splash blue " + n, 24, false);
        animation->addByPrefix("note2-" + n, "note splash green " + n, 24, false);
        animation->addByPrefix("note0-" + n, "note splash purple " + n, 24, false);
        animation->addByPrefix("note3-" + n, "note splash red " + n, 24, false);
    }
    textureLoaded = texture;
}

void NoteSplash::setupNoteSplash(double xIn, double yIn, int column, const std::optional<std::string>& textureIn,
                                 double hue, double saturation, double brightness) {
    // swagWidth is 112, so a splash asked for at (500, 300) is placed at (393.6, 188).
    setPosition(xIn - Note::swagWidth * 0.95, yIn - Note::swagWidth);
    alpha = 0.6;

    const std::string texture = textureIn ? *textureIn : defaultSkin();
    // A splash is armed again for each hit, so the atlas is rebuilt only when the skin's name
    // changes.
    if (textureLoaded != texture) loadAnims(texture);

    if (colorSwap) {
        colorSwap->set_hue(hue);
        colorSwap->set_saturation(saturation);
        colorSwap->set_brightness(brightness);
    }
    offset.set(10, 10);

    // Variant first, then rate: the order of the two draws is part of a replayable run.
    const int variant = FlxG::random.int_(1, 2);
    // Column -5 gives 1. The forced play restarts a variant that is already showing.
    animation->play("note" + std::to_string(std::abs(column) % 4) + "-" + std::to_string(variant), true);
    // The rate lands between 22 and 26 frames per second.
    if (FlxAnimation* current = animation->curAnim()) current->setFrameRate(24 + FlxG::random.int_(-2, 2));
}

void NoteSplash::update(double elapsed) {
    if (FlxAnimation* current = animation->curAnim(); current && current->finished) kill();
    FlxSprite::update(elapsed);
}

namespace {}  // namespace

REFLECT_CLASS(NoteSplash, "NoteSplash", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<NoteSplash>(argAt(a, 0).toFloat(), argAt(a, 1).toFloat(), argAt(a, 2).toInt());
    })
    .field(REFLECTED(NoteSplash::colorSwap))
    .field(REFLECTED(NoteSplash::idleAnim))
    .field(REFLECTED(NoteSplash::textureLoaded))
    .methodFn("loadAnims", 1,
              [](NoteSplash& s, std::vector<Dynamic>& a) {
                  s.loadAnims(argAt(a, 0).isNull() ? std::string() : argAt(a, 0).toString());
                  return Dynamic();
              })
    .methodFn("setupNoteSplash", 7,
              [](NoteSplash& s, std::vector<Dynamic>& a) {
                  // A null texture must stay distinct from text, since nullopt selects the default
                  // skin.
                  const Dynamic texture = argAt(a, 3);
                  s.setupNoteSplash(argAt(a, 0).toFloat(), argAt(a, 1).toFloat(), argAt(a, 2).toInt(),
                                    texture.isNull() ? std::nullopt : std::optional<std::string>(texture.toString()),
                                    argAt(a, 4).toFloat(), argAt(a, 5).toFloat(), argAt(a, 6).toFloat());
                  return Dynamic();
              })
    .method(REFLECTED(NoteSplash::update));
