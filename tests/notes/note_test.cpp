/*
 * Checks what a Note settles while it is built and what its setters and update change later: skin,
 * place, neighbour links, hit window, sustain stretch and note type. The constructor reads shared
 * state (PlayState::SONG, isPixelStage, ClientPrefs, Conductor), so the tests set that state
 * before making a note. Sustain chains come from trail(), since a piece's look depends on whether
 * another piece follows it. Several tests write the same field twice over, through
 * Reflect::setProperty, which runs the setter, and through Reflect::setField, which only stores
 * the value.
 */
#include "notes/NotesFixture.h"

#include "Note.h"

#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxGraphic.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// An empty result means no animation is playing, so comparing with "" asserts that a note was left
// without one.
std::string currentAnim(const Note& n) { return n.animation->curAnim() ? n.animation->curAnim()->name : std::string(); }

// A head note and `pieces` sustain pieces built after it, the way the gameplay state builds them.
std::vector<std::shared_ptr<Note>> trail(int column, int pieces, double t = 1000) {
    // The vector is what keeps the notes alive: the links between them do not own, so a piece
    // dropped from here would read as null from its neighbours.
    std::vector<std::shared_ptr<Note>> out;
    out.push_back(std::make_shared<Note>(t, column));
    // Passing out.back() as the previous note matters: a new piece turns the piece before it into
    // a stretched middle, and the last one built keeps the end-cap animation. With three pieces, 1
    // and 2 show "bluehold" and 3 shows "blueholdend".
    for (int i = 1; i <= pieces; ++i)
        out.push_back(std::make_shared<Note>(t + Conductor::stepCrochet * i, column, out.back(), true));
    return out;
}

}  // namespace

TEST_F(NotesTest, NoteSkinFollowsTheChartArrowSkin) {
    struct Case {
        const char* chart;
        const char* sheet;
    };
    // A chart that is absent, lacks the key, or holds null or empty text falls back to the default
    // sheet.
    const Case cases[] = {
        {nullptr, "NOTE_assets"},
        {R"({"song": "x"})", "NOTE_assets"},
        {R"({"arrowSkin": null})", "NOTE_assets"},
        {R"({"arrowSkin": ""})", "NOTE_assets"},
        {R"({"arrowSkin": "HURTNOTE_assets"})", "HURTNOTE_assets"},
    };
    for (const Case& c : cases) {
        // Clearing the chart first keeps the skin of the previous case from reaching this one, as
        // the nullptr case sets none.
        PlayState::SONG = Dynamic();
        if (c.chart) setChart(c.chart);
        Note note(0, 1);
        ASSERT_TRUE(note.graphic) << (c.chart ? c.chart : "no chart");
        EXPECT_EQ(note.graphic, Paths::image(c.sheet)) << (c.chart ? c.chart : "no chart");
        EXPECT_EQ(currentAnim(note), "blueScroll");
        // The skin taken from the chart is not recorded in the note: texture is present but empty,
        // and only the graphic shows which sheet was picked.
        ASSERT_TRUE(note.texture);
        EXPECT_EQ(*note.texture, "");
    }

    // A chart's names and skins are read by one rule: a number names the skin by its text, as it
    // names a song.
    setChart(R"({"arrowSkin": 7})");
    EXPECT_EQ(Note::chartText("arrowSkin"), std::optional<std::string>("7"));

    // While a chart is made into notes its skin is read once; after that the chart is read anew.
    setChart(R"({"arrowSkin": "HURTNOTE_assets"})");
    {
        // The text is kept for the lifetime of this object. The first note inside the block reads
        // the skin, the chart is then replaced, and the second note still gets the old skin.
        // Leaving the block ends that, so the note after it sees the new chart.
        const Note::ChartTextsKept kept;
        EXPECT_EQ(Note(0, 1).graphic, Paths::image("HURTNOTE_assets"));
        setChart(R"({"song": "x"})");
        EXPECT_EQ(Note(0, 2).graphic, Paths::image("HURTNOTE_assets"));
    }
    EXPECT_EQ(Note(0, 1).graphic, Paths::image("NOTE_assets"));
}

