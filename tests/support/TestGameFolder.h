#pragma once

#include <filesystem>
#include <string>

// A throw-away game folder for one test: the working directory moves into it, `assets/` links to
// the generated assets (GRIMTUNE_ASSETS_DIR, when that folder exists) and `manifest/` to the
// generated manifests beside them, `mods/` and `crash/` are
// empty, and XDG_DATA_HOME points inside it so saves never touch the user's. Everything is undone
// and removed on destruction.
class TestGameFolder {
public:
    TestGameFolder();
    ~TestGameFolder();
    TestGameFolder(const TestGameFolder&) = delete;
    TestGameFolder& operator=(const TestGameFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dataHome() const { return root_ / "xdg"; }
    // Writes a file (parents made) relative to the folder.
    void writeFile(const std::string& relativePath, const std::string& contents) const;

private:
    std::filesystem::path root_;
    std::filesystem::path previousDir_;
    std::string previousDataHome_;
    bool hadDataHome_ = false;
};
