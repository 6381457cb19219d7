#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RhymbaLuaHost.h"
#include "core/ClassInfo.h"

// docs/scripting.md is the scripting reference mod authors write from: it is held here to the
// host's own table, so a function added without its line (or a line left for a function that is
// gone) fails, and to the argument reads and defaults of the host functions' code, the hooks the
// game raises and the globals it sets.
namespace {

std::string readText(const std::string& relative) {
    std::ifstream in(std::string(GRIMTUNE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of one "## " section of the reference.
std::vector<std::string> section(const std::string& doc, const std::string& heading) {
    std::istringstream in(doc);
    std::vector<std::string> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inside = line == "## " + heading;
        else if (inside) out.push_back(line);
    }
    return out;
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return out;
}

// Table rows whose first cell is one name in backticks, by that name.
std::map<std::string, std::vector<std::string>> rowsByName(const std::vector<std::string>& lines) {
    std::map<std::string, std::vector<std::string>> rows;
    static const std::regex NAMED(R"(^`([A-Za-z_][A-Za-z_0-9]*)`$)");
    for (const std::string& line : lines) {
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> row = cells(line);
        std::smatch name;
        if (!row.empty() && std::regex_match(row[0], name, NAMED)) rows[name[1]] = row;
    }
    return rows;
}

struct Argument {
    std::string name;
    std::string kind;
    std::optional<std::string> fallback;
};

// "tag: text, loop: Boolean = true" as the reference writes argument lists; "none" is no argument.
std::optional<std::vector<Argument>> arguments(const std::string& cell) {
    std::vector<Argument> out;
    if (cell == "none") return out;
    static const std::regex ONE(
        R"(^([A-Za-z][A-Za-z0-9]*): (text|integer|number|Boolean|colour|list|any)(?: = (.+))?$)");
    std::istringstream in(cell);
    for (std::string piece; std::getline(in, piece, ',');) {
        if (!piece.empty() && piece[0] == ' ') piece.erase(0, 1);
        std::smatch m;
        if (!std::regex_match(piece, m, ONE)) return std::nullopt;
        out.push_back({m[1], m[2], m[3].matched ? std::optional<std::string>(m[3]) : std::nullopt});
    }
    return out;
}

// The body of `Dynamic name(HostCall& call)` in the host function files, or "" when it is not
// written out there.
std::string hostBody(const std::string& sources, const std::string& name) {
    const std::string head = "Dynamic " + name + "(HostCall& call) {";
    const size_t start = sources.find(head);
    if (start == std::string::npos) return "";
    int depth = 0;
    for (size_t i = start + head.size() - 1; i < sources.size(); ++i) {
        if (sources[i] == '{') ++depth;
        if (sources[i] == '}' && --depth == 0) return sources.substr(start, i - start + 1);
    }
    return "";
}

std::string hostSources() {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GRIMTUNE_SOURCE_DIR) + "/source")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("RhymbaLua", 0) == 0 && entry.path().extension() == ".cpp")
            all += readText("source/" + file) + "\n";
    }
    return all;
}

// Every match of the pattern's first group in the text.
std::set<std::string> matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

}  // namespace

TEST(ScriptingReference, IsLinkedFromTheGuideAndTheReadme) {
    EXPECT_NE(readText("docs/modding.md").find("(scripting.md)"), std::string::npos);
    EXPECT_NE(readText("README.md").find("docs/scripting.md"), std::string::npos);
}

