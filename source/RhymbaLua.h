#pragma once

#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "core/Object.h"

// One song script, loaded from its file. The Lua runtime is not wired in yet: a script is
// recorded under its path and every hook it is asked for answers Function_Continue, so a song
// plays as it would with scripts that define no hooks.
class RhymbaLua : public Object {
public:
    static constexpr int Function_Stop = 1;
    static constexpr int Function_Continue = 0;
    static constexpr int Function_StopLua = 2;

    explicit RhymbaLua(const std::string& script);
    ~RhymbaLua() override;

    // The path the script was loaded from.
    std::string scriptName;
    // A closed script receives no more hooks.
    bool closed = false;
    std::string lastCalledFunction;

    // The hook's answer; Function_Continue from a closed script or one without that hook.
    virtual Dynamic call(const std::string& func, const std::vector<Dynamic>& args);
    void set(const std::string& variable, const Dynamic& data);
    void stop();

    // Names of objects and properties as scripts and the "Set Property" event write them: tags of
    // script objects, entries of the gameplay state's `variables`, dotted paths of fields with
    // [index] pieces (RhymbaLuaPaths.cpp). They need no script.
    static Dynamic getInstance();
    static Dynamic getObjectDirectly(const std::string& objectName, bool checkForTextsToo = true);
    static Dynamic getPropertyLoopThingWhatever(const std::vector<std::string>& killMe, bool checkForTextsToo = true,
                                                bool getProperty = true);
    static Dynamic getVarInArray(const Dynamic& instance, const std::string& variable);
    static Dynamic setVarInArray(const Dynamic& instance, const std::string& variable, const Dynamic& value);
    static Dynamic getGroupStuff(const Dynamic& leArray, const std::string& variable);
    static void setGroupStuff(const Dynamic& leArray, const std::string& variable, const Dynamic& value);
    static Dynamic getTextObject(const std::string& name);

private:
    bool running_ = false;
};
