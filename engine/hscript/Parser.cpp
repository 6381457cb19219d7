/*
 * Parses script text into a Program: a tree of Expr nodes, with a FunctionDef per function and
 * names already resolved to slots. ParseRun lexes the whole text, then descends from statements
 * through parseExpr, parseTernary, parseBinary, parseUnary and parsePostfix to parsePrimary, which
 * calls back up for nested blocks, keywords and expressions. The methods share one token cursor
 * and func_, the innermost function being parsed, whose parent links lead outwards. A name is
 * resolved when it is read, so declarations must be recorded in source order. The first error
 * throws ScriptError and ends the parse.
 */
#include "hscript/Parser.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "hscript/Lexer.h"
#include "hscript/ScriptError.h"

namespace hscript {

// The flag is needed because "-" means Neg before an operand and Sub between two.
Op opFromText(const std::string& t, bool unary) {
    if (unary) {
        if (t == "-") return Op::Neg;
        if (t == "!") return Op::Not;
        if (t == "~") return Op::BitNot;
        if (t == "++") return Op::Increment;
        if (t == "--") return Op::Decrement;
        return Op::None;
    }
    static const std::pair<const char*, Op> table[] = {
        {"+", Op::Add},   {"-", Op::Sub},    {"*", Op::Mul},  {"/", Op::Div},  {"%", Op::Mod},   {"==", Op::Eq},
        {"!=", Op::Ne},   {"<", Op::Lt},     {"<=", Op::Le},  {">", Op::Gt},   {">=", Op::Ge},   {"&", Op::BitAnd},
        {"|", Op::BitOr}, {"^", Op::BitXor}, {"<<", Op::Shl}, {">>", Op::Shr}, {">>>", Op::Ushr}};
    for (const auto& [text, op] : table)
        if (t == text) return op;
    // Reached for plain assignment, whose operator text is empty. "&&", "||" and "..." are not in
    // the table because they get node kinds of their own.
    return Op::None;
}

namespace {

// Nesting the parser descends into before it calls the text too deep: each level costs a few
// frames of the parser and, later, of the interpreter.
constexpr int kMaxNesting = 200;

// A higher number binds tighter. Two levels differ from C: "%" stands above "*", so 6 * 7 % 4 is 6
// * 3 = 18, and the bit operators stand above comparisons, so a & 1 == 0 means (a & 1) == 0.
int binaryPrecedence(const std::string& op) {
    if (op == "%") return 10;
    if (op == "*" || op == "/") return 9;
    if (op == "+" || op == "-") return 8;
    if (op == "<<" || op == ">>" || op == ">>>") return 7;
    if (op == "|" || op == "&" || op == "^") return 6;
    if (op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=") return 5;
    if (op == "...") return 4;
    if (op == "&&") return 3;
    if (op == "||") return 2;
    // Not a binary operator. This ends the loop in parseBinary and leaves "=", "+=" and the like
    // for parseExpr.
    return -1;
}

bool isAssignOp(const std::string& op) {
    return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=" || op == "&=" ||
           op == "|=" || op == "^=" || op == "<<=" || op == ">>=" || op == ">>>=";
}

// The lexer does not mark keywords, so places that take a new name or a variable ask here. Field
// names after a dot and record keys do not, so a.default is accepted.
bool isKeyword(const std::string& name) {
    static const char* const words[] = {"var",     "final",    "if",     "else",  "while", "do",    "for",    "in",
                                        "break",   "continue", "return", "throw", "try",   "catch", "switch", "case",
                                        "default", "function", "new",    "cast",  "true",  "false", "null"};
    for (const char* w : words)
        if (name == w) return true;
    return false;
}

// What is known of one function while its text is being read. It lives on the stack of the method
// that parses the function, and `parent` is the function around it, null for the top level.
struct FuncState {
    FunctionDef* def = nullptr;
    FuncState* parent = nullptr;
    // One list per open scope, innermost last. Leaving a scope only hides its names; the variables
    // stay in def->locals.
    std::vector<std::vector<LocalVar*>> blocks;
    // A named local function's own name, reached as itself inside its body.
    std::string selfName;
    // Loops open at this point in this function. A nested function starts again at 0, so it cannot
    // break out of a loop around it.
    int loops = 0;
};

// One parse of one text, used once: run() hands the program over at the end.
class ParseRun {
public:
    // The whole text is lexed before parsing begins, so a bad character near the end is reported
    // ahead of a syntax error near the start.
    ParseRun(std::string_view code, int line, bool allowTypes)
        : tokens_(Lexer::tokenize(code, line)), allowTypes_(allowTypes), program_(std::make_shared<Program>()) {}

    std::shared_ptr<Program> run() {
        // The text outside any function is itself treated as a function, so its variables get
        // slots and inner functions can capture them.
        FunctionDef* top = &program_->functions.emplace_back();
        program_->top = top;
        FuncState fs;
        fs.def = top;
        fs.blocks.emplace_back();
        // Points at a local of this method, so it is valid only until run() returns.
        func_ = &fs;
        Expr* block = node(ExprKind::Block, peek().line);
        parseStatements(block, true);
        program_->root = block;
        return std::move(program_);
    }

private:
    // ---- tokens ----

    const Token& peek(size_t ahead = 0) const {
        // The list ends with Eof, so looking too far ahead keeps giving Eof.
        size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    // The same token as peek(), but open to change; closeAngle() needs that to shorten a token in
    // place.
    Token& current() { return tokens_[pos_ < tokens_.size() ? pos_ : tokens_.size() - 1]; }
    Token next() {
        Token t = peek();
        // Set for each token consumed, so after a statement it tells whether the statement's last
        // token was "}".
        lastWasBrace_ = t.kind == TokenKind::BrClose;
        // The cursor does not move past Eof, so repeated calls at the end return Eof again.
        if (pos_ + 1 < tokens_.size() || t.kind != TokenKind::Eof) ++pos_;
        return t;
    }
    bool isOp(const char* op, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Op && t.text == op;
    }
    bool isIdent(const char* name, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Ident && t.text == name;
    }
    bool is(TokenKind kind, size_t ahead = 0) const { return peek(ahead).kind == kind; }

    // Does not return, which lets callers use it as the last branch without giving a value.
    [[noreturn]] void unexpected(const Token& t) {
        if (t.kind == TokenKind::Eof) throw ScriptError(t.line, "Unexpected end of file");
        throw ScriptError(t.line, "Unexpected token: \"" + Lexer::describe(t) + "\"");
    }
    Token expect(TokenKind kind) {
        if (!is(kind)) unexpected(peek());
        return next();
    }
    void expectIdent(const char* word) {
        if (!isIdent(word)) unexpected(peek());
        next();
    }
    // For names being declared, and for the first part of a class name after "new"; keywords are
    // refused.
    std::string identName() {
        const Token& t = peek();
        if (t.kind != TokenKind::Ident || isKeyword(t.text)) unexpected(t);
        return next().text;
    }

    // ---- nodes and names ----

    Expr* node(ExprKind kind, int line) {
        // The program owns the nodes and the tree links them by raw pointer, so `exprs` has to
        // keep its elements in place as it grows.
        Expr* e = &program_->exprs.emplace_back();
        e->kind = kind;
        e->line = line;
        return e;
    }

    // Counts one level for as long as it is in scope. One pair of parentheses costs three, in
    // parseExpr, parseUnary and parsePrimary: a statement holding a constant in 65 pairs reaches 1
    // + 3 * 66 = 199 and passes, and 66 pairs go over 200.
    struct Nest {
        explicit Nest(ParseRun& run) : run_(run) {
            if (++run_.nesting_ > kMaxNesting) throw ScriptError(run_.peek().line, "Too deeply nested", true);
        }
        ~Nest() { --run_.nesting_; }
        ParseRun& run_;
    };

    // Adds a variable to the innermost scope and shows it to whatever is read next.
    LocalVar* declare(const std::string& name) {
        LocalVar* l = &program_->locals.emplace_back();
        l->name = name;
        // Slots count up through the whole function and are not reused when a scope closes: in
        // `var a; { var b; } var c;` they are 0, 1 and 2.
        l->slot = static_cast<int>(func_->def->locals.size());
        func_->def->locals.push_back(l);
        func_->blocks.back().push_back(l);
        return l;
    }

    // Searches from the innermost scope outwards and from the newest name back, so a redeclared
    // name hides the earlier one.
    static LocalVar* findLocal(FuncState* fs, const std::string& name) {
        for (auto b = fs->blocks.rbegin(); b != fs->blocks.rend(); ++b)
            for (auto l = b->rbegin(); l != b->rend(); ++l)
                if ((*l)->name == name) return *l;
        return nullptr;
    }

    // Returns the position in this function's own upvalue list. A source already listed is reused,
    // so a variable read many times takes one entry.
    static int addUpvalue(FuncState* fs, bool fromLocal, int index, const std::string& name) {
        std::vector<UpvalueSource>& ups = fs->def->upvalues;
        for (size_t i = 0; i < ups.size(); ++i)
            if (ups[i].fromLocal == fromLocal && ups[i].index == index) return static_cast<int>(i);
        ups.push_back({fromLocal, index});
        fs->def->upvalueNames.push_back(name);
        return static_cast<int>(ups.size() - 1);
    }

    // Finds a name in the enclosing functions and passes it inwards one function at a time. If h
    // is inside g inside f and uses x from f's slot 0, then g records {true, 0}, h records {false,
    // 0}, and h's index is 0. Returns -1 when no enclosing function declares it.
    static int resolveUpvalue(FuncState* fs, const std::string& name) {
        if (!fs->parent) return -1;
        if (LocalVar* l = findLocal(fs->parent, name)) {
            // The variable's own function sees from this flag that an inner function also uses it.
            l->captured = true;
            return addUpvalue(fs, true, l->slot, name);
        }
        // Going outwards first makes sure that the parent has an entry for this one to refer to.
        int outer = resolveUpvalue(fs->parent, name);
        if (outer < 0) return -1;
        return addUpvalue(fs, false, outer, name);
    }

    // Resolves in a fixed order: a local of this function, the function's own name, a variable of
    // an enclosing function, then global. A parameter named like its function therefore hides the
    // function.
    Expr* ident(const std::string& name, int line) {
        Expr* e = node(ExprKind::Ident, line);
        e->name = name;
        if (LocalVar* l = findLocal(func_, name)) {
            e->scope = VarScope::Local;
            e->local = l;
            e->index = l->slot;
        } else if (!func_->selfName.empty() && func_->selfName == name) {
            e->scope = VarScope::Self;
        } else if (int up = resolveUpvalue(func_, name); up >= 0) {
            e->scope = VarScope::Upvalue;
            e->index = up;
        } else {
            // Not an error while parsing: the name may be one that the interpreter knows when the
            // script runs.
            e->scope = VarScope::Global;
        }
        return e;
    }

    // ---- types, read and dropped ----

    void typeColon() {
        // Where types are not allowed, the colon itself is the unexpected token. Type parameters
        // after "new" and the type in cast(e, T) do not come through here and are read either way.
        if (!allowTypes_) unexpected(peek());
        next();
        skipType();
    }

    // Takes one ">" off the front of whatever token holds it. In `x:Array<Int>= y` the token ">="
    // becomes "=", which then starts the initial value.
    void closeAngle() {
        Token& t = current();
        if (t.kind != TokenKind::Op || t.text.empty() || t.text[0] != '>') unexpected(t);
        // `Array<Array<Int>>` arrives as one ">>" token.
        if (t.text == ">") next();
        else t.text.erase(0, 1);
    }

    // Reads a type and builds nothing from it, so types have no effect on the program. Arrows
    // chain, as in Int->Int->Void.
    void skipType() {
        Nest nest(*this);
        skipTypeAtom();
        while (isOp("->")) {
            next();
            skipTypeAtom();
        }
    }

    // One type without arrows: a type in parentheses, possibly empty; a record type in braces; or
    // a dotted name with optional type parameters.
    void skipTypeAtom() {
        if (is(TokenKind::POpen)) {
            next();
            if (!is(TokenKind::PClose)) skipType();
            expect(TokenKind::PClose);
            return;
        }
        if (is(TokenKind::BrOpen)) {
            next();
            while (!is(TokenKind::BrClose)) {
                // The question mark and the var or final before a field name are optional and are
                // dropped with the rest.
                if (is(TokenKind::Question)) next();
                if (isIdent("var") || isIdent("final")) next();
                expect(TokenKind::Ident);
                expect(TokenKind::Colon);
                skipType();
                if (is(TokenKind::Comma) || is(TokenKind::Semicolon)) next();
                else if (!is(TokenKind::BrClose)) unexpected(peek());
            }
            next();
            return;
        }
        if (is(TokenKind::Question)) next();
        expect(TokenKind::Ident);
        while (is(TokenKind::Dot)) {
            next();
            expect(TokenKind::Ident);
        }
        if (isOp("<")) {
            next();
            while (true) {
                skipType();
                if (is(TokenKind::Comma)) {
                    next();
                    continue;
                }
                closeAngle();
                break;
            }
        }
    }

    // ---- statements ----

    // Statements up to the closing brace (or the end of the text at the top). A statement that
    // ends with a brace needs no semicolon; one is not needed before the closing brace either.
    void parseStatements(Expr* block, bool top) {
        while (true) {
            // The end token is left in place; the caller consumes it.
            if (top ? is(TokenKind::Eof) : is(TokenKind::BrClose)) break;
            if (is(TokenKind::Semicolon)) {
                next();
                continue;
            }
            if (!top && is(TokenKind::Eof)) unexpected(peek());
            Expr* e = parseStatement();
            block->list.push_back(e);
            // A semicolon belongs to the list and not to the statement. That is why statement
            // parsers leave it alone unless a word such as "else" follows.
            if (is(TokenKind::Semicolon)) next();
            else if (lastWasBrace_) continue;
            else if (!(top ? is(TokenKind::Eof) : is(TokenKind::BrClose))) unexpected(peek());
        }
    }

    Expr* parseBlock() {
        Nest nest(*this);
        Token open = expect(TokenKind::BrOpen);
        Expr* block = node(ExprKind::Block, open.line);
        // The scope is opened around the statements only, so names declared in the block are gone
        // by the time the closing brace is read.
        func_->blocks.emplace_back();
        parseStatements(block, false);
        func_->blocks.pop_back();
        expect(TokenKind::BrClose);
        return block;
    }

    // `{name: ...` opens a record even where a statement starts; `{}` is an empty record only
    // where a value is expected, and an empty block elsewhere (`function() {}`).
    bool recordAhead(bool emptyIsRecord = true) const {
        // Called with the cursor on the opening brace. {a: 1} and {"a": 1} are records and {a; b}
        // is a block, decided by the two tokens after the brace.
        return (emptyIsRecord && is(TokenKind::BrClose, 1)) ||
               ((peek(1).kind == TokenKind::Ident || (peek(1).kind == TokenKind::Const && peek(1).value.isString())) &&
                is(TokenKind::Colon, 2));
    }

    // Statements that start with a control word are taken here and not through parseExpr.
    // Otherwise a line starting with "(" or "[" after `if (a) { b; }` would be read as a call or
    // an index on the result.
    Expr* parseStatement() {
        Nest nest(*this);
        if (is(TokenKind::BrOpen) && !recordAhead(false)) return parseBlock();
        if (peek().kind == TokenKind::Ident) {
            const std::string& w = peek().text;
            if (w == "if" || w == "while" || w == "do" || w == "for" || w == "switch" || w == "try" ||
                (w == "function" && peek(1).kind == TokenKind::Ident))
                return parseKeyword();
        }
        return parseExpr();
    }

    // A branch or loop body: a statement in a scope of its own.
    Expr* parseBody() {
        // Even a body without braces gets a scope, so `if (a) var x = 1;` does not show x to the
        // lines after it.
        func_->blocks.emplace_back();
        Expr* e = parseStatement();
        func_->blocks.pop_back();
        return e;
    }

    // Reads one or more comma-separated variables. A single one gives a Var node; several are
    // gathered in a Block.
    Expr* parseVar() {
        int line = next().line;
        Expr* block = nullptr;
        Expr* first = nullptr;
        while (true) {
            int at = peek().line;
            std::string name = identName();
            if (is(TokenKind::Colon)) typeColon();
            Expr* init = nullptr;
            if (isOp("=")) {
                next();
                init = parseExpr();
            }
            Expr* v = node(ExprKind::Var, at);
            v->a = init;
            // Declared after the initial value is read, so in `var x = x` the right-hand x is the
            // outer one. A function given as that value cannot see the new name either.
            v->local = declare(name);
            v->name = name;
            if (!first) {
                first = v;
            } else {
                if (!block) {
                    // Made only when a second variable appears. No scope is pushed for this Block,
                    // so its names stay visible to the statements that follow.
                    block = node(ExprKind::Block, line);
                    block->list.push_back(first);
                }
                block->list.push_back(v);
            }
            if (!is(TokenKind::Comma)) break;
            next();
        }
        return block ? block : first;
    }

    // Parses named and anonymous functions. The parts are read with func_ switched to a fresh
    // FuncState, which is what lets names from outside be recognised as upvalues.
    Expr* parseFunction() {
        Token kw = next();
        std::string name;
        if (peek().kind == TokenKind::Ident && !isKeyword(peek().text)) name = next().text;
        Expr* e = node(ExprKind::Function, kw.line);
        e->name = name;
        // A named function inside another function is a local of it; at the top it is a name of
        // the interpreter, so that later code (and later calls) can reach it.
        if (!name.empty() && func_->parent) e->local = declare(name);
        FunctionDef* def = &program_->functions.emplace_back();
        def->name = name;
        e->function = def;

        FuncState fs;
        fs.def = def;
        fs.parent = func_;
        fs.blocks.emplace_back();
        // Inside the body the name then resolves to Self, with no upvalue needed for a function to
        // call itself.
        if (e->local) fs.selfName = name;
        // Restored at the end, since `fs` is gone once this method returns.
        FuncState* outer = func_;
        func_ = &fs;
        expect(TokenKind::POpen);
        while (!is(TokenKind::PClose)) {
            if (is(TokenKind::Question)) next();
            Param p;
            p.name = identName();
            if (is(TokenKind::Colon)) typeColon();
            if (isOp("=")) {
                next();
                p.defaultValue = parseExpr();
            }
            // Declared after its default value, so in function(a, b = a) the default can use a,
            // but a default cannot refer to its own parameter.
            p.local = declare(p.name);
            def->params.push_back(std::move(p));
            if (!is(TokenKind::Comma)) break;
            next();
        }
        expect(TokenKind::PClose);
        if (is(TokenKind::Colon)) typeColon();
        // Any statement will do as the body, so function(x) return x + 1 works without braces. An
        // empty {} is a block here, not a record.
        def->body = parseStatement();
        func_ = outer;
        return e;
    }

    // Handles every construct that starts with a control word. It is reached from parseStatement
    // and from parsePrimary, so these also work as values, as in x = if (a) 1 else 2.
    Expr* parseKeyword() {
        Nest nest(*this);
        const Token& t = peek();
        const std::string w = t.text;
        int line = t.line;
        if (w == "var" || w == "final") return parseVar();
        if (w == "function") return parseFunction();
        if (w == "if") {
            next();
            expect(TokenKind::POpen);
            Expr* e = node(ExprKind::If, line);
            e->a = parseExpr();
            expect(TokenKind::PClose);
            e->b = parseBody();
            // Takes the semicolon of `if (a) b; else c` only when "else" follows. Otherwise it is
            // left to end the whole statement.
            if (is(TokenKind::Semicolon) && isIdent("else", 1)) next();
            if (isIdent("else")) {
                next();
                e->c = parseBody();
            }
            return e;
        }
        if (w == "while") {
            next();
            expect(TokenKind::POpen);
            Expr* e = node(ExprKind::While, line);
            e->a = parseExpr();
            expect(TokenKind::PClose);
            // Counted for the body only, so a break written inside the condition does not belong
            // to this loop.
            ++func_->loops;
            e->b = parseBody();
            --func_->loops;
            return e;
        }
        if (w == "do") {
            next();
            Expr* e = node(ExprKind::DoWhile, line);
            ++func_->loops;
            e->b = parseBody();
            --func_->loops;
            // Allows `do x(); while (y)`, where the semicolon ends the body and not the loop.
            if (is(TokenKind::Semicolon) && isIdent("while", 1)) next();
            expectIdent("while");
            expect(TokenKind::POpen);
            e->a = parseExpr();
            expect(TokenKind::PClose);
            return e;
        }
        if (w == "for") {
            next();
            expect(TokenKind::POpen);
            std::string name = identName();
            expectIdent("in");
            // Read before the loop variable is declared, so in `for (x in x)` the second x is the
            // outer one.
            Expr* iter = parseExpr();
            expect(TokenKind::PClose);
            Expr* e;
            // `0...n` becomes ForRange with both bounds taken out of the Interval; anything else
            // is looped over as a value. Parentheses make no node, so (0...n) is a range too.
            if (iter->kind == ExprKind::Interval) {
                e = node(ExprKind::ForRange, line);
                e->a = iter->a;
                e->b = iter->b;
            } else {
                e = node(ExprKind::ForIn, line);
                e->a = iter;
            }
            // This scope holds the loop variable. The body uses parseStatement because parseBody
            // would only add another scope.
            func_->blocks.emplace_back();
            e->local = declare(name);
            ++func_->loops;
            e->c = parseStatement();
            --func_->loops;
            func_->blocks.pop_back();
            return e;
        }
        if (w == "break" || w == "continue") {
            next();
            // Only loops raise the count. A break in a switch belongs to the loop around it, and
            // without one it is an error.
            if (func_->loops == 0)
                throw ScriptError(line, w == "break" ? "Break outside a loop" : "Continue outside a loop");
            return node(w == "break" ? ExprKind::Break : ExprKind::Continue, line);
        }
        if (w == "return") {
            next();
            Expr* e = node(ExprKind::Return, line);
            // A line break does not end a return: an expression on the next line is taken as its
            // value.
            if (!is(TokenKind::Semicolon) && !is(TokenKind::BrClose) && !is(TokenKind::Eof)) e->a = parseExpr();
            return e;
        }
        if (w == "throw") {
            next();
            Expr* e = node(ExprKind::Throw, line);
            e->a = parseExpr();
            return e;
        }
        if (w == "try") {
            next();
            Expr* e = node(ExprKind::Try, line);
            e->a = parseBody();
            // Allows `try x(); catch (e) y()`, where the semicolon ends the tried statement.
            if (is(TokenKind::Semicolon) && isIdent("catch", 1)) next();
            expectIdent("catch");
            bool first = true;
            while (true) {
                expect(TokenKind::POpen);
                std::string name = identName();
                if (is(TokenKind::Colon)) typeColon();
                expect(TokenKind::PClose);
                // The error variable lives in the scope of its handler, so several handlers can
                // use the same name.
                func_->blocks.emplace_back();
                LocalVar* l = declare(name);
                Expr* handler = parseStatement();
                func_->blocks.pop_back();
                // The caught value's type is not checked, so the first handler takes every error.
                if (first) {
                    // Later handlers are still parsed, so mistakes in them are reported, but their
                    // trees are not linked to the Try node.
                    e->local = l;
                    e->b = handler;
                    first = false;
                }
                if (!isIdent("catch")) break;
                next();
            }
            return e;
        }
        if (w == "switch") {
            next();
            Expr* e = node(ExprKind::Switch, line);
            // The parentheses around the value are just part of an expression, so `switch x {`
            // works too.
            e->a = parseExpr();
            expect(TokenKind::BrOpen);
            while (!is(TokenKind::BrClose)) {
                if (isIdent("case")) {
                    next();
                    SwitchCase c;
                    // `case 1, 2:` gives one SwitchCase with two values and a shared body.
                    while (true) {
                        c.values.push_back(parseExpr());
                        if (!is(TokenKind::Comma)) break;
                        next();
                    }
                    expect(TokenKind::Colon);
                    c.body = parseCaseBody();
                    e->cases.push_back(std::move(c));
                } else if (isIdent("default")) {
                    next();
                    expect(TokenKind::Colon);
                    // Kept apart from `cases`, so its place among the cases is not recorded.
                    e->b = parseCaseBody();
                } else {
                    unexpected(peek());
                }
            }
            next();
            return e;
        }
        unexpected(t);
    }

    // Has its own loop because a case has no closing brace: it ends at the next "case" or
    // "default" or at the brace of the switch, and leaves that token for the caller. Each case
    // gets its own scope.
    Expr* parseCaseBody() {
        Expr* block = node(ExprKind::Block, peek().line);
        func_->blocks.emplace_back();
        while (!is(TokenKind::BrClose) && !isIdent("case") && !isIdent("default")) {
            if (is(TokenKind::Semicolon)) {
                next();
                continue;
            }
            if (is(TokenKind::Eof)) unexpected(peek());
            block->list.push_back(parseStatement());
            if (is(TokenKind::Semicolon)) next();
            else if (!lastWasBrace_ && !is(TokenKind::BrClose) && !isIdent("case") && !isIdent("default"))
                unexpected(peek());
        }
        func_->blocks.pop_back();
        return block;
    }

    // ---- expressions ----

    Expr* parseExpr() {
        Nest nest(*this);
        Expr* lhs = parseTernary();
        if (peek().kind == TokenKind::Op && isAssignOp(peek().text)) {
            Token op = next();
            // Only a variable, a field or an indexed element can be assigned to. `a + b = c`
            // arrives with a Binop on the left and is refused.
            if (lhs->kind != ExprKind::Ident && lhs->kind != ExprKind::Field && lhs->kind != ExprKind::Index)
                throw ScriptError(op.line, "Invalid assignment");
            // A local function's own name is not a variable inside its body, so there is nothing
            // to store into.
            if (lhs->kind == ExprKind::Ident && lhs->scope == VarScope::Self)
                throw ScriptError(op.line, "Invalid assignment");
            Expr* e = node(ExprKind::Assign, op.line);
            // Holds the operator without its "=": "+=" gives "+" and Add, ">>>=" gives ">>>" and
            // Ushr, and plain "=" gives an empty string and None.
            e->op = op.text == "=" ? std::string() : op.text.substr(0, op.text.size() - 1);
            e->opcode = opFromText(e->op, false);
            e->a = lhs;
            // Calling parseExpr again makes assignment group from the right: a = b = 3 sets a to
            // the result of b = 3.
            e->b = parseExpr();
            return e;
        }
        return lhs;
    }

    Expr* parseTernary() {
        Expr* cond = parseBinary(0);
        if (!is(TokenKind::Question)) return cond;
        Token q = next();
        Expr* e = node(ExprKind::Ternary, q.line);
        e->a = cond;
        e->b = parseExpr();
        expect(TokenKind::Colon);
        // The last part takes a full expression, so a ? b : c ? d : e groups as a ? b : (c ? d :
        // e).
        e->c = parseExpr();
        return e;
    }

    // Reads operators of at least minPrec and leaves weaker ones to the caller.
    Expr* parseBinary(int minPrec) {
        Expr* lhs = parseUnary();
        while (peek().kind == TokenKind::Op) {
            int prec = binaryPrecedence(peek().text);
            if (prec < 0 || prec < minPrec) break;
            Token op = next();
            Nest nest(*this);
            // One level higher, so an equal operator returns to this loop and groups from the
            // left. For a - b - c the right side stops at b, and the next turn subtracts c from (a
            // - b). For a + b * c it takes b * c whole.
            Expr* rhs = parseBinary(prec + 1);
            Expr* e;
            if (op.text == "&&") e = node(ExprKind::And, op.line);
            else if (op.text == "||") e = node(ExprKind::Or, op.line);
            else if (op.text == "...") e = node(ExprKind::Interval, op.line);
            else {
                e = node(ExprKind::Binop, op.line);
                e->op = op.text;
                e->opcode = opFromText(op.text, false);
            }
            e->a = lhs;
            e->b = rhs;
            lhs = e;
        }
        return lhs;
    }

    // Prefix operators apply to the operand with its postfix parts, so -a.b negates the field and
    // !f(x) negates the result of the call.
    Expr* parseUnary() {
        Nest nest(*this);
        const Token& t = peek();
        if (t.kind == TokenKind::Op &&
            (t.text == "-" || t.text == "!" || t.text == "~" || t.text == "++" || t.text == "--")) {
            Token op = next();
            Expr* operand = parseUnary();
            // A minus before a number is folded into the constant, so -5 is one Const node and -
            // -5 folds twice to 5.
            if (op.text == "-" && operand->kind == ExprKind::Const && operand->value.isNumber()) {
                // The smallest int has no positive counterpart, so -0x80000000, whose literal is
                // already -2147483648, becomes the float 2147483648.
                if (operand->value.isInt() && operand->value.asInt() != INT32_MIN)
                    operand->value = Dynamic(-operand->value.asInt());
                else operand->value = Dynamic(-operand->value.toFloat());
                return operand;
            }
            if ((op.text == "++" || op.text == "--") && operand->kind != ExprKind::Ident &&
                operand->kind != ExprKind::Field && operand->kind != ExprKind::Index)
                throw ScriptError(op.line, "Invalid assignment");
            Expr* e = node(ExprKind::Unop, op.line);
            e->op = op.text;
            e->opcode = opFromText(op.text, true);
            e->a = operand;
            return e;
        }
        // `cast x` is the same as x: the word is dropped and no node is made. With a parenthesis
        // after it, parsePrimary reads it, so that the type can be skipped.
        if (t.kind == TokenKind::Ident && t.text == "cast" && !is(TokenKind::POpen, 1)) {
            next();
            return parseUnary();
        }
        return parsePostfix(parsePrimary());
    }

    // Wraps the expression once per suffix, so a.b(c)[d] becomes an Index of a Call of a Field of
    // a.
    Expr* parsePostfix(Expr* e) {
        while (true) {
            const Token& t = peek();
            if (t.kind == TokenKind::Dot) {
                int line = next().line;
                const Token& f = peek();
                // Only the kind is checked, so keywords are allowed as field names.
                if (f.kind != TokenKind::Ident) unexpected(f);
                Expr* fe = node(ExprKind::Field, line);
                fe->name = next().text;
                fe->a = e;
                e = fe;
            } else if (t.kind == TokenKind::POpen) {
                int line = next().line;
                Expr* call = node(ExprKind::Call, line);
                call->a = e;
                parseArguments(call->list);
                e = call;
            } else if (t.kind == TokenKind::BkOpen) {
                int line = next().line;
                Expr* ie = node(ExprKind::Index, line);
                ie->a = e;
                ie->b = parseExpr();
                expect(TokenKind::BkClose);
                e = ie;
            } else if (t.kind == TokenKind::Op && (t.text == "++" || t.text == "--")) {
                // The operator is left in place because it may start the next statement: after
                // `var r = {a: 1}` a line with `++i` needs no semicolon. In other places the
                // caller reports it as unexpected.
                if (e->kind != ExprKind::Ident && e->kind != ExprKind::Field && e->kind != ExprKind::Index) return e;
                if (e->kind == ExprKind::Ident && e->scope == VarScope::Self) return e;
                Token op = next();
                Expr* u = node(ExprKind::Unop, op.line);
                u->op = op.text;
                u->opcode = opFromText(op.text, true);
                u->postfix = true;
                u->a = e;
                e = u;
            } else {
                return e;
            }
        }
    }

    // After the opening parenthesis, through the closing one.
    void parseArguments(std::vector<Expr*>& out) {
        // The closing parenthesis is tested again after each comma, so f(1, 2,) is accepted.
        // Arrays and records work the same way.
        while (!is(TokenKind::PClose)) {
            out.push_back(parseExpr());
            if (!is(TokenKind::Comma)) break;
            next();
        }
        expect(TokenKind::PClose);
    }

    // Reads the smallest unit of an expression. parsePostfix adds what follows it.
    Expr* parsePrimary() {
        Nest nest(*this);
        const Token& t = peek();
        switch (t.kind) {
            case TokenKind::Const: {
                Expr* e = node(ExprKind::Const, t.line);
                e->value = next().value;
                return e;
            }
            case TokenKind::POpen: {
                next();
                Expr* e = parseExpr();
                // `(x : Int)` gives x; the type is dropped.
                if (is(TokenKind::Colon)) typeColon();
                expect(TokenKind::PClose);
                return e;
            }
            case TokenKind::BkOpen: {
                Expr* e = node(ExprKind::ArrayDecl, next().line);
                while (!is(TokenKind::BkClose)) {
                    e->list.push_back(parseExpr());
                    if (!is(TokenKind::Comma)) break;
                    next();
                }
                expect(TokenKind::BkClose);
                return e;
            }
            case TokenKind::BrOpen: {
                // An empty {} is a record here, since a value is expected. Other braces without a
                // key and colon open a block.
                if (!recordAhead()) return parseBlock();
                Expr* e = node(ExprKind::ObjectDecl, next().line);
                while (!is(TokenKind::BrClose)) {
                    const Token& k = peek();
                    // names and list grow in step: names[i] is the key of list[i].
                    if (k.kind == TokenKind::Ident) e->names.push_back(next().text);
                    else if (k.kind == TokenKind::Const && k.value.isString())
                        e->names.push_back(next().value.asString());
                    else unexpected(k);
                    expect(TokenKind::Colon);
                    e->list.push_back(parseExpr());
                    if (!is(TokenKind::Comma)) break;
                    next();
                }
                expect(TokenKind::BrClose);
                return e;
            }
            case TokenKind::Ident: {
                const std::string& w = t.text;
                // Tested before isKeyword(), which also knows these words and would lead to an
                // error below.
                if (w == "true" || w == "false" || w == "null") {
                    Expr* e = node(ExprKind::Const, t.line);
                    e->value = w == "null" ? Dynamic() : Dynamic(w == "true");
                    next();
                    return e;
                }
                if (w == "new") {
                    int line = next().line;
                    Expr* e = node(ExprKind::New, line);
                    e->name = identName();
                    while (is(TokenKind::Dot)) {
                        next();
                        // For `new a.b.C(1)` the name becomes "a.b.C" and the argument list holds
                        // the 1.
                        e->name += "." + expect(TokenKind::Ident).text;
                    }
                    if (isOp("<")) {
                        next();
                        while (true) {
                            skipType();
                            if (is(TokenKind::Comma)) {
                                next();
                                continue;
                            }
                            closeAngle();
                            break;
                        }
                    }
                    // Only the first part is resolved as a name, so it can be a local, an upvalue
                    // or a global. Without a dot find() gives npos and the whole name is used.
                    std::string head = e->name.substr(0, e->name.find('.'));
                    e->a = ident(head, line);
                    expect(TokenKind::POpen);
                    parseArguments(e->list);
                    return e;
                }
                if (w == "cast") {
                    next();
                    expect(TokenKind::POpen);
                    Expr* e = parseExpr();
                    if (is(TokenKind::Comma)) {
                        next();
                        skipType();
                    }
                    expect(TokenKind::PClose);
                    return e;
                }
                if (isKeyword(w)) {
                    // Words that can start a construct are parsed as expressions; the others, such
                    // as "else", "in" or "case", cannot start a value.
                    if (w == "var" || w == "final" || w == "if" || w == "while" || w == "do" || w == "for" ||
                        w == "break" || w == "continue" || w == "return" || w == "throw" || w == "try" ||
                        w == "switch" || w == "function")
                        return parseKeyword();
                    unexpected(t);
                }
                int line = t.line;
                return ident(next().text, line);
            }
            default:
                unexpected(t);
        }
    }

    // Not resized after construction, so references from peek() stay good across next().
    // closeAngle() is the one place that alters a token.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    bool allowTypes_;
    // Describes the last token consumed, not the one ahead.
    bool lastWasBrace_ = false;
    int nesting_ = 0;
    // Innermost function being parsed. Declarations go to it and name lookups start from it.
    FuncState* func_ = nullptr;
    std::shared_ptr<Program> program_;
};

}  // namespace

std::shared_ptr<Program> Parser::parseString(std::string_view code) {
    // A new ParseRun for each call, so cursor, scopes and nesting start afresh and nothing is left
    // over from an earlier parse that threw.
    std::shared_ptr<Program> program = ParseRun(code, line, allowTypes).run();
    return program;
}

}  // namespace hscript
