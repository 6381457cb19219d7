#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Dynamic.h"

namespace hscript {

struct FunctionDef;

// A local variable of one function. Locals that an inner function reads are kept in cells of
// their own, made afresh each time the declaration runs, so that a closure made in a loop keeps
// the value of its own pass.
struct LocalVar {
    std::string name;
    int slot = 0;
    bool captured = false;
};

// Where a name is found: a slot of the running function, a cell the closure carries, or the
// interpreter's map of names.
// `Self` is a named local function's own name inside its body: the function reaches itself
// without holding the cell it is stored in, which would keep both alive for ever.
enum class VarScope : uint8_t { Local, Upvalue, Global, Self };

enum class ExprKind : uint8_t {
    Const,     // value
    Ident,     // name, scope, index / local
    Var,       // local, a: initial value (may be null)
    Field,     // a.name
    Index,     // a[b]
    Call,      // a(list)
    New,       // name (dotted class path), list: arguments
    Unop,      // op, a; postfix for x++ / x--
    Binop,     // op, a, b
    Assign,    // op ("=" or the compound operator's arithmetic part), a: target, b: value
    And,       // a && b
    Or,        // a || b
    Ternary,   // a ? b : c
    If,        // if (a) b else c
    While,     // while (a) b
    DoWhile,   // do b while (a)
    ForRange,  // for (local in a...b) c
    ForIn,     // for (local in a) c
    Break,
    Continue,
    Return,      // a (may be null)
    Throw,       // a
    Try,         // a: body, local: the caught value, b: handler
    Switch,      // a: subject, cases, b: default (may be null)
    Block,       // list
    ArrayDecl,   // list
    ObjectDecl,  // names, list
    Function,    // function, local when it is a named local function
    Interval,    // a...b outside a for head
};

// Operators, decided once by the parser.
enum class Op : uint8_t {
    None,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    BitAnd,
    BitOr,
    BitXor,
    Shl,
    Shr,
    Ushr,
    Neg,
    Not,
    BitNot,
    Increment,
    Decrement
};

Op opFromText(const std::string& text, bool unary);

struct Expr;

struct SwitchCase {
    std::vector<Expr*> values;
    Expr* body = nullptr;
};

struct Expr {
    ExprKind kind = ExprKind::Const;
    VarScope scope = VarScope::Global;
    bool postfix = false;
    Op opcode = Op::None;
    int line = 1;
    int index = 0;
    std::string op;
    std::string name;
    Dynamic value;
    Expr* a = nullptr;
    Expr* b = nullptr;
    Expr* c = nullptr;
    LocalVar* local = nullptr;
    FunctionDef* function = nullptr;
    std::vector<Expr*> list;
    std::vector<std::string> names;
    std::vector<SwitchCase> cases;
};

// Where a closure takes each of its cells from when it is made: a captured local of the
// function that makes it, or one of that function's own cells.
struct UpvalueSource {
    bool fromLocal = true;
    int index = 0;
};

struct Param {
    std::string name;
    LocalVar* local = nullptr;
    Expr* defaultValue = nullptr;
};

struct FunctionDef {
    std::string name;
    std::vector<Param> params;
    Expr* body = nullptr;
    std::vector<LocalVar*> locals;
    std::vector<UpvalueSource> upvalues;
    std::vector<std::string> upvalueNames;
};

// One parsed text: every node lives as long as the program, which each closure made from it
// keeps alive.
struct Program {
    Expr* root = nullptr;
    FunctionDef* top = nullptr;
    std::deque<Expr> exprs;
    std::deque<FunctionDef> functions;
    std::deque<LocalVar> locals;
};

}  // namespace hscript
