/*
 * Checks the class registry, which lets classes, statics and members be reached by name. Two tests
 * walk ClassInfo::all(), and one of them also reads the class declarations in the headers under
 * source/, so a screen that never registered is noticed as well. The last test looks up fixed
 * lists of statics, fields and methods, then writes two fields by name and reads them back through
 * the C++ objects. No game is started here: the registrations have to be in place before the tests
 * run.
 */
#include "MusicBeatState.h"
#include "MusicBeatSubstate.h"

#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxSubState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Substates derive from FlxState too, so the second condition is what keeps overlays out of the
// creation test. Both conditions follow the registered parent chain, not the C++ type.
bool isScreenClass(const ClassInfo* cls) {
    return cls->isSubclassOf(ClassInfo::of<FlxState>()) && !cls->isSubclassOf(ClassInfo::of<FlxSubState>());
}

// The classes of source/ that derive, directly or through one another, from the screen base, by
// the dotted name their folder gives them (source/editors/X.h is "editors.X").
std::vector<std::string> screenClassesInSource() {
    // Package names are taken relative to this folder, so "source" itself never becomes part of a
    // dotted name.
    const std::filesystem::path root = std::filesystem::path(GRIMTUNE_SOURCE_DIR) / "source";
    // Both maps are keyed by the bare class name, because a declaration names its base that way.
    // The folder is put back only when a result is listed, so class names have to be unique across
    // the folders.
    std::map<std::string, std::string> baseOf;
    std::map<std::string, std::string> dottedName;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".h") continue;
        std::string package;
        // For a header directly in source/ the relative path is ".", which has to be skipped:
        // class X would otherwise be looked up as "..X".
        for (const auto& part : std::filesystem::relative(entry.path().parent_path(), root))
            if (part != ".") package += part.string() + ".";
        // "class Name : public Base" (a "final" between them allowed), word by word.
        std::ifstream in(entry.path());
        // Words are split at white space alone, so a declaration is recognised only when its colon
        // stands apart from the class name.
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        // The shortest match is five words, "class Name : public Base", at i to i + 4. With
        // "final" in between it takes six, which the check on colon + 2 covers.
        for (size_t i = 0; i + 4 < words.size(); ++i) {
            if (words[i] != "class") continue;
            size_t colon = i + 2;
            if (words[colon] == "final") ++colon;
            if (colon + 2 >= words.size() || words[colon] != ":" || words[colon + 1] != "public") continue;
            std::string base = words[colon + 2];
            // With several bases the first one arrives as "Base,". The comma has to go, or the
            // lookup in baseOf would miss it. Further bases are not followed.
            if (!base.empty() && base.back() == ',') base.pop_back();
            baseOf[words[i + 1]] = base;
            dottedName[words[i + 1]] = package + words[i + 1];
        }
    }
    std::vector<std::string> screens;
    for (const auto& [name, base] : baseOf) {
        // Remembers the bases already visited, so that a chain leading back to itself ends the
        // walk instead of looping for ever.
        std::set<std::string> seen;
        // The walk starts at the base, not at the class. With A deriving from B and B from
        // MusicBeatState, b is "B" and then "MusicBeatState", and A is listed.
        for (std::string b = base; !b.empty() && seen.insert(b).second;) {
            if (b == "MusicBeatState") {
                screens.push_back(dottedName[name]);
                break;
            }
            // A base not declared in these headers, such as a library class, has no entry. The
            // empty string then ends the walk and the class is not listed.
            auto next = baseOf.find(b);
            b = next == baseOf.end() ? "" : next->second;
        }
    }
    return screens;
}

}  // namespace

// A class whose parent's registration was dropped from the link would lose every inherited
// member by name without a word.
TEST(ClassRegistry, EveryNamedParentIsRegistered) {
    for (const ClassInfo* cls : ClassInfo::all()) {
        const ClassInfo* parent = cls->declaredParent();
        // A class without a declared parent has nothing to inherit by name and is passed over.
        if (parent) {
            EXPECT_TRUE(parent->registered())
                << cls->name() << " names an unregistered parent (" << parent->typeName() << ")";
        }
    }
}

// Restarting a screen makes its class anew by name, and the mods menu returns to the main menu
// the same way: a screen that cannot be made by name freezes behind its wipe.
TEST(ClassRegistry, EveryScreenIsCreatableByNameAsItself) {
    // Counted so that an empty registry, or one without a single screen, fails at the end instead
    // of passing with nothing checked.
    int screens = 0;
    for (const ClassInfo* cls : ClassInfo::all()) {
        if (!isScreenClass(cls)) continue;
        ++screens;
        ASSERT_TRUE(cls->canCreate()) << cls->name() << " cannot be created by name";
        std::vector<Dynamic> none;
        auto made = dynamicShared<FlxState>(cls->create(none));
        ASSERT_NE(made, nullptr) << cls->name();
        // A class that handed out its parent's factory would still give a non-null FlxState, so
        // the exact class of the new object is compared as well.
        EXPECT_EQ(ClassInfo::exactOf(made.get()), cls) << cls->name() << " made an object of another class";
    }
    EXPECT_GT(screens, 0);

    // The loop above sees only what is registered. This one starts from the headers, and so finds
    // a screen whose registration is absent altogether.
    for (const std::string& name : screenClassesInSource()) {
        const ClassInfo* cls = ClassInfo::byName(name);
        EXPECT_TRUE(cls != nullptr && cls->canCreate()) << "the screen " << name << " is not registered by name";
    }
}

