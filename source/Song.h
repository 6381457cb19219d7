#pragma once

#include "core/Dynamic.h"
#include "core/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The chart loader, and the declared fields of a chart. Charts travel through the program as
// parsed records (every key of the file kept); this class's instances exist only for scripts
// that create one by name.
class Song {
public:
    std::optional<std::string> song;
    std::shared_ptr<DynArray> notes;
    std::shared_ptr<DynArray> events;
    double bpm = 0;
    bool needsVoices = true;
    std::optional<std::string> arrowSkin;
    std::optional<std::string> splashSkin;
    double speed = 1;
    std::optional<std::string> stage;
    std::optional<std::string> player1 = std::string("bf");
    std::optional<std::string> player2 = std::string("dad");
    std::optional<std::string> gfVersion = std::string("gf");

    Song(std::optional<std::string> song, std::shared_ptr<DynArray> notes, double bpm);

    // Reads data/<folder>/<file>.json (both in song-path form; mod folders first), picks the
    // stage's asset library (except for the event file "events") and upgrades old chart forms.
    // Without a folder the file name's form names the folder too. A missing, unparsable or
    // song-less file gives an error naming the file; the value is then null.
    static JsonResult loadFromJson(const std::string& jsonInput,
                                   const std::optional<std::string>& folder = std::nullopt);

    // The chart record under the text's "song" key, marked as valid for scores; no upgrade.
    static JsonResult parseJSONshit(std::string_view rawJson);

    // Upgrades an older chart record in place: player3 becomes gfVersion, and old event rows
    // kept among the notes move into a new events list.
    static void onLoadJson(const Dynamic& songJson);

    // The copy of a chart a song plays, so that the chart given stays as it is: a field of the
    // chart too deep to copy is left out of the copy (the chart's fields the game reads are
    // shallow), with a line naming it.
    static Dynamic playedCopy(const Dynamic& chart);
};
