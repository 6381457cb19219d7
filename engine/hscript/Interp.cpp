/*
 * Runs a parsed program by walking its tree: eval turns each expression into a Dynamic and hands
 * it to evalInner, which acts by kind. Break, continue and return travel as a value in flow_ that
 * blocks and loops test after each step, while script throws and errors travel as C++ exceptions.
 * Each run of a program or closure has its own Frame, which Entered puts in place and takes away
 * again. Variables live in the frame's slots, in shared cells when an inner function reads them,
 * or in the interpreter's map of names.
 */
#include "hscript/Interp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <pthread.h>

#include "core/Log.h"
#include "core/Reflect.h"
#include "core/ScriptCalling.h"
#include "core/Std.h"
#include "core/Type.h"
#include "hscript/Builtins.h"
#include "hscript/ScriptError.h"

namespace hscript {

using Cell = std::shared_ptr<Dynamic>;

// A function made by code: its tree, the cells it closes over and its interpreter.
struct Closure {
    // Keeps the tree alive that def points into.
    std::shared_ptr<const Program> program;
    const FunctionDef* def = nullptr;
    // In the order of def->upvalues; an Upvalue identifier's index points into this list.
    std::vector<Cell> upvalues;
    // Weak, because the interpreter's own variables can hold this function: a strong pointer would
    // close a circle and neither would be freed.
    std::weak_ptr<Interp> interp;
};

// One running function: its locals, the cells of those an inner function closes over.
struct Frame {
    // Both lists have one entry per local and share the index LocalVar::slot. A captured local
    // uses its cell once it has one, any other local its slot.
    std::vector<Dynamic> slots;
    std::vector<Cell> cells;
    std::shared_ptr<const Program> program;
    // Null while the top level of a program runs; only a closure's frame has one.
    std::shared_ptr<Closure> closure;
};

// An assignment target whose object and key are already worked out, so that reading and then
// writing it evaluates them once: list[next()] += 1 calls next a single time.
struct Interp::Place {
    const Expr* target = nullptr;
    Dynamic object;
    Dynamic key;
};

namespace {

// Stack left free below the deepest point the interpreter walks to: what the engine's own
// operations, called from there, may still need.
constexpr size_t kStackReserve = 512 * 1024;

// The lowest address code may walk down to on this thread, so that deep recursion in code
// becomes an error well before the thread's stack ends.
const char* stackFloor() {
    // Worked out once per thread, on the first call there.
    thread_local const char* floor = [] {
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        pthread_attr_t attr;
        void* low = nullptr;
        size_t size = 0;
        bool known = pthread_getattr_np(pthread_self(), &attr) == 0;
        if (known) {
            // A stack no larger than twice the reserve counts as unknown, since the reserve would
            // take up half of it or more.
            known = pthread_attr_getstack(&attr, &low, &size) == 0 && size > 2 * kStackReserve;
            pthread_attr_destroy(&attr);
        }
        // Unknown bounds: a megabyte below the first use, which every thread's stack can spare.
        if (!known) return here - (1 << 20);
        // The stack grows downward from its high end, so the reserve is added to its lowest
        // address. Of an 8 MB stack, 7.5 MB remain for the walk.
        return static_cast<const char*>(low) + kStackReserve;
    }();
    return floor;
}

// No other value stands for true: a condition of 1, a text or null counts as false.
bool isTrue(const Dynamic& v) { return v.isBool() && v.asBool(); }

// Keeps the low 32 bits, so Int arithmetic wraps round: 2147483647 + 1, worked out in 64 bits,
// becomes -2147483648.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

[[noreturn]] void fail(int line, const std::string& message) { throw ScriptError(line, message); }

std::mt19937& randomEngine() {
    // One engine for all interpreters, seeded on first use.
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

double randomUnit() { return std::uniform_real_distribution<double>(0.0, 1.0)(randomEngine()); }

[[noreturn]] void invalidOperation(const Dynamic& a, const std::string& op, const Dynamic& b, int line) {
    fail(line, "Invalid operation: " + Std::string(a) + " " + op + " " + Std::string(b));
}

// Two values as one text.
Dynamic joined(const Dynamic& a, const Dynamic& b) {
    // Filled only for a side that is not a text, so texts are not copied just to be joined. They
    // are declared outside the conditionals because the references below may point into them.
    std::string formA, formB;
    const std::string& left = a.isString() ? a.asString() : (formA = Std::string(a));
    const std::string& right = b.isString() ? b.asString() : (formB = Std::string(b));
    std::string out;
    out.reserve(left.size() + right.size());
    out.append(left).append(right);
    return Dynamic(std::move(out));
}

// The operator is chosen by op; text serves the error messages alone. And and Or do not come here,
// as they may leave their right side unevaluated.
Dynamic arith(Op op, const std::string& text, const Dynamic& a, const Dynamic& b, int line) {
    switch (op) {
        case Op::Add:
            // Added in 64 bits, where two Ints cannot overflow, and then wrapped.
            if (a.isInt() && b.isInt()) return Dynamic(static_cast<int>(wrap(int64_t(a.asInt()) + b.asInt())));
            if (a.isNumber() && b.isNumber()) return Dynamic(a.toFloat() + b.toFloat());
            // Tested after the numbers, so 1 + 2 is 3 while 1 + "2" is "12".
            if (a.isString() || b.isString()) return joined(a, b);
            invalidOperation(a, text, b, line);
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod: {
            if (!a.isNumber() || !b.isNumber()) invalidOperation(a, text, b, line);
            // Division is done in floats even for two Ints: 7 / 2 is 3.5, and a zero divisor
            // follows the float rules instead of stopping the program.
            if (op == Op::Div) return Dynamic(a.toFloat() / b.toFloat());
            if (a.isInt() && b.isInt()) {
                int64_t x = a.asInt(), y = b.asInt();
                if (op == Op::Sub) return Dynamic(static_cast<int>(wrap(x - y)));
                if (op == Op::Mul) return Dynamic(static_cast<int>(wrap(x * y)));
                // An integer remainder by zero is undefined in C++, so it gives NaN, as fmod does
                // for floats.
                if (y == 0) return Dynamic(std::numeric_limits<double>::quiet_NaN());
                // The sign follows the left side: -7 % 3 is -1. In 64 bits the lowest Int % -1 is
                // well defined too.
                return Dynamic(static_cast<int>(wrap(x % y)));
            }
            double x = a.toFloat(), y = b.toFloat();
            if (op == Op::Sub) return Dynamic(x - y);
            if (op == Op::Mul) return Dynamic(x * y);
            return Dynamic(std::fmod(x, y));
        }
        case Op::Eq:
            return Dynamic(a == b);
        case Op::Ne:
            return Dynamic(a != b);
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            int cmp;
            if (a.isNumber() && b.isNumber()) {
                double x = a.toFloat(), y = b.toFloat();
                // NaN is neither below nor above anything, so without this cmp would be 0 and both
                // <= and >= would hold.
                if (std::isnan(x) || std::isnan(y)) return Dynamic(false);
                cmp = x < y ? -1 : (x > y ? 1 : 0);
            } else if (a.isString() && b.isString()) {
                int r = a.asString().compare(b.asString());
                cmp = r < 0 ? -1 : (r > 0 ? 1 : 0);
            } else {
                // Ordering a number against a text, or any other kinds, is an error; only == and
                // != take mixed values.
                invalidOperation(a, text, b, line);
            }
            if (op == Op::Lt) return Dynamic(cmp < 0);
            if (op == Op::Le) return Dynamic(cmp <= 0);
            if (op == Op::Gt) return Dynamic(cmp > 0);
            return Dynamic(cmp >= 0);
        }
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor:
        case Op::Shl:
        case Op::Shr:
        case Op::Ushr: {
            if (!a.isNumber() || !b.isNumber()) invalidOperation(a, text, b, line);
            int32_t x = a.toInt(), y = b.toInt();
            // Only the low five bits count, since a C++ shift by 32 or more is undefined: 1 << 33
            // shifts by 1 and gives 2.
            uint32_t shift = static_cast<uint32_t>(y) & 31;
            if (op == Op::BitAnd) return Dynamic(static_cast<int>(x & y));
            if (op == Op::BitOr) return Dynamic(static_cast<int>(x | y));
            if (op == Op::BitXor) return Dynamic(static_cast<int>(x ^ y));
            if (op == Op::Shl)
                return Dynamic(static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(x) << shift)));
            // Copies of the sign bit come in from the left: -8 >> 1 is -4. The unsigned shift
            // below brings in zeros, so -8 >>> 1 is 2147483644.
            if (op == Op::Shr) return Dynamic(static_cast<int>(x >> shift));
            return Dynamic(static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(x) >> shift)));
        }
        default:
            fail(line, "Unknown operator " + text);
    }
}

