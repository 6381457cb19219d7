#include "LinkPrompt.h"

#include <algorithm>

#include "Controls.h"
#include "CoolUtil.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"
#include "input/FlxMouse.h"
#include "ui/FlxButton.h"

namespace {

// Longer than this, an address cannot be shown whole on the screen.
constexpr size_t LONGEST_ADDRESS = 1000;
constexpr int PANEL_WIDTH = 640;
constexpr int TEXT_WIDTH = 600;

std::weak_ptr<LinkPrompt>& current() {
    static std::weak_ptr<LinkPrompt> prompt;
    return prompt;
}

// The screen on which the player last said no, and whether a link dropped there was traced.
struct Declined {
    std::weak_ptr<FlxState> screen;
    bool told = false;
};

Declined& declined() {
    static Declined d;
    return d;
}

// A line break or another control character would hide part of the address from the player.
bool showable(const std::string& address) {
    return address.size() <= LONGEST_ADDRESS &&
           std::none_of(address.begin(), address.end(), [](char c) { return (c >= 0 && c < ' ') || c == 0x7F; });
}

std::string questionFor(const std::string& address) {
    return "A script asks to open this address in your browser:\n\n" + address;
}

// A button of the question that tells the question it was clicked, and does nothing else. It
// takes the player's clicks as made, whatever a script switched off or gave the focus to.
class AnswerButton final : public FlxButton {
public:
    AnswerButton(const std::string& text, bool& clicked) : FlxButton(0, 0, text), clicked_(clicked) {}

protected:
    void onClicked() override { clicked_ = true; }
    bool takesPointer() const override { return FlxG::mouse != nullptr && visible && active; }
    bool leftButton(FlxInputState state) const override {
        return FlxG::mouse->checkAsPressed(FlxMouseButtonID::LEFT, state);
    }

private:
    bool& clicked_;
};

}  // namespace

// What the game draws in front of everything for the question, as long as the question is open.
class LinkPrompt::Front final : public FlxBasic {
public:
    explicit Front(LinkPrompt& prompt) : prompt_(prompt) {}
    void draw() override {
        if (!prompt_.answered_ && prompt_.parentState() != nullptr) prompt_.drawQuestion();
    }

private:
    LinkPrompt& prompt_;
};

LinkPrompt::LinkPrompt(const std::string& address)
    : Prompt(questionFor(address)), address(address), playerKeys_(PlayerSettings::ownControls()) {
    buttonAccept = std::make_shared<AnswerButton>("OK", okClicked_);
    buttonNo = std::make_shared<AnswerButton>("CANCEL", cancelClicked_);
}

std::shared_ptr<LinkPrompt> LinkPrompt::shown() {
    std::shared_ptr<LinkPrompt> prompt = current().lock();
    return prompt && !prompt->answered_ ? prompt : nullptr;
}

bool LinkPrompt::ask(const std::string& address) {
    auto refuse = [&](const std::string& why) {
        trace("A script's link " + address.substr(0, LONGEST_ADDRESS) + " is not opened: " + why);
        return false;
    };
    std::shared_ptr<FlxState> screen = FlxG::state();
    if (!screen) return refuse("no screen to ask on");
    if (declined().screen.lock() == screen) {
        if (declined().told) return false;
        declined().told = true;
        return refuse("the player said no to a script's link here; later ones are dropped too");
    }
    if (shown()) return refuse("the player is still asked about another");
    if (!showable(address)) return refuse("it cannot be shown whole");
    std::shared_ptr<FlxState> top = screen;
    while (top->subState) top = top->subState;
    PlayState* game = PlayState::instance;
    if (game && top.get() == game) game->pauseForOverlay();
    else if (game && screen.get() == game && !game->paused)
        return refuse("an overlay plays over the song and the song cannot wait");
    auto prompt = std::make_shared<LinkPrompt>(address);
    prompt->screen_ = screen;
    current() = prompt;
    top->openSubState(prompt);
    return true;
}

