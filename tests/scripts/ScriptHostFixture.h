#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/Std.h"
#include "support/TestGameFolder.h"
#include "sys/Alert.h"
#include "sys/FileSystem.h"

// Scripts run on their own, without a song: a file written into a temporary game folder, a
// script instance made from it, its alerts and trace lines caught.
class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scripts share one inline-code interpreter that only the end of a song drops; here no
        // song ends, so each test starts without the one an earlier test made.
        RhymbaLua::hscript.reset();
        Alert::setHandler([this](const std::string& message, const std::string& title) {
            alerts.push_back(title + " | " + message);
        });
    }
    void TearDown() override {
        Alert::setHandler(nullptr);
        RhymbaLua::hscript.reset();
    }

    std::shared_ptr<RhymbaLua> script(const std::string& source, const std::string& path = "mods/scripts/test.lua") {
        folder.writeFile(path, source);
        FileSystem::invalidateCache();
        return std::make_shared<RhymbaLua>(path);
    }

    // What `run` traced.
    template <class F> std::string traced(F run) {
        ::testing::internal::CaptureStdout();
        run();
        return ::testing::internal::GetCapturedStdout();
    }

    static std::string text(const Dynamic& value) { return Std::string(value); }

    TestGameFolder folder;
    std::vector<std::string> alerts;
};