// An iterator over a...b outside a for head (where the loop counts without one).
Dynamic intervalIterator(int32_t from, int32_t to) {
    // Shared by the two functions, so that next moves the position hasNext tests. The end is left
    // out: 0...3 gives 0, 1 and 2.
    auto pos = std::make_shared<int32_t>(from);
    Dynamic it = Dynamic::object();
    it.asObject().set("hasNext", Dynamic::function(0, [pos, to](std::vector<Dynamic>&) { return Dynamic(*pos < to); }));
    it.asObject().set("next", Dynamic::function(0, [pos](std::vector<Dynamic>&) { return Dynamic((*pos)++); }));
    return it;
}

Dynamic builtin(int arity, std::function<Dynamic(std::vector<Dynamic>&)> fn) {
    return Dynamic::function(arity, std::move(fn));
}

// An argument that was not passed counts as 0.
double num(std::vector<Dynamic>& a, size_t i) { return i < a.size() ? a[i].toFloat() : 0.0; }

Dynamic makeMath() {
    Dynamic m = Dynamic::object();
    DynObject& o = m.asObject();
    o.set("PI", Dynamic(std::numbers::pi));
    o.set("NaN", Dynamic(std::numeric_limits<double>::quiet_NaN()));
    o.set("POSITIVE_INFINITY", Dynamic(std::numeric_limits<double>::infinity()));
    o.set("NEGATIVE_INFINITY", Dynamic(-std::numeric_limits<double>::infinity()));
    // fn is captured by value, because the stored function outlives this one.
    auto unary = [&](const char* name, double (*fn)(double)) {
        o.set(name, builtin(1, [fn](std::vector<Dynamic>& a) { return Dynamic(fn(num(a, 0))); }));
    };
    unary("abs", [](double x) { return std::fabs(x); });
    unary("sqrt", [](double x) { return std::sqrt(x); });
    unary("sin", [](double x) { return std::sin(x); });
    unary("cos", [](double x) { return std::cos(x); });
    unary("tan", [](double x) { return std::tan(x); });
    unary("asin", [](double x) { return std::asin(x); });
    unary("acos", [](double x) { return std::acos(x); });
    unary("atan", [](double x) { return std::atan(x); });
    unary("exp", [](double x) { return std::exp(x); });
    unary("log", [](double x) { return std::log(x); });
    unary("ffloor", [](double x) { return std::floor(x); });
    unary("fceil", [](double x) { return std::ceil(x); });
    // Halves go up: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
    unary("fround", [](double x) { return std::floor(x + 0.5); });
    // The same registration for functions whose result is an Int and not a Float.
    auto toInt = [&](const char* name, double (*fn)(double)) {
        o.set(name, builtin(1, [fn](std::vector<Dynamic>& a) { return Dynamic(Std::toInt32(fn(num(a, 0)))); }));
    };
    toInt("floor", [](double x) { return std::floor(x); });
    toInt("ceil", [](double x) { return std::ceil(x); });
    toInt("round", [](double x) { return std::floor(x + 0.5); });
    // std::min gives a different answer for NaN depending on which side it is on; the test makes
    // NaN win from either side.
    o.set("min", builtin(2, [](std::vector<Dynamic>& a) {
              double x = num(a, 0), y = num(a, 1);
              return Dynamic(std::isnan(x) || std::isnan(y) ? std::nan("") : std::min(x, y));
          }));
    o.set("max", builtin(2, [](std::vector<Dynamic>& a) {
              double x = num(a, 0), y = num(a, 1);
              return Dynamic(std::isnan(x) || std::isnan(y) ? std::nan("") : std::max(x, y));
          }));
    o.set("pow", builtin(2, [](std::vector<Dynamic>& a) { return Dynamic(std::pow(num(a, 0), num(a, 1))); }));
    o.set("atan2", builtin(2, [](std::vector<Dynamic>& a) { return Dynamic(std::atan2(num(a, 0), num(a, 1))); }));
    o.set("isNaN", builtin(1, [](std::vector<Dynamic>& a) { return Dynamic(std::isnan(num(a, 0))); }));
    o.set("isFinite", builtin(1, [](std::vector<Dynamic>& a) { return Dynamic(std::isfinite(num(a, 0))); }));
    o.set("random", builtin(0, [](std::vector<Dynamic>&) { return Dynamic(randomUnit()); }));
    return m;
}

