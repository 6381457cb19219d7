/*
 * Finds and parses stage files, and works out from a chart which asset library the next screen
 * should use. loadDirectory takes the stage from the chart, or from the song's name by way of a
 * fixed table, has getStageFile read that stage and leaves the answer in forceNextDirectory. A
 * stage file that is missing or does not parse does not stop the load: the shared library is asked
 * for instead.
 */
#include "StageData.h"

#include "Note.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

REFLECT_CLASS(StageData, "StageData")
    .staticMethodFn("getStageFile", 1,
                    [](std::vector<Dynamic>& args) {
                        const Dynamic stage = argAt(args, 0);
                        // A null argument is looked up as a stage called "null"; other kinds go by
                        // their text form.
                        JsonResult file =
                            StageData::getStageFile(stage.isNull() ? std::string("null") : stage.toString());
                        // The script gets just the value, so the error text would be lost if it
                        // were not traced here.
                        if (!file.ok()) trace(file.error);
                        return file.value;
                    })
    .staticMethod(REFLECTED(StageData::loadDirectory))
    .staticField(REFLECTED(StageData::forceNextDirectory), MOVED_BY_GAME);

std::string StageData::stageFilePath(const std::string& stage) {
    // The stage name comes from the chart: it may only name a file inside the stages folder.
    if (!Paths::isValidName(stage + ".json")) return "";
    const std::string relative = "stages/" + stage + ".json";
    // A folder of that name is no stage file; the built-in one is read in its place.
    auto isFile = [](const std::string& path) { return FileSystem::exists(path) && !FileSystem::isDirectory(path); };
    std::string path = Paths::modFolders(relative);
    if (isFile(path)) return path;
    path = "assets/" + relative;
    return isFile(path) ? path : "";
}

JsonResult StageData::getStageFile(const std::string& stage) {
    JsonResult result;
    // stageFilePath makes the same check but gives "" both for a bad name and for a missing file.
    // Checking here first lets a bad name have its own trace line.
    if (!Paths::isValidName(stage + ".json")) {
        trace("StageData: stage name \"" + stage + "\" cannot name a stage file");
        return result;
    }
    const std::string path = stageFilePath(stage);
    std::optional<std::string> text;
    if (!path.empty()) text = FileSystem::getText(path, FileKind::DATA);
    if (!text) return result;

    result = Json::parse(*text);
    if (!result.ok()) {
        // The path goes in front so that callers can trace the error as it is. The value is set to
        // null so that nothing half parsed is passed on.
        result.error = path + ": " + result.error;
        result.value = Dynamic();
    }
    return result;
}

