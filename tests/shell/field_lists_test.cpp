/*
 * Holds the field names that instances report through ClassInfo against a fixed table. The test
 * walks every registered class and checks that its listing ends with its parent's; for classes in
 * the table it also compares the remaining front part and the parent. A last pass goes the other
 * way and makes sure that each table entry was met in the registry.
 */
#include "core/ClassInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// What scripts, saves and the settings rows see of an object by name: the field listing of an
// instance. Each class lists its own fields in declaration order, then everything its parent lists.
namespace {
// One row of the table: what a class adds itself, without anything inherited. Inherited names must
// stay out, because the test cuts them off before it compares.
struct OwnFields {
    // Has to be spelled exactly as ClassInfo::name gives it, package prefix included, as in
    // "animateatlas.SpriteAnimationLibrary". A row under another spelling is reported as not
    // registered.
    const char* cls;
    // The registered parent, or none for a class of its own.
    const char* parent;
    // Order counts, as the lists are compared element by element. A field that is added, renamed
    // or moved in a listed class needs the same change at the same place here.
    std::vector<std::string> names;
};

// The classes whose own listing scripts are told about, name for name.
const std::vector<OwnFields>& publishedListings() {
    // Built once on the first call and kept until the program ends. The test stores pointers to
    // the rows, so the table must not be a temporary or be rebuilt on each call.
    static const std::vector<OwnFields> listings = {
        {"PlayState",
         "MusicBeatState",
         {"isCameraOnForcedPos",
          "boyfriendMap",
          "dadMap",
          "gfMap",
          "variables",
          "modchartTweens",
          "modchartSprites",
          "modchartTimers",
          "modchartSounds",
          "modchartTexts",
          "modchartSaves",
          "BF_X",
          "BF_Y",
          "DAD_X",
          "DAD_Y",
          "GF_X",
          "GF_Y",
          "songSpeedTween",
          "songSpeed",
          "songSpeedType",
          "noteKillOffset",
          "playbackRate",
          "boyfriendGroup",
          "dadGroup",
          "gfGroup",
          "spawnTime",
          "vocals",
          "dad",
          "gf",
          "boyfriend",
          "notes",
          "unspawnNotes",
          "eventNotes",
          "strumLine",
          "camFollow",
          "camFollowPos",
          "strumLineNotes",
          "opponentStrums",
          "playerStrums",
          "grpNoteSplashes",
          "camZooming",
          "camZoomingMult",
          "camZoomingDecay",
          "curSong",
          "gfSpeed",
          "health",
          "combo",
          "healthBarBG",
          "healthBar",
          "songPercent",
          "timeBarBG",
          "timeBar",
          "ratingsData",
          "sicks",
          "goods",
          "bads",
          "shits",
          "generatedMusic",
          "endingSong",
          "startingSong",
          "updateTime",
          "healthGain",
          "healthLoss",
          "instakillOnMiss",
          "cpuControlled",
          "practiceMode",
          "botplaySine",
          "botplayTxt",
          "iconP1",
          "iconP2",
          "camHUD",
          "camGame",
          "camOther",
          "cameraSpeed",
          "dialogue",
          "dialogueJson",
          "dadbattleBlack",
          "dadbattleLight",
          "dadbattleSmokes",
          "halloweenBG",
          "halloweenWhite",
          "phillyLightsColors",
          "phillyWindow",
          "phillyStreet",
          "phillyTrain",
          "blammedLightsBlack",
          "phillyWindowEvent",
          "trainSound",
          "phillyGlowGradient",
          "phillyGlowParticles",
          "limoKillingState",
          "limo",
          "limoMetalPole",
          "limoLight",
          "limoCorpse",
          "limoCorpseTwo",
          "bgLimo",
          "grpLimoParticles",
          "grpLimoDancers",
          "fastCar",
          "upperBoppers",
          "bottomBoppers",
          "santa",
          "heyTimer",
          "bgGirls",
          "wiggleShit",
          "bgGhouls",
          "tankWatchtower",
          "tankGround",
          "tankmanRun",
          "foregroundSprites",
          "songScore",
          "songHits",
          "songMisses",
          "scoreTxt",
          "timeTxt",
          "scoreTxtTween",
          "defaultCamZoom",
          "singAnimations",
          "inCutscene",
          "skipCountdown",
          "songLength",
          "boyfriendCameraOffset",
          "opponentCameraOffset",
          "girlfriendCameraOffset",
          "storyDifficultyText",
          "detailsText",
          "detailsPausedText",
          "keysPressed",
          "boyfriendIdleTime",
          "boyfriendIdled",
          "luaArray",
          "luaDebugGroup",
          "introSoundsSuffix",
          "debugKeysChart",
          "debugKeysCharacter",
          "keysArray",
          "controlArray",
          "precacheList",
          "runtimeShaders",
          "dialogueCount",
          "vexelDialogue",
          "startTimer",
          "finishTimer",
          "countdownReady",
          "countdownSet",
          "countdownGo",
          "previousFrameTime",
          "lastReportedPlayheadPosition",
          "songTime",
          "debugNum",
          "noteTypeMap",
          "eventPushedMap",
          "skipArrowStartTween",
          "paused",
          "canReset",
          "startedCountdown",
          "canPause",
          "limoSpeed",
          "isDead",
          "cameraTwn",
          "transitioning",
          "achievementObj",
          "totalPlayed",
          "totalNotesHit",
          "showCombo",
          "showComboNum",
          "showRating",
          "strumsBlocked",
          "fastCarCanDrive",
          "carTimer",
          "trainMoving",
          "trainFrameTiming",
          "trainCars",
          "trainFinishing",
          "trainCooldown",
          "startedMoving",
          "tankX",
          "tankSpeed",
          "tankAngle",
          "lastStepHit",
          "lightningStrikeBeat",
          "lightningOffset",
          "lastBeatHit",
          "ratingName",
          "ratingPercent",
          "ratingFC",
          "curLight",
          "curLightEvent"}},
        {"Alphabet",
         "flixel.group.FlxSpriteGroup",
         {"text", "bold", "letters", "isMenuItem", "targetY", "changeX", "changeY", "alignment", "scaleX", "scaleY",
          "rows", "distancePerItem", "startPosition"}},
        {"AlphaCharacter",
         "flixel.FlxSprite",
         {"image", "parent", "alignOffset", "letterOffset", "spawnPos", "spawnScale", "row", "rowWidth"}},
        {"NoteSplash", "flixel.FlxSprite", {"colorSwap", "idleAnim", "textureLoaded"}},
        {"ColorSwap", nullptr, {"shader", "hue", "saturation", "brightness"}},
        {"animateatlas.SpriteAnimationLibrary",
         nullptr,
         {"frameRate", "_atlas", "_symbolData", "_symbolPool", "_defaultSymbolName", "_texture", "smoothing"}},
    };
    return listings;
}
}  // namespace