bool isOfType(const Dynamic& value, const Dynamic& type) {
    if (type.isClass()) return Type::isOfType(value, type.asClass());
    if (type.isEnum()) return Type::isOfType(value, type.asEnum());
    // Something that is no type at all matches nothing, and is not an error.
    return false;
}

Dynamic makeStd() {
    Dynamic s = Dynamic::object();
    DynObject& o = s.asObject();
    // Reading a[0] unchecked relies on Interp::call, which fills the arguments up with nulls to
    // the arity given here.
    o.set("string", builtin(1, [](std::vector<Dynamic>& a) { return Dynamic(Std::string(a[0])); }));
    o.set("int", builtin(1, [](std::vector<Dynamic>& a) {
              return a[0].isFloat() ? Dynamic(Std::toInt32(a[0].asFloat())) : Dynamic(a[0].toInt());
          }));
    o.set("parseInt", builtin(1, [](std::vector<Dynamic>& a) {
              // A value that is not a text gives null, as a text that holds no number does.
              if (!a[0].isString()) return Dynamic();
              std::optional<int> v = Std::parseInt(a[0].asString());
              return v ? Dynamic(*v) : Dynamic();
          }));
    o.set("parseFloat", builtin(1, [](std::vector<Dynamic>& a) {
              return Dynamic(Std::parseFloat(a[0].isString() ? a[0].asString() : Std::string(a[0])));
          }));
    auto typeTest = builtin(2, [](std::vector<Dynamic>& a) { return Dynamic(isOfType(a[0], a[1])); });
    o.set("isOfType", typeTest);
    o.set("is", typeTest);
    o.set("random", builtin(1, [](std::vector<Dynamic>& a) {
              int32_t max = a[0].toInt();
              // The range below would be upside down for 0 or less. For max = 3 the results are 0,
              // 1 and 2.
              if (max <= 0) return Dynamic(0);
              return Dynamic(std::uniform_int_distribution<int32_t>(0, max - 1)(randomEngine()));
          }));
    return s;
}

}  // namespace

std::shared_ptr<Interp> Interp::create(std::shared_ptr<MemoryBudget> budget) {
    std::shared_ptr<Interp> interp(new Interp(std::move(budget)));
    // Not part of the constructor, because weak_from_this is empty until a shared_ptr owns the
    // object.
    interp->installBuiltins();
    return interp;
}

Interp::Interp(std::shared_ptr<MemoryBudget> budget) : memory(std::make_shared<ScriptMemory>(std::move(budget))) {
    traceOutput = [](const std::string& line) { ::trace(line); };
    // Taken on the thread that builds the interpreter and compared against from then on, so code
    // has to run on that same thread.
    stackFloor_ = stackFloor();
}

Interp::~Interp() = default;

void Interp::installBuiltins() {
    // The trace function is stored in the interpreter's own variables; a strong pointer in it
    // would keep the interpreter alive for ever.
    std::weak_ptr<Interp> weak = weak_from_this();
    variables["trace"] = builtin(1, [weak](std::vector<Dynamic>& a) {
        // The prefix carries line_, the line of the latest call, which call sets just before this
        // function runs: "hscript:12: hello".
        if (auto self = weak.lock())
            if (self->traceOutput)
                self->traceOutput("hscript:" + std::to_string(self->line_) + ": " + Std::string(a[0]));
        return Dynamic();
    });
    variables["Std"] = makeStd();
    variables["Math"] = makeMath();
}

// Compares the current frame's address with the floor, a lower address being deeper. The error is
// marked fatal, so a try in the script cannot catch it and recurse again.
void Interp::checkStack(int line) const {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (here < stackFloor_) throw ScriptError(line, "Too much recursion", true);
}

// Runs code in a new frame and gives the caller's frame, flow and return value back however the
// code leaves (a return, a script throw or a C++ exception), so calls can nest from C++ and Haxe.
struct Interp::Entered {
    Interp& in;
    Frame* frame;
    Flow flow;
    Dynamic returned;
    // The game's members confine their files while code runs, a function it made called back
    // by a tween or a timer included.
    ScriptCalling::Scope calling;
    // What it makes draws on the interpreter's budget, the game's members' values for it included.
    ScriptMemory::Scope memory;
    // Saves what the running code had, then starts the new frame with no pending flow. The saved
    // return value matters when a call happens inside a return expression.
    Entered(Interp& interp, Frame& next)
        : in(interp), frame(interp.frame_), flow(interp.flow_), returned(interp.returned_),
          memory(interp.memory.get()) {
        // Above zero while code runs at any depth; callClosure tells a call from the engine by it.
        ++in.running_;
        in.frame_ = &next;
        in.flow_ = Flow::None;
    }
    // A copy would restore the state and lower running_ a second time.
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    ~Entered() {
        in.frame_ = frame;
        in.flow_ = flow;
        // Moved: a copy could ask the heap for a long text's room, and a destructor may not throw.
        in.returned_ = std::move(returned);
        --in.running_;
    }
};

