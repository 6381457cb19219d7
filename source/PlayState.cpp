// The gameplay state: its life cycle (set-up of the song screen, destroy) and the beat hooks.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AttachedSprite.h"
#include "BGSprite.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "CustomFadeTransition.h"
#include "DebugLuaText.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "DiscordClient.h"
#include "GameOverSubstate.h"
#include "HealthIcon.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "PauseSubState.h"
#include "PlayStateInternal.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "Song.h"
#include "SongChoice.h"
#include "StageData.h"
#include "StrumNote.h"
#include "WeekData.h"
#include "WiggleEffect.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/effects/FlxTrail.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/ui/FlxBar.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

using namespace PlayStateInternal;

namespace {

// [x, y] of a stage-file member; [0, 0] when it is missing.
std::vector<double> pairOf(const Dynamic& stage, const char* key) {
    // A stage that is not an object yields a null value here, which fails the array test and gives
    // [0, 0]. An array that is too short is filled up by the last argument of numberAt, so [30]
    // becomes [30, 0].
    const Dynamic value = stage.isObject() ? stage[key] : Dynamic();
    if (!value.isArray()) return {0, 0};
    return {numberAt(value, 0, 0), numberAt(value, 1, 0)};
}

// The script file of a key, the mods' copy first and the built-in one second; "" when neither
// exists.
std::string scriptFile(const std::string& key) {
    // An empty path means the key gave no usable place to look, so it is passed over before the
    // disk is asked. Callers test the result for "" and start no script in that case.
    const std::string modPath = Paths::modFolders(key);
    if (!modPath.empty() && FileSystem::exists(modPath)) return modPath;
    const std::string assetPath = Paths::confine("assets/", "", key);
    if (!assetPath.empty() && FileSystem::exists(assetPath)) return assetPath;
    return "";
}

// The folders searched for the scripts of `key` ("scripts/", "data/<song>/"), the first that
// has a file name winning: global mods last to first, the active mod, mods/, assets/.
std::vector<std::string> scriptFolders(const std::string& key) {
    // The list is built from the weakest folder to the strongest and then reversed. With global
    // mods A and B and active mod M it grows as assets, mods, M, A, B and is returned as B, A, M,
    // mods, assets.
    std::vector<std::string> folders{Paths::confine("assets/", "", key), Paths::confine("mods/", "", key)};
    if (!Paths::currentModDirectory.empty())
        folders.push_back(Paths::confine("mods/", Paths::currentModDirectory, key));
    for (const std::string& mod : Paths::getGlobalMods()) folders.push_back(Paths::confine("mods/", mod, key));
    std::reverse(folders.begin(), folders.end());
    // Paths::confine may answer with an empty string; such entries go, so callers never search a
    // folder with no name.
    folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
    return folders;
}

// Speeds and rates divide times and distances; a value that is not finite or not positive
// would make notes and timing windows meaningless.
double usableFactor(double value, const char* what) {
    // The floor is 0.01, not just zero: 0.005 is positive and still replaced, while 0.01 itself
    // passes. It also bounds the results of later divisions, such as 350 / songSpeed, which can
    // reach 35000 at most.
    if (std::isfinite(value) && value >= 0.01) return value;
    trace(std::string("PlayState: ") + what + " " + std::to_string(value) + " is not usable; 0.01 is used");
    return 0.01;
}

}  // namespace

// Each row holds a name and a number, with the numbers rising from row to row. The last two rows
// share the value 1, so the number alone does not tell them apart.
std::vector<std::vector<Dynamic>> PlayState::ratingStuff = {
    {Dynamic("You Suck!"), Dynamic(0.2)}, {Dynamic("Shit"), Dynamic(0.4)},  {Dynamic("Bad"), Dynamic(0.5)},
    {Dynamic("Bruh"), Dynamic(0.6)},      {Dynamic("Meh"), Dynamic(0.69)},  {Dynamic("Nice"), Dynamic(0.7)},
    {Dynamic("Good"), Dynamic(0.8)},      {Dynamic("Great"), Dynamic(0.9)}, {Dynamic("Sick!"), Dynamic(1)},
    {Dynamic("Perfect!!"), Dynamic(1)},
};

PlayState::PlayState() : wiggleShit(std::make_shared<WiggleEffect>()) {
    // Made while the song it replaces is still the running one: unless the player chose a way
    // out of that song, a script (or the song's end it called) is making this one of it. (A song
    // made before it is asked for, as `loadSong` makes one, is told when asked for.)
    if (instance && instance->wayOut_ == WayOut::None) {
        // The pointer is copied, not the object, so both states refer to one ChosenSong and a
        // change made through either is seen by the other.
        chosenSong_ = instance->chosenSong_;
        restartedUnplayed_ = instance->restartingUnplayed_;
    } else {
        chosenSong_ = std::make_shared<ChosenSong>();
    }
    tankSpeed = FlxG::random.float_(5, 7);
    tankAngle = FlxG::random.int_(-90, 45);
}

PlayState::~PlayState() {
    // A newer state may already have put itself in `instance` by the time this one is freed, so
    // the pointer is cleared only while it still names this object.
    if (instance == this) instance = nullptr;
}

