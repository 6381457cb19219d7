/*
 * Loads chart JSON into Dynamic records and registers Song for reflection. loadFromJson builds a
 * path from the song and folder names, tries the mod copy before the game's own, and has
 * parseJSONshit take out the "song" record. The stage data is loaded next, then onLoadJson fills
 * in gfVersion and events in place. Failures travel as a JsonResult carrying an error, which the
 * script entry points trace before returning the result's value.
 */
#include "Song.h"

#include "Paths.h"
#include "StageData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include <string_view>
#include <vector>

namespace {

JsonResult failure(std::string message) {
    JsonResult result;
    result.error = std::move(message);
    return result;
}

// The game's own copy of a data file: through the asset libraries, then the loose file.
std::optional<std::string> readGameText(const std::string& id) {
    if (auto text = Assets::getText(id, FileKind::CHART)) return text;
    return FileSystem::getText(Assets::splitId(id).second, FileKind::CHART);
}

}  // namespace

REFLECT_CLASS(Song, "Song")
    .constructor<std::optional<std::string>, std::shared_ptr<DynArray>, double>()
    .field(REFLECTED(Song::song))
    .field(REFLECTED(Song::notes))
    .field(REFLECTED(Song::events))
    .field(REFLECTED(Song::bpm))
    .field(REFLECTED(Song::needsVoices))
    .field(REFLECTED(Song::arrowSkin))
    .field(REFLECTED(Song::splashSkin))
    .field(REFLECTED(Song::speed))
    .field(REFLECTED(Song::stage))
    .field(REFLECTED(Song::player1))
    .field(REFLECTED(Song::player2))
    .field(REFLECTED(Song::gfVersion))
    .staticMethodFn("loadFromJson", 2,
                    [](std::vector<Dynamic>& args) {
                        const Dynamic file = argAt(args, 0);
                        const Dynamic folder = argAt(args, 1);
                        JsonResult chart = Song::loadFromJson(
                            file.toString(),
                            folder.isNull() ? std::nullopt : std::optional<std::string>(folder.toString()));
                        if (!chart.ok()) trace(chart.error);
                        return chart.value;
                    })
    .staticMethod(REFLECTED(Song::onLoadJson))
    .staticMethodFn("parseJSONshit", 1, [](std::vector<Dynamic>& args) {
        const Dynamic text = argAt(args, 0);
        // Anything but a string is parsed as empty text instead of being converted.
        JsonResult chart = Song::parseJSONshit(text.isString() ? text.asString() : std::string());
        if (!chart.ok()) trace(chart.error);
        return chart.value;
    });

Song::Song(std::optional<std::string> songName, std::shared_ptr<DynArray> sections, double tempo)
    : song(std::move(songName)), notes(std::move(sections)), bpm(tempo) {}

JsonResult Song::loadFromJson(const std::string& jsonInput, const std::optional<std::string>& folder) {
    // An empty folder counts as none and the song name serves for both: "tutorial" with folder ""
    // leads to data/tutorial/tutorial.json.
    const std::string formattedFolder = Paths::formatToSongPath(folder && !folder->empty() ? *folder : jsonInput);
    const std::string formattedSong = Paths::formatToSongPath(jsonInput);
    // Both names come from content (weeks, charts, scripts): each must stay one folder or file name.
    if (!Paths::isValidName(formattedFolder) || !Paths::isValidName(formattedSong + ".json"))
        return failure("Song.loadFromJson: \"" + formattedFolder + "/" + formattedSong + "\" cannot name a chart file");
    const std::string path = "data/" + formattedFolder + "/" + formattedSong + ".json";

    std::optional<std::string> rawJson;
    std::string source = Paths::modFolders(path);
    if (FileSystem::exists(source)) rawJson = FileSystem::getText(source, FileKind::CHART);
    // Also reached when the mod file exists but could not be read, so the game's copy still gets
    // its turn.
    if (!rawJson) {
        source = Paths::getPath(path, AssetType::TEXT);
        rawJson = readGameText(source);
    }
    if (!rawJson) return failure("chart not found: " + path + " in " + Paths::searchedFolders());

    // The view points into rawJson, which must stay alive and unchanged until parsing is done.
    const std::string_view text = Json::cutAfterLastBrace(*rawJson);
    if (text.empty()) return failure(source + ": no closing brace, not a chart");

    JsonResult chart = parseJSONshit(text);
    if (!chart.ok()) {
        chart.error = source + ": " + chart.error;
        return chart;
    }
    // Compares the name as passed, before formatting, so only the exact word "events" skips the
    // stage. onLoadJson still runs for it.
    if (jsonInput != "events") StageData::loadDirectory(chart.value);
    onLoadJson(chart.value);
    return chart;
}

JsonResult Song::parseJSONshit(std::string_view rawJson) {
    JsonResult parsed = Json::parse(rawJson);
    if (!parsed.ok()) {
        // Clears the value, because the script entry points return it even after an error.
        parsed.value = Dynamic();
        return parsed;
    }
    Dynamic swagShit = parsed.value["song"];
    if (!swagShit.isObject()) return failure("no \"song\" record");
    swagShit.asObject().set("validScore", Dynamic(true));
    // The inner record replaces the outer one: {"song": {"bpm": 120}} comes back as {"bpm": 120}
    // plus validScore.
    parsed.value = swagShit;
    return parsed;
}

void Song::onLoadJson(const Dynamic& songJson) {
    if (!songJson.isObject()) return;
    DynObject& record = songJson.asObject();

    // An existing gfVersion wins and player3 is then left alone; otherwise player3's value moves
    // over and player3 becomes null.
    if (record.get("gfVersion").isNull()) {
        record.set("gfVersion", record.get("player3"));
        record.set("player3", Dynamic());
    }

    // Even an empty events array skips the conversion, so a second call does not convert again.
    if (record.get("events").isNull()) {
        Dynamic events = Dynamic::array();
        record.set("events", events);
        const Dynamic notes = record.get("notes");
        const size_t sectionCount = notes.isArray() ? notes.asArray().size() : 0;
        for (size_t secNum = 0; secNum < sectionCount; secNum++) {
            const Dynamic sectionNotes = notes.at(static_cast<int>(secNum))["sectionNotes"];
            if (!sectionNotes.isArray()) continue;
            DynArray& rows = sectionNotes.asArray();
            size_t i = 0;
            size_t len = rows.size();
            while (i < len) {
                const Dynamic note = rows[i];
                const Dynamic column = note.at(1);
                // A negative column marks an event stored among the notes: [1000, -1, "a", "b",
                // "c"] becomes [1000, [["a", "b", "c"]]]. Each such row gets its own entry, even
                // when two share a time.
                if (column.isNumber() && column.toFloat() < 0) {
                    Dynamic event = Dynamic::array({note.at(2), note.at(3), note.at(4)});
                    events.asArray().push_back(Dynamic::array({note.at(0), Dynamic::array({event})}));
                    // Erasing moves the next row into position i, so i advances only when a row is
                    // kept; otherwise that row would be skipped.
                    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
                    len = rows.size();
                } else i++;
            }
        }
    }
}

Dynamic Song::playedCopy(const Dynamic& chart) {
    // Each key reported as left out is only traced, so the caller still gets a copy.
    return Reflect::copiedLeavingOut(chart, [](const std::string& key) {
        trace("Song: the chart's \"" + key + "\" is nested too deep to be played; the song plays without it");
    });
}
