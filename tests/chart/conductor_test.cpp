/*
 * Checks the song clock: tempo, beat and step lengths in milliseconds, and the map of tempo
 * changes built from a chart's sections. A beat lasts 60000 / bpm and a step is a quarter of it.
 * Mapping walks the sections, adding up steps and time, and records an entry where the tempo
 * really changes; the lookups then find the entry in force and count onwards from it. The clock
 * and map are static and shared by the tests, so the fixture resets them on both sides of each of
 * its tests. The last test reaches the same state by name and checks which objects are shared.
 */
#include "ClientPrefs.h"
#include "Conductor.h"

#include "core/Json.h"
#include "core/Reflect.h"
#include "core/Type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Captured before any test touches the clock.
const double startBpm = Conductor::bpm;
const double startCrochet = Conductor::crochet;
const double startStepCrochet = Conductor::stepCrochet;
const double startSafeZone = Conductor::safeZoneOffset;

// A parse error is recorded as a failure but does not stop the test; the value is still returned.
Dynamic parsed(const std::string& text) {
    JsonResult r = Json::parse(text);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
}

// A chart at 100 bpm with sections of four beats; the third section sets `thirdSection`'s keys.
Dynamic threeSectionChart(const std::string& thirdSection) {
    // The third section is left open after its notes, so the text passed in must start with a
    // comma, or be empty, for the JSON to stay valid.
    return parsed(R"({"bpm": 100, "notes": [{"sectionBeats": 4, "sectionNotes": []},
		{"sectionBeats": 4, "sectionNotes": []}, {"sectionBeats": 4, "sectionNotes": [])" +
                  thirdSection + "}]}");
}

class ConductorTest : public ::testing::Test {
protected:
    // Going through changeBPM restores the tempo, beat and step lengths together, which also
    // repairs a test that wrote one of them alone.
    void SetUp() override {
        Conductor::changeBPM(100);
        Conductor::bpmChangeMap.clear();
        Conductor::songPosition = 0;
    }
    // The same reset runs afterwards so that a changed tempo or a leftover map does not reach
    // whatever test runs next.
    void TearDown() override { SetUp(); }
};

TEST(ConductorStart, ValuesAtProgramStart) {
    EXPECT_DOUBLE_EQ(startBpm, 100);
    EXPECT_DOUBLE_EQ(startCrochet, 600);
    EXPECT_DOUBLE_EQ(startStepCrochet, 150);
    // 166.67 ms is ten frames at 60 per second: 10 / 60 * 1000.
    EXPECT_NEAR(startSafeZone, 166.6666666, 1e-6);
    EXPECT_DOUBLE_EQ(startSafeZone, ClientPrefs::safeFrames / 60 * 1000);
}

TEST_F(ConductorTest, ChangeBpmSetsBeatAndStepLengths) {
    // 60000 / 150 = 400 ms a beat, and 400 / 4 = 100 ms a step.
    Conductor::changeBPM(150);
    EXPECT_DOUBLE_EQ(Conductor::bpm, 150);
    EXPECT_DOUBLE_EQ(Conductor::crochet, 400);
    EXPECT_DOUBLE_EQ(Conductor::stepCrochet, 100);
}

TEST_F(ConductorTest, UnusableTemposKeepTheCurrentOne) {
    Conductor::changeBPM(150);
    // These values would give endless, negative, undefined or zero beat lengths. They are ignored
    // as a whole, so the step length stays at 100 along with the tempo.
    for (double bad : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Conductor::changeBPM(bad);
        EXPECT_DOUBLE_EQ(Conductor::bpm, 150) << bad;
        EXPECT_DOUBLE_EQ(Conductor::stepCrochet, 100) << bad;
    }
    // By name a tempo static is set alone, but never to a value that cannot divide.
    const ClassInfo* cls = Type::resolveClass("Conductor");
    ASSERT_NE(cls, nullptr);
    Reflect::writeStatic(cls, "stepCrochet", Dynamic(0));
    EXPECT_DOUBLE_EQ(Conductor::stepCrochet, 100);
    Reflect::writeStatic(cls, "bpm", Dynamic(180));
    EXPECT_DOUBLE_EQ(Conductor::bpm, 180);
    // Still the beat length of 150 bpm. Writing bpm by name does not recompute it (180 would give
    // 333.3), so the statics can disagree until changeBPM is called.
    EXPECT_DOUBLE_EQ(Conductor::crochet, 400);
}

