#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The output folder of the generator. Every file goes through here so that the manifests list
// exactly what was written, library by library.
class AssetTree {
public:
    explicit AssetTree(std::filesystem::path root);

    // `library` is "default" for the loose files directly under assets/; other libraries live in
    // assets/<library>/. `relative` is the path inside the library's folder.
    void writeBytes(const std::string& library, const std::string& relative, const void* data, size_t size);
    void writeText(const std::string& library, const std::string& relative, const std::string& text);
    void copyFile(const std::string& library, const std::string& relative, const std::filesystem::path& source);
    std::filesystem::path pathOf(const std::string& library, const std::string& relative) const;
    void record(const std::string& library, const std::string& relative);

    // One <library>.json per library into `folder`, which is emptied first.
    void writeManifests(const std::filesystem::path& folder);
    const std::filesystem::path& root() const { return root_; }

    static const std::vector<std::string>& libraries();

private:
    std::filesystem::path root_;
    std::map<std::string, std::set<std::string>> files_;
};
