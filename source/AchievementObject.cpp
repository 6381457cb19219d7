/*
 * Builds the whole notice in the constructor and then runs it with two chained tweens on the
 * group's alpha. The constructor starts the fade in, its completion starts the delayed fade out,
 * and that one's completion calls onFinish. The tweens hold a bare pointer to the notice, so each
 * callback first checks a weak handle on alive_, which destroy() drops.
 */
#include "AchievementObject.h"

#include "Achievements.h"
#include "ClientPrefs.h"
#include "Paths.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"

#include <cmath>

AchievementObject::AchievementObject(const std::string& name, std::shared_ptr<FlxCamera> camera)
    : FlxSpriteGroup(0, 0) {
    ClientPrefs::saveSettings();

    const int row = Achievements::getAchievementIndex(name);
    // A tag outside the table still gets a readable notice: the tag itself, no description.
    const AchievementRow fallback{name, "", name, false};
    // A reference to either the table's row or the local fallback, so neither is copied and it
    // holds only within this constructor.
    const AchievementRow& info = row >= 0 ? Achievements::achievementsStuff[static_cast<size_t>(row)] : fallback;

    auto panel = std::make_shared<FlxSprite>(60, 50);
    panel->makeGraphic(420, 120, 0xFF000000);
    panel->scrollFactor.set(0, 0);

    auto icon = std::make_shared<FlxSprite>(panel->x + 10, panel->y + 10);
    icon->loadGraphic(Paths::image("achievements/" + info.tag));
    icon->scrollFactor.set(0, 0);
    // Two thirds of the file's width: a 150 pixel icon becomes 100. The hitbox has to follow
    // before the title is placed, because the title starts at the icon's x plus its width plus 20,
    // here 70 + 100 + 20 = 190.
    icon->setGraphicSize(std::floor(icon->width * (2.0 / 3.0)));
    icon->updateHitbox();
    icon->antialiasing = ClientPrefs::globalAntialiasing;

    auto title = std::make_shared<FlxText>(icon->x + icon->width + 20, icon->y + 16, 280, info.name, 16);
    title->setFormat(Paths::font("vcr.ttf"), 16, 0xFFFFFFFF, FlxTextAlign::LEFT);
    title->scrollFactor.set(0, 0);

    auto description = std::make_shared<FlxText>(title->x, title->y + 32, 280, info.description, 16);
    description->setFormat(Paths::font("vcr.ttf"), 16, 0xFFFFFFFF, FlxTextAlign::LEFT);
    description->scrollFactor.set(0, 0);

    add(panel);
    add(title);
    add(description);
    add(icon);

    std::vector<std::shared_ptr<FlxCamera>> list = FlxG::cameras.defaults;
    if (camera) list = {camera};
    alpha = 0;
    syncMembers();
    for (const std::shared_ptr<FlxSprite>& member :
         {panel, std::static_pointer_cast<FlxSprite>(title), std::static_pointer_cast<FlxSprite>(description), icon})
        member->cameras = list;
    cameras = list;

    // The notice lasts 3.5 seconds: 0.5 fading in, 2.5 waiting, 0.5 fading out. alphaTween is
    // cleared before onFinish runs, so a handler that destroys the notice finds no tween to
    // cancel.
    alphaTween = fadeTo(1, 0, [this] {
        alphaTween = fadeTo(0, 2.5, [this] {
            alphaTween = nullptr;
            if (onFinish) onFinish();
        });
    });
}

std::shared_ptr<FlxTween> AchievementObject::fadeTo(double target, double delay, std::function<void()> then) {
    // Captured weakly, so a tween doesn't prolong the flag's life; it expires on destroy() or when
    // the object itself is deleted.
    std::weak_ptr<bool> alive = alive_;
    TweenOptions options;
    options.startDelay = delay;
    options.onComplete = [alive, then](FlxTween&) {
        if (!alive.expired()) then();
    };
    return FlxTween::tween(this,
                           {TweenField{"alpha", [this, alive] { return alive.expired() ? 0.0 : double(alpha); },
                                       [this, alive](double v) {
                                           if (!alive.expired()) alpha = v;
                                       },
                                       target}},
                           0.5, options);
}

void AchievementObject::destroy() {
    if (alphaTween) {
        alphaTween->cancel();
        alphaTween = nullptr;
    }
    // alive_ is the flag's only owner, so this turns the callbacks of both fades into no-ops.
    alive_.reset();
    FlxSpriteGroup::destroy();
}

REFLECT_CLASS(AchievementObject, "AchievementObject", FlxSpriteGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AchievementObject>(textOr(a, 0), valueOr<std::shared_ptr<FlxCamera>>(a, 1, nullptr));
    })
    .field(REFLECTED(AchievementObject::onFinish))
    .field(REFLECTED(AchievementObject::alphaTween))
    .method(REFLECTED(AchievementObject::destroy));