// Builds the screen in order of need: settings, cameras, chart, stage file, scripts, characters,
// then createPlayScreen for the rest. The steps lean on each other: the groups need the stage's
// positions, the characters need the groups, and the opening camera point needs the girlfriend.
void PlayState::create() {
    // Made before any of this song's scripts can run, because destroy() calls giveBack() on it to
    // undo the changes those scripts make.
    playerValues_ = std::make_unique<PlayerValues>();
    Paths::clearStoredMemory();
    instance = this;

    debugKeysChart = ClientPrefs::copyKey(ClientPrefs::keyBinds["debug_1"]);
    debugKeysCharacter = ClientPrefs::copyKey(ClientPrefs::keyBinds["debug_2"]);
    PauseSubState::songName = std::nullopt;

    // Goes through the setter instead of writing the field, so the animation speed and the hit
    // window are scaled along with the rate.
    set_playbackRate(ClientPrefs::getGameplaySetting("songspeed", Dynamic(1)).toFloat());

    // keysArray, controlArray and keysPressed are parallel lists: index 0 is left, 1 down, 2 up
    // and 3 right in each. A change to the order or length of one has to be made in the others.
    keysArray = {ClientPrefs::copyKey(ClientPrefs::keyBinds["note_left"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_down"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_up"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_right"])};
    controlArray = {"NOTE_LEFT", "NOTE_DOWN", "NOTE_UP", "NOTE_RIGHT"};

    // "sick" keeps the values Rating gives it, and the loop below sets the weaker grades by hand.
    // The list runs from best to worst, with ratingMod falling through 0.7 and 0.4 to 0.
    ratingsData.push_back(std::make_shared<Rating>("sick"));
    struct Grade {
        const char* name;
        double ratingMod;
        int score;
    };
    for (const Grade& grade : {Grade{"good", 0.7, 200}, Grade{"bad", 0.4, 100}, Grade{"shit", 0, 50}}) {
        auto rating = std::make_shared<Rating>(grade.name);
        rating->ratingMod = grade.ratingMod;
        rating->score = grade.score;
        rating->noteSplash = false;
        ratingsData.push_back(rating);
    }

    keysPressed.assign(keysArray.size(), false);

    if (FlxG::sound->music) FlxG::sound->music->stop();

    healthGain = ClientPrefs::getGameplaySetting("healthgain", Dynamic(1)).toFloat();
    healthLoss = ClientPrefs::getGameplaySetting("healthloss", Dynamic(1)).toFloat();
    instakillOnMiss = ClientPrefs::getGameplaySetting("instakill", Dynamic(false)).toBool();
    practiceMode = ClientPrefs::getGameplaySetting("practice", Dynamic(false)).toBool();
    cpuControlled = ClientPrefs::getGameplaySetting("botplay", Dynamic(false)).toBool();

    camGame = std::make_shared<FlxCamera>();
    camHUD = std::make_shared<FlxCamera>();
    camOther = std::make_shared<FlxCamera>();
    // The HUD and top cameras cover the whole game camera, so their backgrounds must be
    // see-through or the stage would be hidden behind them.
    camHUD->bgColor.setAlpha(0);
    camOther->bgColor.setAlpha(0);
    FlxG::cameras.reset(camGame);
    // Cameras are drawn in the order they are added: game, HUD, other. The false keeps these two
    // from being default draw targets, so an object shows on them only when its `cameras` list
    // says so.
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.add(camOther, false);
    grpNoteSplashes = std::make_shared<FlxTypedGroup<NoteSplash>>();
    FlxG::cameras.setDefaultDrawTarget(camGame, true);
    CustomFadeTransition::nextCamera = camOther;
    persistentUpdate = true;
    persistentDraw = true;

    // Two fallbacks in turn: the tutorial chart, then a built-in chart with no notes. After this
    // block SONG can be read for its fields without asking whether a chart was chosen.
    if (SONG.isNull()) SONG = Song::loadFromJson("tutorial").value;
    if (SONG.isNull()) {
        trace("PlayState: no chart to play, not even \"tutorial\"; an empty chart is played");
        SONG = Json::parse(R"({"song": "tutorial", "notes": [], "events": [], "bpm": 100, "needsVoices": false,
            "speed": 1, "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "", "validScore": false})")
                   .value;
    }
    // The song plays a copy: the chart it was given (the chart editor's among them) stays as its
    // author left it, whatever the song's scripts do to theirs.
    chartGiven_ = SONG;
    // From here on SONG is the copy, so the stage and gfVersion written below do not reach the
    // chart that was handed in. chartGiven_ keeps that one for the SongChoice calls and for
    // destroy().
    SONG = Song::playedCopy(SONG);
    chartPlayed_ = SONG;
    Conductor::mapBPMChanges(SONG);
    Conductor::changeBPM(chartField("bpm").toFloat());

    const std::vector<std::string>& difficulties =
        CoolUtil::difficulties.empty() ? CoolUtil::defaultDifficulties : CoolUtil::difficulties;
    // The player's choice of chart and difficulty (or the chart the game moved on to) is what the
    // song's records go under; a chart reached another way is taken as it stands before any of
    // the song's scripts run.
    if (SongChoice::holds(chartGiven_)) storyDifficulty = SongChoice::difficulty();
    // An index off either end becomes 0; with three difficulties, both -1 and 3 do. The list
    // itself could still be empty, which is why storyDifficultyText tests for that before
    // indexing.
    if (storyDifficulty < 0 || storyDifficulty >= static_cast<int>(difficulties.size())) {
        trace("PlayState: difficulty " + std::to_string(storyDifficulty) + " is not on the list; the first is used");
        storyDifficulty = 0;
    }
    // Called after the range check so that SongChoice gets the corrected index. destroy() reads
    // the difficulty back from SongChoice, not from storyDifficulty, which a script may have
    // changed.
    SongChoice::moveOn(chartGiven_, storyDifficulty);
    if (isStoryMode && (storyWeek < 0 || storyWeek >= static_cast<int>(WeekData::weeksList.size()))) {
        trace("PlayState: week " + std::to_string(storyWeek) + " is not on the list; the first is used");
        storyWeek = 0;
    }
    storyDifficultyText = difficulties.empty() ? std::string() : difficulties[static_cast<size_t>(storyDifficulty)];
    if (isStoryMode) {
        const auto week = WeekData::getCurrentWeek();
        detailsText = "Story Mode: " + (week ? week->weekName : std::string());
    } else {
        detailsText = "Freeplay";
    }
    detailsPausedText = "Paused - " + detailsText;

    // A pixel stage or "stress" of the last song may have changed the game-over screen's assets.
    GameOverSubstate::resetVariables();

    const std::string songName = Paths::formatToSongPath(chartText("song"));

    curStage = chartText("stage");
    if (curStage.empty()) curStage = StageData::stageForSong(songName);
    // Written back because the stage may have been derived from the song's name; later readers of
    // the chart then see the stage in use, not an empty field.
    Reflect::setField(SONG, "stage", Dynamic(curStage));

    // A file that cannot be read is reported with its own error, and one that is not there with
    // the folders searched. In both cases, and for a name that is not valid, a result that is not
    // an object leads to the default layout below.
    JsonResult stageFile = StageData::getStageFile(curStage);
    if (!stageFile.ok()) trace(stageFile.error);
    else if (stageFile.value.isNull() && Paths::isValidName(curStage + ".json"))
        trace("PlayState: no stage file stages/" + curStage + ".json in " + Paths::searchedFolders() +
              "; the default layout is used");
    StageData::reportWrongKinds(stageFile.value, curStage);
    Dynamic stageData = stageFile.value;
    if (!stageData.isObject()) {
        stageData = Json::parse(R"({"directory": "", "defaultZoom": 0.9, "isPixelStage": false,
            "boyfriend": [770, 100], "girlfriend": [400, 130], "opponent": [100, 100], "hide_girlfriend": false,
            "camera_boyfriend": [0, 0], "camera_opponent": [0, 0], "camera_girlfriend": [0, 0],
            "camera_speed": 1})")
                        .value;
    }
    const Dynamic zoom = stageData["defaultZoom"];
    // toFloat() is reached only for a real number, so a string or a non-finite value in the stage
    // file gives 0.9 and not a camera zoom of nonsense.
    defaultCamZoom = zoom.isNumber() && std::isfinite(zoom.toFloat()) ? zoom.toFloat() : 0.9;
    isPixelStage = stageData["isPixelStage"].toBool();
    // The fallbacks repeat the numbers of the built-in layout, so a stage file that leaves out one
    // coordinate gets the same place as a stage without a file. Keep the two sets equal when
    // changing either.
    BF_X = numberAt(stageData["boyfriend"], 0, 770);
    BF_Y = numberAt(stageData["boyfriend"], 1, 100);
    GF_X = numberAt(stageData["girlfriend"], 0, 400);
    GF_Y = numberAt(stageData["girlfriend"], 1, 130);
    DAD_X = numberAt(stageData["opponent"], 0, 100);
    DAD_Y = numberAt(stageData["opponent"], 1, 100);
    const Dynamic speed = stageData["camera_speed"];
    // Unlike the zoom, an unusable speed has no number of its own here: cameraSpeed simply keeps
    // the value it had.
    if (speed.isNumber() && std::isfinite(speed.toFloat())) cameraSpeed = speed.toFloat();

    boyfriendCameraOffset = pairOf(stageData, "camera_boyfriend");
    opponentCameraOffset = pairOf(stageData, "camera_opponent");
    girlfriendCameraOffset = pairOf(stageData, "camera_girlfriend");

    // A sprite group shifts a member by its own position when the member is added. That is why the
    // characters below are made at 0, 0: with the default layout the girlfriend's group brings her
    // to 400, 130 before any offset of her own.
    boyfriendGroup = std::make_shared<FlxSpriteGroup>(BF_X, BF_Y);
    dadGroup = std::make_shared<FlxSpriteGroup>(DAD_X, DAD_Y);
    gfGroup = std::make_shared<FlxSpriteGroup>(GF_X, GF_Y);

    // Comes after the positions and groups are ready, and before the groups are added, so scenery
    // that buildStage adds to the state is drawn behind the characters.
    buildStage();

    if (songName == "stress") GameOverSubstate::characterName = "bf-holding-gf-dead";
    if (isPixelStage) introSoundsSuffix = "-pixel";

    // The order of these calls is the drawing order. The limo sits between the girlfriend and the
    // other two characters, while the spooky stage's white sprite and the tank stage's foreground
    // go over everyone.
    add(gfGroup);
    if (curStage == "limo" && limo) add(limo);
    add(dadGroup);
    add(boyfriendGroup);
    if (curStage == "spooky" && halloweenWhite) add(halloweenWhite);
    if (curStage == "tank" && foregroundSprites) add(foregroundSprites);

    luaDebugGroup = std::make_shared<FlxTypedGroup<DebugLuaText>>();
    luaDebugGroup->cameras = {camOther};
    add(luaDebugGroup);

    // These scripts start while gf, dad and boyfriend do not exist yet. Work that needs the
    // characters or the HUD belongs in onCreatePost, which is called near the end of
    // createPlayScreen.
    startScriptsIn(scriptFolders("scripts/"));

    if (Paths::isValidName(curStage)) {
        const std::string stageScript = scriptFile("stages/" + curStage + ".lua");
        if (!stageScript.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(stageScript));
    }

    std::string gfVersion = chartText("gfVersion");
    // Runs only when the chart names no girlfriend. The song test comes after the stage tests and
    // so wins: "stress" on the tank stage first picks "gf-tankmen" and ends with "pico-speaker".
    // The result is stored in the played chart for later readers.
    if (gfVersion.empty()) {
        if (curStage == "limo") gfVersion = "gf-car";
        else if (curStage == "mall" || curStage == "mallEvil") gfVersion = "gf-christmas";
        else if (curStage == "school" || curStage == "schoolEvil") gfVersion = "gf-pixel";
        else if (curStage == "tank") gfVersion = "gf-tankmen";
        else gfVersion = "gf";
        if (songName == "stress") gfVersion = "pico-speaker";
        Reflect::setField(SONG, "gfVersion", Dynamic(gfVersion));
    }

    // With hide_girlfriend set, gf stays null for the whole song, so code that uses her has to
    // test the pointer, as the camera code below and beatHit do.
    if (!stageData["hide_girlfriend"].toBool()) {
        gf = std::make_shared<Character>(0, 0, gfVersion);
        startCharacterPos(gf);
        gf->scrollFactor.set(0.95, 0.95);
        gfGroup->add(gf);
        startCharacterLua(gf->curCharacter);
        if (gfVersion == "pico-speaker" && !ClientPrefs::lowQuality) spawnTankmen();
    }

    dad = std::make_shared<Character>(0, 0, chartText("player2"));
    startCharacterPos(dad, true);
    dadGroup->add(dad);
    startCharacterLua(dad->curCharacter);

    boyfriend = std::make_shared<Boyfriend>(0, 0, chartText("player1"));
    startCharacterPos(boyfriend);
    boyfriendGroup->add(boyfriend);
    startCharacterLua(boyfriend->curCharacter);

    // The opening camera point is the stage's girlfriend offset plus, when she exists, the middle
    // of her picture and her own camera offset. Without her it is the stage offset alone.
    FlxPoint camPos(girlfriendCameraOffset[0], girlfriendCameraOffset[1]);
    if (gf) {
        const FlxPoint mid = gf->getGraphicMidpoint();
        camPos.x += mid.x + numberAt(DynamicConvert<std::vector<double>>::toDynamic(gf->cameraPosition), 0, 0);
        camPos.y += mid.y + numberAt(DynamicConvert<std::vector<double>>::toDynamic(gf->cameraPosition), 1, 0);
    }

    // An opponent who is himself a "gf" character takes her place on the stage, and she is hidden
    // so the two do not overlap. It follows dadGroup->add, because adding him later would shift
    // the position again.
    if (StringTools::startsWith(dad->curCharacter, "gf")) {
        dad->setPosition(GF_X, GF_Y);
        if (gf) gf->visible = false;
    }

    if (curStage == "limo") {
        resetFastCar();
        if (fastCar) addBehindGF(fastCar);
    } else if (curStage == "schoolEvil") {
        // Four ghost copies follow the opponent, taken 24 frames apart. Their opacity starts at
        // 0.3 and drops by 0.069 for each: 0.3, 0.231, 0.162, 0.093.
        auto trail = std::make_shared<FlxTrail>(dad, nullptr, 4, 24, 0.3, 0.069);
        addBehindDad(trail);
    }

    // The two dialogue formats are looked up separately: the JSON file fills dialogueJson, and the
    // text file below fills the lines given to the DialogueBox. A song may have either, both or
    // neither.
    const std::string dialoguePath = Paths::getPath("data/" + songName + "/dialogue.json", AssetType::TEXT);
    if (Paths::isValidName(songName) && Assets::exists(dialoguePath, AssetType::TEXT))
        dialogueJson = DialogueBoxVexel::parseDialogue(dialoguePath);

    const std::string textDialoguePath =
        Paths::getPath("data/" + songName + "/" + songName + "Dialogue.txt", AssetType::TEXT);
    if (Paths::isValidName(songName) && Assets::exists(textDialoguePath, AssetType::TEXT))
        dialogue = CoolUtil::coolTextFile(textDialoguePath);

    auto doof = std::make_shared<DialogueBox>(false, dialogue);
    doof->scrollFactor.set(0, 0);
    // The dialogue box keeps these callbacks, so a strong pointer in them would let the box hold
    // the state alive. With a weak one, a callback that fires after the state is gone does
    // nothing.
    const std::weak_ptr<Object> weakSelf = weak_from_this();
    auto whileAlive = [weakSelf, this](auto step) {
        return [weakSelf, this, step] {
            if (weakSelf.lock()) step(*this);
        };
    };
    doof->finishThing = whileAlive([](PlayState& self) { self.startCountdown(); });
    doof->nextDialogueThing = whileAlive([](PlayState& self) { self.startNextDialogue(); });
    doof->skipDialogueThing = whileAlive([](PlayState& self) { self.skipDialogue(); });

    createPlayScreen(camPos, doof);
}

// Second half of create(): the HUD, the notes, the cameras, the remaining scripts and the loading
// ahead of time. It reads boyfriend and dad without a test, so both must exist before the call.
void PlayState::createPlayScreen(const FlxPoint& camPos, const std::shared_ptr<DialogueBox>& doof) {
    const int W = FlxG::width;
    const int H = FlxG::height;

    // Five beats before the start, where the countdown begins; the clock of the previous screen
    // means nothing here.
    Conductor::songPosition = -5 * Conductor::crochet;

    strumLine = std::make_shared<FlxSprite>(ClientPrefs::middleScroll ? STRUM_X_MIDDLESCROLL : STRUM_X, 50);
    if (ClientPrefs::downScroll) strumLine->y = H - 150;
    strumLine->makeGraphic(W, 10);
    strumLine->scrollFactor.set(0, 0);

    const std::string modFont = Paths::modFolders("fonts/vcr.ttf");
    const std::string font = FileSystem::exists(modFont) ? modFont : std::string("assets/fonts/vcr.ttf");

    // One flag decides the visibility of the text, the bar and its background, and whether the
    // time is updated. Their alpha of 0 is separate: it hides them until the fade-in.
    const bool showTime = ClientPrefs::timeBarType != "Disabled";
    timeTxt = std::make_shared<FlxText>(STRUM_X + W / 2.0 - 248, 19, 400, "", 32);
    timeTxt->setFormat(font, 32, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    timeTxt->scrollFactor.set(0, 0);
    timeTxt->alpha = 0;
    timeTxt->setBorderSize(2);
    timeTxt->visible = showTime;
    // Has to come before timeBarBG is placed, since the background and the bar take their height
    // on the screen from this text.
    if (ClientPrefs::downScroll) timeTxt->y = H - 44;
    if (ClientPrefs::timeBarType == "Song Name") timeTxt->setText(chartText("song"));
    updateTime = showTime;

    timeBarBG = std::make_shared<AttachedSprite>(std::string("timeBar"));
    timeBarBG->x = timeTxt->x;
    timeBarBG->y = timeTxt->y + timeTxt->height / 4;
    timeBarBG->scrollFactor.set(0, 0);
    timeBarBG->alpha = 0;
    timeBarBG->visible = showTime;
    timeBarBG->color = FlxColor::BLACK;
    timeBarBG->xAdd = -4;
    timeBarBG->yAdd = -4;
    add(timeBarBG);

    const Dynamic self = selfByName();
    // The bar lies 4 pixels inside its background on each side: a background 400 wide gives a bar
    // of 392. The background then tracks the bar with xAdd and yAdd of -4, which keeps the same
    // border when the bar moves.
    timeBar = std::make_shared<FlxBar>(timeBarBG->x + 4, timeBarBG->y + 4, FlxBarFillDirection::LEFT_TO_RIGHT,
                                       static_cast<int>(timeBarBG->width - 8), static_cast<int>(timeBarBG->height - 8),
                                       self, "songPercent", 0, 1);
    timeBar->scrollFactor.set(0, 0);
    timeBar->createFilledBar(0xFF000000, 0xFFFFFFFF);
    // The fill moves in 800 steps rather than FlxBar's usual 100, so that the slow progress of a
    // song does not show as jumps.
    timeBar->numDivisions = 800;
    timeBar->alpha = 0;
    timeBar->visible = showTime;
    add(timeBar);
    add(timeTxt);
    timeBarBG->sprTracker = timeBar;

    strumLineNotes = std::make_shared<FlxTypedGroup<StrumNote>>();
    add(strumLineNotes);
    add(grpNoteSplashes);

    // Done after the bar has been placed from the larger text, so the bar sits at the same spot in
    // every mode and only the song name shrinks and moves down by 3.
    if (ClientPrefs::timeBarType == "Song Name") {
        timeTxt->setSize(24);
        timeTxt->y += 3;
    }

    // This splash is fully transparent and is there to have its picture loaded; the graphic is
    // sent ahead at the end of this method.
    auto splash = std::make_shared<NoteSplash>(100, 100, 0);
    grpNoteSplashes->add(splash);
    splash->alpha = 0;

    opponentStrums = std::make_shared<FlxTypedGroup<StrumNote>>();
    playerStrums = std::make_shared<FlxTypedGroup<StrumNote>>();

    generateSong(chartText("song"));

    camFollow = std::make_shared<FlxPoint>(0, 0);
    camFollowPos = std::make_shared<FlxObject>(0, 0, 1, 1);
    snapCamFollowToPos(camPos.x, camPos.y);
    // A previous song may have left its camera points here. They replace the snapped ones, so the
    // view carries on from where it was, and they are cleared at once so that they serve a single
    // hand-over.
    if (prevCamFollow) {
        camFollow = prevCamFollow;
        prevCamFollow = nullptr;
    }
    if (prevCamFollowPos) {
        camFollowPos = prevCamFollowPos;
        prevCamFollowPos = nullptr;
    }
    add(camFollowPos);

    camGame->follow(camFollowPos, FlxCameraFollowStyle::LOCKON, 1);
    camGame->zoom = defaultCamZoom;
    camGame->focusOn(*camFollow);

    FlxG::worldBounds.set(0, 0, W, H);

    moveCameraSection();

    healthBarBG = std::make_shared<AttachedSprite>(std::string("healthBar"));
    // On a screen 720 high this is 640.8, near the bottom, or 79.2 with downscroll. The icons, the
    // score and the bar itself are placed from this value.
    healthBarBG->y = H * (ClientPrefs::downScroll ? 0.11 : 0.89);
    healthBarBG->screenCenter(FlxAxes::X);
    healthBarBG->scrollFactor.set(0, 0);
    healthBarBG->visible = !ClientPrefs::hideHud;
    healthBarBG->xAdd = -4;
    healthBarBG->yAdd = -4;
    add(healthBarBG);

    // Health runs from 0 to 2, so 1 is the middle of the bar. It fills from the right, the
    // player's side, and rising health pushes the border to the left.
    healthBar = std::make_shared<FlxBar>(healthBarBG->x + 4, healthBarBG->y + 4, FlxBarFillDirection::RIGHT_TO_LEFT,
                                         static_cast<int>(healthBarBG->width - 8),
                                         static_cast<int>(healthBarBG->height - 8), self, "health", 0, 2);
    healthBar->scrollFactor.set(0, 0);
    healthBar->visible = !ClientPrefs::hideHud;
    healthBar->alpha = ClientPrefs::healthBarAlpha;
    add(healthBar);
    healthBarBG->sprTracker = healthBar;

    iconP1 = std::make_shared<HealthIcon>(boyfriend->healthIcon.value_or("face"), true);
    iconP1->y = healthBar->y - 75;
    iconP1->visible = !ClientPrefs::hideHud;
    iconP1->alpha = ClientPrefs::healthBarAlpha;
    add(iconP1);

    iconP2 = std::make_shared<HealthIcon>(dad->healthIcon.value_or("face"), false);
    iconP2->y = healthBar->y - 75;
    iconP2->visible = !ClientPrefs::hideHud;
    iconP2->alpha = ClientPrefs::healthBarAlpha;
    add(iconP2);
    reloadHealthBarColors();

    scoreTxt = std::make_shared<FlxText>(0, healthBarBG->y + 36, W, "", 20);
    scoreTxt->setFormat(font, 20, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    scoreTxt->scrollFactor.set(0, 0);
    scoreTxt->setBorderSize(1.25);
    scoreTxt->visible = !ClientPrefs::hideHud;
    add(scoreTxt);

    botplayTxt = std::make_shared<FlxText>(400, timeBarBG->y + 55, W - 800, "BOTPLAY", 32);
    botplayTxt->setFormat(font, 32, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                          FlxColor::BLACK);
    botplayTxt->scrollFactor.set(0, 0);
    botplayTxt->setBorderSize(1.25);
    botplayTxt->visible = cpuControlled;
    add(botplayTxt);
    if (ClientPrefs::downScroll) botplayTxt->y = timeBarBG->y - 78;

    // Set in one place after all of these exist. An object left off this list would be drawn by
    // the game camera and would move and zoom with the stage.
    const std::vector<std::shared_ptr<FlxCamera>> hud{camHUD};
    for (const std::shared_ptr<FlxBasic>& object : std::initializer_list<std::shared_ptr<FlxBasic>>{
             strumLineNotes, grpNoteSplashes, notes, healthBar, healthBarBG, iconP1, iconP2, scoreTxt, botplayTxt,
             timeBar, timeBarBG, timeTxt, doof})
        if (object) object->cameras = hud;

    startingSong = true;

    // One script is started for each note type on the map. A type name goes into a file name, so a
    // name that is not valid is skipped without a message.
    for (const auto& [type, seen] : noteTypeMap)
        if (Paths::isValidName(type + ".lua")) {
            const std::string path = scriptFile("custom_notetypes/" + type + ".lua");
            if (!path.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(path));
        }
    for (const auto& [event, seen] : eventPushedMap) {
        const std::string path =
            Paths::isValidName(event + ".lua") ? scriptFile("custom_events/" + event + ".lua") : std::string();
        if (!path.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(path));
        // Passed over in silence, a misspelt event name looks like an event that does nothing.
        else if (!event.empty() && !isBuiltInEvent(event))
            trace(eventFiles[event] + ": the event \"" + event + "\" is not built in and has no custom_events/" +
                  event + ".lua; only the scripts' onEvent hooks see it");
    }
    // Cleared only now because the loops above still need them; the trace for an unknown event
    // names its source through eventFiles.
    noteTypeMap.clear();
    eventPushedMap.clear();
    eventFiles.clear();

    const std::string songFolder = Paths::formatToSongPath(curSong);
    if (Paths::isValidName(songFolder)) startScriptsIn(scriptFolders("data/" + songFolder + "/"));

    // Follows the last group of scripts, so those in the song's own folder are started before the
    // song opens.
    openSong(doof);

    RecalculateRating();

    // The list is not read until after onCreatePost, so an entry added up to then is still loaded
    // ahead.
    if (ClientPrefs::hitsoundVolume > 0) precacheList["hitsound"] = "sound";
    precacheList["missnote1"] = "sound";
    precacheList["missnote2"] = "sound";
    precacheList["missnote3"] = "sound";
    if (ClientPrefs::pauseMusic != "None") precacheList[Paths::formatToSongPath(ClientPrefs::pauseMusic)] = "music";
    precacheList["alphabet"] = "image";

    DiscordClient::changePresence(detailsText, chartText("song") + " (" + storyDifficultyText + ")",
                                  iconP2->getCharacter());

    // The handles are kept because destroy() must take the listeners off again; the keyboard front
    // end outlives this state.
    if (!ClientPrefs::controllerMode) {
        keyDownHandle_ = FlxG::keys->addKeyDownListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyPress(e);
        });
        keyUpHandle_ = FlxG::keys->addKeyUpListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyRelease(e);
        });
    }

    // In controller mode too, and with the keyboard switched off by a script: the player's way out.
    // A pause key that also chooses (Enter) is pressed twice quickly to move a dialogue on, so
    // only the others count, unless every pause key chooses.
    const std::map<std::string, std::vector<int>>& binds = PlayerValues::keyBinds();
    if (const auto bound = binds.find("pause"); bound != binds.end()) pauseKeys_ = bound->second;
    // With pause on Enter and Escape and accept on Space and Enter, only Escape is left in
    // onlyPause and becomes the pause key. With pause on Enter alone the list comes out empty and
    // Enter stays.
    if (const auto choose = binds.find("accept"); choose != binds.end()) {
        std::vector<int> onlyPause;
        for (const int key : pauseKeys_)
            if (std::find(choose->second.begin(), choose->second.end(), key) == choose->second.end())
                onlyPause.push_back(key);
        if (!onlyPause.empty()) pauseKeys_ = std::move(onlyPause);
    }
    pauseKeyHandle_ = FlxG::keys->addKeyDownListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
        if (weakSelf.lock()) hearPauseKey(e);
    });

    callOnLuas("onCreatePost", {});

    MusicBeatState::create();

    cacheCountdown();
    cachePopUpScore();
    // The returned assets are dropped on purpose; the calls are made so that the files are loaded
    // before the song needs them. An entry of another kind is passed over.
    for (const auto& [key, kind] : precacheList) {
        if (kind == "image") uploadAhead(Paths::image(key));
        else if (kind == "sound") Paths::sound(key);
        else if (kind == "music") Paths::music(key);
    }

    Paths::clearUnusedMemory();
    // The first splash and the time bar and text first show a while into the song (the splash
    // at the first good hit, the time text at the end of its fade-in), and their first draw
    // would make and upload their pictures then.
    uploadAhead(splash->graphic);
    uploadAhead(timeBarBG->graphic);
    // The notes' sheets (the arrows fade in on them at the countdown); notes of one look share
    // a sheet, so this goes up once per look.
    const FlxGraphic* last = nullptr;
    for (const std::shared_ptr<Note>& note : unspawnNotes)
        if (note && note->graphic && note->graphic.get() != last) {
            last = note->graphic.get();
            uploadAhead(note->graphic);
        }
    for (const std::shared_ptr<FlxText>& text : {scoreTxt, timeTxt, botplayTxt})
        if (text) text->prepareGlyphs();
    // Set again as the last step, so that the next fade is drawn over the HUD even if something
    // since create() named another camera.
    CustomFadeTransition::nextCamera = camOther;
}