TEST_F(NotesTest, SkinsAndTexturesNeverLeaveTheGameFolders) {
    harness->folder().writeFile("secret/evil.png", "not an image");
    for (const char* skin : {"../secret/evil", "../../secret/evil", "/etc/passwd", "notes/../../secret/evil"}) {
        Note note(0, 0);
        // The name goes in by both routes, first through the setter and then through the chart. A
        // refused name leaves a note that exists but has neither graphic nor frames.
        note.set_texture(std::string(skin));
        EXPECT_FALSE(note.graphic) << skin;
        EXPECT_EQ(note.numFrames(), 0) << skin;
        setChart(std::string(R"({"arrowSkin": ")") + skin + "\"}");
        Note fromChart(0, 0);
        EXPECT_FALSE(fromChart.graphic) << skin;
        // Without this the next round's first note would be built from the refused chart skin, and
        // its missing graphic would say nothing about set_texture.
        PlayState::SONG = Dynamic();
    }
    // Note types only ever add the fixed "HURT" before the skin's file name.
    PlayState::isPixelStage = true;
    Note pixel(0, 0);
    pixel.set_texture(std::string("../../secret/evil"));
    EXPECT_FALSE(pixel.graphic);
}

TEST_F(NotesTest, NewNotesStartOffScreenInTheirColumn) {
    struct Case {
        bool middleScroll;
        int column;
        double x;
    };
    // x is a base of 42, or -278 with middle scroll, plus 50, plus 112 for each column. Column 2
    // gives 42 + 50 + 224 = 316, or -4 with middle scroll.
    const Case cases[] = {
        {false, 2, 42 + 50 + 224}, {true, 2, -278 + 50 + 224}, {false, 0, 92}, {false, 3, 42 + 50 + 336}};
    for (const Case& c : cases) {
        ClientPrefs::middleScroll = c.middleScroll;
        Note note(0, c.column);
        EXPECT_DOUBLE_EQ(note.x, c.x) << c.column << " middle " << c.middleScroll;
        EXPECT_DOUBLE_EQ(note.y, -2000);
        EXPECT_DOUBLE_EQ(note.offsetX, 0);
        EXPECT_DOUBLE_EQ(note.earlyHitMult, 1);
    }
}

TEST_F(NotesTest, NoteOffsetAppliesOutsideTheEditorOnly) {
    ClientPrefs::noteOffset = 20;
    EXPECT_DOUBLE_EQ(Note(1000, 0).strumTime, 1020);
    // The fifth argument marks an editor note, which keeps its chart time of 1000. The same note
    // in play is moved by the 20 ms setting to 1020.
    EXPECT_DOUBLE_EQ(Note(1000, 0, nullptr, false, true).strumTime, 1000);
}

TEST_F(NotesTest, NotesLinkToTheirNeighbours) {
    auto head = std::make_shared<Note>(0, 0);
    // A note built without a previous note links to itself in both directions, so a fresh link is
    // not null.
    EXPECT_EQ(head->prevNote.get(), head.get());
    EXPECT_EQ(head->nextNote.get(), head.get());
    auto second = std::make_shared<Note>(100, 0, head);
    EXPECT_EQ(second->prevNote.get(), head.get());
    // Building a note with a previous note also writes that note's nextNote, so the caller never
    // joins the two by hand.
    EXPECT_EQ(head->nextNote.get(), second.get());
    EXPECT_EQ(head->nextNote.lock(), second);
    // This is the last owner, so the note is destroyed here although the head still links to it.
    second.reset();
    // A link to a note that is gone reads as none.
    EXPECT_EQ(head->nextNote.get(), nullptr);
    EXPECT_TRUE(Reflect::field(dynamicOf(head), "nextNote").isNull());
    EXPECT_EQ(dynamicPtr<Note>(Reflect::field(dynamicOf(head), "prevNote")), head.get());

    // Many links to one note, set by name, moved and outlived in every order: each reads the
    // note it was last given until that note goes, and a link that goes first leaves no trace.
    auto target = std::make_shared<Note>(200, 1);
    auto other = std::make_shared<Note>(300, 1);
    std::vector<std::shared_ptr<Note>> linkers;
    for (int i = 0; i < 4; ++i) {
        linkers.push_back(std::make_shared<Note>(400 + i, 2));
        Reflect::setField(dynamicOf(linkers.back()), "prevNote", dynamicOf(target));
    }
    // Moving this link must detach it from its first target, or the later loss of that target
    // would clear a link that now names another note.
    linkers[1]->prevNote.set(other.get());
    // Here the linking note goes before its target, so the target's end at the reset below must
    // not touch a link that no longer exists.
    linkers[2].reset();
    // A copied link follows the target on its own account: it must become null with the target
    // just as the one it was copied from does.
    NoteLink copied = linkers[3]->prevNote;
    EXPECT_EQ(copied.get(), target.get());
    target.reset();
    EXPECT_EQ(linkers[0]->prevNote.get(), nullptr);
    EXPECT_EQ(linkers[3]->prevNote.get(), nullptr);
    EXPECT_EQ(copied.get(), nullptr);
    EXPECT_EQ(linkers[1]->prevNote.get(), other.get());
    linkers[1].reset();
    other.reset();
    // The losses above concern prevNote only. This note's nextNote was never reassigned and still
    // names the note itself.
    EXPECT_EQ(linkers[0]->nextNote.get(), linkers[0].get());
}

