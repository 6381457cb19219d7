/*
 * Plays a dialogue read from JSON, with one portrait per speaker, a speech bubble and typed text.
 * The constructor builds the sprites and shows the first line; after that update drives
 * everything. While lines remain, it reads the accept key, settles the bubble and slides the
 * portraits; once dialogueEnded is set, updateClosing takes the scene apart and calls finishThing.
 * currentText is the index from which the next line is looked for, and lastCharacter is the
 * speaker's index in arrayCharacters, which the portrait methods share. A disposed sprite's
 * pointer becomes null, and later steps test for that.
 */
#include "DialogueBoxVexel.h"

#include "ClientPrefs.h"
#include "Controls.h"
#include "DialogueCharacter.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "TypedAlphabet.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

REFLECT_CLASS(DialogueBoxVexel, "DialogueBoxVexel", FlxSpriteGroup)
    .factory([](std::vector<Dynamic>& a) {
        const Dynamic song = argAt(a, 1);
        return std::make_shared<DialogueBoxVexel>(
            argAt(a, 0), song.isNull() ? std::nullopt : std::optional<std::string>(song.toString()));
    })
    .field(REFLECTED(DialogueBoxVexel::dialogueList))
    .field(REFLECTED(DialogueBoxVexel::finishThing))
    .field(REFLECTED(DialogueBoxVexel::nextDialogueThing))
    .field(REFLECTED(DialogueBoxVexel::skipDialogueThing))
    .field(REFLECTED(DialogueBoxVexel::bgFade))
    .field(REFLECTED(DialogueBoxVexel::box))
    .field(REFLECTED(DialogueBoxVexel::daText))
    .field(REFLECTED(DialogueBoxVexel::arrayCharacters))
    .field(REFLECTED(DialogueBoxVexel::currentText))
    .field(REFLECTED(DialogueBoxVexel::offsetPos))
    .field(REFLECTED(DialogueBoxVexel::textBoxTypes))
    .field(REFLECTED(DialogueBoxVexel::dialogueEnded))
    .field(REFLECTED(DialogueBoxVexel::scrollSpeed))
    .field(REFLECTED(DialogueBoxVexel::ignoreThisFrame))
    .field(REFLECTED(DialogueBoxVexel::closeSound))
    .field(REFLECTED(DialogueBoxVexel::closeVolume))
    .field(REFLECTED(DialogueBoxVexel::lastCharacter))
    .field(REFLECTED(DialogueBoxVexel::lastBoxType))
    .method(REFLECTED(DialogueBoxVexel::spawnCharacters))
    .method(REFLECTED(DialogueBoxVexel::startNextDialog))
    .method(REFLECTED(DialogueBoxVexel::update))
    .staticMethod(REFLECTED(DialogueBoxVexel::parseDialogue))
    .staticMethodFn("updateBoxOffsets", 1,
                    [](std::vector<Dynamic>& a) {
                        if (auto sprite = DynamicConvert<std::shared_ptr<FlxSprite>>::fromDynamic(argAt(a, 0)))
                            DialogueBoxVexel::updateBoxOffsets(*sprite);
                        return Dynamic();
                    })
    .staticField(REFLECTED(DialogueBoxVexel::LEFT_CHAR_X))
    .staticField(REFLECTED(DialogueBoxVexel::RIGHT_CHAR_X))
    .staticField(REFLECTED(DialogueBoxVexel::DEFAULT_CHAR_Y))
    .staticField(REFLECTED(DialogueBoxVexel::DEFAULT_TEXT_X))
    .staticField(REFLECTED(DialogueBoxVexel::DEFAULT_TEXT_Y))
    .staticField(REFLECTED(DialogueBoxVexel::LONG_TEXT_ADD));

namespace {

// Bubble animations are named by this optional prefix, then the box type, then "Open" for the
// opening. settleBubble and beginClosing rebuild the names the same way to recognise the one
// playing.
const char* const CENTER_PREFIX = "center-";
const std::string BOX_PREFIXES[] = {"", CENTER_PREFIX};

// A missing field or one of another type becomes empty text, so a malformed entry falls through to
// the defaults.
std::string textOf(const Dynamic& value) { return value.isString() ? value.asString() : std::string(); }

// Also true for an empty string, which is how a line without a sound gets the default one.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The talking rate of a line's speed, in frames per second.
double talkingRate(double speed) { return std::clamp(24 - (speed - 0.05) / 5 * 480, 12.0, 48.0); }

}  // namespace