Dynamic Interp::execute(const std::shared_ptr<const Program>& program) {
    // An empty program is no error; it gives null.
    if (!program || !program->root) return {};
    Frame frame;
    frame.slots.resize(program->top->locals.size());
    frame.cells.resize(program->top->locals.size());
    frame.program = program;

    // Holds the interpreter while code runs, in case that code drops the last outside reference.
    // Declared before entered so that it goes after it: the destructor of entered still writes to
    // the interpreter.
    std::shared_ptr<Interp> keep = shared_from_this();
    Entered entered(*this, frame);
    try {
        Dynamic result = eval(program->root);
        // A return leaves its value in returned_; otherwise the result is the value of the last
        // expression. It has to be read before entered gives the caller's value back.
        if (flow_ == Flow::Return) result = returned_;
        return result;
    } catch (const ScriptThrow& thrown) {
        // A throw nobody caught reaches the C++ caller as a ScriptError with the line of the
        // throw, so callers have one type to handle.
        throw ScriptError(thrown.line, Std::string(thrown.value));
    }
}

// Calls a function made by code, from other code or from the engine. Both ways run the same body
// and differ only in who hears of an error.
Dynamic Interp::callClosure(const std::shared_ptr<Closure>& closure, std::vector<Dynamic>& args) {
    const FunctionDef* def = closure->def;
    Frame frame;
    frame.slots.resize(def->locals.size());
    frame.cells.resize(def->locals.size());
    frame.program = closure->program;
    frame.closure = closure;

    // Must be read before entered is made, which raises the count.
    const bool outside = running_ == 0;
    Entered entered(*this, frame);

    auto run = [&]() -> Dynamic {
        checkStack(def->body ? def->body->line : line_);
        for (size_t i = 0; i < def->params.size(); ++i) {
            const Param& p = def->params[i];
            Dynamic v = i < args.size() ? args[i] : Dynamic();
            // A default applies to a missing argument and to an explicit null alike. It is
            // evaluated on each call, in the new frame, after the parameters before it have been
            // set. Arguments beyond the parameters are ignored.
            if (v.isNull() && p.defaultValue) v = eval(p.defaultValue);
            // Declared, not written, so a parameter that an inner function reads gets a new cell
            // on each call.
            declareLocal(p.local, v);
        }
        Dynamic result = eval(def->body);
        if (flow_ == Flow::Return) result = returned_;
        return result;
    };
    // Called from running code: the error goes up to that code, where a try may catch it.
    if (!outside) return run();
    // Nobody above can take an error of code called back from the engine: it is reported here.
    try {
        return run();
    } catch (const ScriptError& error) {
        if (traceOutput) traceOutput(error.what());
    } catch (const ScriptThrow& thrown) {
        if (traceOutput) traceOutput("hscript:" + std::to_string(thrown.line) + ": " + Std::string(thrown.value));
    }
    // After a reported error the engine gets null and carries on.
    return {};
}

// Gathers the cells the function closes over, then wraps the closure in a function value.
Dynamic Interp::makeClosure(const Expr* e) {
    auto closure = std::make_shared<Closure>();
    closure->program = frame_->program;
    closure->def = e->function;
    closure->interp = weak_from_this();
    closure->upvalues.reserve(e->function->upvalues.size());
    for (const UpvalueSource& up : e->function->upvalues) {
        if (up.fromLocal) {
            Cell& cell = frame_->cells[static_cast<size_t>(up.index)];
            // The first closure over a local moves its current value into a cell. Later closures
            // find that cell and share it, so a write through one is seen by the others and by
            // this frame.
            if (!cell) cell = std::make_shared<Dynamic>(frame_->slots[static_cast<size_t>(up.index)]);
            closure->upvalues.push_back(cell);
        } else {
            // The variable belongs to a function further out; the running closure already carries
            // its cell and passes it on.
            closure->upvalues.push_back(frame_->closure->upvalues[static_cast<size_t>(up.index)]);
        }
    }
    const int arity = static_cast<int>(e->function->params.size());
    // The function value owns the closure, and through it the cells and the program, so it can be
    // called long after the frame that made it is gone.
    return Dynamic::function(arity, [closure](std::vector<Dynamic>& args) -> Dynamic {
        std::shared_ptr<Interp> interp = closure->interp.lock();
        // The interpreter is gone, so there is nothing to run the body on; the call gives null.
        if (!interp) return {};
        return interp->callClosure(closure, args);
    });
}

// ---- locals and globals ----

Dynamic Interp::readLocal(const LocalVar* local) {
    const size_t slot = static_cast<size_t>(local->slot);
    // A captured local without a cell has not been declared, written or closed over yet, so its
    // slot is read.
    if (local->captured && frame_->cells[slot]) return *frame_->cells[slot];
    return frame_->slots[slot];
}

void Interp::writeLocal(const LocalVar* local, const Dynamic& value) {
    const size_t slot = static_cast<size_t>(local->slot);
    if (local->captured) {
        // Writes into the cell that is there, so closures holding it see the new value. Only
        // declareLocal puts a new cell in its place.
        Cell& cell = frame_->cells[slot];
        if (!cell) cell = std::make_shared<Dynamic>(value);
        else *cell = value;
        return;
    }
    frame_->slots[slot] = value;
}

