#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// What a file held when it was loaded, so that a copy let go and later decoded again from the
// file is known to be the same one and not a file put there since.
struct FileFingerprint {
    std::size_t size = 0;
    std::size_t hash = 0;

    static FileFingerprint of(const std::uint8_t* bytes, std::size_t size) {
        return {size, std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes), size))};
    }
    bool matches(const std::uint8_t* bytes, std::size_t size) const {
        return size == this->size && of(bytes, size).hash == hash;
    }
};
