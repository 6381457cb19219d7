#include "StageData.h"

#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

REFLECT_CLASS(StageData, "StageData")
    .staticMethodFn("getStageFile", 1,
                    [](std::vector<Dynamic>& args) {
                        const Dynamic stage = argAt(args, 0);
                        JsonResult file =
                            StageData::getStageFile(stage.isNull() ? std::string("null") : stage.toString());
                        if (!file.ok()) trace(file.error);
                        return file.value;
                    })
    .staticMethod(REFLECTED(StageData::loadDirectory))
    .staticField(REFLECTED(StageData::forceNextDirectory));

JsonResult StageData::getStageFile(const std::string& stage) {
    JsonResult result;
    // The stage name comes from the chart: it may only name a file inside the stages folder.
    if (!Paths::isValidName(stage + ".json")) {
        trace("StageData: stage name \"" + stage + "\" cannot name a stage file");
        return result;
    }
    const std::string relative = "stages/" + stage + ".json";

    std::optional<std::string> text;
    std::string path = Paths::modFolders(relative);
    if (FileSystem::exists(path)) text = FileSystem::getText(path);
    if (!text) {
        path = "assets/" + relative;
        if (FileSystem::exists(path)) text = FileSystem::getText(path);
    }
    if (!text) return result;

    result = Json::parse(*text);
    if (!result.ok()) {
        result.error = path + ": " + result.error;
        result.value = Dynamic();
    }
    return result;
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
    for (const auto& [song, stage] : table)
        if (song == songName) return std::string(stage);
    return "stage";
}

void StageData::loadDirectory(const Dynamic& song) {
    std::string stage;
    const Dynamic chartStage = song["stage"];
    const Dynamic chartSong = song["song"];
    if (!chartStage.isNull()) stage = chartStage.toString();
    else if (chartSong.isNull()) stage = "stage";
    else {
        std::string name = chartSong.toString();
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
    if (file.value.isNull()) {
        forceNextDirectory = "";
        return;
    }
    const Dynamic directory = file.value["directory"];
    if (directory.isString()) forceNextDirectory = directory.asString();
    else forceNextDirectory = std::nullopt;
}
