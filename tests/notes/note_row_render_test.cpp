#include "notes/NotesFixture.h"

#include "Note.h"
#include "NoteSplash.h"
#include "StrumNote.h"

#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"

#include <cmath>
#include <vector>

namespace {

constexpr double SPEED = 1.5;
constexpr double STRUM_Y = 50;

struct Column {
    std::shared_ptr<StrumNote> strum;
    std::vector<std::shared_ptr<Note>> notes;  // head first, then its trail
};

// Moves a note along its receptor's column the way the gameplay state does each frame.
void place(Note& note, const StrumNote& strum) {
    note.distance = 0.45 * (Conductor::songPosition - note.strumTime) * SPEED * note.multSpeed;
    if (!strum.downScroll) note.distance = -note.distance;
    const double d = strum.direction * M_PI / 180;
    if (note.copyAngle) note.angle = strum.direction - 90 + strum.angle + note.offsetAngle;
    if (note.copyAlpha) note.alpha = strum.alpha * note.multAlpha;
    if (note.copyX) note.x = strum.x + note.offsetX + std::cos(d) * note.distance;
    if (note.copyY) note.y = strum.y + note.offsetY + std::sin(d) * note.distance;
}

bool inked(uint32_t pixel) { return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) > 60; }

}  // namespace

// Both sides' receptor rows with a sustained note in every column, drawn from the generated
// sheets; the picture is kept for a person to look at.
TEST_F(NotesTest, RowOfReceptorsWithNotesAndSustains) {
    PlayState play;
    play.songSpeed = SPEED;
    PlayState::instance = &play;
    ClientPrefs::arrowHSV[0] = {120, 0, 0};
    ClientPrefs::arrowHSV[3] = {0, -100, 0};
    Conductor::songPosition = 0;

    std::vector<Column> columns;
    for (int player = 0; player < 2; ++player) {
        for (int c = 0; c < 4; ++c) {
            Column column;
            column.strum = std::make_shared<StrumNote>(PlayState::STRUM_X, STRUM_Y, c, player);
            column.strum->postAddedToGroup();
            const double t = 200 + 50 * c + 100 * player;
            auto head = std::make_shared<Note>(t, c);
            head->mustPress = player == 1;
            head->set_noteType(std::string(player == 1 && c == 2 ? "Hurt Note" : ""));
            column.notes.push_back(head);
            for (int k = 0; k < 3; ++k) {
                const double pieceTime = t + Conductor::stepCrochet * k + Conductor::stepCrochet / SPEED;
                auto piece = std::make_shared<Note>(pieceTime, c, column.notes.back(), true);
                piece->mustPress = head->mustPress;
                piece->set_noteType(head->noteType);
                column.notes.push_back(piece);
            }
            columns.push_back(std::move(column));
        }
    }
    // The player's left receptor is held, its down one has just hit.
    columns[4].strum->playAnim("pressed", true);
    columns[5].strum->playAnim("confirm", true);
    columns[7].strum->playAnim("confirm", true);

    for (auto& column : columns) state().add(column.strum);
    for (auto& column : columns)
        for (size_t i = column.notes.size(); i-- > 1;) state().add(column.notes[i]);
    for (auto& column : columns) state().add(column.notes[0]);
    auto splash = std::make_shared<NoteSplash>();
    splash->setupNoteSplash(columns[6].strum->x, columns[6].strum->y, 2);
    state().add(splash);

    for (auto& column : columns)
        for (auto& note : column.notes) place(*note, *column.strum);
    harness->step();
    const std::string picture = harness->dumpPicture();
    EXPECT_FALSE(picture.empty());

    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        const StrumNote& strum = *column.strum;
        const int centreX = int(strum.x + strum.width / 2);
        EXPECT_TRUE(inked(harness->pixel(centreX, int(strum.y + strum.height / 2)))) << "receptor " << i;

        const Note& head = *column.notes[0];
        EXPECT_TRUE(inked(harness->pixel(int(head.x + head.width / 2), int(head.y + head.height / 2)))) << "head " << i;

        // The trail runs without a gap from its first piece to the end of its last.
        const Note& first = *column.notes[1];
        const Note& last = *column.notes.back();
        const int trailX = int(head.x + head.width / 2);
        if (head.noteType.value_or("") != "Hurt Note") {
            EXPECT_NEAR(first.x + first.width / 2, trailX, 1) << "trail under the head " << i;
        }
        // (Pieces reloaded for a note type keep the hit box of the sheet's first frame, so only
        // the top of the end piece is used as a bound.)
        for (int y = int(first.y) + 1; y < int(last.y) + 24; y += 3)
            ASSERT_TRUE(inked(harness->pixel(trailX, y))) << "gap in trail " << i << " at y " << y;
        for (int dx : {-30, 30})
            EXPECT_FALSE(inked(harness->pixel(trailX + dx, int(last.y) + 10))) << "trail width " << i;
        EXPECT_FALSE(inked(harness->pixel(trailX, int(last.y) + 90))) << "trail end " << i;
    }
}