// Scripts go first, while the song's objects are still there for onDestroy to use. After that come
// the listeners, the shared speeds, the player's settings and the chart, and the base class's
// destroy() last.
void PlayState::destroy() {
    // Walks a copy of the list, because an onDestroy hook that adds or removes a script would
    // otherwise upset the loop over luaArray.
    for (const std::shared_ptr<RhymbaLua>& lua : std::vector<std::shared_ptr<RhymbaLua>>(luaArray)) {
        lua->call("onDestroy", {});
        lua->stop();
    }
    luaArray.clear();
    writeDebugLineCount();
    Paths::forgetScriptSounds();
    // The next song's scripts get an interpreter with only the names it starts with, and "game"
    // naming that song.
    RhymbaLua::hscript.reset();

    if (keyDownHandle_) FlxG::keys->removeKeyDownListener(keyDownHandle_);
    if (keyUpHandle_) FlxG::keys->removeKeyUpListener(keyUpHandle_);
    if (pauseKeyHandle_) FlxG::keys->removeKeyDownListener(pauseKeyHandle_);
    keyDownHandle_ = {};
    keyUpHandle_ = {};
    pauseKeyHandle_ = {};
    wayOutTo_.reset();

    // Animation speed and music pitch are global, so a song played at 1.5 would leave the next
    // screen running at that rate without these two resets.
    FlxAnimationController::globalSpeed = 1;
    if (FlxG::sound->music) FlxG::sound->music->setPitch(1);

    if (instance == this) instance = nullptr;
    life_.reset();
    // Whatever the scripts changed lasted for this song only.
    if (playerValues_) playerValues_->giveBack();
    // Unless the game has moved on to another chart (the week's next song, another difficulty); a
    // chart or difficulty a script put in their place was for this song.
    if (!SongChoice::holds(SONG)) SONG = chartGiven_;
    storyDifficulty = SongChoice::difficulty();
    // Must stay below the line that may hand chartGiven_ back to SONG, as it empties both
    // references.
    chartGiven_ = chartPlayed_ = Dynamic();
    MusicBeatState::destroy();
}