TEST_F(NotesTest, SustainTrailStretchesEveryPieceButTheLast) {
    PlayState play;
    play.songSpeed = 2;
    // The song speed reaches the pieces through this pointer while they are being built, so it has
    // to be set before trail().
    PlayState::instance = &play;
    auto notes = trail(1, 3);
    // The stretch grows with step length and song speed. If a step lasted 100 ms, speed 2 would
    // give 100 / 100 * 1.05 * 2 = 2.1, and a 44-pixel piece would be 92.4 pixels high.
    const double stretch = Conductor::stepCrochet / 100 * 1.05 * 2;

    EXPECT_EQ(currentAnim(*notes[0]), "blueScroll");
    EXPECT_DOUBLE_EQ(notes[0]->scale.x, 0.7);
    EXPECT_DOUBLE_EQ(notes[0]->scale.y, 0.7);
    for (int i : {1, 2}) {
        EXPECT_EQ(currentAnim(*notes[i]), "bluehold") << i;
        EXPECT_NEAR(notes[i]->scale.y, stretch, 1e-9) << i;
        EXPECT_NEAR(notes[i]->height, 44 * stretch, 1e-6) << i;
    }
    EXPECT_EQ(currentAnim(*notes[3]), "blueholdend");
    // No piece follows the last one, so it is never stretched and its end cap keeps its drawn
    // height.
    EXPECT_DOUBLE_EQ(notes[3]->scale.y, 1);
    for (int i : {1, 2, 3}) {
        const Note& piece = *notes[i];
        EXPECT_DOUBLE_EQ(piece.alpha, 0.6);
        EXPECT_DOUBLE_EQ(piece.multAlpha, 0.6);
        EXPECT_TRUE(piece.hitsoundDisabled);
        EXPECT_FALSE(piece.copyAngle);
        EXPECT_DOUBLE_EQ(piece.earlyHitMult, 0.5);
        EXPECT_FALSE(piece.flipY);
        // Half the difference between the note's width (112) and the end piece's (52 x 0.7).
        EXPECT_NEAR(piece.offsetX, (112 - 52 * 0.7) / 2, 1e-9);
        // Column 1 lies at 42 + 50 + 112 = 204. The centring offset is (112 - 36.4) / 2 = 37.8,
        // which puts the narrower piece at 241.8, under the middle of the arrow.
        EXPECT_NEAR(piece.x, 42 + 50 + 112 + piece.offsetX, 1e-9);
    }
}

TEST_F(NotesTest, DownScrollFlipsSustainPiecesOnly) {
    // The flip is decided while the piece is built, so the setting has to come before trail().
    ClientPrefs::downScroll = true;
    auto notes = trail(0, 2);
    EXPECT_FALSE(notes[0]->flipY);
    EXPECT_TRUE(notes[1]->flipY);
    EXPECT_TRUE(notes[2]->flipY);
}