LinkPrompt::~LinkPrompt() { letGo(); }

void LinkPrompt::create() {
    MusicBeatSubstate::create();
    if (FlxG::game && FlxG::game->overlayCamera()) {
        cameras = {FlxG::game->overlayCamera()};
        front_ = std::make_shared<Front>(*this);
        FlxG::game->frontmost = front_;
    } else if (!FlxG::cameras.list.empty()) {
        cameras = {FlxG::cameras.list.back()};
    }
    // The song's scripts wait with the song: what their timers and tweens run now could only be
    // meant for the question, to cover it or to ask again behind it.
    if (FlxTimer::globalManager && FlxTimer::globalManager->active) {
        FlxTimer::globalManager->active = false;
        holdsTimers_ = true;
    }
    if (FlxTween::globalManager && FlxTween::globalManager->active) {
        FlxTween::globalManager->active = false;
        holdsTweens_ = true;
    }
    mouseWasVisible_ = FlxG::mouse && FlxG::mouse->visible();
    if (FlxG::mouse) FlxG::mouse->setVisible(true);

    question = std::make_shared<FlxText>(0, 0, TEXT_WIDTH, questionFor(address), 16);
    question->setAlignment("center");
    const int height = static_cast<int>(question->height) + 90;
    panel = std::make_shared<FlxSprite>(0, 0);
    panelbg = std::make_shared<FlxSprite>(0, 0);
    makeSelectorGraphic(*panel, PANEL_WIDTH, height, 0xFF999999);
    makeSelectorGraphic(*panelbg, PANEL_WIDTH + 4, height + 4, 0xFF000000);
    for (const auto& p : {panel, panelbg}) {
        p->scrollFactor = FlxPoint(0, 0);
        p->screenCenter();
    }
    add(panelbg);
    add(panel);
    for (const auto& button : {buttonAccept, buttonNo}) {
        button->scrollFactor = FlxPoint(0, 0);
        button->screenCenter();
        button->y = panel->y + panel->height - 30;
        add(button);
    }
    buttonAccept->x -= buttonNo->width / 1.5;
    buttonNo->x += buttonNo->width / 1.5;
    question->scrollFactor = FlxPoint(0, 0);
    question->screenCenter(FlxAxes::X);
    question->y = panel->y + 15;
    add(question);
    // The buttons find the pointer through the camera they are drawn on.
    for (const auto& member : members)
        if (member) member->cameras = cameras;
}

void LinkPrompt::update(double elapsed) {
    if (answered_) return;
    // The buttons see the player's pointer as they update; what they saw is the answer.
    Prompt::update(elapsed);
    if (okClicked_) {
        close();
        CoolUtil::browserLoad(address);
    } else if (cancelClicked_ || playerKeys_->BACK()) {
        declined() = {screen_, false};
        close();
    }
}

void LinkPrompt::draw() {
    if (!front_) drawQuestion();
}

void LinkPrompt::drawQuestion() { Prompt::draw(); }

void LinkPrompt::close() {
    answered_ = true;
    letGo();
    Prompt::close();
}

void LinkPrompt::destroy() {
    if (FlxG::mouse) FlxG::mouse->setVisible(mouseWasVisible_);
    letGo();
    Prompt::destroy();
}

void LinkPrompt::letGo() {
    if (front_ && FlxG::game && FlxG::game->frontmost.lock() == front_) FlxG::game->frontmost.reset();
    if (holdsTimers_ && FlxTimer::globalManager) FlxTimer::globalManager->active = true;
    if (holdsTweens_ && FlxTween::globalManager) FlxTween::globalManager->active = true;
    holdsTimers_ = holdsTweens_ = false;
}

// Without members or a parent: inline code that finds the question through the screen sees an
// object it can do nothing with.
REFLECT_CLASS(LinkPrompt, "LinkPrompt");