void PlayState::beatHit() {
    MusicBeatState::beatHit();
    // A beat counts once and only going forward: after beat 8, another call with 8 or 7 stops
    // here. The base class's beatHit has run by then in either case.
    if (lastBeatHit >= curBeat) return;

    if (generatedMusic && notes) {
        // Later members are drawn over earlier ones. With upscroll the farthest notes have the
        // largest y and go first, so the nearest end up on top; downscroll mirrors this. An empty
        // slot counts as y 0.
        const int order = ClientPrefs::downScroll ? FlxSort::ASCENDING : FlxSort::DESCENDING;
        notes->sort([](int o, const std::shared_ptr<Note>& a,
                       const std::shared_ptr<Note>& b) { return FlxSort::byValues(o, a ? a->y : 0, b ? b->y : 0); },
                    order);
    }

    for (const auto& icon : {iconP1, iconP2})
        if (icon) {
            // updateHitbox() is needed after the change of scale so that the icon's size and
            // offset match the enlarged picture.
            icon->scale.set(1.2, 1.2);
            icon->updateHitbox();
        }

    // The interval is tested before the modulo, so 0 means no dancing instead of a division by
    // zero. An interval of 2 dances on beats 0, 2 and 4. A stunned character, or one in a "sing"
    // animation, is left alone so that the pose is not cut off.
    auto dancesNow = [this](const std::shared_ptr<Character>& who, int interval) {
        if (!who || interval <= 0 || curBeat % interval != 0 || who->stunned) return false;
        const FlxAnimation* anim = who->animation->curAnim();
        return anim && !StringTools::startsWith(anim->name, "sing");
    };
    // Her interval is a product: a gfSpeed of 2 with a dance every 2 beats makes her move on every
    // fourth beat.
    if (gf && dancesNow(gf, gfSpeed * gf->danceEveryNumBeats)) gf->dance();
    if (dancesNow(boyfriend, boyfriend ? boyfriend->danceEveryNumBeats : 0)) boyfriend->dance();
    if (dancesNow(dad, dad ? dad->danceEveryNumBeats : 0)) dad->dance();

    stageBeatHit();

    lastBeatHit = curBeat;
    // Scripts receive the new value before onBeatHit is called, so the hook reads the beat it was
    // called for.
    setOnLuas("curBeat", Dynamic(curBeat));
    callOnLuas("onBeatHit", {});
}

