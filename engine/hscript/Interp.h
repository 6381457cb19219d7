#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Dynamic.h"
#include "core/MemoryBudget.h"
#include "core/ScriptMemory.h"
#include "hscript/Expr.h"

namespace hscript {

struct Closure;
struct Frame;

// Runs parsed inline code against a map of named values (its global names). Values are the
// engine's Dynamic; members of objects and classes are reached through the reflection registry.
// Always held by shared_ptr (use create): the functions that code makes reach their interpreter
// weakly, so a closure kept by a tween or timer does not keep the interpreter, and what its names
// hold, alive; called once the interpreter is gone, such a function does nothing.
class Interp : public std::enable_shared_from_this<Interp> {
public:
    // The values the code makes draw on `budget` (a budget of its own when null): past it the run
    // ends with the error "not enough memory", which the code's own try/catch does not take.
    static std::shared_ptr<Interp> create(std::shared_ptr<MemoryBudget> budget = nullptr);
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    // What the code's values take of the budget.
    const std::shared_ptr<ScriptMemory> memory;

    // The global names: the built-in ones (trace, Std, Math), those the owner binds, names that
    // code assigns without declaring them and named functions declared at the top of the code.
    std::unordered_map<std::string, Dynamic> variables;

    // Where trace lines go, and the errors of functions that run outside `execute` (called back by
    // a tween, a timer or a signal), which no caller could receive. Defaults to the trace output.
    std::function<void(const std::string&)> traceOutput;

    // The value of the program: its last expression's, or the one given to `return`. Errors are
    // ScriptError ("hscript:<line>: ..."); the interpreter stays usable after one.
    Dynamic execute(const std::shared_ptr<const Program>& program);

    // Whether code is running (inside execute or a function it made, called from C++).
    bool running() const { return running_ > 0; }

private:
    explicit Interp(std::shared_ptr<MemoryBudget> budget);

    friend struct Closure;
    enum class Flow : uint8_t { None, Break, Continue, Return };
    struct Place;
    struct Entered;

    Dynamic eval(const Expr* e);
    Dynamic evalInner(const Expr* e);
    Dynamic evalCall(const Expr* e);
    Dynamic evalNew(const Expr* e);
    Dynamic evalAssign(const Expr* e);
    Dynamic evalIncrement(const Expr* e);
    Dynamic evalForIn(const Expr* e);
    Dynamic evalBlock(const Expr* e);
    Dynamic makeClosure(const Expr* e);

    Place resolvePlace(const Expr* target);
    Dynamic readPlace(const Place& place);
    void writePlace(const Place& place, const Dynamic& value);

    Dynamic readLocal(const LocalVar* local);
    void writeLocal(const LocalVar* local, const Dynamic& value);
    void declareLocal(const LocalVar* local, const Dynamic& value);
    Dynamic readGlobal(const Expr* e);

    Dynamic getField(const Dynamic& object, const std::string& name, int line);
    void setField(const Dynamic& object, const std::string& name, const Dynamic& value, int line);
    Dynamic callField(const Dynamic& object, const std::string& name, std::vector<Dynamic>& args, int line);
    Dynamic call(const Dynamic& function, std::vector<Dynamic>& args, int line);
    Dynamic getIndex(const Dynamic& container, const Dynamic& key, int line);
    void setIndex(const Dynamic& container, const Dynamic& key, const Dynamic& value, int line);
    // A record's or map's entry under `key` is about to be written: its growth charged.
    void setGlobal(const std::string& name, const Dynamic& value);

    // True when a loop body asked to leave the loop (break or return); continue is consumed.
    bool loopExit();

    Dynamic callClosure(const std::shared_ptr<Closure>& closure, std::vector<Dynamic>& args);
    void checkStack(int line) const;
    void installBuiltins();

    Frame* frame_ = nullptr;
    Flow flow_ = Flow::None;
    Dynamic returned_;
    int running_ = 0;
    int line_ = 1;
    // Runs on the thread that made it (the game thread).
    const char* stackFloor_ = nullptr;
};

}  // namespace hscript