TEST_F(ConductorTest, TempoMapFromSections) {
    struct Case {
        const char* what;
        std::string third;
        size_t entries;
    };
    // An entry needs the changeBPM flag, a usable number and a tempo different from the one in
    // force. The other rows each break one of these and must leave the map empty.
    const Case cases[] = {
        {"a change to 200 on the third section", R"(, "changeBPM": true, "bpm": 200)", 1},
        {"a change to the tempo already in force", R"(, "changeBPM": true, "bpm": 100)", 0},
        {"a tempo without changeBPM", R"(, "bpm": 200)", 0},
        {"a change without a tempo", R"(, "changeBPM": true)", 0},
        {"a change to tempo 0", R"(, "changeBPM": true, "bpm": 0)", 0},
        {"a change to a text tempo", R"(, "changeBPM": true, "bpm": "fast")", 0},
    };
    for (const Case& c : cases) {
        Conductor::mapBPMChanges(threeSectionChart(c.third));
        ASSERT_EQ(Conductor::bpmChangeMap.size(), c.entries) << c.what;
        if (c.entries == 1) {
            const BpmChange& e = *Conductor::bpmChangeMap[0];
            // Two sections of 4 beats with 4 steps each come to 32 steps, at 150 ms 4800 ms. From
            // there 200 bpm gives steps of 60000 / 200 / 4 = 75 ms.
            EXPECT_EQ(e.stepTime, 32);
            EXPECT_DOUBLE_EQ(e.songTime, 4800);
            EXPECT_DOUBLE_EQ(e.bpm, 200);
            EXPECT_DOUBLE_EQ(e.stepCrochet, 75);
        }
    }
}

TEST_F(ConductorTest, SectionLengthsInSteps) {
    struct Case {
        std::string beats;
        int steps;
    };
    // Steps are beats * 4, rounded: 3.5 gives 14, and 3.625 gives 14.5 and so 15. A missing, null
    // or text length counts as 4 beats, and a negative one is held at 0. The fragments end in a
    // comma because more keys follow them.
    const Case cases[] = {
        {R"("sectionBeats": 3.5,)", 14},  {R"("sectionBeats": 3.625,)", 15}, {"", 16},
        {R"("sectionBeats": null,)", 16}, {R"("sectionBeats": "x",)", 16},   {R"("sectionBeats": -8,)", 0},
    };
    for (const Case& c : cases) {
        // The second section's tempo change lands at the step count of the first.
        Conductor::mapBPMChanges(
            parsed(R"({"bpm": 100, "notes": [{)" + c.beats +
                   R"( "sectionNotes": []}, {"changeBPM": true, "bpm": 120, "sectionNotes": []}]})"));
        ASSERT_EQ(Conductor::bpmChangeMap.size(), 1u) << c.beats;
        EXPECT_EQ(Conductor::bpmChangeMap[0]->stepTime, c.steps) << c.beats;
        // The time is built from the rounded steps: 15 * 150 = 2250 ms, not the 2175 ms that 14.5
        // steps would take. This keeps an entry's step and time in agreement.
        EXPECT_DOUBLE_EQ(Conductor::bpmChangeMap[0]->songTime, c.steps * 150.0) << c.beats;
    }
}

TEST_F(ConductorTest, ChartsWithoutUsableSectionsOrTempo) {
    // A leftover entry is put in first, so an empty map afterwards proves that mapping clears the
    // old one even when the chart has no sections.
    Conductor::bpmChangeMap.push_back(std::make_shared<BpmChange>(BpmChange{1, 1, 1, 1}));
    Conductor::mapBPMChanges(parsed(R"({"bpm": 100})"));
    EXPECT_TRUE(Conductor::bpmChangeMap.empty());
    Conductor::mapBPMChanges(Dynamic());
    EXPECT_TRUE(Conductor::bpmChangeMap.empty());

    // A chart without a tempo counts its sections at the current one instead of at 0.
    Conductor::changeBPM(120);
    Conductor::mapBPMChanges(parsed(R"({"notes": [{"sectionNotes": []}, {"changeBPM": true, "bpm": 60}]})"));
    ASSERT_EQ(Conductor::bpmChangeMap.size(), 1u);
    // At 120 bpm a step is 125 ms, and a section without a length has 16 of them: 16 * 125 = 2000.
    EXPECT_DOUBLE_EQ(Conductor::bpmChangeMap[0]->songTime, 2000);
}