DialogueBoxVexel::DialogueBoxVexel(const Dynamic& list, const std::optional<std::string>& song) {
    if (song && !song->empty()) {
        FlxG::sound->playMusic(Paths::music(*song), 0);
        if (FlxG::sound->music) FlxG::sound->music->fadeIn(2, 0, 1);
    }

    bgFade = std::make_shared<FlxSprite>(-500, -500);
    bgFade->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::WHITE);
    bgFade->scrollFactor.set(0, 0);
    bgFade->visible = true;
    bgFade->alpha = 0;
    add(bgFade);

    dialogueList = list;
    // Needs dialogueList, and comes before the bubble and text are added so that the portraits are
    // drawn behind them.
    spawnCharacters();

    box = std::make_shared<FlxSprite>(70, 370);
    box->setFrames(Paths::getSparrowAtlas("speech_bubble"));
    box->scrollFactor.set(0, 0);
    box->antialiasing = ClientPrefs::globalAntialiasing;
    // Each entry of textBoxTypes needs four animations: plain and centred, each with its "Open"
    // version. The openings do not loop, so that settleBubble can tell when they have finished.
    box->animation->addByPrefix("normal", "speech bubble normal", 24);
    box->animation->addByPrefix("normalOpen", "Speech Bubble Normal Open", 24, false);
    box->animation->addByPrefix("angry", "AHH speech bubble", 24);
    box->animation->addByPrefix("angryOpen", "speech bubble loud open", 24, false);
    box->animation->addByPrefix("center-normal", "speech bubble middle", 24);
    box->animation->addByPrefix("center-normalOpen", "Speech Bubble Middle Open", 24, false);
    box->animation->addByPrefix("center-angry", "AHH Speech Bubble middle", 24);
    box->animation->addByPrefix("center-angryOpen", "speech bubble Middle loud open", 24, false);
    box->animation->play("normal", true);
    // Hidden until startNextDialog finds a line, so a dialogue without lines shows no bubble.
    box->visible = false;
    box->setGraphicSize(std::floor(box->width * 0.9));
    box->updateHitbox();
    add(box);

    daText = std::make_shared<TypedAlphabet>(DEFAULT_TEXT_X, DEFAULT_TEXT_Y, "");
    daText->set_scaleX(0.7);
    daText->set_scaleY(0.7);
    add(daText);

    // Comes last, as it uses the portraits, the bubble and the text made above.
    startNextDialog();
}

DialogueBoxVexel::~DialogueBoxVexel() = default;

// Each failure is logged and gives an empty object, in which the box finds no lines and so closes
// by itself.
Dynamic DialogueBoxVexel::parseDialogue(const std::string& path) {
    // The file system is tried first; the bundled assets are read only if no file exists at that
    // path.
    std::optional<std::string> text =
        FileSystem::exists(path) ? FileSystem::getText(path, FileKind::DATA) : Assets::getText(path, FileKind::DATA);
    if (!text) {
        trace("Dialogue file " + path + ": not found");
        return Dynamic::object();
    }
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok()) {
        trace("Dialogue file " + path + ": " + parsed.error);
        return Dynamic::object();
    }
    if (!parsed.value.isObject()) {
        trace("Dialogue file " + path + ": not a JSON object");
        return Dynamic::object();
    }
    return parsed.value;
}

// Counts by the same rule as lineAtOrAfter, so null entries are left out: an object, a null and an
// object give 2.
int DialogueBoxVexel::countLines(const Dynamic& dialogueFile) {
    const Dynamic lines = dialogueFile["dialogue"];
    if (!lines.isArray()) return 0;
    return static_cast<int>(std::count_if(lines.asArray().begin(), lines.asArray().end(),
                                          [](const Dynamic& line) { return line.isObject(); }));
}

// Returns -1 when nothing is left. For an object, a null and an object, starting from 1 gives 2
// and starting from 3 gives -1. A negative start counts as 0.
int DialogueBoxVexel::lineAtOrAfter(int from) const {
    const Dynamic lines = dialogueList["dialogue"];
    if (!lines.isArray()) return -1;
    const int count = static_cast<int>(lines.asArray().size());
    for (int i = std::max(from, 0); i < count; ++i)
        if (lines.at(i).isObject()) return i;
    return -1;
}

