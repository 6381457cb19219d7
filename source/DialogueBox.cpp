/*
 * Plays a song's dialogue as a small state machine driven by update. The constructor picks a look
 * by the chart's song name and builds the sprites; a song without a look gets only the backdrop.
 * Once the opening animation ends, startDialogue types the front line, and the type text's
 * completion sets dialogueEnded. An accept press then either skips the typing, moves to the next
 * line or calls startEnding, which fades everything and calls finishThing. The timers capture the
 * raw box pointer, so they are kept in timers_ and cancelled when the box goes.
 */
#include "DialogueBox.h"

#include "Controls.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/text/FlxTypeText.h"
#include "flixel/util/FlxTimer.h"

#include <algorithm>
#include <cctype>

REFLECT_CLASS(DialogueBox, "DialogueBox", FlxSpriteGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<DialogueBox>(boolOr(a, 0, true),
                                             DynamicConvert<std::vector<std::string>>::fromDynamic(argAt(a, 1)));
    })
    .field(REFLECTED(DialogueBox::box))
    .field(REFLECTED(DialogueBox::curCharacter))
    .field(REFLECTED(DialogueBox::dialogueList))
    .field(REFLECTED(DialogueBox::swagDialogue))
    .field(REFLECTED(DialogueBox::dropText))
    .field(REFLECTED(DialogueBox::finishThing))
    .field(REFLECTED(DialogueBox::nextDialogueThing))
    .field(REFLECTED(DialogueBox::skipDialogueThing))
    .field(REFLECTED(DialogueBox::portraitLeft))
    .field(REFLECTED(DialogueBox::portraitRight))
    .field(REFLECTED(DialogueBox::handSelect))
    .field(REFLECTED(DialogueBox::bgFade))
    .field(REFLECTED(DialogueBox::dialogueOpened))
    .field(REFLECTED(DialogueBox::dialogueStarted))
    .field(REFLECTED(DialogueBox::dialogueEnded))
    .field(REFLECTED(DialogueBox::isEnding))
    .method(REFLECTED(DialogueBox::startDialogue))
    .method(REFLECTED(DialogueBox::cleanDialog))
    .method(REFLECTED(DialogueBox::update));

namespace {

// Pixel art is drawn at the stage's zoom, a little smaller.
double pixelScale() { return PlayState::daPixelZoom * 0.9; }
const char* const TEXT_FONT = "Pixel Arial 11 Bold";

// What differs between the songs' boxes: the sheet, the prefix of the opening animation, and the
// prefix and single frame held once the box is open.
struct BoxLook {
    const char* song;
    const char* sheet;
    const char* openPrefix;
    const char* normalPrefix;
    int normalFrame;
};

// Keys must be lower case, since they are compared with what songName returns. A song needs a row
// here to get portraits, text and a working box at all.
const BoxLook BOX_LOOKS[] = {
    {"roses", "weeb/pixelUI/dialogueBox-senpaiMad", "SENPAI ANGRY IMPACT SPEECH",
     "SENPAI ANGRY IMPACT SPEECH instance 1", 4},
    {"senpai", "weeb/pixelUI/dialogueBox-pixel", "Text Box Appear", "Text Box Appear instance 1", 4},
    {"thorns", "weeb/pixelUI/dialogueBox-evil", "Spirit Textbox spawn", "Spirit Textbox spawn instance 1", 11},
};

// For text that is all blanks, first ends up at the end and last at the beginning, so the
// comparison fails and the result is empty.
std::string trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// Starts from the current width, so a second call on the same sprite would apply the factor again.
// The hitbox must follow, because screenCenter measures it.
void scaleToPixels(FlxSprite& sprite) {
    sprite.setGraphicSize(static_cast<int>(sprite.width * pixelScale()));
    sprite.updateHitbox();
}

bool acceptPressed() {
    return PlayerSettings::player1 && PlayerSettings::player1->controls && PlayerSettings::player1->controls->ACCEPT();
}

}  // namespace