void Interp::declareLocal(const LocalVar* local, const Dynamic& value) {
    const size_t slot = static_cast<size_t>(local->slot);
    // A fresh cell each time the declaration runs: closures made on an earlier pass keep theirs.
    if (local->captured) frame_->cells[slot] = std::make_shared<Dynamic>(value);
    else frame_->slots[slot] = value;
}

Dynamic Interp::readGlobal(const Expr* e) {
    auto it = variables.find(e->name);
    // A name that was never set is an error, not null.
    if (it == variables.end()) fail(e->line, "Unknown variable: " + e->name);
    return it->second;
}

// ---- members ----

Dynamic Interp::getField(const Dynamic& object, const std::string& name, int line) {
    // Acts by the kind of the object. Kinds that leave the switch by break go on to the bound
    // method at the end, so an unknown name on a list, text or map fails only when the result is
    // called.
    switch (object.kind()) {
        case Dynamic::Kind::Null:
            fail(line, "Invalid access to field " + name + " of null");
        case Dynamic::Kind::String:
            if (name == "length") return Dynamic(static_cast<int>(object.asString().size()));
            break;
        case Dynamic::Kind::Array:
            if (name == "length") return Dynamic(static_cast<int>(object.asArray().size()));
            break;
        case Dynamic::Kind::Map:
            break;
        case Dynamic::Kind::Instance:
        case Dynamic::Kind::Class:
            // The game's function taken as a value may be handed to a timer, a tween or a
            // button, which calls it after this code has returned.
            return ScriptCalling::handOut(Reflect::field(object, name));
        case Dynamic::Kind::Object:
        case Dynamic::Kind::Enum:
            return Reflect::field(object, name);
        default:
            fail(line, "Invalid access to field " + name);
    }
    // A method of a list, text or map read as a value: bound to it.
    std::weak_ptr<Interp> weak = weak_from_this();
    // An arity of -1 tells call to pass the arguments as they come. The function keeps the object
    // and the line where it was read, and errors of the later call name that line.
    return Dynamic::function(-1, [weak, object, name, line](std::vector<Dynamic>& args) -> Dynamic {
        std::shared_ptr<Interp> self = weak.lock();
        if (!self) return {};
        return self->callField(object, name, args, line);
    });
}

void Interp::setField(const Dynamic& object, const std::string& name, const Dynamic& value, int line) {
    switch (object.kind()) {
        case Dynamic::Kind::Null:
            fail(line, "Invalid access to field " + name + " of null");
        case Dynamic::Kind::Object:
            Reflect::setProperty(object, name, value);
            return;
        case Dynamic::Kind::Instance:
        case Dynamic::Kind::Class:
            Reflect::setProperty(object, name, value);
            return;
        // Texts, lists and maps have no writable fields: list.length = 0 ends here.
        default:
            fail(line, "Invalid field write: " + name);
    }
}

Dynamic Interp::call(const Dynamic& function, std::vector<Dynamic>& args, int line) {
    if (!function.isFunction())
        fail(line, "Cannot call " + std::string(function.isNull() ? "null" : Std::string(function)));
    // Recorded for trace, which reports it with its text.
    line_ = line;
    DynFunction& f = function.asFunction();
    // Missing arguments become null up to the arity, so built-in functions may index them without
    // a check. Extra ones are passed on.
    if (f.arity >= 0 && args.size() < static_cast<size_t>(f.arity)) args.resize(static_cast<size_t>(f.arity));
    return f.fn(args);
}

// Calls a method by name without first making a function value for it where the object is a text,
// list or map.
Dynamic Interp::callField(const Dynamic& object, const std::string& name, std::vector<Dynamic>& args, int line) {
    line_ = line;
    switch (object.kind()) {
        case Dynamic::Kind::String:
            return stringMethod(object.asString(), name, args, line);
        case Dynamic::Kind::Array:
            // Callbacks of map, filter and sort pass through call and so get the same checks and
            // null filling as any other. Holding this unguarded is fine, as the callback is used
            // only until arrayMethod returns.
            return arrayMethod(object, name, args, line,
                               [this, line](const Dynamic& fn, std::vector<Dynamic>& a) { return call(fn, a, line); });
        case Dynamic::Kind::Map:
            return mapMethod(object, name, args, line);
        case Dynamic::Kind::Null:
            fail(line, "Invalid call to " + name + " of null");
        default: {
            // Called at once, inside this code: the member as it is.
            Dynamic fn =
                object.isInstance() || object.isClass() ? Reflect::field(object, name) : getField(object, name, line);
            if (!fn.isFunction())
                fail(line, "Invalid call to " + name + (fn.isNull() ? ": no such method" : ": not a function"));
            // Declared before the call and destroyed after it, so it covers the whole of the
            // member's run.
            ScriptCalling::Member member(object, name);
            return call(fn, args, line);
        }
    }
}

Dynamic Interp::getIndex(const Dynamic& container, const Dynamic& key, int line) {
    switch (container.kind()) {
        case Dynamic::Kind::Null:
            fail(line, "Invalid access to an index of null");
        case Dynamic::Kind::Map:
            return container.asMap().get(key);
        case Dynamic::Kind::Object:
            // A key that is not a text finds nothing in an object and gives null; setIndex ignores
            // a write with such a key.
            return key.isString() ? container.asObject().get(key.asString()) : Dynamic();
        default:
            // Lists, and whatever else reflection can index, take the key as an Int position.
            return ScriptCalling::handOut(Reflect::index(container, key.toInt()));
    }
}

void Interp::setIndex(const Dynamic& container, const Dynamic& key, const Dynamic& value, int line) {
    switch (container.kind()) {
        case Dynamic::Kind::Null:
            fail(line, "Invalid access to an index of null");
        case Dynamic::Kind::Map:
            container.asMap().set(key, value);
            return;
        case Dynamic::Kind::Object:
            if (!key.isString()) return;
            container.asObject().set(key.asString(), value);
            return;
        case Dynamic::Kind::Array: {
            // An append (a write one past the end), or a value in place of another.
            Reflect::setIndex(container, key.toInt(), value);
            return;
        }
        default:
            Reflect::setIndex(container, key.toInt(), value);
    }
}