void DialogueBoxVexel::spawnCharacters() {
    // A set, so a speaker with many lines gets one portrait. It also puts arrayCharacters in name
    // order, not in order of speaking.
    std::set<std::string> names;
    const Dynamic lines = dialogueList["dialogue"];
    if (lines.isArray())
        for (const Dynamic& line : lines.asArray())
            if (line.isObject() && line["portrait"].isString()) names.insert(line["portrait"].asString());

    for (const std::string& name : names) {
        // From here on x and y track the place where the portrait rests while speaking, while the
        // sprite itself is put at its parked place, off by offsetPos.
        double x = LEFT_CHAR_X;
        double y = DEFAULT_CHAR_Y;
        auto portrait = std::make_shared<DialogueCharacter>(x + offsetPos, y, name);
        const Dynamic scaleValue = portrait->jsonFile["scale"];
        // A missing, non-numeric or infinite scale counts as 0, which skips the resize below and
        // leaves the portrait at its own size.
        const double fileScale =
            scaleValue.isNumber() && std::isfinite(scaleValue.toFloat()) ? scaleValue.toFloat() : 0;
        const double size = std::floor(portrait->width * DialogueCharacter::DEFAULT_SCALE * fileScale);
        if (size > 0) portrait->setGraphicSize(size);
        portrait->updateHitbox();
        portrait->scrollFactor.set(0, 0);
        // The same floor to which slidePortraits fades a silent portrait.
        portrait->alpha = 0.00001;
        add(portrait);

        const std::string side = portrait->dialoguePos();
        if (side == "center") {
            x = FlxG::width * 0.5 - portrait->width * 0.5;
            portrait->x = x;
            y = portrait->y;
            // A centred portrait waits below the screen and slides vertically, so y keeps the
            // resting height taken just before.
            portrait->y = FlxG::height + 50;
        } else if (side == "right") {
            x = FlxG::width - portrait->width + RIGHT_CHAR_X;
            portrait->x = x - offsetPos;
        }
        // The character file's offset is added to the resting and the parked position alike, so
        // the distance between them stays the same.
        x += portrait->position(0);
        y += portrait->position(1);
        portrait->x += portrait->position(0);
        portrait->y += portrait->position(1);
        // One number is enough, since a portrait slides along one axis: y for centred ones, x for
        // the others.
        portrait->startingPos = side == "center" ? y : x;
        arrayCharacters.push_back(portrait);
    }
}

void DialogueBoxVexel::startNextDialog() {
    const int index = lineAtOrAfter(currentText);
    if (index < 0) {
        // Nothing to show (no lines, or only null entries): close at once so the song goes on.
        trace("Dialogue: no line to show, closing the box");
        // Scripts can set currentText, so a negative value is brought back to 0.
        currentText = std::max(currentText, 0);
        if (box) box->visible = false;
        dialogueEnded = true;
        if (daText) {
            daText->kill();
            remove(daText, false);
            daText->destroy();
            daText = nullptr;
        }
        return;
    }
    currentText = index;
    Dynamic line = dialogueList["dialogue"].at(index);
    // Defaults are written into the record because the code below reads line again. NaN is
    // replaced too, as it would pass through the clamp in talkingRate.
    DynObject& record = line.asObject();

    if (!line["text"].isString() || line["text"].asString().empty()) record.set("text", Dynamic(" "));
    if (line["boxState"].isNull()) record.set("boxState", Dynamic("normal"));
    if (!line["speed"].isNumber() || std::isnan(line["speed"].toFloat())) record.set("speed", Dynamic(0.05));

    const std::string boxState = textOf(line["boxState"]);
    const std::string boxType =
        std::find(textBoxTypes.begin(), textBoxTypes.end(), boxState) != textBoxTypes.end() ? boxState : "normal";
    box->visible = true;

    // A portrait name that matches no character falls back to the first one; speaker is null only
    // when no portrait was made.
    int character = 0;
    const std::string portraitName = textOf(line["portrait"]);
    for (size_t i = 0; i < arrayCharacters.size(); ++i)
        if (arrayCharacters[i]->curCharacter == portraitName) {
            character = static_cast<int>(i);
            break;
        }
    DialogueCharacter* speaker = character < static_cast<int>(arrayCharacters.size())
                                     ? arrayCharacters[static_cast<size_t>(character)].get()
                                     : nullptr;
    const std::string side = speaker ? speaker->dialoguePos() : std::string();
    const std::string prefix = side == "center" ? CENTER_PREFIX : "";

    // A new speaker makes the bubble open again. The same speaker with another box type only
    // switches the animation, and with the same type the bubble is left alone.
    if (character != lastCharacter) {
        box->animation->play(prefix + boxType + "Open", true);
        // Mirrored before the offsets are taken: they depend on it.
        box->flipX = side == "left";
        updateBoxOffsets(*box);
    } else if (boxType != lastBoxType) {
        box->animation->play(prefix + boxType, true);
        updateBoxOffsets(*box);
    }
    lastCharacter = character;
    lastBoxType = boxType;

    const std::string sound = textOf(line["sound"]);
    daText->sound = isBlank(sound) ? "dialogue" : sound;
    daText->set_text(line["text"].toString());
    // Put back before the shift, so that several long lines in a row do not move the text further
    // up each time. rows is read only once the new text is set.
    daText->y = DEFAULT_TEXT_Y;
    if (daText->rows >= 3) daText->y -= LONG_TEXT_ADD;

    if (speaker) {
        const Dynamic expression = line["expression"];
        speaker->playAnim(expression.isString() ? std::optional<std::string>(expression.asString()) : std::nullopt,
                          daText->finishedText);
        // A speed of 0.05 gives 24 frames per second, 0.1 gives 19.2, and 0.2 would give 9.6 but
        // is held at 12.
        if (FlxAnimation* current = speaker->animation->curAnim())
            current->setFrameRate(talkingRate(line["speed"].toFloat()));
    }

    currentText = index + 1;
    if (auto next = nextDialogueThing) next();
}

