/*
 * Starts, replaces and cancels the tweens and timers that scripts name by tag, kept in the
 * PlayState's modchartTweens and modchartTimers. Property tweens pass through objectTween or
 * receptorTween, which check the target before startPropertyTween builds the tween; doTweenColor
 * builds its own. Completion callbacks hold a songOf value instead of the PlayState and do nothing
 * when stillRunning gives none back. They drop a tag through eraseIfSame, so a newer entry under
 * that tag survives.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "StrumNote.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"

namespace {

using HostLookup::songOf;
using HostLookup::stillRunning;

void endTween(const std::shared_ptr<FlxTween>& tween) { tween->destroy(); }

// Starts a one-property tween stored under the tag. The end drops the tag only while it still
// holds this tween: a hook that starts a new tween under the same tag keeps it.
void startPropertyTween(PlayState& game, const std::string& tag, const Dynamic& object, const std::string& property,
                        HostCall& call) {
    // Arguments 2, 3 and 4 are the end value, the duration and the ease: for property "x", the
    // values 200, 1.5 and "quadOut" tween {x: 200} over 1.5 seconds.
    Dynamic values = Dynamic::object();
    values.asObject().set(property, Dynamic(call.args.number(2)));
    TweenOptions options;
    options.ease = RhymbaLua::getFlxEaseByString(call.args.text(4));
    // The tag is captured by value because the callback outlives the script call, while the
    // parameter refers to a local of the caller.
    options.onComplete = [tag, song = songOf(game)](FlxTween& tween) {
        PlayState* running = stillRunning(song);
        if (!running) return;
        running->callOnLuas("onTweenCompleted", {Dynamic(tag)});
        HostLookup::eraseIfSame(running->modchartTweens, tag, &tween);
    };
    // The maker moves options out, so it must run no more than once.
    HostLookup::replaceTagged(game.modchartTweens, tag, endTween,
                              [&] { return FlxTween::tween(object, values, call.args.number(3), std::move(options)); });
}

// The engine finds a property it cannot tween only at the tween's first frame, far from the
// script that asked; refusing it here lets the script's own message line say so.
bool numericProperty(const Dynamic& object, const std::string& property) {
    try {
        return Reflect::hasField(object, property) && Reflect::getProperty(object, property).isNumber();
    } catch (const std::exception&) {
        // A getter that throws counts as not tweenable, so the caller takes its ordinary refusal
        // path instead of passing the exception on.
        return false;
    }
}

// A tween function that cannot start its tween drops the one under its tag, as tweenShit does;
// one that can replaces it only once the new tween is made, so that a start refused on the way
// (for memory) leaves the old tween running.
Dynamic objectTween(HostCall& call, const std::string& property, const char* name) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    const std::string target = call.args.text(1, "");
    const Dynamic object = HostLookup::objectAt(target);
    const std::string prefix = name;
    if (object.isNull()) {
        RhymbaLua::cancelTween(tag);
        call.script().error(prefix + ": Couldnt find object: " + target);
        return {};
    }
    // The object exists here but the property is missing or not a number, as when "zoom" is asked
    // of something without one. The separate message tells the script which of the two checks
    // failed.
    if (!numericProperty(object, property)) {
        RhymbaLua::cancelTween(tag);
        call.script().error(prefix + ": Couldnt tween " + property + " of object: " + target);
        return {};
    }
    startPropertyTween(game, tag, object, property, call);
    return {};
}

// Tweens one property of a strum line receptor chosen by index. Unlike objectTween it takes no
// object path, and an unusable receptor is refused without a message.
Dynamic receptorTween(HostCall& call, const std::string& property) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    // Before the countdown there are no receptors to count the index around.
    if (!game.strumLineNotes || game.strumLineNotes->members.empty()) {
        // The tag is freed before the throw, so this refusal ends the old tween just as the others
        // do.
        RhymbaLua::cancelTween(tag);
        throw std::runtime_error("no receptors to tween");
    }
    const auto& receptors = game.strumLineNotes->members;
    // Negative indexes become 0 and large ones wrap: with 8 receptors, -3 picks 0 and 9 picks 1.
    // The empty check above also keeps the modulo below from dividing by zero.
    const int note = std::max(call.args.integer(1), 0);
    const auto& receptor = receptors[size_t(note) % receptors.size()];
    const Dynamic object = receptor ? dynamicOf(receptor) : Dynamic();
    // An empty slot in the members list becomes a null object and is refused here along with a
    // property that is not numeric.
    if (object.isNull() || !numericProperty(object, property)) {
        RhymbaLua::cancelTween(tag);
        return {};
    }
    startPropertyTween(game, tag, object, property, call);
    return {};
}

// Packs the object's current "color" and "alpha" into one value for the colour tween to start
// from, with alpha in the top eight bits. For example, color 0xFF0000 with alpha 0.5 gives
// 0x80FF0000.
FlxColor startColour(const Dynamic& object) {
    // A property that is missing, not a number or throws on reading counts as 0, so an object
    // without a readable alpha starts fully transparent.
    auto read = [&object](const char* name) {
        try {
            const Dynamic v = Reflect::getProperty(object, name);
            return v.isNumber() ? v.toFloat() : 0.0;
        } catch (const std::exception&) {
            return 0.0;
        }
    };
    // Going through int64_t keeps a negative colour well defined, since converting a negative
    // double straight to uint32_t is not. A color of -1 becomes 0xFFFFFF after the mask.
    const auto rgb = static_cast<uint32_t>(static_cast<int64_t>(read("color"))) & 0xFFFFFFu;
    // Rounds to the nearest step, so 0.5 becomes floor(128.0) = 128. The clamp keeps an alpha
    // outside 0 to 1 from spilling past its eight bits.
    const double alpha = std::clamp(std::floor(read("alpha") * 255 + 0.5), 0.0, 255.0);
    return FlxColor(rgb | (static_cast<uint32_t>(alpha) << 24));
}

}  // namespace

std::function<double(double)> RhymbaLua::getFlxEaseByString(const std::optional<std::string>& ease) {
    struct Word {
        const char* word;
        EaseFunction fn;
    };
    // Entries must be lowercase, because the script's word is lowercased before the comparison and
    // a capital here would never match.
    static constexpr Word WORDS[] = {
        {"backin", FlxEase::backIn},
        {"backinout", FlxEase::backInOut},
        {"backout", FlxEase::backOut},
        {"bouncein", FlxEase::bounceIn},
        {"bounceinout", FlxEase::bounceInOut},
        {"bounceout", FlxEase::bounceOut},
        {"circin", FlxEase::circIn},
        {"circinout", FlxEase::circInOut},
        {"circout", FlxEase::circOut},
        {"cubein", FlxEase::cubeIn},
        {"cubeinout", FlxEase::cubeInOut},
        {"cubeout", FlxEase::cubeOut},
        {"elasticin", FlxEase::elasticIn},
        {"elasticinout", FlxEase::elasticInOut},
        {"elasticout", FlxEase::elasticOut},
        {"expoin", FlxEase::expoIn},
        {"expoinout", FlxEase::expoInOut},
        {"expoout", FlxEase::expoOut},
        {"quadin", FlxEase::quadIn},
        {"quadinout", FlxEase::quadInOut},
        {"quadout", FlxEase::quadOut},
        {"quartin", FlxEase::quartIn},
        {"quartinout", FlxEase::quartInOut},
        {"quartout", FlxEase::quartOut},
        {"quintin", FlxEase::quintIn},
        {"quintinout", FlxEase::quintInOut},
        {"quintout", FlxEase::quintOut},
        {"sinein", FlxEase::sineIn},
        {"sineinout", FlxEase::sineInOut},
        {"sineout", FlxEase::sineOut},
        {"smoothstepin", FlxEase::smoothStepIn},
        {"smoothstepinout", FlxEase::smoothStepInOut},
        {"smoothstepout", FlxEase::smoothStepOut},
        {"smootherstepin", FlxEase::smootherStepIn},
        {"smootherstepinout", FlxEase::smootherStepInOut},
        {"smootherstepout", FlxEase::smootherStepOut},
    };
    const std::string word = HostLookup::lowerCase(StringTools::trim(ease.value_or("")));
    for (const Word& w : WORDS)
        if (word == w.word) return w.fn;
    // A missing, empty or unknown name ends up here, so a misspelt ease still gives a working
    // tween.
    return FlxEase::linear;
}

// Frees the tag before looking up the object, so the old tween ends even when the path leads to
// nothing.
Dynamic RhymbaLua::tweenShit(const std::string& tag, const std::string& path) {
    cancelTween(tag);
    return HostLookup::objectAt(path);
}

void RhymbaLua::cancelTween(const std::string& tag) {
    // The tween leaves the map before it is destroyed. A tag that holds nothing is skipped, which
    // lets the refusal paths call this without checking first.
    if (auto tween = HostLookup::removeTagged(HostLookup::game().modchartTweens, tag)) endTween(tween);
}

void RhymbaLua::cancelTimer(const std::string& tag) {
    if (auto timer = HostLookup::removeTagged(HostLookup::game().modchartTimers, tag)) timer->destroy();
}

namespace RhymbaLuaTweens {

Dynamic doTweenX(HostCall& call) { return objectTween(call, "x", "doTweenX"); }
Dynamic doTweenY(HostCall& call) { return objectTween(call, "y", "doTweenY"); }
Dynamic doTweenAngle(HostCall& call) { return objectTween(call, "angle", "doTweenAngle"); }
Dynamic doTweenAlpha(HostCall& call) { return objectTween(call, "alpha", "doTweenAlpha"); }
Dynamic doTweenZoom(HostCall& call) { return objectTween(call, "zoom", "doTweenZoom"); }

Dynamic doTweenColor(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    const std::string target = call.args.text(1, "");
    // Only a null object is refused here; there is no numericProperty check, because startColour
    // has a fallback for unreadable values.
    const Dynamic object = HostLookup::objectAt(target);
    if (object.isNull()) {
        RhymbaLua::cancelTween(tag);
        call.script().error("doTweenColor: Couldnt find object: " + target);
        return {};
    }
    const FlxColor to(static_cast<uint32_t>(call.args.colour(2)));
    TweenOptions options;
    options.ease = RhymbaLua::getFlxEaseByString(call.args.text(4));
    options.onComplete = [tag, song = songOf(game)](FlxTween& tween) {
        PlayState* running = stillRunning(song);
        if (!running) return;
        // Unlike the property tweens, the tag is free before the hook runs.
        HostLookup::eraseIfSame(running->modchartTweens, tag, &tween);
        running->callOnLuas("onTweenCompleted", {Dynamic(tag)});
    };
    const double duration = call.args.number(3);
    // Read before replaceTagged touches the old tween, so recolouring an object under the same tag
    // carries on from the colour it has now.
    const FlxColor from = startColour(object);
    HostLookup::replaceTagged(game.modchartTweens, tag, endTween, [&] {
        if (auto sprite = dynamicShared<FlxSprite>(object))
            return FlxTween::color(sprite, duration, from, to, std::move(options));
        // An object that is not a sprite gets a tween with no target: the tag is still taken and
        // the completion callback is still attached.
        return FlxTween::color(Dynamic(), duration, from, to, std::move(options));
    });
    return {};
}

Dynamic noteTweenX(HostCall& call) { return receptorTween(call, "x"); }
Dynamic noteTweenY(HostCall& call) { return receptorTween(call, "y"); }
Dynamic noteTweenAngle(HostCall& call) { return receptorTween(call, "angle"); }
Dynamic noteTweenDirection(HostCall& call) { return receptorTween(call, "direction"); }
Dynamic noteTweenAlpha(HostCall& call) { return receptorTween(call, "alpha"); }

Dynamic cancelTween(HostCall& call) {
    RhymbaLua::cancelTween(call.args.text(0, ""));
    return {};
}

Dynamic runTimer(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    // Period and loop count both default to 1 when the script leaves them out.
    const double period = call.args.number(1, 1);
    const int loops = call.args.integer(2, 1);
    // Started inside the make: a start refused on the way leaves the tag's timer as it was.
    HostLookup::replaceTagged(
        game.modchartTimers, tag, [](const std::shared_ptr<FlxTimer>& old) { old->destroy(); },
        [&] {
            auto timer = FlxTimer::create();
            timer->start(
                period,
                [tag, song = songOf(game)](FlxTimer& done) {
                    PlayState* running = stillRunning(song);
                    if (!running) return;
                    // The callback runs for each loop, but the tag goes only with the last: with 3
                    // loops, loopsLeft falls through 2 and 1 to 0. Erasing before the hook lets a
                    // hook start a new timer under the same tag.
                    if (done.finished) HostLookup::eraseIfSame(running->modchartTimers, tag, &done);
                    running->callOnLuas("onTimerCompleted",
                                        {Dynamic(tag), Dynamic(done.loops), Dynamic(done.loopsLeft())});
                },
                loops);
            return timer;
        });
    return {};
}

Dynamic cancelTimer(HostCall& call) {
    RhymbaLua::cancelTimer(call.args.text(0, ""));
    return {};
}

}  // namespace RhymbaLuaTweens