TEST_F(NotesTest, PlayerHitWindowEdgesAreStrict) {
    Conductor::safeZoneOffset = 100;
    struct Case {
        bool sustain;
        double position;
        bool canBeHit;
        bool tooLate;
    };
    // t = 1000; a head note's window is (900, 1100); a sustain piece's early half is halved.
    const Case cases[] = {
        {false, 900, false, false},   {false, 900.001, true, false},  {false, 1099.999, true, false},
        {false, 1100, false, false},  {false, 1100.001, false, true}, {true, 950, false, false},
        {true, 950.001, true, false}, {true, 1099.999, true, false},  {true, 1100.001, false, true},
    };
    for (const Case& c : cases) {
        auto notes = trail(0, 1);
        Note& note = *notes[c.sustain ? 1 : 0];
        // trail() places the piece one step after its head. Giving both the same time lets one
        // table of positions serve for either.
        note.strumTime = 1000;
        note.mustPress = true;
        Conductor::songPosition = c.position;
        note.update(0);
        EXPECT_EQ(note.canBeHit, c.canBeHit) << c.sustain << " at " << c.position;
        EXPECT_EQ(note.tooLate, c.tooLate) << c.sustain << " at " << c.position;
        // A late note is faded to 0.3 whichever kind it is; otherwise a piece keeps its 0.6 and a
        // head stays opaque.
        EXPECT_DOUBLE_EQ(note.alpha, c.tooLate ? 0.3 : (c.sustain ? 0.6 : 1.0));
    }
}

TEST_F(NotesTest, LateNotesStayLateAndEditorNotesDoNotFade) {
    Conductor::safeZoneOffset = 100;
    Note note(1000, 0);
    note.mustPress = true;
    Conductor::songPosition = 2000;
    note.update(0);
    EXPECT_TRUE(note.tooLate);
    // Moving the song back into the window shows that tooLate, once set, is kept, whereas canBeHit
    // is worked out again on each update.
    Conductor::songPosition = 1000;
    note.update(0);
    EXPECT_TRUE(note.tooLate);
    EXPECT_TRUE(note.canBeHit);

    Note hit(1000, 0);
    hit.mustPress = true;
    // A note already hit must not turn late when its window passes.
    hit.wasGoodHit = true;
    Conductor::songPosition = 2000;
    hit.update(0);
    EXPECT_FALSE(hit.tooLate);

    Note marker(1000, 0, nullptr, false, true);
    // The flag is set by hand to show that an editor note stays opaque even when it counts as
    // late.
    marker.tooLate = true;
    marker.update(0);
    EXPECT_DOUBLE_EQ(marker.alpha, 1);
}

TEST_F(NotesTest, OpponentNotesPlayThemselves) {
    Conductor::safeZoneOffset = 100;
    auto notes = trail(2, 1);
    Note& head = *notes[0];
    Note& piece = *notes[1];
    head.strumTime = 1000;
    piece.strumTime = 1150;

    Conductor::songPosition = 999.9;
    head.update(0);
    piece.update(0);
    EXPECT_FALSE(head.wasGoodHit);
    EXPECT_FALSE(head.canBeHit);

    // An opponent's head plays itself as soon as the position reaches its time, with equality
    // enough. It never becomes hittable, as canBeHit belongs to notes the player must press.
    Conductor::songPosition = 1000;
    head.update(0);
    EXPECT_TRUE(head.wasGoodHit);
    // The piece waits for its early edge (1150 - 50) even though its head was played.
    piece.update(0);
    EXPECT_FALSE(piece.wasGoodHit);
    // The early edge is exclusive: 1150 - 100 * 0.5 = 1100 has to be passed, not just reached.
    Conductor::songPosition = 1100.001;
    piece.update(0);
    EXPECT_TRUE(piece.wasGoodHit);
    EXPECT_FALSE(piece.canBeHit);
}

TEST_F(NotesTest, MultSpeedRescalesMiddlePiecesOnly) {
    auto notes = trail(0, 2);
    Note& middle = *notes[1];
    const double base = middle.scale.y;
    // The setter multiplies the height by new speed over old speed: going from 1 to 2 doubles it,
    // and going back to 1 halves it to the starting value.
    Reflect::setProperty(dynamicOf(notes[1]), "multSpeed", 2.0);
    EXPECT_DOUBLE_EQ(middle.scale.y, base * 2);
    EXPECT_DOUBLE_EQ(middle.multSpeed, 2);
    middle.set_multSpeed(1);
    EXPECT_DOUBLE_EQ(middle.scale.y, base);

    // The head and the end piece store the new speed but keep their height, since only middle
    // pieces are stretched.
    for (int i : {0, 2}) {
        const double before = notes[i]->scale.y;
        notes[i]->set_multSpeed(3);
        EXPECT_DOUBLE_EQ(notes[i]->multSpeed, 3);
        EXPECT_DOUBLE_EQ(notes[i]->scale.y, before) << i;
    }

    // A plain write stores the value only; a speed of 0 gives no ratio either way.
    Reflect::setField(dynamicOf(notes[1]), "multSpeed", 0.0);
    EXPECT_DOUBLE_EQ(middle.multSpeed, 0);
    // The stored speed is 0, so 2 / 0 would be infinite. The setter keeps the height and takes
    // over the new speed.
    middle.set_multSpeed(2);
    EXPECT_DOUBLE_EQ(middle.scale.y, base);
    EXPECT_DOUBLE_EQ(middle.multSpeed, 2);
    // Going to 0 would flatten the piece for good, as no later ratio could bring its height back,
    // so the height is left alone here too.
    middle.set_multSpeed(0);
    EXPECT_DOUBLE_EQ(middle.scale.y, base);
    middle.set_multSpeed(std::nan(""));
    EXPECT_TRUE(std::isfinite(middle.scale.y));
}