TEST(ClassRegistry, ShellMembersByName) {
    struct Case {
        const char* cls;
        std::vector<const char*> statics;
    };
    // Names are written as byName() takes them: bare for a class without a package, dotted for the
    // one that has a package.
    const std::vector<Case> statics = {
        {"MusicBeatState", {"camBeat", "getState", "resetState", "switchState"}},
        {"CustomFadeTransition", {"finishCallback", "nextCamera"}},
        {"DiscordClient",
         {"isInitialized", "initialize", "shutdown", "changePresence", "addLuaCallbacks", "onReady", "onError",
          "onDisconnected"}},
        {"Main", {"fpsVar", "main"}},
        {"ApplicationMain", {"main", "start", "create"}},
        {"ManifestResources", {"init", "rootPath", "preloadLibraries", "preloadLibraryNames"}},
        {"flixel.addons.transition.FlxTransitionableState", {"skipNextTransIn", "skipNextTransOut"}},
    };
    for (const Case& c : statics) {
        const ClassInfo* cls = ClassInfo::byName(c.cls);
        // Stops the test here, since the next line goes through the pointer.
        ASSERT_NE(cls, nullptr) << c.cls;
        for (const char* name : c.statics) EXPECT_NE(cls->findStatic(name), nullptr) << c.cls << "." << name;
    }

    struct Members {
        const char* cls;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    // Fields and methods are listed apart because their kind is checked too. A property stands in
    // both: "controls" as a field and its getter "get_controls" as a method.
    const std::vector<Members> members = {
        {"MusicBeatState",
         {"curSection", "stepsToDo", "curStep", "curBeat", "curDecStep", "curDecBeat", "controls"},
         {"create", "update", "stepHit", "beatHit", "sectionHit", "updateBeat", "updateCurStep", "updateSection",
          "rollbackSection", "getBeatsOnSection", "get_controls"}},
        {"MusicBeatSubstate",
         {"lastBeat", "lastStep", "curStep", "curBeat", "curDecStep", "curDecBeat", "controls"},
         {"update", "stepHit", "beatHit", "updateBeat", "updateCurStep", "get_controls"}},
        {"CustomFadeTransition", {"leTween", "isTransIn", "transBlack", "transGradient"}, {"update", "destroy"}},
        {"Main",
         {"gameWidth", "gameHeight", "initialState", "zoom", "framerate", "skipSplash", "startFullscreen"},
         {"init", "setupGame", "onCrash"}},
        // Screens reach the base's members along the parent chain.
        {"ModsMenuState", {"curStep", "curBeat", "curDecBeat", "persistentUpdate"}, {"beatHit", "openSubState"}},
    };
    for (const Members& m : members) {
        const ClassInfo* cls = ClassInfo::byName(m.cls);
        ASSERT_NE(cls, nullptr) << m.cls;
        // There is no object at hand, so the lookup gets an empty InstanceRef and only the member
        // description it returns is looked at.
        InstanceRef none;
        for (const char* name : m.fields) {
            const MemberInfo* member = cls->findMember(name, none);
            // Finding the name is not enough: a field that was registered as a method fails here,
            // and the loop below checks the reverse.
            EXPECT_TRUE(member && member->kind != MemberKind::Method) << m.cls << "." << name;
        }
        for (const char* name : m.methods) {
            const MemberInfo* member = cls->findMember(name, none);
            EXPECT_TRUE(member && member->kind == MemberKind::Method) << m.cls << "." << name;
        }
    }

    // The shared clock is the object's own: a write by name is what the screen's code reads.
    auto screen = std::make_shared<MusicBeatState>();
    // The Dynamic refers to the same object as screen, so the value written by name must show up
    // in the plain C++ field.
    const Dynamic ref = dynamicOf(screen);
    Reflect::setField(ref, "curBeat", Dynamic(7));
    EXPECT_EQ(screen->curBeat, 7);
    auto overlay = std::make_shared<MusicBeatSubstate>();
    // The fraction matters: a field treated as a whole number would come back as 2.
    Reflect::setField(dynamicOf(overlay), "curDecStep", Dynamic(2.5));
    EXPECT_DOUBLE_EQ(overlay->curDecStep, 2.5);
}