TEST_F(ConductorTest, ClockAcrossOneTempoChange) {
    Conductor::mapBPMChanges(threeSectionChart(R"(, "changeBPM": true, "bpm": 200)"));
    ASSERT_EQ(Conductor::bpmChangeMap.size(), 1u);
    EXPECT_DOUBLE_EQ(Conductor::getStep(4800), 32);
    // Past the entry the count goes on at its own step length: 32 + (4875 - 4800) / 75 = 33. One
    // millisecond before it, the 150 ms steps still apply.
    EXPECT_DOUBLE_EQ(Conductor::getStep(4875), 33);
    EXPECT_DOUBLE_EQ(Conductor::getStep(4799), 4799.0 / 150);
    EXPECT_DOUBLE_EQ(Conductor::getBeat(4800), 8);
    EXPECT_DOUBLE_EQ(Conductor::beatToSeconds(8), 4800);
    // The result is in milliseconds despite the method's name. Beat 9 is step 36, four steps of 75
    // ms after the entry: 4800 + 300 = 5100.
    EXPECT_DOUBLE_EQ(Conductor::beatToSeconds(9), 5100);
    // The rounding is applied to steps since the entry's start after time is floored to whole
    // milliseconds here: 74.9 becomes 74, giving 32 + 74 / 75, not a whole step. The beat version
    // does give a whole number, 32.99 / 4 rounded down to 8.
    EXPECT_DOUBLE_EQ(Conductor::getStepRounded(4874.9), 32 + 74.0 / 75);
    EXPECT_EQ(Conductor::getBeatRounded(4874.9), 8);
    // A beat is four of the entry's steps, 4 * 75 = 300; before the entry it is 4 * 150 = 600.
    EXPECT_DOUBLE_EQ(Conductor::getCrotchetAtTime(4800), 300);
    EXPECT_DOUBLE_EQ(Conductor::getCrotchetAtTime(0), 600);

    // Times before the first entry run at the current tempo, not the chart's starting one.
    Conductor::changeBPM(200);
    EXPECT_DOUBLE_EQ(Conductor::getStep(4799), 4799.0 / 75);

    // A menu that only changes the tempo keeps the song's map.
    Conductor::changeBPM(102);
    EXPECT_EQ(Conductor::bpmChangeMap.size(), 1u);
}

TEST_F(ConductorTest, LookupsWithAnEmptyMap) {
    Conductor::changeBPM(120);
    for (double t : {-50.0, 0.0, 1000.0, 1e9}) {
        // With no entries the lookup makes up a record that starts at step 0 and time 0 with the
        // current tempo, so callers need no special case. At 120 bpm its step is 125 ms, and 1000
        // / 125 = 8.
        const BpmChange c = Conductor::getBPMFromSeconds(t);
        EXPECT_EQ(c.stepTime, 0);
        EXPECT_DOUBLE_EQ(c.songTime, 0);
        EXPECT_DOUBLE_EQ(c.bpm, 120);
        EXPECT_DOUBLE_EQ(c.stepCrochet, 125);
    }
    EXPECT_DOUBLE_EQ(Conductor::getStep(1000), 8);
    // Converting NaN to an integer is undefined in C++, so the result has to be settled as 0
    // beforehand.
    EXPECT_EQ(Conductor::getBeatRounded(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(ConductorTest, EntryStartingAtTheArgumentApplies) {
    // The fields are step, time, tempo and step length. The entries agree with each other: 16
    // steps of 150 ms reach 2400, and 16 more of 100 ms reach 4000.
    Conductor::bpmChangeMap = {std::make_shared<BpmChange>(BpmChange{16, 2400, 150, 100}),
                               std::make_shared<BpmChange>(BpmChange{32, 4000, 300, 50})};
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromSeconds(2400).bpm, 150);
    // Just before the first entry the current tempo of 100 from the fixture applies, since the
    // start of an entry is inclusive and nothing earlier is mapped.
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromSeconds(2399.9).bpm, 100);
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromSeconds(4000).bpm, 300);
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromStep(16).bpm, 150);
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromStep(31.9).bpm, 150);
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromStep(32).bpm, 300);
}