TEST_F(NotesTest, HurtNoteByName) {
    // A colour setting other than zero is needed, or the zero hue and saturation expected below
    // would hold without the type clearing them.
    ClientPrefs::arrowHSV[1] = {90, -50, 20};
    struct Case {
        bool mustPress;
        bool sustain;
        bool ignoreNote;
        double missHealth;
    };
    const Case cases[] = {{true, false, true, 0.3}, {false, false, false, 0.3}, {true, true, true, 0.1}};
    for (const Case& c : cases) {
        auto notes = trail(1, 1);
        auto note = notes[c.sustain ? 1 : 0];
        // mustPress comes before the type because setting the type derives ignoreNote from it:
        // true for the player's notes, false for the opponent's.
        note->mustPress = c.mustPress;
        const std::string anim = currentAnim(*note);
        Reflect::setProperty(dynamicOf(note), "noteType", "Hurt Note");
        ASSERT_TRUE(note->noteType);
        EXPECT_EQ(*note->noteType, "Hurt Note");
        EXPECT_EQ(note->ignoreNote, c.ignoreNote);
        EXPECT_EQ(note->graphic, Paths::image("HURTNOTE_assets"));
        // The type change loads another sheet, and the animation playing before it must be playing
        // again afterwards.
        EXPECT_EQ(currentAnim(*note), anim);
        EXPECT_DOUBLE_EQ(note->colorSwap->hue, 0);
        EXPECT_DOUBLE_EQ(note->colorSwap->saturation, 0);
        EXPECT_DOUBLE_EQ(note->noteSplashHue, 0);
        // Missing a sustain piece costs 0.1 and missing a head 0.3, as a trail consists of many
        // pieces.
        EXPECT_DOUBLE_EQ(note->missHealth, c.missHealth);
        EXPECT_TRUE(note->hitCausesMiss);
        EXPECT_TRUE(note->lowPriority);
        ASSERT_TRUE(note->noteSplashTexture);
        EXPECT_EQ(*note->noteSplashTexture, "HURTnoteSplashes");
    }
}

TEST_F(NotesTest, OtherNoteTypesByName) {
    ClientPrefs::arrowHSV[2] = {90, -50, 20};
    setChart(R"({"splashSkin": "mySplash"})");
    struct Case {
        const char* type;
        std::function<bool(const Note&)> effect;
    };
    // The last case is a name without built-in meaning: it is stored for scripts to read and
    // changes none of these flags.
    const Case cases[] = {
        {"Alt Animation", [](const Note& n) { return n.animSuffix == "-alt"; }},
        {"GF Sing", [](const Note& n) { return n.gfNote; }},
        {"No Animation", [](const Note& n) { return n.noAnimation && n.noMissAnimation; }},
        {"Script Thing", [](const Note& n) { return !n.gfNote && n.animSuffix.empty() && !n.hitCausesMiss; }},
    };
    for (const Case& c : cases) {
        auto note = std::make_shared<Note>(0, 2);
        Reflect::setProperty(dynamicOf(note), "noteType", c.type);
        EXPECT_EQ(note->noteType.value_or(""), c.type);
        EXPECT_TRUE(c.effect(*note)) << c.type;
        EXPECT_EQ(note->graphic, Paths::image("NOTE_assets")) << c.type;
        // The setting holds degrees and percentages, the note holds fractions: 90 / 360 = 0.25,
        // -50 / 100 = -0.5 and 20 / 100 = 0.2.
        EXPECT_DOUBLE_EQ(note->noteSplashHue, 0.25) << c.type;
        EXPECT_DOUBLE_EQ(note->noteSplashSat, -0.5) << c.type;
        EXPECT_DOUBLE_EQ(note->noteSplashBrt, 0.2) << c.type;
        EXPECT_EQ(note->noteSplashTexture.value_or(""), "mySplash");
    }

    // A plain write only stores the name.
    auto plain = std::make_shared<Note>(0, 0);
    Reflect::setField(dynamicOf(plain), "noteType", "Hurt Note");
    EXPECT_EQ(plain->noteType.value_or(""), "Hurt Note");
    EXPECT_FALSE(plain->hitCausesMiss);
    EXPECT_EQ(plain->graphic, Paths::image("NOTE_assets"));

    // A marker without a column takes no type and has no colour swap to touch.
    Note marker(0, -1);
    EXPECT_FALSE(marker.colorSwap);
    EXPECT_FALSE(marker.texture);
    // With a negative column the setter returns without storing even the name, so code must not
    // expect to read back what it set on a marker.
    marker.set_noteType(std::string("Hurt Note"));
    EXPECT_FALSE(marker.noteType);
    EXPECT_FALSE(marker.hitCausesMiss);
}