double PlayState::set_songSpeed(double value) {
    value = usableFactor(value, "scroll speed");
    if (generatedMusic) {
        // Has to be worked out before songSpeed is overwritten. Going from 2 to 3 gives 1.5, and
        // both the notes on screen and those still waiting are resized by it, so their lengths
        // agree with the new speed.
        const double ratio = value / songSpeed;
        if (notes)
            for (const std::shared_ptr<Note>& note : notes->members)
                if (note) note->resizeByRatio(ratio);
        for (const std::shared_ptr<Note>& note : unspawnNotes)
            if (note) note->resizeByRatio(ratio);
    }
    songSpeed = value;
    // The distance shrinks as the speed grows: 175 at speed 2 and 350 at speed 1. The value
    // returned is the one really used, which may differ from the one passed in.
    noteKillOffset = 350 / songSpeed;
    return value;
}

double PlayState::set_playbackRate(double value) {
    value = usableFactor(value, "playback rate");
    // The pitch is set here only once the song's music has been generated; before that, the track
    // in FlxG::sound may belong to another screen.
    if (generatedMusic) {
        if (vocals) vocals->setPitch(value);
        if (FlxG::sound->music) FlxG::sound->music->setPitch(value);
    }
    playbackRate = value;
    FlxAnimationController::globalSpeed = value;
    trace("Anim speed: " + Dynamic(FlxAnimationController::globalSpeed).toString());
    // The window is in song time, which passes faster at a higher rate, so it is multiplied by the
    // rate to last as long for the player. Ten frames at rate 1.5 give 166.7 * 1.5 = 250 ms.
    Conductor::safeZoneOffset = (ClientPrefs::safeFrames / 60) * 1000 * value;
    setOnLuas("playbackRate", Dynamic(playbackRate));
    return value;
}