// Read from the chart on each call; with no song name there it returns an empty string, which
// matches no row and no special case below.
std::string DialogueBox::songName() {
    std::string name = Note::chartText("song").value_or("");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Every timer whose callback uses the box must be started here: being listed in timers_ is what
// lets destroy and the destructor cancel it.
std::shared_ptr<FlxTimer> DialogueBox::startTimer(double time, int loops, std::function<void()> tick) {
    auto timer = FlxTimer::create();
    timer->start(
        time, [tick = std::move(tick)](FlxTimer&) { tick(); }, loops);
    timers_.push_back(timer);
    return timer;
}

DialogueBox::DialogueBox(bool, const std::vector<std::string>& lines) {
    const std::string song = songName();
    if (song == "senpai" || song == "thorns") {
        FlxG::sound->playMusic(Paths::music(song == "senpai" ? "Lunchbox" : "LunchboxScary"), 0);
        if (FlxG::sound->music) FlxG::sound->music->fadeIn(1, 0, 0.8);
    }

    bgFade = std::make_shared<FlxSprite>(-200, -200);
    bgFade->makeGraphic(static_cast<int>(FlxG::width * 1.3), static_cast<int>(FlxG::height * 1.3),
                        FlxColor(0xFFB3DFD8));
    bgFade->scrollFactor.set(0, 0);
    bgFade->alpha = 0;
    add(bgFade);
    // Five steps of 0.14, one every 0.83 seconds, bring the backdrop to 0.7 after 4.15 seconds;
    // the min stops rounding from passing it.
    startTimer(0.83, 5, [this] { bgFade->alpha = std::min(0.7, bgFade->alpha + 0.7 / 5); });

    box = std::make_shared<FlxSprite>(-20, 45);
    const BoxLook* look = nullptr;
    for (const BoxLook& candidate : BOX_LOOKS)
        if (song == candidate.song) look = &candidate;
    // On this path portraitLeft stays null, which update takes as the sign that there is no box to
    // run, and box itself is never added to the group.
    if (!look) {
        // Only the pixel week's songs show this box; the others keep their lines and nothing else.
        dialogueList = lines;
        return;
    }
    if (song == "roses") FlxG::sound->play(Paths::sound("ANGRY_TEXT_BOX"));
    box->setFrames(Paths::getSparrowAtlas(look->sheet));
    // Not looped, because update waits for this animation to finish before it starts the first
    // line.
    box->animation->addByPrefix("normalOpen", look->openPrefix, 24, false);
    box->animation->addByIndices("normal", look->normalPrefix, {look->normalFrame}, "", 24);
    if (song == "thorns") {
        // Added before the portraits and the box, so it is drawn behind them.
        auto face = std::make_shared<FlxSprite>(320, 170);
        face->loadGraphic(Paths::image("weeb/spiritFaceForward"));
        face->setGraphicSize(static_cast<int>(face->width * PlayState::daPixelZoom));
        add(face);
    }

    dialogueList = lines;

    portraitLeft = std::make_shared<FlxSprite>(-20, 40);
    portraitLeft->setFrames(Paths::getSparrowAtlas("weeb/senpaiPortrait"));
    portraitLeft->animation->addByPrefix("enter", "Senpai Portrait Enter", 24, false);
    scaleToPixels(*portraitLeft);
    portraitLeft->scrollFactor.set(0, 0);
    add(portraitLeft);
    portraitLeft->visible = false;

    portraitRight = std::make_shared<FlxSprite>(0, 40);
    portraitRight->setFrames(Paths::getSparrowAtlas("weeb/bfPortrait"));
    portraitRight->animation->addByPrefix("enter", "Boyfriend portrait enter", 24, false);
    scaleToPixels(*portraitRight);
    portraitRight->scrollFactor.set(0, 0);
    add(portraitRight);
    portraitRight->visible = false;

    box->animation->play("normalOpen");
    scaleToPixels(*box);
    add(box);
    // Centred after scaling, since the scaled width decides the position. This replaces the
    // starting x of -20 on both sprites.
    box->screenCenter(FlxAxes::X);
    portraitLeft->screenCenter(FlxAxes::X);

    handSelect = std::make_shared<FlxSprite>(1042, 590);
    handSelect->loadGraphic(Paths::image("weeb/pixelUI/hand_textbox"));
    scaleToPixels(*handSelect);
    handSelect->visible = false;
    add(handSelect);

    const int fieldWidth = static_cast<int>(FlxG::width * 0.6);
    // Two pixels right of and below swagDialogue and added before it, so it shows as a shadow
    // under the typed text.
    dropText = std::make_shared<FlxText>(242, 502, fieldWidth, "", 32);
    dropText->setFont(TEXT_FONT);
    dropText->color = FlxColor(0xFFD89494);
    add(dropText);

    swagDialogue = std::make_shared<FlxTypeText>(240, 500, fieldWidth, "", 32);
    swagDialogue->setFont(TEXT_FONT);
    swagDialogue->color = FlxColor(0xFF3F2021);
    swagDialogue->sounds = {FlxG::sound->load(Paths::sound("pixelText"), 0.6)};
    add(swagDialogue);
}

// Cancels again for a box that is released without destroy having been called.
DialogueBox::~DialogueBox() {
    for (auto& timer : timers_)
        if (timer) timer->cancel();
}

void DialogueBox::destroy() {
    // The timers' callbacks reach into the box; none may run once it is gone.
    for (auto& timer : timers_)
        if (timer) timer->cancel();
    timers_.clear();
    if (swagDialogue) swagDialogue->completeCallback = nullptr;
    FlxSpriteGroup::destroy();
}

void DialogueBox::update(double elapsed) {
    const std::string song = songName();
    if (!portraitLeft) {
        // A box for another song is never shown: only its backdrop exists.
        FlxSpriteGroup::update(elapsed);
        return;
    }
    // Repeated each frame, so it also undoes a change made elsewhere to the portrait's visibility.
    if (song == "roses") portraitLeft->visible = false;
    if (song == "thorns") {
        portraitLeft->visible = false;
        swagDialogue->color = FlxColor(0xFFFFFFFF);
        dropText->color = FlxColor(0xFF000000);
    }

    // Copied before the group updates, so the shadow shows what had been typed up to the previous
    // frame.
    dropText->setText(swagDialogue->text());

    // A box whose sheet has no opening could never finish opening: treat it as open.
    const bool canOpen = box->animation->exists("normalOpen");
    // Playing "normal" changes the animation name, so this runs once for a sheet with an opening.
    // For one without, it runs every frame, and dialogueOpened limits the message to the first.
    if (!canOpen || (box->animation->name() == "normalOpen" && box->animation->finished())) {
        if (canOpen) box->animation->play("normal");
        else if (!dialogueOpened) trace("DialogueBox: the box sheet has no opening animation");
        dialogueOpened = true;
    }

    if (dialogueOpened && !dialogueStarted) {
        startDialogue();
        dialogueStarted = true;
    }

    if (acceptPressed()) {
        if (dialogueEnded) {
            // The front entry is the line on screen, so more than one entry means another line
            // waits. With two lines, the first press after typing erases one and starts the other;
            // the next finds size 1 and begins the ending.
            if (dialogueList.size() > 1) {
                dialogueList.erase(dialogueList.begin());
                startDialogue();
                FlxG::sound->play(Paths::sound("clickText"), 0.8);
            } else if (!isEnding) {
                startEnding();
            }
        } else if (dialogueStarted) {
            FlxG::sound->play(Paths::sound("clickText"), 0.8);
            // dialogueEnded is left to the completion callback, so moving on takes another press.
            swagDialogue->skip();
            if (auto skip = skipDialogueThing) skip();
        }
    }

    FlxSpriteGroup::update(elapsed);
}

void DialogueBox::startEnding() {
    // Set before the timers start: both callers test it, so the fade and finishThing are not
    // scheduled twice.
    isEnding = true;
    FlxG::sound->play(Paths::sound("clickText"), 0.8);
    const std::string song = songName();
    if ((song == "senpai" || song == "thorns") && FlxG::sound->music) FlxG::sound->music->fadeOut(1.5, 0);

    // Five ticks over one second take the box from 1 to 0 in steps of 0.2 and a full backdrop from
    // 0.7 to 0 in steps of 0.14.
    startTimer(0.2, 5, [this] {
        box->alpha -= 1.0 / 5;
        bgFade->alpha -= 0.7 / 5;
        portraitLeft->visible = false;
        portraitRight->visible = false;
        swagDialogue->alpha -= 1.0 / 5;
        handSelect->alpha -= 1.0 / 5;
        dropText->alpha = swagDialogue->alpha;
    });
    // Half a second after the last fade step, when the music's fade of 1.5 seconds ends too.
    // finishThing may drop the last owner, and kill still needs the box.
    startTimer(1.5, 1, [this] {
        const auto keepAlive = weak_from_this().lock();
        if (auto finish = finishThing) finish();
        kill();
    });
}

void DialogueBox::startDialogue() {
    if (dialogueList.empty()) {
        // Nothing to say: the box closes as after a last line, so the song goes on.
        trace("DialogueBox: no lines to show");
        dialogueEnded = true;
        if (!isEnding) startEnding();
        return;
    }
    // Must come before resetText: it takes the speaker prefix off the front line and sets
    // curCharacter, which picks the portrait below.
    cleanDialog();
    swagDialogue->resetText(dialogueList.front());
    swagDialogue->start(0.04, true);
    swagDialogue->completeCallback = [this] {
        handSelect->visible = true;
        dialogueEnded = true;
    };
    handSelect->visible = false;
    dialogueEnded = false;

    // The entrance plays only if the portrait was hidden, so a speaker with two lines in a row
    // does not enter twice. A name other than "dad" or "bf" leaves both portraits as they are.
    if (curCharacter == "dad") {
        portraitRight->visible = false;
        if (!portraitLeft->visible) {
            if (songName() == "senpai") portraitLeft->visible = true;
            portraitLeft->animation->play("enter");
        }
    } else if (curCharacter == "bf") {
        portraitLeft->visible = false;
        if (!portraitRight->visible) {
            portraitRight->visible = true;
            portraitRight->animation->play("enter");
        }
    }

    // Called last, so the callback sees the new speaker, line and portraits.
    if (auto next = nextDialogueThing) next();
}

// Splits the front line in place: ":dad:Hello" has colons at 0 and 4, so curCharacter becomes
// "dad", cut is 5 and "Hello" is left. Run it once per line, as a second pass would cut into the
// text itself.
void DialogueBox::cleanDialog() {
    if (dialogueList.empty()) return;
    std::string& line = dialogueList.front();
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    curCharacter = first == std::string::npos
                       ? std::string()
                       : line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // A line shorter than its ":speaker:" prefix has no text left.
    const size_t cut = curCharacter.size() + 2;
    line = cut < line.size() ? trimmed(line.substr(cut)) : std::string();
}