TEST_F(NotesTest, TextureByNameReloadsOnlyOnChange) {
    auto notes = trail(3, 2);
    auto middle = notes[1];
    const double stretch = middle->scale.y;
    Reflect::setProperty(dynamicOf(middle), "texture", "HURTNOTE_assets");
    EXPECT_EQ(middle->graphic, Paths::image("HURTNOTE_assets"));
    EXPECT_EQ(currentAnim(*middle), "redhold");
    // Reloading the sheet must carry over the height of a stretched piece, or a skin change in
    // mid-song would leave gaps in the trail.
    EXPECT_DOUBLE_EQ(middle->scale.y, stretch);

    auto frames = middle->frames();
    middle->set_texture(std::string("HURTNOTE_assets"));
    EXPECT_EQ(middle->frames(), frames);

    // After a plain write the stored name and the loaded sheet disagree: texture says NOTE_assets
    // while the frames are still those of HURTNOTE_assets.
    Reflect::setField(dynamicOf(middle), "texture", "NOTE_assets");
    EXPECT_EQ(middle->frames(), frames);
    EXPECT_EQ(middle->texture.value_or(""), "NOTE_assets");
}

TEST_F(NotesTest, ColumnsOutsideZeroToThreeUseTheColoursOfColumnModFour) {
    ClientPrefs::arrowHSV = {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}};
    // 5 % 4 = 1, so the note loads the blue animations, but its place still uses the full column:
    // 42 + 50 + 112 * 5 = 652.
    Note head(0, 5);
    EXPECT_TRUE(head.animation->exists("blueScroll"));
    // Columns past 3 are not shown as heads by themselves, and get no colour from the setting.
    EXPECT_EQ(currentAnim(head), "");
    head.set_noteType(std::string("x"));
    EXPECT_DOUBLE_EQ(head.colorSwap->hue, 0);
    EXPECT_DOUBLE_EQ(head.x, 42 + 50 + 112 * 5);

    // Sustain pieces do start their animation in high columns, unlike heads: 6 % 4 = 2 gives
    // green.
    auto notes = trail(6, 2);
    EXPECT_EQ(currentAnim(*notes[1]), "greenhold");
    EXPECT_EQ(currentAnim(*notes[2]), "greenholdend");

    // Lists emptied by a script give no colour, not a crash.
    Note emptied(0, 1);
    emptied.colArrayList().clear();
    emptied.pixelIntList().clear();
    // The reload runs once for normal and once for pixel sheets, with both lists empty each time.
    emptied.reloadNote();
    PlayState::isPixelStage = true;
    emptied.reloadNote();
}