TEST(FieldListings, EveryRegisteredClassListsItsOwnFieldsThenItsParents) {
    // Keyed by std::string, so rows are found by the text of the name; const char* keys would be
    // compared by address. With two rows for one class the later one would win, so each class
    // should have a single row.
    std::map<std::string, const OwnFields*> published;
    for (const OwnFields& l : publishedListings()) published[l.cls] = &l;
    // Collects the table's classes that turned up in the registry, for the check after the loop.
    std::set<std::string> seen;
    for (const ClassInfo* cls : ClassInfo::all()) {
        SCOPED_TRACE(cls->name());
        const std::vector<std::string> fields = cls->instanceFields();
        std::vector<std::string> inherited;
        // A class without a parent keeps the empty list. Its whole listing then counts as its own,
        // and the comparison of the two empty tails below holds by itself.
        if (const ClassInfo* parent = cls->parent()) inherited = parent->instanceFields();
        // Guards the subtraction below: with a listing shorter than the parent's, ownEnd would lie
        // before the first element. Being an ASSERT, it ends the whole test, so later classes are
        // not looked at.
        ASSERT_GE(fields.size(), inherited.size());
        // Splits the listing into own and inherited names. NoteSplash has 3 own fields, so if its
        // parent listed 50, the full listing would need 53 names and ownEnd would point at index
        // 3. The cast makes the size signed, as iterator distances are.
        const auto ownEnd = fields.end() - static_cast<long>(inherited.size());
        // The parent's listing already contains that of its own parent, so comparing one level at
        // a time covers the whole chain.
        EXPECT_TRUE(std::equal(ownEnd, fields.end(), inherited.begin(), inherited.end()))
            << "the parent's listing does not close the listing";

        const auto it = published.find(cls->name());
        // Classes outside the table are held to the parent rule alone, so a new class can be
        // registered without a row here.
        if (it == published.end()) continue;
        seen.insert(it->first);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), ownEnd), it->second->names);
        // A row without a parent demands that the class has none either. The pointers can be
        // compared directly if the registry keeps one ClassInfo for each class, which is what this
        // check relies on.
        EXPECT_EQ(cls->parent(), it->second->parent ? ClassInfo::byName(it->second->parent) : nullptr);
    }
    // The loop above sees registered classes only, so a row whose class is not among them would
    // otherwise go unnoticed and its names would never be compared.
    for (const OwnFields& l : publishedListings()) EXPECT_TRUE(seen.count(l.cls)) << l.cls << " is not registered";
}
