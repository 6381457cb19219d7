#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GameplayFixture.h"

namespace {

// A section of the chart: rows as JSON text.
std::string section(bool mustHit, const std::string& rows, bool gfSection = false) {
    return std::string(R"({"sectionNotes": [)") + rows + R"(], "mustHitSection": )" + (mustHit ? "true" : "false") +
           R"(, "gfSection": )" + (gfSection ? "true" : "false") + R"(, "sectionBeats": 4})";
}

class ChartToNotes : public GameplayTest {
protected:
    // The heads among the unspawned notes, in list order.
    std::vector<std::shared_ptr<Note>> heads() const {
        std::vector<std::shared_ptr<Note>> out;
        for (const auto& note : state->unspawnNotes)
            if (!note->isSustainNote) out.push_back(note);
        return out;
    }
    std::shared_ptr<Note> headAt(double time) const {
        for (const auto& note : heads())
            if (std::abs(note->strumTime - time) < 1e-6) return note;
        return nullptr;
    }
};

}  // namespace

// Sustain pieces come one step apart after a first one a step (divided by the speed rounded to
// two places) after the head; a hold shorter than a step makes none, and one of ten hours is cut.
TEST_F(ChartToNotes, SustainPiecesByStepLength) {
    writeChart("holds", "[" +
                            section(true, "[10000, 0, 149], [20000, 1, 150], [30000, 2, 450], [40000, 3, -300], "
                                          "[50000, 0, 36000000]") +
                            "]");
    play("holds", "holds");
    ASSERT_DOUBLE_EQ(Conductor::stepCrochet, 150);

    struct Case {
        double head;
        size_t pieces;
    };
    for (const Case& c : {Case{10000, 0}, Case{20000, 2}, Case{30000, 4}, Case{40000, 0}}) {
        const auto head = headAt(c.head);
        ASSERT_NE(head, nullptr) << c.head;
        EXPECT_EQ(head->tail.size(), c.pieces) << c.head;
        for (size_t k = 0; k < head->tail.size(); ++k) {
            EXPECT_NEAR(head->tail[k]->strumTime, c.head + 150 * k + 150, 1e-6) << c.head << " piece " << k;
            EXPECT_EQ(head->tail[k]->parent.lock(), head);
            EXPECT_TRUE(head->tail[k]->mustPress);
        }
    }
    // The ten-hour hold is capped: the note list stays bounded whatever the chart says.
    const auto longHold = headAt(50000);
    ASSERT_NE(longHold, nullptr);
    EXPECT_GT(longHold->tail.size(), 0u);
    EXPECT_LE(longHold->tail.size(), 5000u);
}

TEST_F(ChartToNotes, FirstPieceOffsetUsesTheSpeedRoundedToTwoPlaces) {
    writeChart("fast", "[" + section(false, "[1000, 0, 300]") + "]", "[]", 2.346);
    play("fast", "fast");
    EXPECT_DOUBLE_EQ(state->songSpeed, 2.346);
    const auto head = headAt(1000);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->tail.size(), 3u);
    EXPECT_NEAR(head->tail[0]->strumTime - 1000, 150 / 2.35, 1e-9);
    EXPECT_NEAR(head->tail[1]->strumTime - head->tail[0]->strumTime, 150, 1e-9);
}

// Column 4-7 swap sides; only the first four columns of a girlfriend section are hers; old
// numeric types index the built-in list; unusable columns are dropped; equal times keep chart
// order.
TEST_F(ChartToNotes, SidesTypesAndOrder) {
    writeChart("sides", "[" +
                            section(true,
                                    R"([500, 5, 0], [400, 1, 0, 3], [300, 2, 0, 6], [200, 3, 0], [100, -1, 0],
                                       [150, null, 0], [600, 0, 0, "Hey!"], [600, 3, 0, "GF Sing"])",
                                    true) +
                            "]");
    play("sides", "sides");

    const auto swapped = headAt(500);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->noteData, 1);
    EXPECT_FALSE(swapped->mustPress);
    EXPECT_FALSE(swapped->gfNote);

    const auto own = headAt(400);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->mustPress);
    EXPECT_TRUE(own->gfNote);
    EXPECT_EQ(own->noteType, "Hurt Note");
    EXPECT_FALSE(headAt(300)->noteType.has_value() && !headAt(300)->noteType->empty()) << "index 6 names no type";
    EXPECT_EQ(headAt(200)->noteType.value_or(""), "");

    EXPECT_EQ(headAt(100), nullptr) << "a negative column is left out";
    EXPECT_EQ(headAt(150), nullptr) << "a column that is not a number is left out";

    std::vector<double> times;
    for (const auto& note : heads()) times.push_back(note->strumTime);
    EXPECT_EQ(times, (std::vector<double>{200, 300, 400, 500, 600, 600}));
    EXPECT_EQ(heads()[4]->noteType, "Hey!");
    EXPECT_EQ(heads()[5]->noteType, "GF Sing");

    EXPECT_TRUE(state->generatedMusic);
    EXPECT_TRUE(state->notes != nullptr);
}

