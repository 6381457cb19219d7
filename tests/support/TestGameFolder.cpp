/*
 * Sets up a temporary folder, points the process at it through the working directory and
 * XDG_DATA_HOME, and undoes both on destruction. These two belong to the whole process, so folders
 * alive at once must be destroyed in reverse order of creation.
 */
#include "support/TestGameFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

TestGameFolder::TestGameFolder() {
    namespace fs = std::filesystem;
    previousDir_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "grimtune-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string afterwards holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary game folder");
    root_ = pattern;
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "crash");
    fs::create_directories(root_ / "xdg");

    const char* envAssets = std::getenv("GRIMTUNE_ASSETS_DIR");
    fs::path assets = envAssets != nullptr ? fs::path(envAssets) : fs::path(GRIMTUNE_ASSETS_DIR);
    std::error_code ec;
    if (fs::is_directory(assets, ec)) fs::create_directory_symlink(assets, root_ / "assets", ec);
    else fs::create_directories(root_ / "assets");
    // The libraries' manifests are generated beside the assets folder, as the game reads them.
    fs::path manifests = assets.parent_path() / "manifest";
    if (fs::is_directory(manifests, ec)) fs::create_directory_symlink(manifests, root_ / "manifest", ec);

    // Copied before setenv, which may invalidate the pointer. Whether it was set is kept apart, so
    // that an empty value is not confused with none.
    const char* old = std::getenv("XDG_DATA_HOME");
    hadDataHome_ = old != nullptr;
    if (old != nullptr) previousDataHome_ = old;
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    fs::current_path(root_);
}

TestGameFolder::~TestGameFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The process leaves the folder before it is deleted. The error codes keep a failure from
    // throwing out of the destructor.
    fs::current_path(previousDir_, ec);
    if (hadDataHome_) setenv("XDG_DATA_HOME", previousDataHome_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // remove_all removes the assets link itself, never what it points at.
    fs::remove_all(root_, ec);
}

void TestGameFolder::writeFile(const std::string& relativePath, const std::string& contents) const {
    auto path = root_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}