TEST(ScriptingReference, HasALineForEveryRegisteredFunctionAndNoOther) {
    const auto rows = rowsByName(section(readText("docs/scripting.md"), "Host functions"));
    std::set<std::string> registered;
    for (const HostRow& row : hostFunctionTable()) registered.insert(row.name);
    for (const std::string& name : registered) EXPECT_TRUE(rows.count(name)) << name << " has no line";
    for (const auto& [name, row] : rows) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

// The messages about a call's arguments name them as the reference does: each row's parameter
// names are its line's.
TEST(ScriptingReference, TheTableNamesTheArgumentsAsTheLinesDo) {
    const auto rows = rowsByName(section(readText("docs/scripting.md"), "Host functions"));
    for (const HostRow& row : hostFunctionTable()) {
        const auto line = rows.find(row.name);
        if (line == rows.end()) continue;
        const std::optional<std::vector<Argument>> listed = arguments(line->second[1]);
        ASSERT_TRUE(listed) << row.name;
        std::string names;
        for (const Argument& argument : *listed) names += (names.empty() ? "" : ", ") + argument.name;
        EXPECT_EQ(row.params, names) << row.name;
    }
}

// Each line gives the arguments in the reference's form, a result and what the function does; an
// argument the code reads is listed, and a default the code gives it is the one the line names.
TEST(ScriptingReference, ArgumentsAndDefaultsMatchWhatTheFunctionsRead) {
    const auto rows = rowsByName(section(readText("docs/scripting.md"), "Host functions"));
    const std::string sources = hostSources();
    static const std::regex READ(R"re(args\.(\w+)\((\d+)(?:,\s*([^()]*?))?\))re");
    int checked = 0;
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        ASSERT_EQ(row.size(), 4u);
        EXPECT_FALSE(row[2].empty());
        EXPECT_FALSE(row[3].empty());
        const std::optional<std::vector<Argument>> listed = arguments(row[1]);
        ASSERT_TRUE(listed) << "arguments not in the form \"name: kind = default\": " << row[1];

        const std::string body = hostBody(sources, name);
        if (body.empty()) continue;
        ++checked;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), READ); it != std::sregex_iterator(); ++it) {
            const size_t position = std::stoul((*it)[2]);
            ASSERT_LT(position, listed->size()) << "the code reads argument " << position + 1;
            const std::string fallback = (*it)[3];
            // The kinds' own empty values need no default in the line; a named constant is not checked.
            if (fallback.empty() || fallback == "\"\"" || fallback == "0" || fallback == "false" ||
                fallback == "\"null\"" || !std::regex_match(fallback, std::regex(R"re(-?[0-9.]+|true|"[^"]*")re")))
                continue;
            EXPECT_EQ((*listed)[position].fallback.value_or("(none)"), fallback)
                << "the default of " << (*listed)[position].name;
        }
    }
    // The check above means something only while most functions read their own arguments.
    EXPECT_GT(checked, 100);
}

TEST(ScriptingReference, NamesEveryHookTheGameRaises) {
    const auto rows = rowsByName(section(readText("docs/scripting.md"), "Hooks"));
    std::set<std::string> raised;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GRIMTUNE_SOURCE_DIR) + "/source")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = readText("source/" + entry.path().filename().string());
        for (const char* pattern :
             {R"re(callOnLuas\("(\w+)")re", R"re(toScripts\("(\w+)")re", R"re(call\("(on\w+)")re"})
            for (const std::string& hook : matches(text, pattern)) raised.insert(hook);
    }
    ASSERT_GT(raised.size(), 30u);
    for (const std::string& hook : raised) EXPECT_TRUE(rows.count(hook)) << hook << " has no line";
    for (const auto& [hook, row] : rows) {
        EXPECT_TRUE(raised.count(hook)) << hook << " is not raised by the game";
        EXPECT_EQ(row.size(), 4u) << hook;
    }
}

TEST(ScriptingReference, NamesEveryGlobalTheHostSets) {
    const std::vector<std::string> lines = section(readText("docs/scripting.md"), "Globals");
    std::string globals;
    for (const std::string& line : lines) globals += line + "\n";
    const std::set<std::string> set = matches(readText("source/RhymbaLuaGlobals.cpp"), R"re(\bset\("(\w+)")re");
    ASSERT_GT(set.size(), 70u);
    // The receptor positions are set by name and column: the line names each with its column.
    for (const std::string& global : set) EXPECT_NE(globals.find("| `" + global), std::string::npos) << global;
}

namespace {

// The reference's word for what a member holds, as the registry knows it.
std::string kindWord(MemberKind member, ValueKind holds) {
    if (member == MemberKind::Method) return "method";
    switch (holds) {
        case ValueKind::Boolean:
            return "Boolean";
        case ValueKind::Integer:
            return "integer";
        case ValueKind::Number:
            return "number";
        case ValueKind::Text:
            return "text";
        case ValueKind::List:
            return "list";
        case ValueKind::Map:
            return "map";
        case ValueKind::Object:
            return "object";
        case ValueKind::Function:
            return "function";
        case ValueKind::Unknown:
            break;
    }
    return "any";
}

}  // namespace

// The objects scripts reach by name: each name the reference lists is a member of its class (or
// one it inherits), of the kind the reference says, so a name the registry drops or a field whose
// type changes fails here.
TEST(ScriptingReference, TheObjectsAreTheRegistrysOwn) {
    const std::vector<std::string> lines = section(readText("docs/scripting.md"), "Objects by name");
    static const std::regex HEADING(R"(^### `([A-Za-z_.]+)`)");
    const ClassInfo* cls = nullptr;
    std::string className;
    std::map<std::string, int> listed;
    for (const std::string& line : lines) {
        std::smatch heading;
        if (std::regex_search(line, heading, HEADING)) {
            className = heading[1];
            cls = ClassInfo::byName(className);
            EXPECT_NE(cls, nullptr) << className << " is not registered";
            continue;
        }
        if (line.rfind("| `", 0) != 0 || !cls) continue;
        const std::vector<std::string> row = cells(line);
        ASSERT_EQ(row.size(), 3u) << line;
        const std::string name = row[0].substr(1, row[0].size() - 2);
        SCOPED_TRACE(className + "." + name);
        ++listed[className];
        std::string kind;
        if (const StaticInfo* field = cls->findStatic(name)) {
            kind = kindWord(field->kind, field->holds);
        } else {
            InstanceRef self{nullptr, cls};
            const MemberInfo* member = cls->findMember(name, self);
            ASSERT_NE(member, nullptr) << "not in the registry";
            kind = kindWord(member->kind, member->holds);
        }
        EXPECT_EQ(row[1], kind);
        EXPECT_FALSE(row[2].empty());
    }
    for (const char* name : {"flixel.FlxSprite", "Character", "Note", "StrumNote", "PlayState", "ClientPrefs"})
        EXPECT_GT(listed[name], 5) << name << " has no table";
}
