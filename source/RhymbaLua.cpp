#include "RhymbaLua.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"

RhymbaLua::RhymbaLua(const std::string& script) : scriptName(script) {
    trace("RhymbaLua: " + script + " is not run: scripts do not run in this build yet");
}

RhymbaLua::~RhymbaLua() = default;

Dynamic RhymbaLua::call(const std::string& func, const std::vector<Dynamic>&) {
    if (closed) return Dynamic(Function_Continue);
    lastCalledFunction = func;
    return Dynamic(Function_Continue);
}

void RhymbaLua::set(const std::string&, const Dynamic&) {}

void RhymbaLua::stop() { running_ = false; }

REFLECT_CLASS(RhymbaLua, "RhymbaLua")
    .field(REFLECTED(RhymbaLua::scriptName))
    .field(REFLECTED(RhymbaLua::closed))
    .field(REFLECTED(RhymbaLua::lastCalledFunction))
    .staticProperty(
        "Function_Stop", +[]() { return RhymbaLua::Function_Stop; }, nullptr)
    .staticProperty(
        "Function_Continue", +[]() { return RhymbaLua::Function_Continue; }, nullptr)
    .staticProperty(
        "Function_StopLua", +[]() { return RhymbaLua::Function_StopLua; }, nullptr)
    .methodFn("call", 2,
              [](RhymbaLua& self, std::vector<Dynamic>& a) {
                  std::vector<Dynamic> args;
                  if (a.size() > 1 && a[1].isArray()) args = a[1].asArray();
                  return self.call(a.empty() ? std::string() : a[0].toString(), args);
              })
    .methodFn("set", 2,
              [](RhymbaLua& self, std::vector<Dynamic>& a) {
                  a.resize(2);
                  self.set(a[0].toString(), a[1]);
                  return Dynamic();
              })
    .method(REFLECTED(RhymbaLua::stop));
