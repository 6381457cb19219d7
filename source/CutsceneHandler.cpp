/*
 * Runs a timeline: create puts a runner on the gameplay state, whose updates advance cutsceneTime,
 * fire the callbacks that have come due and call end once endTime is reached. timer keeps
 * timedEvents sorted, so fireDueEvents needs to look only at the front. Callbacks may schedule
 * more events or destroy the runner, so the code around them works on local copies and checks
 * destroyed() again. end calls the finish callbacks, disposes of the objects, fires what is still
 * due and takes the runner off its screen.
 */
#include "CutsceneHandler.h"

#include "Paths.h"
#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"

#include <algorithm>

namespace {

Dynamic eventsOf(const CutsceneHandler& self) {
    Dynamic list = Dynamic::array();
    for (const auto& event : self.timedEvents) {
        Dynamic pair = Dynamic::array();
        pair.asArray().push_back(Dynamic(event.time));
        pair.asArray().push_back(DynamicConvert<std::function<void()>>::toDynamic(event.callback));
        list.asArray().push_back(pair);
    }
    return list;
}

}  // namespace

REFLECT_CLASS(CutsceneHandler, "CutsceneHandler", FlxBasic)
    .factory([](std::vector<Dynamic>&) { return CutsceneHandler::create(); })
    .propertyFn(
        "timedEvents", [](CutsceneHandler& self) { return eventsOf(self); }, nullptr)
    .field(REFLECTED(CutsceneHandler::finishCallback))
    .field(REFLECTED(CutsceneHandler::finishCallback2))
    .field(REFLECTED(CutsceneHandler::onStart))
    .field(REFLECTED(CutsceneHandler::endTime))
    .field(REFLECTED(CutsceneHandler::objects))
    .field(REFLECTED(CutsceneHandler::music))
    .field(REFLECTED(CutsceneHandler::cutsceneTime))
    .field(REFLECTED(CutsceneHandler::firstFrame))
    .method(REFLECTED(CutsceneHandler::push))
    .methodFn("timer", 2,
              [](CutsceneHandler& self, std::vector<Dynamic>& a) {
                  self.timer(numberOr(a, 0, 0), callbackAt(a, 1));
                  return Dynamic();
              })
    .method(REFLECTED(CutsceneHandler::update));

std::shared_ptr<CutsceneHandler> CutsceneHandler::create() {
    auto runner = std::make_shared<CutsceneHandler>();
    if (PlayState::instance)
        if (auto screen = std::dynamic_pointer_cast<FlxState>(PlayState::instance->weak_from_this().lock())) {
            // Held weakly, since the screen owns the runner and a strong reference back would keep
            // both alive.
            runner->host_ = screen;
            screen->add(runner);
        }
    // Without a host, update returns early every time, so no event and no finish callback fires.
    if (runner->host_.expired()) trace("CutsceneHandler: no gameplay state to run on");
    return runner;
}

CutsceneHandler::CutsceneHandler() {
    // Scheduled first, so the stable sort keeps it ahead of events added later at time 0.
    timer(0, [this] { startEvent(); });
}

CutsceneHandler::~CutsceneHandler() = default;

void CutsceneHandler::push(const std::shared_ptr<FlxSprite>& sprite) { objects.push_back(sprite); }

void CutsceneHandler::timer(double time, std::function<void()> callback) {
    timedEvents.push_back({time, std::move(callback)});
    std::stable_sort(timedEvents.begin(), timedEvents.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return sortByTime(a, b) < 0; });
}

int CutsceneHandler::sortByTime(const TimedEvent& a, const TimedEvent& b) {
    return a.time < b.time ? -1 : a.time > b.time ? 1 : 0;
}

void CutsceneHandler::startEvent() {
    if (!music.empty()) {
        FlxG::sound->playMusic(Paths::music(music), 0, false);
        if (FlxG::sound->music) FlxG::sound->music->fadeIn(1, 0, 1);
    }
    if (auto start = onStart) start();
}

void CutsceneHandler::update(double elapsed) {
    if (destroyed()) return;
    FlxBasic::update(elapsed);
    const auto host = host_.lock();
    // The frame that finds firstFrame unset only sets it, so its elapsed time is not counted and
    // the clock starts from 0 on the next.
    if (!host || FlxG::state() != host || !firstFrame) {
        firstFrame = true;
        return;
    }
    // Callbacks may take the runner off its screen, which can hold the last reference to it.
    const auto keepAlive = weak_from_this().lock();

    cutsceneTime += elapsed;
    // endTime is 0 until set, so a runner left that way ends on its first counted frame.
    if (cutsceneTime >= endTime) end();
    else fireDueEvents();
}

void CutsceneHandler::end() {
    // Copied before the call, because the callback may replace or clear the field it was called
    // from.
    if (auto finish = finishCallback) finish();
    else trace("CutsceneHandler: ended without a finish callback");
    if (auto finish2 = finishCallback2) finish2();

    const auto host = host_.lock();
    for (auto& sprite : objects) {
        if (!sprite) continue;
        sprite->kill();
        if (host) host->remove(sprite);
        sprite->destroy();
    }

    // Events that fall due in this frame still fire, after the finish callbacks.
    fireDueEvents();

    // destroy resets host_, so the screen and the runner itself are both held in locals for the
    // remove that comes last.
    const auto self = std::static_pointer_cast<FlxBasic>(shared_from_this());
    kill();
    destroy();
    if (host) host->remove(self);
}

void CutsceneHandler::fireDueEvents() {
    // With cutsceneTime at 1.02 and events at 0.5, 1 and 1.5, the first two fire in this call and
    // the third waits.
    while (!destroyed() && !timedEvents.empty() && timedEvents.front().time <= cutsceneTime) {
        // Off the list before it runs, so a callback that schedules another sees a sound list.
        TimedEvent event = std::move(timedEvents.front());
        timedEvents.erase(timedEvents.begin());
        if (event.callback) event.callback();
    }
}

void CutsceneHandler::destroy() {
    // The callbacks hold the cutscene's scene; none may run once it is gone.
    timedEvents.clear();
    finishCallback = nullptr;
    finishCallback2 = nullptr;
    onStart = nullptr;
    objects.clear();
    host_.reset();
    FlxBasic::destroy();
}