// Keys that are absent or null are passed over, since leaving a key out is allowed. The fallbacks
// written here serve the trace text alone; the stage record itself is not changed.
void StageData::reportWrongKinds(const Dynamic& stageFile, const std::string& stage) {
    if (!stageFile.isObject()) return;
    const std::string path = stageFilePath(stage);
    auto report = [&](const std::string& key, const Dynamic& value, const std::string& wanted,
                      const std::string& used) {
        trace(path + ": \"" + key + "\" is " + std::string(kindName(value.kind())) + ", not " + wanted + "; " + used +
              " is used");
    };
    // NaN and infinity count as wrong values although their kind is a number.
    auto isNumber = [](const Dynamic& v) { return v.isNumber() && std::isfinite(v.toFloat()); };
    auto numberText = [](double v) { return Dynamic(v).toString(); };

    const Dynamic directory = stageFile["directory"];
    if (!directory.isNull() && !directory.isString()) report("directory", directory, "a String", "the shared library");
    for (const auto& [key, fallback] : {std::pair<const char*, double>{"defaultZoom", 0.9}, {"camera_speed", 1}}) {
        const Dynamic value = stageFile[key];
        if (!value.isNull() && !isNumber(value)) report(key, value, "a number", numberText(fallback));
    }
    for (const char* key : {"isPixelStage", "hide_girlfriend"}) {
        const Dynamic value = stageFile[key];
        // The game reads these as truth values whatever their kind; the line says what it made of it.
        if (!value.isNull() && !value.isBool()) report(key, value, "a Bool", value.toBool() ? "true" : "false");
    }
    struct Pair {
        const char* key;
        double x, y;
    };
    for (const Pair& p :
         {Pair{"boyfriend", 770, 100}, Pair{"girlfriend", 400, 130}, Pair{"opponent", 100, 100},
          Pair{"camera_boyfriend", 0, 0}, Pair{"camera_opponent", 0, 0}, Pair{"camera_girlfriend", 0, 0}}) {
        const Dynamic value = stageFile[p.key];
        if (value.isNull()) continue;
        const bool isArray = value.isArray();
        // The two coordinates are judged apart, so a good one is kept beside a bad one. For
        // "boyfriend" given as [300, "a"], x is good and y is not, and the line names 300 and 100
        // as the values used. Elements after the second are not looked at.
        const bool goodX = isArray && value.asArray().size() > 0 && isNumber(value.asArray()[0]);
        const bool goodY = isArray && value.asArray().size() > 1 && isNumber(value.asArray()[1]);
        if (goodX && goodY) continue;
        const std::string x = goodX ? numberText(value.asArray()[0].toFloat()) : numberText(p.x);
        const std::string y = goodY ? numberText(value.asArray()[1].toFloat()) : numberText(p.y);
        report(p.key, value, "[x, y] of two numbers", "[" + x + ", " + y + "]");
    }
}

std::string StageData::stageForSong(const std::string& songName) {
    static const std::array<std::pair<std::string_view, std::string_view>, 19> table{{
        {"spookeez", "spooky"},
        {"south", "spooky"},
        {"monster", "spooky"},
        {"pico", "philly"},
        {"philly", "philly"},
        {"philly-nice", "philly"},
        {"blammed", "philly"},
        {"milf", "limo"},
        {"satin-panties", "limo"},
        {"high", "limo"},
        {"cocoa", "mall"},
        {"eggnog", "mall"},
        {"winter-horrorland", "mallEvil"},
        {"senpai", "school"},
        {"roses", "school"},
        {"thorns", "schoolEvil"},
        {"ugh", "tank"},
        {"guns", "tank"},
        {"stress", "tank"},
    }};
    // The match is exact, so the caller has to pass the name already in lower case with hyphens:
    // "Pico" would miss its row and get "stage".
    for (const auto& [song, stage] : table)
        if (song == songName) return std::string(stage);
    return "stage";
}

void StageData::loadDirectory(const Dynamic& song) {
    std::string stage;
    const std::optional<std::string> chartStage = Note::chartText(song, "stage");
    const std::optional<std::string> chartSong = Note::chartText(song, "song");
    // A stage named by the chart is used as written; lower case and hyphens are applied to the
    // song's name alone.
    if (chartStage) stage = *chartStage;
    else if (!chartSong) stage = "stage";
    else {
        std::string name = *chartSong;
        // "Winter Horrorland" becomes "winter-horrorland", which the table turns into "mallEvil".
        // Letters outside A to Z stay as they are.
        for (char& c : name) {
            if (c == ' ') c = '-';
            else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        stage = stageForSong(name);
    }

    const JsonResult file = getStageFile(stage);
    if (!file.ok()) {
        // A broken stage file must not cost the chart its load; the shared library stands in.
        trace(file.error);
        forceNextDirectory = "";
        return;
    }
    // Null without an error covers a stage that has no file and a name that cannot be one.
    if (file.value.isNull()) {
        forceNextDirectory = "";
        return;
    }
    const Dynamic directory = file.value["directory"];
    // The field is assigned on each way out, so the library of a chart loaded earlier cannot
    // linger. A parsed file whose directory is not text leaves it unset rather than "".
    if (directory.isString()) forceNextDirectory = directory.asString();
    else forceNextDirectory = std::nullopt;
}