// Events from the song's event file come before the chart's at equal times; the built-in early
// trigger moves "Kill Henchmen" 280 ms ahead; values reach the queue as text.
TEST_F(ChartToNotes, EventQueueOrderAndEarlyTrigger) {
    writeFile("mods/data/queue/events.json",
              R"({"song": {"song": "queue", "notes": [], "bpm": 100,
                  "events": [[5000, [["File A", "1", 2]]], [20000, [["Late", "", ""]]]]}})");
    writeChart("queue", "[" + section(false, "") + "]",
               R"([[5000, [["Chart A", 1.5, null], ["Chart B", "x", "y"]]], [10000, [["Kill Henchmen", "", ""]]]])");
    play("queue", "queue");

    std::vector<std::string> names;
    for (const auto& event : state->eventNotes) names.push_back(event->event);
    EXPECT_EQ(names, (std::vector<std::string>{"File A", "Chart A", "Chart B", "Kill Henchmen", "Late"}));
    EXPECT_DOUBLE_EQ(state->eventNotes[3]->strumTime, 9720);
    EXPECT_EQ(state->eventNotes[0]->value2, "2");
    EXPECT_EQ(state->eventNotes[1]->value1, "1.5");
    EXPECT_FALSE(state->eventNotes[1]->value2.has_value());
    EXPECT_EQ(state->eventPushedMap.size(), 0u) << "the set-up empties the map once the event scripts started";

    // Clearing before a time keeps only notes due 350 ms or more after it; the queue stays.
    state->clearNotesBefore(20000);
    EXPECT_EQ(state->eventNotes.size(), 5u);
    state->KillNotes();
    EXPECT_TRUE(state->eventNotes.empty());
    EXPECT_TRUE(state->unspawnNotes.empty());
    EXPECT_EQ(state->notes->length(), 0);
}

TEST_F(ChartToNotes, ClearingBeforeATimeKeepsNotesDueAfterTheMargin) {
    writeChart("clear", "[" + section(true, "[20300, 0, 0], [20350, 1, 0], [40000, 2, 0]") + "]");
    play("clear", "clear");
    state->clearNotesBefore(20000);
    std::vector<double> times;
    for (const auto& note : state->unspawnNotes) times.push_back(note->strumTime);
    EXPECT_EQ(times, (std::vector<double>{20350, 40000}));
}

// The speed setter rescales every note once the chart is built; a plain write by name only
// stores the number; unusable speeds are made usable.
TEST_F(ChartToNotes, SpeedSetterRescalesAndGuards) {
    writeChart("speedy", "[" + section(true, "[5000, 0, 600]") + "]");
    play("speedy", "speedy");
    const auto head = headAt(5000);
    ASSERT_NE(head, nullptr);
    const auto piece = head->tail.front();
    const double before = piece->scale.y;
    ASSERT_NE(piece->animation->curAnim(), nullptr);
    ASSERT_EQ(piece->animation->curAnim()->name, "purplehold");

    const Dynamic self = dynamicOf(state);
    Reflect::setField(self, "songSpeed", Dynamic(4.0));
    EXPECT_DOUBLE_EQ(state->songSpeed, 4);
    EXPECT_DOUBLE_EQ(piece->scale.y, before) << "a plain write runs no setter";
    EXPECT_DOUBLE_EQ(state->noteKillOffset, 350);

    state->songSpeed = 1;
    Reflect::setProperty(self, "songSpeed", Dynamic(2.0));
    EXPECT_DOUBLE_EQ(piece->scale.y, before * 2);
    EXPECT_DOUBLE_EQ(state->noteKillOffset, 175);

    for (double bad : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        state->set_songSpeed(bad);
        EXPECT_TRUE(std::isfinite(state->noteKillOffset)) << bad;
        EXPECT_GE(state->songSpeed, 0.01) << bad;
        state->set_playbackRate(bad);
        EXPECT_GE(state->playbackRate, 0.01) << bad;
        EXPECT_TRUE(std::isfinite(Conductor::safeZoneOffset)) << bad;
    }
}
