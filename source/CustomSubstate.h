#pragma once

#include "MusicBeatSubstate.h"

#include <memory>
#include <string>

#include "core/Dynamic.h"

// An overlay a script opens over the song and fills from its own hooks: it does nothing itself
// but tell every script, under its name, when it is made, each frame around its update and when
// it goes away.
class CustomSubstate : public MusicBeatSubstate {
public:
    // The name of the overlay made last; every hook of an overlay sends what it holds then.
    static inline std::string name = "unnamed";
    // The overlay whose create ran last, until a script closes it.
    static inline std::shared_ptr<CustomSubstate> instance;

    explicit CustomSubstate(const std::string& name);

    void destroy() override;
    void update(double elapsed) override;
    void create() override;

private:
    // The name as a hook argument, made again only when a script renames the overlay, so the
    // frame's hooks make no new text.
    const Dynamic& nameArg();

    std::string argFor_;
    Dynamic arg_;
};