void Interp::setGlobal(const std::string& name, const Dynamic& value) { variables[name] = value; }

// ---- places (assignment targets) ----

Interp::Place Interp::resolvePlace(const Expr* target) {
    // Works out the parts of the target that may have side effects, and nothing for a plain name.
    Place p;
    p.target = target;
    if (target->kind == ExprKind::Field) {
        p.object = eval(target->a);
    } else if (target->kind == ExprKind::Index) {
        p.object = eval(target->a);
        p.key = eval(target->b);
    }
    return p;
}

Dynamic Interp::readPlace(const Place& p) {
    const Expr* t = p.target;
    switch (t->kind) {
        case ExprKind::Field:
            return getField(p.object, t->name, t->line);
        case ExprKind::Index:
            return getIndex(p.object, p.key, t->line);
        default:
            // A plain name holds nothing worked out beforehand, so it is read anew.
            return eval(t);
    }
}

void Interp::writePlace(const Place& p, const Dynamic& value) {
    const Expr* t = p.target;
    switch (t->kind) {
        case ExprKind::Field:
            setField(p.object, t->name, value, t->line);
            return;
        case ExprKind::Index:
            setIndex(p.object, p.key, value, t->line);
            return;
        default:
            break;
    }
    // What is left is a plain name, stored where its scope says.
    switch (t->scope) {
        case VarScope::Local:
            writeLocal(t->local, value);
            return;
        case VarScope::Upvalue:
            *frame_->closure->upvalues[static_cast<size_t>(t->index)] = value;
            return;
        case VarScope::Global:
            setGlobal(t->name, value);
            return;
        case VarScope::Self:
            // Inside its body a named local function reaches itself by this name, but has no
            // variable there to assign to.
            fail(t->line, "Invalid assignment");
    }
}

Dynamic Interp::evalAssign(const Expr* e) {
    const Expr* target = e->a;
    // A plain local, the usual loop counter or sum: written in its slot. Only a closure could
    // change it while the value is worked out, and a local a closure sees has a cell instead.
    if (target->kind == ExprKind::Ident && target->scope == VarScope::Local && !target->local->captured) {
        Dynamic value = eval(e->b);
        Dynamic& slot = frame_->slots[static_cast<size_t>(target->local->slot)];
        if (e->op.empty()) slot = std::move(value);
        else slot = arith(e->opcode, e->op, slot, value, e->line);
        // An assignment has a value, which is what lets a = b = 3 work.
        return slot;
    }
    // The target's object and key come first, then the old value of a compound assignment, then
    // the right side. Code whose parts have side effects depends on this order.
    Place p = resolvePlace(target);
    Dynamic value;
    if (e->op.empty()) {
        value = eval(e->b);
    } else {
        Dynamic old = readPlace(p);
        value = arith(e->opcode, e->op, old, eval(e->b), e->line);
    }
    writePlace(p, value);
    return value;
}

Dynamic Interp::evalIncrement(const Expr* e) {
    Place p = resolvePlace(e->a);
    Dynamic old = readPlace(p);
    // Checked here because arith would accept a text: "a"++ would join into "a1".
    if (!old.isNumber()) fail(e->line, "Invalid operation: " + e->op + " on " + Std::string(old));
    // Adding the Int 1 keeps the kind: an Int stays an Int and wraps at its limit, and 1.5 becomes
    // 2.5.
    Dynamic updated = arith(e->opcode == Op::Increment ? Op::Add : Op::Sub, e->op, old, Dynamic(1), e->line);
    writePlace(p, updated);
    return e->postfix ? old : updated;
}

// ---- statements and expressions ----

bool Interp::loopExit() {
    // Called after each pass of a loop; true means leave it. Break and continue are used up here,
    // as they concern the innermost loop only. Return is left standing, so that outer loops and
    // blocks stop as well, up to the run of the function.
    switch (flow_) {
        case Flow::Break:
            flow_ = Flow::None;
            return true;
        case Flow::Continue:
            flow_ = Flow::None;
            return false;
        case Flow::Return:
            return true;
        case Flow::None:
            return false;
    }
    return false;
}

Dynamic Interp::evalBlock(const Expr* e) {
    Dynamic result;
    for (const Expr* s : e->list) {
        result = eval(s);
        // A break, continue or return inside the statement skips the rest of the block. A block's
        // value is that of the last statement it ran.
        if (flow_ != Flow::None) break;
    }
    return result;
}

Dynamic Interp::evalCall(const Expr* e) {
    std::vector<Dynamic> args;
    args.reserve(e->list.size());
    // A call of the form a.name(...) goes to callField with the object, so no bound function is
    // made just to be called.
    if (e->a->kind == ExprKind::Field) {
        // The object is evaluated before the arguments, and these from left to right.
        Dynamic object = eval(e->a->a);
        for (const Expr* arg : e->list) args.push_back(eval(arg));
        return callField(object, e->a->name, args, e->line);
    }
    Dynamic fn = eval(e->a);
    for (const Expr* arg : e->list) args.push_back(eval(arg));
    return call(fn, args, e->line);
}

