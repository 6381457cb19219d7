#pragma once

#include "menus/SongMenusFixture.h"

#include "LoadingState.h"
#include "Note.h"
#include "editors/ChartingState.h"
#include "sys/Alert.h"

#include <optional>
#include <string>
#include <vector>

// The chart editor opened on charts the tests build, with the statics it keeps across screens as
// at program start.

// A chart row [time, column, sustain, type] or an event row [time, [[name, v1, v2], ...]].
inline Dynamic row(std::initializer_list<Dynamic> items) { return Dynamic::array(DynArray(items)); }

inline Dynamic sectionOf(double beats, bool mustHit, std::vector<Dynamic> rows = {},
                         std::optional<double> bpm = std::nullopt) {
    Dynamic s = Dynamic::object();
    s.asObject().set("sectionBeats", Dynamic(beats));
    s.asObject().set("mustHitSection", Dynamic(mustHit));
    s.asObject().set("sectionNotes", Dynamic::array(DynArray(rows.begin(), rows.end())));
    s.asObject().set("changeBPM", Dynamic(bpm.has_value()));
    s.asObject().set("bpm", Dynamic(bpm.value_or(150)));
    return s;
}

// A chart of the built-in song "Tutorial" (so its instrumental plays and gives the song a
// length), with the sections and events given.
inline Dynamic chartOf(double bpm, std::vector<Dynamic> sections, std::vector<Dynamic> events = {}) {
    Dynamic c = ChartingState::newChart();
    c.asObject().set("song", Dynamic("Tutorial"));
    c.asObject().set("bpm", Dynamic(bpm));
    c.asObject().set("notes", Dynamic::array(DynArray(sections.begin(), sections.end())));
    c.asObject().set("events", Dynamic::array(DynArray(events.begin(), events.end())));
    return c;
}

inline bool isGridColour(uint32_t argb) { return rgbNear(argb, 0xFFE7E6E6, 6) || rgbNear(argb, 0xFFD9D5D5, 6); }

class ChartEditor : public SongMenusTest {
protected:
    void SetUp() override {
        SongMenusTest::SetUp();
        ChartingState::curSec = 0;
        ChartingState::lastSong.clear();
        ChartingState::curQuant = 3;
        ChartingState::quantization = 16;
        ChartingState::vortex = false;
        PlayState::chartingMode = false;
    }

    // The editor switched to on a chart, as a song or the hub leave for it, without the wipes.
    std::shared_ptr<ChartingState> openOn(const Dynamic& chart) {
        if (!harness) {
            FlxTransitionableState::skipNextTransOut = true;
            start<MainMenuState>();
            FlxG::save.bind("rhymba", "tunesmith42");
        }
        PlayState::SONG = chart;
        // This flag skips the incoming wipe.
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<ChartingState>()));
        run(2);
        editor = current<ChartingState>();
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    // Where a sprite of the grid is on the picture.
    static FlxPoint onScreen(const FlxSprite& s) { return s.getScreenPosition(nullptr); }

    // The sprite's middle, offset by (dx, dy) from it, on the picture.
    uint32_t pixelOf(const FlxSprite& s, double dx = 0, double dy = 0) {
        const FlxPoint p = onScreen(s);
        return harness->pixel(int(p.x + s.width / 2 + dx), int(p.y + s.height / 2 + dy));
    }

    std::vector<std::shared_ptr<Note>> rendered(const FlxTypedGroup<Note>& group) const {
        std::vector<std::shared_ptr<Note>> out;
        for (const auto& n : group.members)
            if (n) out.push_back(n);
        return out;
    }

    std::shared_ptr<ChartingState> editor;
};

// The editor with the game's alerts kept as "title | message" rather than shown.
class ChartEditorWithAlerts : public ChartEditor {
protected:
    void SetUp() override {
        ChartEditor::SetUp();
        Alert::setHandler([this](const std::string& message, const std::string& title) {
            alerts.push_back(title + " | " + message);
        });
    }
    void TearDown() override {
        Alert::setHandler(nullptr);
        ChartEditor::TearDown();
    }

    std::vector<std::string> alerts;
};
