#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A playable song as written in content/songs/: the menu-music score format (voices, one-bar
// patterns, sequences) grown by what a chart needs. Bars are sections of 16 steps; a tempo may
// change at the start of a bar; "sing" voices are the two singers, whose notes are both the vocal
// track and the chart.
struct SongNote {
    int step = 0;                 // absolute step from the start of the song
    int length = 1;               // in steps
    std::vector<double> pitches;  // MIDI numbers; empty for drum hits
    std::string hit;              // drum hit name for drum voices
};

struct SongVoice {
    std::string name;
    std::string instrument;
    std::string side;  // "" for the band, "opponent" or "player" for a singer
    double gain = 0.5;
    double pan = 0;
    int transpose = 0;
    std::vector<SongNote> notes;
};

struct SongEvent {
    int step = 0;
    std::string name, value1, value2;
};

struct SongScore {
    static constexpr int STEPS_PER_BAR = 16;

    std::string folder;  // the file's stem: the song's folder name
    std::string title;   // the song's display name
    std::string player1 = "bf", player2 = "dad", gfVersion = "gf", stage = "stage";
    double speeds[3] = {1.6, 2.0, 2.4};  // scroll speed for easy, normal, hard
    double bpm = 120;
    std::vector<std::pair<int, double>> tempos;  // (bar, bpm) changes after the start
    int bars = 1;
    bool pixel = false;  // the chip voices of the pixel stages
    double echoBeats = 0, echoFeedback = 0, echoMix = 0;
    std::string speakerVoice;  // voice whose hits become the speaker character's chart
    std::vector<SongVoice> voices;
    std::vector<SongEvent> events;

    double bpmAtBar(int bar) const;
    // Start of every step in seconds, one entry more than there are steps (the end of the song).
    std::vector<double> stepTimes() const;

    static SongScore parse(const std::filesystem::path& file);
};