Dynamic Interp::evalNew(const Expr* e) {
    const ClassInfo* cls = nullptr;
    const Expr* head = e->a;
    // A dotted path may start at a variable of the script or be the full name of a class. If its
    // first part is a variable, the path is read through it; otherwise the whole name is looked
    // up.
    bool known = head->scope != VarScope::Global || variables.count(head->name) != 0;
    if (known) {
        Dynamic value = eval(head);
        // Follows the path one part at a time: for "a.b.C" it starts with the value of a, reads
        // field b from it, and then C from the result. At the last part end is npos and ends the
        // loop; a null on the way ends it too.
        size_t start = e->name.find('.');
        while (start != std::string::npos && !value.isNull()) {
            size_t end = e->name.find('.', start + 1);
            value =
                getField(value, e->name.substr(start + 1, end == std::string::npos ? end : end - start - 1), e->line);
            start = end;
        }
        // Anything but a class leaves cls null and ends in the error below.
        if (value.isClass()) cls = value.asClass();
    } else {
        cls = Type::resolveClass(e->name);
    }
    // Both checks come before the arguments are evaluated, so a failed new has none of their side
    // effects.
    if (!cls) fail(e->line, "Class not found: " + e->name);
    if (!cls->canCreate()) fail(e->line, "Class " + e->name + " cannot be constructed");
    std::vector<Dynamic> args;
    args.reserve(e->list.size());
    for (const Expr* arg : e->list) args.push_back(eval(arg));
    line_ = e->line;
    static const std::string constructor = "new";
    const Dynamic made(cls);
    ScriptCalling::Member member(made, constructor);
    return cls->create(args);
}

Dynamic Interp::evalForIn(const Expr* e) {
    Dynamic source = eval(e->a);
    const Expr* body = e->c;
    // One pass of any of the loops below; true means stop. The variable is declared anew each
    // time, so a closure made in the body keeps the item of its own pass.
    auto pass = [&](const Dynamic& item) {
        declareLocal(e->local, item);
        eval(body);
        return loopExit();
    };
    switch (source.kind()) {
        case Dynamic::Kind::Array: {
            // By position on the live list, as the language iterates it: items added during the
            // loop are visited, removed ones shift the rest.
            const std::shared_ptr<DynArray>& items = source.arrayPtr();
            for (size_t i = 0; i < items->size(); ++i) {
                // A copy, not a reference: the body may shrink or grow the list and so move or
                // destroy the element.
                Dynamic item = (*items)[i];
                if (pass(item)) break;
            }
            return {};
        }
        case Dynamic::Kind::Map: {
            // A map gives its values, not its keys. They are copied first, so the body may change
            // the map.
            DynArray values;
            for (const auto& [k, v] : source.asMap().entries()) values.push_back(v);
            for (const Dynamic& v : values)
                if (pass(v)) break;
            return {};
        }
        case Dynamic::Kind::Object:
        case Dynamic::Kind::Instance: {
            // A game object's list seen in place, by position as an array is.
            if (Reflect::isList(source)) {
                // The length is asked again before each pass, as the body may change the list.
                for (size_t i = 0; i < Reflect::length(source); ++i)
                    if (pass(Reflect::index(source, static_cast<int>(i)))) break;
                return {};
            }
            Dynamic it = source;
            std::vector<Dynamic> none;
            // An object that has hasNext is used as the iterator itself; one without it is asked
            // for one through its iterator function.
            if (Reflect::field(source, "hasNext").isNull() && Reflect::field(source, "iterator").isFunction())
                it = callField(source, "iterator", none, e->line);
            if (it.isArray()) {
                // A list handed back in place of an iterator is walked as a copy.
                for (const Dynamic& v : DynArray(it.asArray()))
                    if (pass(v)) break;
                return {};
            }
            // Checked once before the loop, so that an object that cannot be iterated gives one
            // clear error.
            if (!Reflect::field(it, "hasNext").isFunction() || !Reflect::field(it, "next").isFunction())
                fail(e->line, "Invalid iterator: " + Std::string(source));
            while (true) {
                // Emptied before each call, because call may have filled it up with nulls to the
                // callee's arity.
                none.clear();
                if (!isTrue(callField(it, "hasNext", none, e->line))) break;
                none.clear();
                Dynamic item = callField(it, "next", none, e->line);
                if (pass(item)) break;
            }
            return {};
        }
        default:
            fail(e->line, "Invalid iterator: " + Std::string(source));
    }
}

Dynamic Interp::eval(const Expr* e) {
    // Each nested expression passes through here, so this one check covers deep trees as well as
    // deep calls.
    checkStack(e->line);
    // The handlers go from the particular to the general. A ScriptError passes unchanged and so
    // keeps the innermost line; other errors get the line of the innermost expression around them.
    try {
        return evalInner(e);
    } catch (const ScriptError&) {
        throw;
    } catch (const ScriptMemory::Exhausted& error) {
        // Fatal, as Lua's own memory error ends a script's call: code that caught it would try again.
        throw ScriptError(e->line, error.what(), true);
    } catch (const std::exception& error) {
        // Errors of the engine's own operations (a write to an unknown field, a bad argument)
        // become errors of the line that asked for them.
        throw ScriptError(e->line, error.what());
    }
}