bool DialogueBoxVexel::acceptPressed() {
    return PlayerSettings::player1 && PlayerSettings::player1->controls && PlayerSettings::player1->controls->ACCEPT();
}

void DialogueBoxVexel::update(double elapsed) {
    if (finished_) return;
    // Lets one frame pass without reading the accept key, so a press made in that frame does not
    // skip or advance a line.
    if (ignoreThisFrame) {
        ignoreThisFrame = false;
        FlxSpriteGroup::update(elapsed);
        return;
    }
    // A callback may drop the owner's last hold on the box.
    const auto keepAlive = weak_from_this().lock();

    if (!dialogueEnded) {
        if (bgFade) bgFade->alpha = std::min(0.5, bgFade->alpha + 0.5 * elapsed);

        if (acceptPressed()) {
            // The first press completes the typing and the next one moves on. With no line left,
            // the press begins the closing instead.
            if (daText && !daText->finishedText) {
                daText->finishText();
                if (auto skip = skipDialogueThing) skip();
            } else if (lineAtOrAfter(currentText) >= 0) {
                startNextDialog();
            } else {
                beginClosing();
            }
            FlxG::sound->play(Paths::sound(closeSound), closeVolume);
        } else {
            updateSpeaker();
        }
        settleBubble();
        slidePortraits(elapsed);
    } else {
        updateClosing(elapsed);
        // updateClosing has disposed of the sprites and killed the box by now, so the group is not
        // updated again.
        if (finished_) return;
    }
    FlxSpriteGroup::update(elapsed);
}

void DialogueBoxVexel::updateSpeaker() {
    // The upper bound matters even for index 0: startNextDialog sets lastCharacter to 0 when there
    // are no portraits at all.
    if (lastCharacter < 0 || lastCharacter >= static_cast<int>(arrayCharacters.size()) || !daText) return;
    DialogueCharacter& speaker = *arrayCharacters[static_cast<size_t>(lastCharacter)];
    FlxAnimation* current = speaker.animation->curAnim();
    if (!current) return;
    // While text is being typed, an animation that ends is restarted so the speaker keeps talking.
    // After that, only characters whose animation loops are played again, with the flag for
    // finished text.
    if (daText->finishedText) {
        if (speaker.animationIsLoop() && current->finished) speaker.playAnim(current->name, true);
    } else if (current->finished) {
        current->restart();
    }
}

void DialogueBoxVexel::settleBubble() {
    if (!box || !box->animation->curAnim() || !box->animation->curAnim()->finished) return;
    // Taken once, so the play call in the loop cannot cause a second match. A finished
    // "center-normalOpen" goes on as "center-normal".
    const std::string name = box->animation->name();
    for (const std::string& type : textBoxTypes)
        for (const std::string& prefix : BOX_PREFIXES)
            if (name == prefix + type || name == prefix + type + "Open") box->animation->play(prefix + type, true);
    updateBoxOffsets(*box);
}

