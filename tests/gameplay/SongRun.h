#pragma once

#include "GameplayFixture.h"
#include "LoadingState.h"
#include "Note.h"
#include "PlayState.h"
#include "Song.h"
#include "StrumNote.h"
#include "support/WavBytes.h"

#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A song played through the game's own screens and frame loop: a chart and its tracks written
// into the game folder's mods/ (as a mod would ship them), the chart loaded as the song menus
// load it, the gameplay screen switched to, and the audio rendered on the loopback device in
// step with the frames, so the music clock is the sound that was played.
class SongRun : public GameplayTest {
public:
    struct ChartNote {
        double time;
        int column;  // 0-3 the player's, 4-7 the opponent's
        double sustain = 0;
    };

protected:
    // The note keys of the default bindings, by column.
    static constexpr SDL_Keycode COLUMN_KEYS[4] = {SDLK_a, SDLK_s, SDLK_w, SDLK_d};

    // A chart of four-beat sections (the player's side first in every section), its silent
    // instrumental of `seconds` and no vocals, under mods/.
    void writeSong(const std::string& name, double bpm, const std::vector<ChartNote>& chartNotes, double seconds,
                   double speed = 1) {
        const double sectionMs = 4 * 60000.0 / bpm;
        const int sections = int(std::ceil(seconds * 1000 / sectionMs)) + 1;
        std::ostringstream json;
        json << "{\"song\":{\"song\":\"" << name << "\",\"bpm\":" << bpm << ",\"speed\":" << speed
             << ",\"needsVoices\":false,\"player1\":\"bf\",\"player2\":\"dad\",\"gfVersion\":\"gf\","
                "\"stage\":\"stage\",\"events\":[],\"notes\":[";
        for (int s = 0; s < sections; ++s) {
            if (s > 0) json << ",";
            json << "{\"sectionBeats\":4,\"mustHitSection\":true,\"gfSection\":false,\"altAnim\":false,"
                    "\"changeBPM\":false,\"bpm\":"
                 << bpm << ",\"sectionNotes\":[";
            bool first = true;
            for (const ChartNote& n : chartNotes) {
                if (n.time < s * sectionMs || n.time >= (s + 1) * sectionMs) continue;
                if (!first) json << ",";
                first = false;
                json << "[" << n.time << "," << n.column << "," << n.sustain << "]";
            }
            json << "]}";
        }
        json << "]}}";
        writeFile("mods/data/" + name + "/" + name + ".json", json.str());
        writeFile("mods/songs/" + name + "/Inst.ogg", silentWav(seconds));
    }

    // A silent instrumental at the loopback device's rate.
    static std::string silentWav(double seconds) { return ::silentWav(seconds, RATE); }

    std::shared_ptr<FlxSound> music() const { return FlxG::sound ? FlxG::sound->music : nullptr; }
    // What the loopback device has played of the music so far, in song time.
    double heardMs() const { return music() ? music()->time() : 0; }

    // Runs frames until the song position reaches `ms` (or `limit` frames pass).
    void runUntil(double ms, int limit = 100000) {
        for (int i = 0; i < limit && Conductor::songPosition < ms; ++i) run(1);
    }
};
