#pragma once

#include <span>
#include <string>

#include "RhymbaLuaHost.h"
#include "core/Dynamic.h"

struct lua_State;

// The note-type scripts of the chart editor's test play: a script runs once, is given a few
// globals and the host functions that reach the test play, and hears only "onCreate". The song
// scripts' host reads the gameplay state, which the test play does not have.
class EditorLua {
public:
    static constexpr int Function_Stop = 1;
    static constexpr int Function_Continue = 0;

    // Runs the file, then gives it its globals and host functions and calls "onCreate". A file
    // that cannot run is shown in an alert and leaves the script without a state.
    explicit EditorLua(const std::string& script);
    ~EditorLua();
    EditorLua(const EditorLua&) = delete;
    EditorLua& operator=(const EditorLua&) = delete;

    // Absent when the file could not run, and after stop.
    lua_State* lua = nullptr;

    // The global function's answer, converted out of the script; Function_Continue without a
    // state, for a missing or failing function, and for an answer of a kind that cannot leave.
    Dynamic call(const std::string& event, std::span<const Dynamic> args);
    void set(const std::string& variable, const Dynamic& data);
    void stop();
    // The global, read as text, is "true".
    bool getBool(const std::string& variable);

private:
    bool load(const std::string& script);
    void setGlobals();
};

// The host functions of note-type scripts in the test play, in the order they are registered.
std::span<const HostRow> editorHostFunctionTable();
