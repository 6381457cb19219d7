#pragma once

#include "gameplay/GameplayFixture.h"

#include "editors/MasterEditorMenu.h"

#include "MainMenuState.h"
#include "sys/FileDialog.h"
#include "sys/FileReference.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

// The machine's edge for the two dialogue editors: what the user answers in the desktop's file
// dialog, scripted in order. An answer is held back while `hold` is set, as a user who has not
// decided yet.
class DialogueStandInDialog : public FileDialogBackend {
public:
    std::vector<FileDialogResult> answers;
    std::vector<FileDialogRequest> requests;
    bool hold = false;
    std::vector<std::function<void()>> held;
    void show(const FileDialogRequest& request, std::function<void(FileDialogResult)> done) override {
        requests.push_back(request);
        FileDialogResult answer = answers.empty() ? FileDialogResult{} : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (hold) held.push_back([done, answer] { done(answer); });
        else done(answer);
    }
};

// A game on the main menu from which the editors' menu opens an editor by its entry; the file
// dialog answers from `dialog`.
class DialogueEditorsTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        dialog = std::make_shared<DialogueStandInDialog>();
        FileDialog::setBackend(dialog);
    }
    void TearDown() override {
        FileDialog::setBackend(nullptr);
        GameplayTest::TearDown();
    }

    // Key 7 on the main menu, down to `entry`, Enter, and the wipes played out.
    template <class T> std::shared_ptr<T> openFromHub(const std::string& entry) {
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<MainMenuState>());
        FlxG::save.bind("rhymba", "tunesmith42");
        run(2);
        tap(SDLK_7);
        runFor(0.8);
        auto hub = current<MasterEditorMenu>();
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        runFor(0.8);
        for (size_t i = 0; i < hub->options.size() && hub->options[size_t(hub->curSelected)] != entry; ++i)
            tap(SDLK_DOWN);
        EXPECT_EQ(hub->options[size_t(hub->curSelected)], entry) << "the hub lists the entry";
        tap(SDLK_RETURN);
        runFor(0.8);
        auto editor = current<T>();
        EXPECT_NE(editor, nullptr) << entry << " opens from the hub";
        if (editor) runFor(0.8);
        return editor;
    }

    // Text typed into whichever field has the focus, one character a frame.
    void type(const std::string& text) {
        for (char c : text) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = c;
            e.text.text[1] = 0;
            harness->push(e);
            run(1);
        }
    }

    static std::string readAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static FileDialogResult chosen(const std::filesystem::path& p) {
        return {FileDialogResult::Kind::Chosen, std::filesystem::absolute(p).string(), ""};
    }

    std::shared_ptr<DialogueStandInDialog> dialog;
};
