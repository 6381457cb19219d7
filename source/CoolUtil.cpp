/*
 * Static helpers for difficulty names, text lists, numbers, sprite colour and web links, also
 * registered by name for scripts. Both difficulty lookups go through validDifficulty(), so an
 * index outside the list falls back to the default in each. File text passes from coolTextFile()
 * to listFromString(), which builds on split() and trim(). browserLoad() either hands the address
 * to a prompt or starts a child process, whose id stays in openers() until a later call reaps it.
 */
#include "CoolUtil.h"

#include "LinkPrompt.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "flixel/FlxSprite.h"
#include "gfx/BitmapData.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

bool isTrimmed(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool validDifficulty(int num) {
    if (num >= 0 && size_t(num) < CoolUtil::difficulties.size()) return true;
    trace("CoolUtil: difficulty " + std::to_string(num) + " is outside the list of " +
          std::to_string(CoolUtil::difficulties.size()) + "; using " + CoolUtil::defaultDifficulty);
    return false;
}

// Openers that have finished are collected at the next call, so none lingers as a zombie.
std::vector<pid_t>& openers() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapOpeners() {
    auto& pids = openers();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  // waitpid() with WNOHANG gives 0 only while the child still
                                  // runs. The child's id means it has just been reaped and -1
                                  // means an error, so both drop the entry.
                                  return waitpid(pid, &status, WNOHANG) != 0;
                              }),
               pids.end());
}

}  // namespace

// Default arguments and overloads are lost when a C++ function's address is taken, so entries such
// as getDifficultyFilePath and numberArray unpack their arguments by hand.
REFLECT_CLASS(CoolUtil, "CoolUtil")
    .constructor<>()
    .staticField(REFLECTED(CoolUtil::defaultDifficulties))
    .staticField(REFLECTED(CoolUtil::defaultDifficulty))
    .staticField(REFLECTED(CoolUtil::difficulties))
    .staticMethod(REFLECTED(CoolUtil::boundTo))
    .staticMethod(REFLECTED(CoolUtil::browserLoad))
    .staticMethod(REFLECTED(CoolUtil::coolTextFile))
    .staticMethod(REFLECTED(CoolUtil::difficultyString))
    .staticMethodFn("dominantColor", 1,
                    [](std::vector<Dynamic>& args) {
                        FlxSprite* sprite = dynamicPtr<FlxSprite>(argAt(args, 0));
                        if (!sprite) throw DynamicError("Null Object Reference");
                        return Dynamic(int32_t(CoolUtil::dominantColor(*sprite)));
                    })
    .staticMethodFn("getDifficultyFilePath", 1,
                    [](std::vector<Dynamic>& args) {
                        // Tests whether there is a number, not its value, so index 0 takes this
                        // branch too.
                        if (const std::optional<int> num = optionalAt<int>(args, 0))
                            return Dynamic(CoolUtil::getDifficultyFilePath(*num));
                        return Dynamic(CoolUtil::getDifficultyFilePath());
                    })
    .staticMethod(REFLECTED(CoolUtil::listFromString))
    .staticMethodFn("numberArray", 2,
                    [](std::vector<Dynamic>& args) {
                        const int max = intOr(args, 0, 0);
                        const int min = intOr(args, 1, 0);
                        return DynamicConvert<std::vector<int>>::toDynamic(CoolUtil::numberArray(max, min));
                    })
    .staticMethodFn("precacheMusic", 2,
                    [](std::vector<Dynamic>& args) {
                        CoolUtil::precacheMusic(textOr(args, 0), textOr(args, 1));
                        return Dynamic();
                    })
    .staticMethodFn("precacheSound", 2,
                    [](std::vector<Dynamic>& args) {
                        CoolUtil::precacheSound(textOr(args, 0), textOr(args, 1));
                        return Dynamic();
                    })
    .staticMethod(REFLECTED(CoolUtil::quantize));

std::string CoolUtil::getDifficultyFilePath() { return getDifficultyFilePath(PlayState::storyDifficulty); }

std::string CoolUtil::getDifficultyFilePath(int num) {
    if (!validDifficulty(num)) return "";
    const std::string& name = difficulties[size_t(num)];
    // Compared before formatting, so "normal" in lower case still gets a suffix.
    if (name == defaultDifficulty) return "";
    return Paths::formatToSongPath("-" + name);
}

