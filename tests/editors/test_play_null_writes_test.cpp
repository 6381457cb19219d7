#include "editors/ChartEditorFixture.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RhymbaLuaHost.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "editors/EditorLua.h"
#include "editors/EditorPlayState.h"
#include "support/RegistryWalk.h"
#include "sys/Alert.h"

// What a note type's script writes into the chart editor's test play never takes it down: the
// write takes its conversion, or the field keeps its object and the script gets the host's error.

namespace {

using registry_walk::writableMembers;

Dynamic typed(double time, int column) { return row({Dynamic(time), Dynamic(column), Dynamic(0), Dynamic("")}); }

// Every writable member of the test play and of each object its members hold now, as paths.
std::vector<std::string> testPlayPaths(const Dynamic& play) {
    std::vector<std::string> out;
    for (const std::string& name : writableMembers(play)) {
        out.push_back(name);
        for (const std::string& member : writableMembers(Reflect::getProperty(play, name)))
            out.push_back(name + "." + member);
    }
    return out;
}

constexpr const char* WRITER = R"(
function write(path, value) setProperty(path, value) end
function tried(path, value)
    local ok, err = pcall(setProperty, path, value)
    return ok and 'ok' or tostring(err)
end
function triedInGroup(group, field)
    local ok, err = pcall(setPropertyFromGroup, group, 0, field, nil)
    return ok and 'ok' or tostring(err)
end
)";

}  // namespace

class TestPlayNullWrites : public ChartEditorWithAlerts {
protected:
    void testPlay() {
        openOn(chartOf(120, {sectionOf(4, true), sectionOf(4, true, {typed(2500, 0), typed(3000, 5)}),
                             sectionOf(4, true, {typed(5000, 1), typed(5500, 6)}), sectionOf(4, true)}));
        ASSERT_NE(editor, nullptr);
        tap(SDLK_ESCAPE);
        for (int i = 0; i < 240 && !(play = current<EditorPlayState>()); ++i) run(1);
        ASSERT_NE(play, nullptr);
    }

    // A script of the reduced host, as a note type's script is, made while the test play runs.
    std::unique_ptr<EditorLua> writer() {
        writeFile("mods/custom_notetypes/writer.lua", WRITER);
        return std::make_unique<EditorLua>("mods/custom_notetypes/writer.lua");
    }

    // The test play is ended with its key, back in the editor, which goes on drawing.
    void endTestPlay(const std::string& batch) {
        run(30);
        tap(SDLK_ESCAPE);
        for (int i = 0; i < 240 && !current<ChartingState>(); ++i) run(1);
        ASSERT_NE(current<ChartingState>(), nullptr) << "the editor after " << batch;
        run(10);
        EXPECT_EQ(EditorPlayState::instance, nullptr);
    }

    std::shared_ptr<EditorPlayState> play;
};

// The tester's cases: the host's line names the field, the script goes on, and the test play plays
// on and ends.
TEST_F(TestPlayNullWrites, TheReportedWritesAreRefusedAndTheTestPlayGoesOn) {
    for (const char* path : {"vocals", "notes", "strumLineNotes"}) {
        SCOPED_TRACE(path);
        testPlay();
        auto lua = writer();
        ASSERT_NE(lua->lua, nullptr);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(lua->call("tried", std::vector<Dynamic>{Dynamic(path), Dynamic()}), Dynamic("ok"))
            << "the refusal is a line, and the script goes on";
        const std::string traced = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(
            traced.find(std::string("setProperty: ") + path + " holds an object the game relies on; nil is refused"),
            std::string::npos)
            << traced;
        EXPECT_NE(Reflect::getProperty(dynamicOfInstance(play.get()), path), Dynamic());
        lua.reset();
        run(60);
        EXPECT_EQ(current<EditorPlayState>(), play);
        endTestPlay(path);
        play.reset();
    }
    // The same through a group's member.
    testPlay();
    auto lua = writer();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(lua->call("triedInGroup", std::vector<Dynamic>{Dynamic("strumLineNotes"), Dynamic("graphic")}),
              Dynamic("ok"));
    const std::string traced = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(traced.find(
                  "setPropertyFromGroup: strumLineNotes[0].graphic holds an object the game relies on; nil is refused"),
              std::string::npos)
        << traced;
    lua.reset();
    run(30);
    EXPECT_EQ(current<EditorPlayState>(), play);
    endTestPlay("strumLineNotes");
}

// Null into every field of the test play and of the objects it holds, one at a time, each played
// a frame, then the test play is ended.
TEST_F(TestPlayNullWrites, NullInEveryFieldPlaysOnAndEnds) {
    constexpr size_t BATCH = 400;
    std::vector<std::string> paths;
    for (size_t first = 0; first == 0 || first < paths.size(); first += BATCH) {
        testPlay();
        ASSERT_NE(play, nullptr);
        if (first == 0) {
            paths = testPlayPaths(dynamicOfInstance(play.get()));
            // The test play's camera switched off by a script leaves the wipe back to the editor
            // unfinished: no crash, but the player's way out, which its own tests hold.
            std::erase_if(paths, [](const std::string& path) { return path.rfind("camera.", 0) == 0; });
        }
        ASSERT_GT(paths.size(), 100u);
        const size_t last = std::min(paths.size(), first + BATCH);
        const std::string batch = paths[first] + " .. " + paths[last - 1];
        SCOPED_TRACE(batch);
        auto lua = writer();
        ASSERT_NE(lua->lua, nullptr);
        for (size_t i = first; i < last; ++i) {
            // Named before the write, so that a crash says which write it was.
            std::fprintf(stderr, "null into %s\n", paths[i].c_str());
            // Each write is played a frame and then put back.
            const HostLookup::PathEnd end =
                HostLookup::holderFrom(dynamicOfInstance(play.get()), paths[i], HostLookup::plainMember);
            Dynamic was;
            try {
                was = Reflect::getProperty(end.holder, end.last);
            } catch (const DynamicError&) {}
            lua->call("write", std::vector<Dynamic>{Dynamic(paths[i]), Dynamic()});
            run(1);
            try {
                Reflect::setProperty(end.holder, end.last, was);
            } catch (const DynamicError&) {}
        }
        lua.reset();
        endTestPlay(batch);
        play.reset();
        if (HasFatalFailure()) return;
    }
}
