#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A list of listeners called in the order they were added. Listeners may add or remove
// listeners while it dispatches: a removed one is not called again, an added one first hears
// the next dispatch.
template <class... Args> class FlxTypedSignal {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for remove().
    uint64_t add(Listener listener, bool once = false) {
        auto e = std::make_shared<Entry>();
        e->id = ++nextId_;
        e->listener = std::move(listener);
        e->once = once;
        entries_.push_back(e);
        return e->id;
    }
    uint64_t addOnce(Listener listener) { return add(std::move(listener), true); }
    void remove(uint64_t id) {
        for (auto& e : entries_)
            if (e->id == id) e->removed = true;
        if (dispatching_ == 0) compact();
    }
    void removeAll() {
        for (auto& e : entries_) e->removed = true;
        if (dispatching_ == 0) compact();
    }
    void dispatch(Args... args) {
        ++dispatching_;
        size_t count = entries_.size();
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            auto e = entries_[i];
            if (e->removed) continue;
            if (e->once) e->removed = true;
            e->listener(args...);
        }
        if (--dispatching_ == 0) compact();
    }
    size_t size() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (!e->removed) ++n;
        return n;
    }

private:
    struct Entry {
        uint64_t id;
        Listener listener;
        bool once = false;
        bool removed = false;
    };
    void compact() {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t nextId_ = 0;
    int dispatching_ = 0;
};

using FlxSignal = FlxTypedSignal<>;

// The frame loop's notification points (FlxG::signals).
struct FlxGameSignals {
    FlxSignal preStateSwitch;
    FlxSignal postStateSwitch;
    FlxSignal preStateCreate;
    FlxSignal preUpdate;
    FlxSignal postUpdate;
    FlxSignal preDraw;
    FlxSignal postDraw;
    FlxSignal focusGained;
    FlxSignal focusLost;
    FlxSignal preGameReset;
    FlxSignal postGameReset;
    FlxTypedSignal<int, int> gameResized;
};
