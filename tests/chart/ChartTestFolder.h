#pragma once

#include "support/TestGameFolder.h"

#include "core/Dynamic.h"

#include <cstdlib>
#include <memory>
#include <string>

// A game folder whose assets/ is an empty folder of its own, so tests can write game data
// without touching the generated assets.
class ChartTestFolder {
public:
    ChartTestFolder() {
        const char* old = std::getenv("GRIMTUNE_ASSETS_DIR");
        if (old) previous_ = old;
        hadPrevious_ = old != nullptr;
        setenv("GRIMTUNE_ASSETS_DIR", "/nonexistent-grimtune-assets", 1);
        folder_ = std::make_unique<TestGameFolder>();
    }
    ~ChartTestFolder() {
        folder_.reset();
        if (hadPrevious_) setenv("GRIMTUNE_ASSETS_DIR", previous_.c_str(), 1);
        else unsetenv("GRIMTUNE_ASSETS_DIR");
    }
    ChartTestFolder(const ChartTestFolder&) = delete;
    ChartTestFolder& operator=(const ChartTestFolder&) = delete;

    void write(const std::string& relativePath, const std::string& contents) const {
        folder_->writeFile(relativePath, contents);
    }
    const TestGameFolder& folder() const { return *folder_; }

private:
    std::unique_ptr<TestGameFolder> folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};
