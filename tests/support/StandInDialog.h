#pragma once

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "sys/FileDialog.h"

// The machine's edge: what the user answers in the desktop's file dialog, scripted in order (no
// answer left reads as a dismissed dialog). While `hold` is set each answer waits, as a user who
// has not decided yet, until answerHeld.
class StandInDialog : public FileDialogBackend {
public:
    std::vector<FileDialogResult> answers;
    std::vector<FileDialogRequest> requests;
    bool hold = false;

    void show(const FileDialogRequest& request, std::function<void(FileDialogResult)> done) override {
        requests.push_back(request);
        FileDialogResult answer = answers.empty() ? FileDialogResult{} : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (hold) held_.push_back([done = std::move(done), answer] { done(answer); });
        else done(answer);
    }

    // Gives the waiting requests their answers, in the order they were asked.
    void answerHeld() {
        auto pending = std::move(held_);
        held_.clear();
        for (auto& answer : pending) answer();
    }

    // The user picked this file.
    static FileDialogResult chosen(const std::filesystem::path& p) {
        return {FileDialogResult::Kind::Chosen, std::filesystem::absolute(p).string(), ""};
    }

private:
    std::vector<std::function<void()>> held_;
};