// Without a sound system or a music track the answer is 1.0, the normal pitch, so callers can
// multiply or divide by it without a test.
double PlayState::musicPitch() const { return FlxG::sound && FlxG::sound->music ? FlxG::sound->music->pitch() : 1.0; }

bool PlayState::musicPlaying() const { return FlxG::sound && FlxG::sound->music && FlxG::sound->music->playing(); }

void PlayState::stepHit() {
    MusicBeatState::stepHit();
    const double p = Conductor::songPosition - Conductor::offset;
    // Song time runs at the playback rate, so 20 ms of real drift is 40 ms of song time at rate 2.
    // A fixed limit would resync too eagerly in fast songs.
    const double tolerance = 20 * playbackRate;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    const bool needsVoices = !SONG.isNull() && sectionFlag(SONG, "needsVoices");
    // Either track being off is enough to resync both. The voices count only when the chart asks
    // for them, so a song without voices is not pulled about by an idle track.
    if ((music && std::abs(music->time() - p) > tolerance) ||
        (needsVoices && vocals && std::abs(vocals->time() - p) > tolerance))
        resyncVocals();
    // The drift check stands above this return, so a repeated step still corrects the sound but
    // does not call the scripts twice. The test is for equality, so a step that goes back does
    // count, unlike a beat in beatHit.
    if (curStep == lastStepHit) return;
    lastStepHit = curStep;
    setOnLuas("curStep", Dynamic(curStep));
    callOnLuas("onStepHit", {});
}

