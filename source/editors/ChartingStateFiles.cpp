// The chart editor's files: reloading the chart, the autosave, the events file, clearing, and
// saving the chart and its events through the save dialog.

#include "editors/ChartingState.h"

#include <algorithm>
#include <cctype>

#include "CoolUtil.h"
#include "MenuNotice.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "Song.h"
#include "core/FlxSave.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "editors/ChartEdits.h"
#include "flixel/system/FlxG.h"
#include "sys/FileSystem.h"

namespace {

std::string songName(const Dynamic& song) { return Note::chartText(song, "song").value_or(""); }

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void ChartingState::loadJson(const std::string& song) {
    const std::string name = lowerCase(song);
    const int index = PlayState::storyDifficulty;
    const bool known = index >= 0 && index < int(CoolUtil::difficulties.size());
    const std::string difficulty = known ? CoolUtil::difficulties[size_t(index)] : std::string();
    JsonResult chart = known && difficulty != CoolUtil::defaultDifficulty
                           ? Song::loadFromJson(name + "-" + difficulty, name)
                           : Song::loadFromJson(name, name);
    // The open chart stays until another has been read.
    if (!chart.ok() || !chart.value.isObject()) {
        notice->show("Could not reload the chart: " + chart.error);
        return;
    }
    PlayState::SONG = chart.value;
    MusicBeatState::resetState();
}

void ChartingState::loadAutosave() {
    const Dynamic stored = FlxG::save.data["autosave"];
    if (!stored.isString()) {
        notice->show("There is no autosave to load.");
        return;
    }
    JsonResult chart = Song::parseJSONshit(stored.asString());
    if (!chart.ok() || !chart.value.isObject()) {
        notice->show("The autosave is not a chart: " + chart.error);
        return;
    }
    PlayState::SONG = chart.value;
    MusicBeatState::resetState();
}

void ChartingState::loadEvents() {
    const std::string folder = Paths::formatToSongPath(songName(_song));
    // The song title is typed by the user: it may only ever name one folder under data/.
    if (!Paths::isValidName(folder)) {
        notice->show("\"" + folder + "\" cannot name a song folder.");
        return;
    }
    const std::string path = "data/" + folder + "/events.json";
    if (!FileSystem::exists(Paths::modFolders(path)) && !FileSystem::exists(Paths::getPath(path, AssetType::TEXT)))
        return;
    JsonResult events = Song::loadFromJson("events", folder);
    if (!events.ok() || !events.value["events"].isArray()) {
        notice->show("Could not load the events: " + (events.ok() ? path + " holds no event list" : events.error));
        return;
    }
    clearEvents();
    ChartEdits::setEvents(_song, events.value["events"]);
    changeSection(curSec);
}

void ChartingState::clearSong() {
    ChartEdits::clearNotes(_song);
    updateGrid();
}

void ChartingState::clearEvents() {
    ChartEdits::clearEvents(_song);
    updateGrid();
}

void ChartingState::autosaveSong() {
    Dynamic root = Dynamic::object();
    root.asObject().set("song", _song);
    if (!FlxG::save.data.isObject()) FlxG::save.data = Dynamic::object();
    FlxG::save.data.asObject().set("autosave", Dynamic(Json::stringify(root)));
    FlxG::save.flush();
}

// --- saving -------------------------------------------------------------------------------------

namespace {

// The typed title only names the file the dialog suggests, never a folder: separators become
// "-", and a name that still is no file name gives way to a plain one.
std::string suggestedChartName(const std::string& title) {
    std::string name = Paths::formatToSongPath(title) + ".json";
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    // An empty title would suggest the hidden file ".json".
    return Paths::isValidName(name) && name != ".json" ? name : std::string("chart.json");
}

// Where the game reads the song's chart and events from first: the song's folder in the mod being
// edited, or with none (a built-in song) the one under mods/ itself, which is read before the
// game's own. Empty when the title names no folder.
std::string songFolder(const Dynamic& song) {
    const std::string folder = Paths::formatToSongPath(songName(song));
    if (!Paths::isValidName(folder)) return "";
    return Paths::confine("mods/", Paths::currentModDirectory, "data/" + folder);
}

}  // namespace

void ChartingState::saveLevel() {
    ChartEdits::sortEvents(_song);
    Dynamic root = Dynamic::object();
    root.asObject().set("song", _song);
    offerFile(root, suggestedChartName(songName(_song)));
}

void ChartingState::saveEvents() {
    ChartEdits::sortEvents(_song);
    Dynamic events = Dynamic::object();
    events.asObject().set("events", _song["events"]);
    Dynamic root = Dynamic::object();
    root.asObject().set("song", events);
    offerFile(root, "events.json");
}

void ChartingState::offerFile(const Dynamic& root, const std::string& suggestedName) {
    const std::string data = StringTools::trim(Json::stringifyPretty(root, "\t"));
    if (_file.save(data, suggestedName, songFolder(_song)) == EditorFileDialog::Started::Refused)
        notice->show(EditorFileDialog::ALREADY_OPEN);
}

void ChartingState::onSaveComplete(const FileEvent&) { notice->show(_file.endSave()); }

void ChartingState::onSaveCancel(const FileEvent&) { _file.end(); }

void ChartingState::onSaveError(const FileEvent& event) { notice->show(_file.endFailedSave(event)); }
