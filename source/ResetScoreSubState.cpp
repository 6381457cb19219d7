/*
 * Builds a Yes/No prompt over a darkened screen and erases one stored result when Yes is accepted.
 * The constructor lays out the lines from top to bottom, each placed from the one before; update()
 * fades them in and reads the controls, and updateOptions() shows which choice is current. A week
 * of -1 means the prompt is about a song, and both the layout and the erasing depend on that.
 */
#include "ResetScoreSubState.h"

#include "Alphabet.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "HealthIcon.h"
#include "Highscore.h"
#include "Paths.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

#include <cmath>

namespace {
// The week's file name at a registry position, or none when the position is out of range.
const std::string* weekFileAt(int week) {
    // The returned pointer refers into weeksList itself, so it holds only while that list is
    // unchanged.
    if (week < 0 || week >= static_cast<int>(WeekData::weeksList.size())) return nullptr;
    return &WeekData::weeksList[static_cast<size_t>(week)];
}

std::string difficultyName(int difficulty) {
    // An out-of-range difficulty gives an empty name, and the prompt then ends in " ()?".
    if (difficulty < 0 || difficulty >= static_cast<int>(CoolUtil::difficulties.size())) return "";
    return CoolUtil::difficulties[static_cast<size_t>(difficulty)];
}
}  // namespace

ResetScoreSubState::ResetScoreSubState(const std::string& song_, int difficulty_, const std::string& character,
                                       int week_)
    : song(song_), difficulty(difficulty_), week(week_) {
    std::string name = song;
    if (week > -1) {
        name.clear();
        if (const std::string* file = weekFileAt(week)) {
            // The entry may be absent or hold a null pointer; in both cases the week's name stays
            // empty.
            auto found = WeekData::weeksLoaded.find(*file);
            if (found != WeekData::weeksLoaded.end() && found->second) name = found->second->weekName;
        }
    }
    name += " (" + difficultyName(difficulty) + ")?";

    bg = std::make_shared<FlxSprite>();
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    bg->alpha = 0;
    bg->scrollFactor.set(0, 0);
    add(bg);

    // The length includes the difficulty and punctuation: "Tutorial (Normal)?" is exactly 18 bytes
    // and keeps full size, one more shrinks it to 0.8.
    const double tooLong = name.size() > 18 ? 0.8 : 1;

    auto first = std::make_shared<Alphabet>(0, 180, "Reset the score of", true);
    first->screenCenter(FlxAxes::X);
    alphabetArray.push_back(first);
    first->alpha = 0;
    add(first);

    auto second = std::make_shared<Alphabet>(0, first->y + 90, name, true);
    second->set_scaleX(tooLong);
    second->screenCenter(FlxAxes::X);
    // Centring overwrites x, so this shift has to follow it. It leaves room for the icon: 60
    // pixels, or 48 for a shrunk line.
    if (week == -1) second->x += 60 * tooLong;
    alphabetArray.push_back(second);
    second->alpha = 0;
    add(second);

    if (week == -1) {
        icon = std::make_shared<HealthIcon>(character, false);
        icon->setGraphicSize(std::floor(icon->width * tooLong));
        // Makes width the scaled size, which the next line needs to place the icon. Its right edge
        // then overlaps the line's left edge by 10 pixels, or 8 when shrunk.
        icon->updateHitbox();
        icon->setPosition(second->x - icon->width + 10 * tooLong, second->y - 30);
        icon->alpha = 0;
        add(icon);
    }

    // The two choices stay out of alphabetArray, so the fade in update() leaves their alpha to
    // updateOptions().
    yesText = std::make_shared<Alphabet>(0, second->y + 150, "Yes", true);
    yesText->screenCenter(FlxAxes::X);
    yesText->x -= 200;
    add(yesText);
    noText = std::make_shared<Alphabet>(0, second->y + 150, "No", true);
    noText->screenCenter(FlxAxes::X);
    noText->x += 200;
    add(noText);
    updateOptions();
}

void ResetScoreSubState::update(double elapsed) {
    // The background reaches 0.6 after 0.4 seconds, just as the text, rising by 2.5 a second,
    // reaches 1.
    bg->alpha = std::min(0.6, bg->alpha + 1.5 * elapsed);
    for (const auto& line : alphabetArray) line->alpha = line->alpha + 2.5 * elapsed;
    if (icon) icon->alpha = icon->alpha + 2.5 * elapsed;

    Controls& c = controls();
    // With only two choices, left and right both flip the selection.
    if (c.UI_LEFT_P() || c.UI_RIGHT_P()) {
        FlxG::sound->play(Paths::sound("scrollMenu"), 1);
        onYes = !onYes;
        updateOptions();
    }
    // Back is tested first, so pressing it together with accept erases nothing.
    if (c.BACK()) {
        FlxG::sound->play(Paths::sound("cancelMenu"), 1);
        close();
    } else if (c.ACCEPT()) {
        if (onYes) {
            if (week == -1) {
                Highscore::resetSong(song, difficulty);
            } else if (const std::string* file = weekFileAt(week)) {
                // A week's score is reset by its file name, not its index; an index outside the
                // list resets nothing.
                Highscore::resetWeek(*file, difficulty);
            }
        }
        FlxG::sound->play(Paths::sound("cancelMenu"), 1);
        close();
    }
    MusicBeatSubstate::update(elapsed);
}

void ResetScoreSubState::updateOptions() {
    static constexpr double scales[] = {0.75, 1};
    static constexpr double alphas[] = {0.6, 1.25};
    // Index 0 is the unselected look and 1 the selected one. With No chosen, c is 0: Yes gets
    // alpha 0.6 and scale 0.75, No gets 1.25 and 1.
    const int c = onYes ? 1 : 0;
    yesText->alpha = alphas[c];
    yesText->scale.set(scales[c], scales[c]);
    noText->alpha = alphas[1 - c];
    noText->scale.set(scales[1 - c], scales[1 - c]);
    // The icon shows frame 1 while Yes is selected and frame 0 otherwise; a week's prompt has no
    // icon.
    if (icon && icon->animation->curAnim()) icon->animation->curAnim()->setCurFrame(c);
}

REFLECT_CLASS(ResetScoreSubState, "ResetScoreSubState", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& a) {
        // Without a fourth argument the week is -1, so a script gets the song prompt.
        return std::make_shared<ResetScoreSubState>(textOr(a, 0), intOr(a, 1, 0), textOr(a, 2), intOr(a, 3, -1));
    })
    .field(REFLECTED(ResetScoreSubState::bg))
    .field(REFLECTED(ResetScoreSubState::alphabetArray))
    .field(REFLECTED(ResetScoreSubState::icon))
    .field(REFLECTED(ResetScoreSubState::onYes))
    .field(REFLECTED(ResetScoreSubState::yesText))
    .field(REFLECTED(ResetScoreSubState::noText))
    .field(REFLECTED(ResetScoreSubState::song))
    .field(REFLECTED(ResetScoreSubState::difficulty))
    .field(REFLECTED(ResetScoreSubState::week))
    .method(REFLECTED(ResetScoreSubState::updateOptions));
