#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/Dynamic.h"

// Marks the time a script's inline code runs, the game's members it calls by name included.
// Members reachable by name do what their own screens need, with the player's files too; while
// a script is calling, every file they open by a path must pass the script confinement (reads in
// the game's content folders, writes in the mods folder) and a link asks the player first.
class ScriptCalling {
public:
    // Held while script code runs; nests.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Held while a script calls a member by name, so that a refusal can name it. The object
    // (an instance or a class) and the name outlive the call.
    class Member {
    public:
        Member(const Dynamic& object, const std::string& name);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        const Dynamic* object_;
        const std::string* name_;
    };

    static bool active();

    // Whether a file access to `path` may go on: always outside a script; inside one, only when
    // the confinement lets it. A refusal is traced with the member called and the path.
    static bool allows(std::string_view path, bool reading);
    // Whether the confinement lets content use `path`, a script running or not: for a path that
    // content names now and the game opens later (a text's font). A refusal is the confinement's
    // own line.
    static bool permits(std::string_view path, bool reading);
    // Traces that `what` was refused to the member now called.
    static void refuse(std::string_view what);

    // The game's confinement of script paths: true when `path` may be read (or written). Until
    // one is set every file access of a script is refused.
    static void setConfinement(std::function<bool(std::string_view path, bool reading)> confinement);

    // "Class.member" of the member called by name now, or "inline code".
    static std::string member();

    // A function of the game's that script code takes as a value, to be called later by
    // whoever it hands it to (a timer, a tween, a button): it still runs as the script's call.
    // Outside script code the value is given back as it is.
    static Dynamic handOut(const Dynamic& function);
};