TEST_F(NotesTest, PixelNotesCutTheirSheets) {
    PlayState::isPixelStage = true;
    auto notes = trail(2, 2);
    const Note& head = *notes[0];
    // The 68 x 85 sheet is 4 x 5 frames of 17 x 17, shown six times as large.
    EXPECT_DOUBLE_EQ(head.scale.x, 6);
    EXPECT_DOUBLE_EQ(head.width, 102);
    EXPECT_FALSE(head.antialiasing);
    // Frames are numbered along rows of four, so row 1 of column 2 is frame 2 + 4 = 6. Row 0 of
    // the head sheet is not used by the scrolling note.
    EXPECT_EQ(head.animation->frameIndex(), 2 + 4);

    Note& end = *notes[2];
    EXPECT_EQ(end.graphic, Paths::image("pixelUI/NOTE_assetsENDS"));
    EXPECT_DOUBLE_EQ(end.originalHeightForCalcs, 6);
    EXPECT_EQ(currentAnim(end), "greenholdend");
    EXPECT_EQ(end.animation->frameIndex(), 2 + 4);
    // The correction is measured on the freshly cut 7-pixel frame, before the sizing reaches the
    // hit box, so a reload undoes and reapplies a correction of 0: the piece does not move.
    EXPECT_DOUBLE_EQ(end.lastNoteOffsetXForPixelAutoAdjusting, 0);
    const double offsetX = end.offsetX;
    // Two reloads in a row would show any shift that adds up, since each one has to take back the
    // previous correction before applying its own.
    end.reloadNote();
    end.reloadNote();
    EXPECT_DOUBLE_EQ(end.lastNoteOffsetXForPixelAutoAdjusting, 0);
    EXPECT_DOUBLE_EQ(end.offsetX, offsetX);
    EXPECT_DOUBLE_EQ(end.width, 42);
    EXPECT_EQ(currentAnim(*notes[1]), "greenhold");
    // The ENDS sheet has two rows: the hold body of column 2 is frame 2 and its end cap is frame
    // 6.
    EXPECT_EQ(notes[1]->animation->frameIndex(), 2);
    EXPECT_TRUE(std::isfinite(notes[1]->scale.y));
}

TEST_F(NotesTest, MissingPixelSheetLeavesANoteWithoutGraphics) {
    PlayState::isPixelStage = true;
    setChart(R"({"arrowSkin": "noSuchSkin"})");
    auto notes = trail(0, 3);
    for (const auto& n : notes) {
        EXPECT_EQ(n->numFrames(), 0);
        EXPECT_TRUE(std::isfinite(n->scale.y));
        EXPECT_TRUE(std::isfinite(n->x));
        // The height kept for later calculations stays positive even without a sheet, and the
        // scale and place of each note stay finite.
        EXPECT_GT(n->originalHeightForCalcs, 0);
    }
    harness->step();
}

TEST_F(NotesTest, EditorNotesAreSizedToOneGridCell) {
    Note marker(0, 1, nullptr, false, true);
    // The size is fixed at 40 by 40 whatever the sheet's own frame size, unlike the 112-pixel
    // width of a note in play.
    EXPECT_DOUBLE_EQ(marker.width, 40);
    EXPECT_DOUBLE_EQ(marker.height, 40);
}

TEST_F(NotesTest, NoteIsReachableByName) {
    const ClassInfo* cls = Type::resolveClass("Note");
    ASSERT_TRUE(cls);
    // Only time and column are passed; the remaining constructor arguments take their defaults,
    // which is why the note ends up linked to itself.
    std::vector<Dynamic> args{Dynamic(500.0), Dynamic(1)};
    Dynamic made = cls->create(args);
    Note* note = dynamicPtr<Note>(made);
    ASSERT_TRUE(note);
    EXPECT_DOUBLE_EQ(note->strumTime, 500);
    EXPECT_EQ(note->prevNote.get(), note);

    const std::vector<std::string> fields = Reflect::fields(made);
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[0], "extraData");
    EXPECT_EQ(fields[1], "strumTime");
    // Gives a field's position in the list; a name that is not found gets the list's size and so
    // sorts after the others.
    auto at = [&](const char* name) { return std::find(fields.begin(), fields.end(), name) - fields.begin(); };
    EXPECT_LT(at("noteType"), at("texture"));
    EXPECT_LT(at("texture"), at("originalHeightForCalcs"));

    Dynamic width;
    ASSERT_TRUE(Reflect::readStatic(cls, "swagWidth", width));
    EXPECT_DOUBLE_EQ(width.toFloat(), 112);
    EXPECT_FALSE(Reflect::field(made, "set_noteType").isNull());
    // The argument is a prefix put before the skin's name, so "HURT" and the default "NOTE_assets"
    // give "HURTNOTE_assets".
    Reflect::callMethod(made, "reloadNote", {Dynamic("HURT")});
    EXPECT_EQ(note->graphic, Paths::image("HURTNOTE_assets"));
}