TEST_F(ConductorTest, MembersByName) {
    const ClassInfo* cls = Type::resolveClass("Conductor");
    ASSERT_NE(cls, nullptr);
    const Dynamic klass(cls);
    Reflect::callMethod(klass, "mapBPMChanges", {threeSectionChart(R"(, "changeBPM": true, "bpm": 200)")});
    const Dynamic map = Reflect::field(klass, "bpmChangeMap");
    ASSERT_TRUE(Reflect::isList(map));
    ASSERT_EQ(Reflect::length(map), 1u);
    EXPECT_EQ(Reflect::field(map.at(0), "stepTime"), Dynamic(32));
    EXPECT_EQ(Reflect::field(map.at(0), "songTime"), Dynamic(4800.0));

    // A lookup gives the entry itself: a script's edit of it is the map's.
    const Dynamic entry = Reflect::callMethod(klass, "getBPMFromSeconds", {Dynamic(5000.0)});
    EXPECT_EQ(Reflect::field(entry, "bpm"), Dynamic(200.0));
    // Comparing identities rather than values shows that the lookup and the list hand out the same
    // object, not equal copies.
    EXPECT_EQ(entry.identity(), map.at(0).identity());
    Reflect::setProperty(entry, "stepCrochet", Dynamic(50.0));
    EXPECT_DOUBLE_EQ(Conductor::bpmChangeMap[0]->stepCrochet, 50);
    // The edited step length is used at once: 32 + 100 / 50 = 34, where the original 75 would give
    // about 33.3.
    EXPECT_DOUBLE_EQ(Conductor::getStep(4900), 32 + 100 / 50.0);
    EXPECT_EQ(Reflect::callMethod(klass, "getBPMFromStep", {Dynamic(40)}).identity(), map.at(0).identity());
    // Before the first entry a record of its own at the current tempo.
    const Dynamic before = Reflect::callMethod(klass, "getBPMFromSeconds", {Dynamic(10.0)});
    EXPECT_NE(before.identity(), map.at(0).identity());
    EXPECT_EQ(Reflect::field(before, "bpm"), Dynamic(Conductor::bpm));
    Reflect::setProperty(before, "bpm", Dynamic(1.0));
    // Editing the made-up record changes nothing that is kept: the next lookup builds a new one
    // from the current tempo.
    EXPECT_DOUBLE_EQ(Conductor::getBPMFromSeconds(10).bpm, Conductor::bpm);
    // A null chart yields the default of 4 beats instead of failing.
    EXPECT_EQ(Reflect::callMethod(klass, "getSectionBeats", {Dynamic(), Dynamic(0)}), Dynamic(4.0));

    // A written map keeps only entries that can be placed and divided by.
    Reflect::writeStatic(cls, "bpmChangeMap",
                         parsed(R"([{"stepTime": 4, "songTime": 600, "bpm": 50, "stepCrochet": 300},
			{"songTime": 900, "bpm": 50, "stepCrochet": 300}, {"stepTime": 8, "songTime": 1, "bpm": 0, "stepCrochet": 0}])"));
    // Of the three entries the second has no stepTime and the third has zero for its tempo and
    // step length, so the first alone remains.
    ASSERT_EQ(Conductor::bpmChangeMap.size(), 1u);
    EXPECT_EQ(Conductor::bpmChangeMap[0]->stepTime, 4);
    // Entries read from the map go back in as themselves.
    const Dynamic kept = Reflect::field(klass, "bpmChangeMap");
    Reflect::writeStatic(cls, "bpmChangeMap", kept);
    // Writing the list back must not replace its entries with copies, or references a script
    // already holds would lose their link to the map.
    EXPECT_EQ(Reflect::field(klass, "bpmChangeMap").at(0).identity(), kept.at(0).identity());
    EXPECT_TRUE(Type::createInstance(cls).isInstance());
}

}  // namespace
