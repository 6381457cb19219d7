/*
 * Sets up a running game for the dialogue tests and writes the files they need. Each test gets its
 * own harness, whose folder receives generated images, atlas XML and portrait JSON under
 * mods/images. Writing goes through writeFile, so the file system cache is dropped after each
 * file. Teardown ends the game first and then resets the shared state it used.
 */
#include "DialogueFixture.h"

#include "ClientPrefs.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "audio/SoundBuffer.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include "support/Libraries.h"
#include "support/PngBytes.h"
#include "support/ResolverReset.h"

void DialogueTest::SetUp() {
    // The harness comes first: the steps below work on a running game, and writeFile needs its
    // folder.
    harness = GameHarness::start<FlxState>();
    loadDefaultLibraries();
    resetResolver();
    PlayerSettings::init();
    harness->step();
}

void DialogueTest::TearDown() {
    // After this the harness pointer is empty, so writeFile must not be called any more.
    harness.reset();
    resetResolver();
    Assets::reset();
    PlayerSettings::reset();
}

void DialogueTest::writeFile(const std::string& relativePath, const std::string& contents) {
    harness->folder().writeFile(relativePath, contents);
    // Without this, a lookup made before the write could go on reporting the new file as absent.
    FileSystem::invalidateCache();
}

std::string DialogueTest::png(int width, int height, uint32_t argb) { return solidPng(width, height, argb); }

// Each frame covers the whole one-colour image, so only the names tell frames apart. A pair of "x
// talk" and 4 gives "x talk0000" to "x talk0003". Key and prefixes go into the XML unescaped and
// must not hold quotes, ampersands or angle brackets.
void DialogueTest::writeSheet(const std::string& key, int width, int height, uint32_t argb,
                              const std::vector<std::pair<std::string, int>>& prefixes) {
    writeFile("mods/images/" + key + ".png", png(width, height, argb));
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"" + key + ".png\">\n";
    for (const auto& [prefix, frames] : prefixes)
        for (int i = 0; i < frames; ++i) {
            // Twelve bytes hold the longest int, eleven characters with its sign, plus the closing
            // zero.
            char number[12];
            std::snprintf(number, sizeof number, "%04d", i);
            xml += "  <SubTexture name=\"" + prefix + number + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(width) +
                   "\" height=\"" + std::to_string(height) + "\"/>\n";
        }
    xml += "</TextureAtlas>\n";
    writeFile("mods/images/" + key + ".xml", xml);
}

void DialogueTest::writePortrait(const std::string& name, const std::string& side, int width, int height,
                                 const std::string& extra) {
    // The frame names start with the portrait's name and have to match the loop and idle names in
    // the JSON below.
    writeSheet("dialogue/" + name + "-sheet", width, height, 0xFF3366CC,
               {{name + " talk", 4}, {name + " idle", 2}, {name + " shout", 2}});
    // The extra text is placed between two commas, so it has to be at least one complete JSON
    // member; an empty string would leave ", ," and break the file. The offsets run from 1 to 8
    // without repeats, so a mix-up of loop and idle or of x and y is visible. "angry" uses the
    // shout frames for both.
    writeFile("mods/images/dialogue/" + name + ".json", "{\"image\": \"" + name + "-sheet\", \"dialogue_pos\": \"" +
                                                            side + "\", " + extra +
                                                            ", \"animations\": ["
                                                            "{\"anim\": \"talk\", \"loop_name\": \"" +
                                                            name +
                                                            " talk\", \"loop_offsets\": [1, 2],"
                                                            " \"idle_name\": \"" +
                                                            name +
                                                            " idle\", \"idle_offsets\": [3, 4]},"
                                                            "{\"anim\": \"angry\", \"loop_name\": \"" +
                                                            name +
                                                            " shout\", \"loop_offsets\": [5, 6],"
                                                            " \"idle_name\": \"" +
                                                            name + " shout\", \"idle_offsets\": [7, 8]}]}");
}

void DialogueTest::writeBubble() {
    // Letter case is part of these names. Compared without case, "speech bubble normal" would also
    // begin "Speech Bubble Normal Open", and a search by prefix would mix the frames of the two.
    writeSheet("speech_bubble", 400, 200, 0xFFF4F0E8,
               {{"speech bubble normal", 4},
                {"Speech Bubble Normal Open", 4},
                {"AHH speech bubble", 4},
                {"speech bubble loud open", 4},
                {"speech bubble middle", 4},
                {"Speech Bubble Middle Open", 4},
                {"AHH Speech Bubble middle", 4},
                {"speech bubble Middle loud open", 4}});
}