std::string CoolUtil::difficultyString() {
    const int num = PlayState::storyDifficulty;
    if (!validDifficulty(num)) return upper(defaultDifficulty);
    return upper(difficulties[size_t(num)]);
}

std::string CoolUtil::trim(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> CoolUtil::split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // A separator at the very end leaves start equal to the length, which substr()
            // accepts: "a|" gives "a" and "". The result has at least one piece, so callers may
            // read the first without a check.
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool CoolUtil::truthy(const Dynamic& value) {
    if (value.isBool()) return value.asBool();
    if (value.isNumber()) return value.toFloat() != 0;
    return false;
}

std::vector<std::string> CoolUtil::coolTextFile(const std::string& path) {
    // A missing path, a directory and a failed read give an empty list, whereas an empty text
    // gives one empty line.
    if (!FileSystem::exists(path) || FileSystem::isDirectory(path)) return {};
    std::optional<std::string> text = FileSystem::getText(path, FileKind::TEXT);
    if (!text) return {};
    return listFromString(*text);
}

std::vector<std::string> CoolUtil::listFromString(const std::string& text) {
    // Trimming the whole text first drops blank lines at both ends but keeps inner ones:
    // "a\r\n\r\nb\n" becomes "a", "", "b". The second trim removes the carriage returns.
    std::vector<std::string> lines = split(trim(text), '\n');
    for (std::string& line : lines) line = trim(line);
    return lines;
}

// The lower bound is applied last, so min wins if the two are crossed: boundTo(5, 10, 0) gives 10.
double CoolUtil::boundTo(double value, double min, double max) { return std::max(min, std::min(max, value)); }

double CoolUtil::quantize(double f, double snap) {
    trace(Dynamic(snap).toString());
    // A grid of zero steps has nothing to round to.
    if (snap == 0 || !std::isfinite(snap)) return f;
    // snap is the number of steps per unit: f = 1.3 with snap 4 gives floor(5.7) / 4 = 1.25.
    // Halves round upwards, also below zero.
    return std::floor(f * snap + 0.5) / snap;
}

std::vector<int> CoolUtil::numberArray(int max, int min) {
    std::vector<int> out;
    for (int i = min; i < max; ++i) out.push_back(i);
    return out;
}

uint32_t CoolUtil::dominantColor(const FlxSprite& sprite) {
    std::map<uint32_t, int> counts;
    std::shared_ptr<BitmapData> pixels = sprite.pixels();
    if (pixels)
        for (int x = 0; x < sprite.frameWidth; ++x)
            for (int y = 0; y < sprite.frameHeight; ++y) {
                const uint32_t c = pixels->getPixel32(x, y);
                if (c != 0) ++counts[c];
            }
    // Done after counting, so the tally of black pixels is discarded. It also leaves the map with
    // at least one entry: a sprite without pixels yields opaque black, not 0.
    counts[0xFF000000u] = 0;
    uint32_t best = 0;
    int bestCount = 0;
    // The map runs in ascending colour order and >= lets a later entry win, so equal counts go to
    // the larger value: 0xFF112233 and 0xFF445566 with five pixels each give 0xFF445566.
    for (const auto& [color, count] : counts)
        if (count >= bestCount) {
            best = color;
            bestCount = count;
        }
    return best;
}

void CoolUtil::browserLoad(const std::string& site) {
    std::string url = site;
    // Done before the script check, so that the prompt receives the completed address.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "http://" + url;
    // A script could send out whatever it has read: the player sees the address and decides.
    if (ScriptCalling::active()) {
        LinkPrompt::ask(url);
        return;
    }
    reapOpeners();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp() returns the error number itself instead of setting errno; pid is stored only
    // on success.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        trace("CoolUtil: cannot start " + program + " (" + std::to_string(error) + ")");
        return;
    }
    openers().push_back(pid);
}

void CoolUtil::precacheSound(const std::string& sound, const std::string& library) { Paths::sound(sound, library); }

void CoolUtil::precacheMusic(const std::string& sound, const std::string& library) { Paths::music(sound, library); }