void PlayState::sectionHit() {
    MusicBeatState::sectionHit();
    Dynamic section = chartSection(curSection);
    // Past the chart's last section there is nothing to read: the camera, tempo and flags stay as
    // they were, and scripts still get curSection and onSectionHit.
    if (!section.isNull()) {
        if (generatedMusic && !endingSong && !isCameraOnForcedPos) moveCameraSection();
        // The limit is tested before the bump, so the zoom may end slightly above it: with a
        // multiplier of 1, 1.34 becomes 1.355 and the next section adds nothing. The HUD is bumped
        // under the same test.
        if (camZooming && camGame && camGame->zoom < 1.35 && ClientPrefs::camZooms) {
            camGame->zoom += 0.015 * camZoomingMult;
            if (camHUD) camHUD->zoom += 0.03 * camZoomingMult;
        }
        if (sectionFlag(section, "changeBPM")) {
            Dynamic bpm = Reflect::field(section, "bpm");
            Conductor::changeBPM(bpm.isNumber() ? bpm.toFloat() : 0);
            // Read from Conductor after changeBPM, so scripts get the tempo together with the beat
            // and step lengths worked out from it.
            setOnLuas("curBpm", Dynamic(Conductor::bpm));
            setOnLuas("crochet", Dynamic(Conductor::crochet));
            setOnLuas("stepCrochet", Dynamic(Conductor::stepCrochet));
        }
        setOnLuas("mustHitSection", Reflect::field(section, "mustHitSection"));
        setOnLuas("altAnim", Reflect::field(section, "altAnim"));
        setOnLuas("gfSection", Reflect::field(section, "gfSection"));
    }
    setOnLuas("curSection", Dynamic(curSection));
    callOnLuas("onSectionHit", {});
}
