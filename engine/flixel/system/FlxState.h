#pragma once

#include <functional>
#include <memory>

#include "core/FlxColor.h"
#include "flixel/group/FlxTypedGroup.h"

class FlxSubState;
class FlxState;

using FlxStateFactory = std::function<std::shared_ptr<FlxState>()>;

// A screen: a group of objects plus at most one open sub-state (which can hold its own).
class FlxState : public FlxGroup {
public:
    FlxState();
    ~FlxState() override;

    // Whether this state keeps updating / drawing under an open sub-state.
    bool persistentUpdate = false;
    bool persistentDraw = true;
    // Closed sub-states are destroyed (false keeps them for reuse).
    bool destroySubStates = true;

    std::shared_ptr<FlxSubState> subState;
    // Makes a fresh instance of this state for FlxG::resetState, when the switch that made it
    // came with one. Without it a restart makes the state's own registered class by name.
    FlxStateFactory factory;
    // What a restart of this state runs: `factory`, else creation of exactly this state's
    // registered class with no arguments; empty when neither exists.
    FlxStateFactory restartFactory() const;

    // Called once, when the state becomes current (or the sub-state opens the first time).
    virtual void create() {}
    // Opens subState at the start of the next update (replacing any open one).
    virtual void openSubState(std::shared_ptr<FlxSubState> subState);
    // Closes the open sub-state at the start of the next update.
    virtual void closeSubState();
    // Applies a pending open/close now.
    void resetSubState();

    virtual void onFocus() {}
    virtual void onFocusLost() {}
    virtual void onResize(int width, int height) {
        (void)width;
        (void)height;
    }

    // Before the game leaves this state: call onOutroComplete when ready to go (at once by default;
    // transition screens delay it).
    virtual void startOutro(const std::function<void()>& onOutroComplete) { onOutroComplete(); }
    // Whether a change of screen away from this state may be taken: `next` is the state asked
    // for, this state itself for a restart, null when only a factory is known (nothing is made
    // to ask). Null when it may, else why not; the game then drops the request with that line
    // and nothing of the change is done. Asked once per request, as it is made; it changes
    // nothing, so any state may ask it.
    virtual const char* switchRefusal(const FlxState* next) const {
        (void)next;
        return nullptr;
    }
    // The change asked about was taken: it lands, at once or behind a wipe, unless a later one
    // replaces it. What the state keeps of a change, and what it tells the next state, it does
    // here.
    virtual void takeSwitch(FlxState* next) { (void)next; }

    // The background colour of the game's cameras (a sub-state: its own fill colour).
    virtual FlxColor bgColor() const;
    virtual void setBgColor(FlxColor color);

    // This state's update when allowed, then the pending sub-state change, then the sub-state's.
    virtual void tryUpdate(double elapsed);
    void draw() override;
    void destroy() override;

    bool created() const { return created_; }
    // Called by the game/parent when the state becomes current.
    void createOnce();

private:
    friend class FlxSubState;
    bool created_ = false;
    bool requestSubStateReset_ = false;
    std::shared_ptr<FlxSubState> requestedSubState_;
};