Dynamic Interp::evalInner(const Expr* e) {
    switch (e->kind) {
        case ExprKind::Const:
            return e->value;
        case ExprKind::Ident:
            switch (e->scope) {
                case VarScope::Local:
                    return readLocal(e->local);
                case VarScope::Upvalue:
                    return *frame_->closure->upvalues[static_cast<size_t>(e->index)];
                case VarScope::Global:
                    return readGlobal(e);
                case VarScope::Self: {
                    // Wraps the running closure in a new function value. The closure does not hold
                    // this value, so no circle arises.
                    std::shared_ptr<Closure> closure = frame_->closure;
                    return Dynamic::function(static_cast<int>(closure->def->params.size()),
                                             [closure](std::vector<Dynamic>& args) -> Dynamic {
                                                 std::shared_ptr<Interp> interp = closure->interp.lock();
                                                 if (!interp) return {};
                                                 return interp->callClosure(closure, args);
                                             });
                }
            }
            return {};
        case ExprKind::Var:
            // Without an initial value the variable is set to null each time the declaration runs,
            // so nothing is left in it from an earlier pass of a loop.
            declareLocal(e->local, e->a ? eval(e->a) : Dynamic());
            return {};
        case ExprKind::Field:
            return getField(eval(e->a), e->name, e->line);
        case ExprKind::Index: {
            // Kept in a variable of its own, because C++ does not fix the order in which the
            // arguments of one call are evaluated.
            Dynamic container = eval(e->a);
            return getIndex(container, eval(e->b), e->line);
        }
        case ExprKind::Call:
            return evalCall(e);
        case ExprKind::New:
            return evalNew(e);
        case ExprKind::Unop: {
            if (e->opcode == Op::Increment || e->opcode == Op::Decrement) return evalIncrement(e);
            Dynamic v = eval(e->a);
            // Since only true counts as true, !null and !0 are both true.
            if (e->opcode == Op::Not) return Dynamic(!isTrue(v));
            if (e->opcode == Op::BitNot) return Dynamic(static_cast<int>(~v.toInt()));
            // Negated in 64 bits: the lowest Int has no positive counterpart and wraps back to
            // itself.
            if (v.isInt()) return Dynamic(static_cast<int>(wrap(-int64_t(v.asInt()))));
            if (v.isFloat()) return Dynamic(-v.asFloat());
            fail(e->line, "Invalid operation: -" + Std::string(v));
        }
        case ExprKind::Binop: {
            // The left side is finished before the right one starts, which a single call
            // expression would not guarantee.
            Dynamic a = eval(e->a);
            return arith(e->opcode, e->op, a, eval(e->b), e->line);
        }
        case ExprKind::Assign:
            return evalAssign(e);
        case ExprKind::And:
            // The right side is evaluated only if the left is true, and the result is a Bool, not
            // one of the operands.
            return Dynamic(isTrue(eval(e->a)) && isTrue(eval(e->b)));
        case ExprKind::Or:
            return Dynamic(isTrue(eval(e->a)) || isTrue(eval(e->b)));
        case ExprKind::Ternary:
        case ExprKind::If:
            if (isTrue(eval(e->a))) return eval(e->b);
            // An if without an else gives null when its condition fails.
            return e->c ? eval(e->c) : Dynamic();
        case ExprKind::While:
            while (isTrue(eval(e->a))) {
                eval(e->b);
                if (loopExit()) break;
            }
            return {};
        case ExprKind::DoWhile:
            do {
                eval(e->b);
                // After a continue the condition is still tested; loopExit has cleared the flow by
                // then, so blocks inside the condition run in full.
                if (loopExit()) break;
            } while (isTrue(eval(e->a)));
            return {};
        case ExprKind::ForRange: {
            // Both bounds are worked out once, before the first pass. 0...3 runs for 0, 1 and 2,
            // and 3...0 not at all.
            int32_t from = eval(e->a).toInt();
            int32_t to = eval(e->b).toInt();
            for (int32_t i = from; i < to; ++i) {
                // The count is kept in i, apart from the script's variable, so an assignment to
                // that variable in the body does not alter the number of passes.
                declareLocal(e->local, Dynamic(static_cast<int>(i)));
                eval(e->c);
                if (loopExit()) break;
            }
            return {};
        }
        case ExprKind::ForIn:
            return evalForIn(e);
        case ExprKind::Break:
            flow_ = Flow::Break;
            return {};
        case ExprKind::Continue:
            flow_ = Flow::Continue;
            return {};
        case ExprKind::Return:
            // The value comes before the flow is set, as a pending Return would stop any block
            // inside the expression after its first statement.
            returned_ = e->a ? eval(e->a) : Dynamic();
            flow_ = Flow::Return;
            return returned_;
        case ExprKind::Throw:
            throw ScriptThrow{eval(e->a), e->line};
        case ExprKind::Try: {
            Frame* frame = frame_;
            Dynamic caught;
            try {
                return eval(e->a);
            } catch (const ScriptThrow& thrown) {
                caught = thrown.value;
            } catch (const ScriptError& error) {
                // Fatal errors, such as too much recursion or spent memory, pass through, so a
                // script cannot catch them and carry on.
                if (error.fatal()) throw;
                // The script catches an engine error as its message text, and its own throw as the
                // very value thrown.
                caught = Dynamic(error.message());
            }
            // The handler runs in the frame the try began in, with no flow pending, and only after
            // the C++ catch has ended.
            frame_ = frame;
            flow_ = Flow::None;
            declareLocal(e->local, caught);
            return eval(e->b);
        }
        case ExprKind::Switch: {
            Dynamic subject = eval(e->a);
            // Cases are tried in order and their values evaluated only until one matches. There is
            // no falling through, and a break in a body stays pending for the loop around the
            // switch.
            for (const SwitchCase& c : e->cases)
                for (const Expr* v : c.values)
                    if (eval(v) == subject) return eval(c.body);
            return e->b ? eval(e->b) : Dynamic();
        }
        case ExprKind::Block:
            return evalBlock(e);
        case ExprKind::ArrayDecl: {
            DynArray items;
            items.reserve(e->list.size());
            for (const Expr* item : e->list) items.push_back(eval(item));
            return Dynamic::array(std::move(items));
        }
        case ExprKind::ObjectDecl: {
            Dynamic o = Dynamic::object();
            for (size_t i = 0; i < e->list.size(); ++i) {
                Dynamic value = eval(e->list[i]);
                // names and list run in parallel: the value at i belongs to the name at i.
                o.asObject().set(e->names[i], std::move(value));
            }
            return o;
        }
        case ExprKind::Function: {
            // The closure is made before its name is declared, so its body cannot find itself
            // through that variable and uses the Self scope.
            Dynamic fn = makeClosure(e);
            // A local function goes into its variable, a named one without a local into the map of
            // names; one without a name is only the value returned.
            if (e->local) declareLocal(e->local, fn);
            else if (!e->name.empty()) variables[e->name] = fn;
            return fn;
        }
        case ExprKind::Interval: {
            // The lower bound is read in a statement of its own, so it is evaluated before the
            // upper one.
            int32_t from = eval(e->a).toInt();
            return intervalIterator(from, eval(e->b).toInt());
        }
    }
    return {};
}

}  // namespace hscript