// Moves the speaker towards startingPos and the others back to their parked places. The clamps
// expect a negative offsetPos: left portraits park to the left of their resting place and right
// ones to the right.
void DialogueBoxVexel::slidePortraits(double elapsed) {
    if (lastCharacter == -1 || arrayCharacters.empty()) return;
    // With a scrollSpeed of 3000 and a frame of 0.02 seconds, d is 60 pixels; a left portrait 30
    // pixels short of its place stops there instead of passing it.
    const double d = scrollSpeed * elapsed;
    for (size_t i = 0; i < arrayCharacters.size(); ++i) {
        DialogueCharacter& portrait = *arrayCharacters[i];
        const std::string side = portrait.dialoguePos();
        if (static_cast<int>(i) == lastCharacter) {
            if (side == "left") portrait.x = std::min(portrait.x + d, portrait.startingPos);
            else if (side == "center") portrait.y = std::max(portrait.y - d, portrait.startingPos);
            else if (side == "right") portrait.x = std::max(portrait.x - d, portrait.startingPos);
            portrait.alpha = std::min(1.0, portrait.alpha + 3 * elapsed);
        } else {
            if (side == "left") portrait.x = std::max(portrait.x - d, portrait.startingPos + offsetPos);
            else if (side == "center") portrait.y = std::min(portrait.y + d, portrait.startingPos + FlxG::height);
            else if (side == "right") portrait.x = std::min(portrait.x + d, portrait.startingPos - offsetPos);
            portrait.alpha = std::max(0.00001, portrait.alpha - 3 * elapsed);
        }
    }
}

void DialogueBoxVexel::beginClosing() {
    dialogueEnded = true;
    const std::string name = box->animation->name();
    for (const std::string& type : textBoxTypes)
        for (const std::string& prefix : BOX_PREFIXES)
            if (name == prefix + type || name == prefix + type + "Open")
                // From its last frame backwards: the bubble closes by playing its opening in reverse.
                box->animation->play(prefix + type + "Open", true, true, 0);
    // From here on the null pointer tells the other methods that there is no text. It leaves the
    // group before it is destroyed, so the group does not update a dead member.
    if (daText) {
        daText->kill();
        remove(daText, false);
        daText->destroy();
        daText = nullptr;
    }
    updateBoxOffsets(*box);
    // Lasts one second, as long as updateClosing takes to fade the backdrop from 0.5.
    if (FlxG::sound->music && FlxG::sound->music->playing()) FlxG::sound->music->fadeOut(1, 0);
}

// Clears the pointer passed in; for box and bgFade that null is how updateClosing knows the sprite
// is gone.
void DialogueBoxVexel::disposeMember(std::shared_ptr<FlxSprite>& sprite) {
    sprite->kill();
    remove(sprite, false);
    sprite->destroy();
    sprite = nullptr;
}

void DialogueBoxVexel::updateClosing(double elapsed) {
    if (box) {
        const FlxAnimation* current = box->animation->curAnim();
        // The opening runs backwards, so frame 0 is its end and the bubble has closed.
        if (!current || current->curFrame() <= 0) disposeMember(box);
    }
    if (bgFade) {
        bgFade->alpha = bgFade->alpha - 0.5 * elapsed;
        if (bgFade->alpha <= 0) disposeMember(bgFade);
    }
    const double d = scrollSpeed * elapsed;
    for (auto& portrait : arrayCharacters) {
        const std::string side = portrait->dialoguePos();
        if (side == "left") portrait->x -= d;
        else if (side == "center") portrait->y += d;
        else if (side == "right") portrait->x += d;
        portrait->alpha = portrait->alpha - 10 * elapsed;
    }

    // The portraits fade in a tenth of a second, but are kept until both the bubble and the
    // backdrop have gone.
    if (box || bgFade) return;
    for (auto& portrait : arrayCharacters) {
        // disposeMember takes a reference to a FlxSprite pointer, so the portrait goes in through
        // a copy; the array is cleared afterwards.
        std::shared_ptr<FlxSprite> sprite = portrait;
        disposeMember(sprite);
    }
    arrayCharacters.clear();
    // Set before the callback, so an update called from inside it returns at once.
    finished_ = true;
    if (auto finish = finishThing) finish();
    kill();
}

// Depends on the playing animation and on flipX, so call it after changing either. The recentring
// comes first because it would overwrite the offsets set below.
void DialogueBoxVexel::updateBoxOffsets(FlxSprite& box) {
    box.centerOffsets();
    box.updateHitbox();
    const std::string name = box.animation->name();
    if (StringTools::startsWith(name, "angry")) box.offset.set(50, 65);
    else if (StringTools::startsWith(name, "center-angry")) box.offset.set(50, 30);
    else box.offset.set(10, 0);
    // An unflipped "angryOpen" ends at 50, 75, while a flipped one stays at 50, 65.
    if (!box.flipX) box.offset.y += 10;
}
