/*
 * Looks up the size limit and its wording for a kind of file in one fixed table, and builds the
 * message for a file over the limit.
 */
#include "sys/FileLimits.h"

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;

struct Limit {
    FileKind kind;
    uint64_t bytes;
    const char* words;
};

// In the order of FileKind.
constexpr Limit LIMITS[] = {
    {FileKind::MOD_DESCRIPTION, 1 * MIB, "a mod description"},
    {FileKind::DATA, 8 * MIB, "a data file"},
    {FileKind::CHART, 64 * MIB, "a chart"},
    {FileKind::TEXT, 8 * MIB, "a text file"},
    {FileKind::ATLAS, 64 * MIB, "a frame description"},
    {FileKind::SCRIPT, 16 * MIB, "a script"},
    {FileKind::SHADER, 1 * MIB, "a shader"},
    {FileKind::PICTURE, 64 * MIB, "a picture"},
    {FileKind::SOUND, 64 * MIB, "a sound"},
    {FileKind::FONT, 32 * MIB, "a font"},
};

// Matches by kind. A kind without a row gets the DATA row, whose index is right only while the
// table keeps the enum's order.
const Limit& limit(FileKind kind) {
    for (const Limit& l : LIMITS)
        if (l.kind == kind) return l;
    return LIMITS[static_cast<int>(FileKind::DATA)];
}

}  // namespace

uint64_t FileLimits::of(FileKind kind) { return limit(kind).bytes; }

const char* FileLimits::describe(FileKind kind) { return limit(kind).words; }

std::string FileLimits::refusal(const std::string& path, uint64_t size, FileKind kind) {
    const Limit& l = limit(kind);
    // The limits are whole MiB, so the division loses nothing: a chart's 67108864 bytes read as
    // 64.
    return "\"" + path + "\" is " + std::to_string(size) + " bytes, more than the " + std::to_string(l.bytes / MIB) +
           " MiB " + l.words + " may have; not read";
}
