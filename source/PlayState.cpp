#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AchievementObject.h"
#include "Achievements.h"
#include "AttachedSprite.h"
#include "BGSprite.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "CustomFadeTransition.h"
#include "CutsceneHandler.h"
#include "DebugLuaText.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "GameOverSubstate.h"
#include "HealthIcon.h"
#include "Highscore.h"
#include "LoadingState.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "PauseSubState.h"
#include "PhillyGlowGradient.h"
#include "PhillyGlowParticle.h"
#include "PlayerSettings.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "Song.h"
#include "StageData.h"
#include "StoryMenuState.h"
#include "StrumNote.h"
#include "TankmenBG.h"
#include "WeekData.h"
#include "WiggleEffect.h"
#include "animateatlas/AtlasFrameMaker.h"
#include "core/ClassBuilder.h"
#include "core/FlxMath.h"
#include "core/FlxRect.h"
#include "core/FlxSave.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "core/Type.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/effects/FlxTrail.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"
#include "gfx/BlendMode.h"
#include "gfx/FlxAtlasFrames.h"
#include "input/FlxInputState.h"
#include "sys/Assets.h"
#include "sys/Clock.h"
#include "sys/FileSystem.h"
#include "video/VideoHandler.h"

std::vector<std::vector<Dynamic>> PlayState::ratingStuff = {
    {Dynamic("You Suck!"), Dynamic(0.2)}, {Dynamic("Shit"), Dynamic(0.4)},  {Dynamic("Bad"), Dynamic(0.5)},
    {Dynamic("Bruh"), Dynamic(0.6)},      {Dynamic("Meh"), Dynamic(0.69)},  {Dynamic("Nice"), Dynamic(0.7)},
    {Dynamic("Good"), Dynamic(0.8)},      {Dynamic("Great"), Dynamic(0.9)}, {Dynamic("Sick!"), Dynamic(1)},
    {Dynamic("Perfect!!"), Dynamic(1)},
};

PlayState::PlayState() : wiggleShit(std::make_shared<WiggleEffect>()) {
    tankSpeed = FlxG::random.float_(5, 7);
    tankAngle = FlxG::random.int_(-90, 45);
}

PlayState::~PlayState() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up, notes, events, rating, end of song, beat hook, script bridge
// ---------------------------------------------------------------------------------------------

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A member of the chart record by name (null when the chart or the member is missing).
Dynamic chartField(const char* key) {
    if (!PlayState::SONG.isObject() && !PlayState::SONG.isInstance()) return Dynamic();
    return Reflect::field(PlayState::SONG, key);
}

std::string chartText(const char* key) {
    const Dynamic value = chartField(key);
    return value.isNull() ? std::string() : value.toString();
}

double numberAt(const Dynamic& list, size_t index, double fallback) {
    if (!list.isArray() || index >= list.asArray().size()) return fallback;
    const Dynamic& value = list.asArray()[index];
    if (!value.isNumber()) return fallback;
    const double number = value.toFloat();
    return std::isfinite(number) ? number : fallback;
}

// [x, y] of a stage-file member; [0, 0] when it is missing.
std::vector<double> pairOf(const Dynamic& stage, const char* key) {
    const Dynamic value = stage.isObject() ? stage[key] : Dynamic();
    if (!value.isArray()) return {0, 0};
    return {numberAt(value, 0, 0), numberAt(value, 1, 0)};
}

// The script file of a key, the mods' copy first and the built-in one second; "" when neither
// exists.
std::string scriptFile(const std::string& key) {
    const std::string modPath = Paths::modFolders(key);
    if (!modPath.empty() && FileSystem::exists(modPath)) return modPath;
    const std::string assetPath = Paths::confine("assets/", "", key);
    if (!assetPath.empty() && FileSystem::exists(assetPath)) return assetPath;
    return "";
}

// The folders searched for the scripts of `key` ("scripts/", "data/<song>/"), the first that
// has a file name winning: global mods last to first, the active mod, mods/, assets/.
std::vector<std::string> scriptFolders(const std::string& key) {
    std::vector<std::string> folders{Paths::confine("assets/", "", key), Paths::confine("mods/", "", key)};
    if (!Paths::currentModDirectory.empty())
        folders.push_back(Paths::confine("mods/", Paths::currentModDirectory, key));
    for (const std::string& mod : Paths::getGlobalMods()) folders.push_back(Paths::confine("mods/", mod, key));
    std::reverse(folders.begin(), folders.end());
    folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
    return folders;
}

// Script answers are compared with the return codes by value.
bool isCode(const Dynamic& value, int code) { return value.isNumber() && value.toFloat() == code; }

// Sustains longer than this many pieces are cut: a chart can ask for hours of hold.
constexpr int MAX_SUSTAIN_PIECES = 4096;

// Speeds and rates divide times and distances; a value that is not finite or not positive
// would make notes and timing windows meaningless.
double usableFactor(double value, const char* what) {
    if (std::isfinite(value) && value >= 0.01) return value;
    trace(std::string("PlayState: ") + what + " " + std::to_string(value) + " is not usable; 0.01 is used");
    return 0.01;
}

void retireNote(FlxTypedGroup<Note>& group, const std::shared_ptr<Note>& note) {
    note->active = false;
    note->visible = false;
    note->kill();
    group.remove(note, true);
    note->destroy();
}

}  // namespace

void PlayState::create() {
    Paths::clearStoredMemory();
    instance = this;

    debugKeysChart = ClientPrefs::copyKey(ClientPrefs::keyBinds["debug_1"]);
    debugKeysCharacter = ClientPrefs::copyKey(ClientPrefs::keyBinds["debug_2"]);
    PauseSubState::songName = std::nullopt;

    set_playbackRate(ClientPrefs::getGameplaySetting("songspeed", Dynamic(1)).toFloat());

    keysArray = {ClientPrefs::copyKey(ClientPrefs::keyBinds["note_left"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_down"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_up"]),
                 ClientPrefs::copyKey(ClientPrefs::keyBinds["note_right"])};
    controlArray = {"NOTE_LEFT", "NOTE_DOWN", "NOTE_UP", "NOTE_RIGHT"};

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
    camHUD->bgColor.setAlpha(0);
    camOther->bgColor.setAlpha(0);
    FlxG::cameras.reset(camGame);
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.add(camOther, false);
    grpNoteSplashes = std::make_shared<FlxTypedGroup<NoteSplash>>();
    FlxG::cameras.setDefaultDrawTarget(camGame, true);
    CustomFadeTransition::nextCamera = camOther;
    persistentUpdate = true;
    persistentDraw = true;

    if (SONG.isNull()) SONG = Song::loadFromJson("tutorial").value;
    if (SONG.isNull()) {
        trace("PlayState: no chart to play, not even \"tutorial\"; an empty chart is played");
        SONG = Json::parse(R"({"song": "tutorial", "notes": [], "events": [], "bpm": 100, "needsVoices": false,
            "speed": 1, "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "", "validScore": false})")
                   .value;
    }
    Conductor::mapBPMChanges(SONG);
    Conductor::changeBPM(chartField("bpm").toFloat());

    const std::vector<std::string>& difficulties =
        CoolUtil::difficulties.empty() ? CoolUtil::defaultDifficulties : CoolUtil::difficulties;
    if (storyDifficulty < 0 || storyDifficulty >= static_cast<int>(difficulties.size())) {
        trace("PlayState: difficulty " + std::to_string(storyDifficulty) + " is not on the list; the first is used");
        storyDifficulty = 0;
    }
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
    Reflect::setField(SONG, "stage", Dynamic(curStage));

    JsonResult stageFile = StageData::getStageFile(curStage);
    if (!stageFile.ok()) trace(stageFile.error);
    Dynamic stageData = stageFile.value;
    if (!stageData.isObject()) {
        stageData = Json::parse(R"({"directory": "", "defaultZoom": 0.9, "isPixelStage": false,
            "boyfriend": [770, 100], "girlfriend": [400, 130], "opponent": [100, 100], "hide_girlfriend": false,
            "camera_boyfriend": [0, 0], "camera_opponent": [0, 0], "camera_girlfriend": [0, 0],
            "camera_speed": 1})")
                        .value;
    }
    const Dynamic zoom = stageData["defaultZoom"];
    defaultCamZoom = zoom.isNumber() && std::isfinite(zoom.toFloat()) ? zoom.toFloat() : 0.9;
    isPixelStage = stageData["isPixelStage"].toBool();
    BF_X = numberAt(stageData["boyfriend"], 0, 770);
    BF_Y = numberAt(stageData["boyfriend"], 1, 100);
    GF_X = numberAt(stageData["girlfriend"], 0, 400);
    GF_Y = numberAt(stageData["girlfriend"], 1, 130);
    DAD_X = numberAt(stageData["opponent"], 0, 100);
    DAD_Y = numberAt(stageData["opponent"], 1, 100);
    const Dynamic speed = stageData["camera_speed"];
    if (speed.isNumber() && std::isfinite(speed.toFloat())) cameraSpeed = speed.toFloat();

    boyfriendCameraOffset = pairOf(stageData, "camera_boyfriend");
    opponentCameraOffset = pairOf(stageData, "camera_opponent");
    girlfriendCameraOffset = pairOf(stageData, "camera_girlfriend");

    boyfriendGroup = std::make_shared<FlxSpriteGroup>(BF_X, BF_Y);
    dadGroup = std::make_shared<FlxSpriteGroup>(DAD_X, DAD_Y);
    gfGroup = std::make_shared<FlxSpriteGroup>(GF_X, GF_Y);

    buildStage();

    if (songName == "stress") GameOverSubstate::characterName = "bf-holding-gf-dead";
    if (isPixelStage) introSoundsSuffix = "-pixel";

    add(gfGroup);
    if (curStage == "limo" && limo) add(limo);
    add(dadGroup);
    add(boyfriendGroup);
    if (curStage == "spooky" && halloweenWhite) add(halloweenWhite);
    if (curStage == "tank" && foregroundSprites) add(foregroundSprites);

    luaDebugGroup = std::make_shared<FlxTypedGroup<DebugLuaText>>();
    luaDebugGroup->cameras = {camOther};
    add(luaDebugGroup);

    startScriptsIn(scriptFolders("scripts/"));

    if (Paths::isValidName(curStage)) {
        const std::string stageScript = scriptFile("stages/" + curStage + ".lua");
        if (!stageScript.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(stageScript));
    }

    std::string gfVersion = chartText("gfVersion");
    if (gfVersion.empty()) {
        if (curStage == "limo") gfVersion = "gf-car";
        else if (curStage == "mall" || curStage == "mallEvil") gfVersion = "gf-christmas";
        else if (curStage == "school" || curStage == "schoolEvil") gfVersion = "gf-pixel";
        else if (curStage == "tank") gfVersion = "gf-tankmen";
        else gfVersion = "gf";
        if (songName == "stress") gfVersion = "pico-speaker";
        Reflect::setField(SONG, "gfVersion", Dynamic(gfVersion));
    }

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

    FlxPoint camPos(girlfriendCameraOffset[0], girlfriendCameraOffset[1]);
    if (gf) {
        const FlxPoint mid = gf->getGraphicMidpoint();
        camPos.x += mid.x + numberAt(DynamicConvert<std::vector<double>>::toDynamic(gf->cameraPosition), 0, 0);
        camPos.y += mid.y + numberAt(DynamicConvert<std::vector<double>>::toDynamic(gf->cameraPosition), 1, 0);
    }

    if (startsWith(dad->curCharacter, "gf")) {
        dad->setPosition(GF_X, GF_Y);
        if (gf) gf->visible = false;
    }

    if (curStage == "limo") {
        resetFastCar();
        if (fastCar) addBehindGF(fastCar);
    } else if (curStage == "schoolEvil") {
        auto trail = std::make_shared<FlxTrail>(dad, nullptr, 4, 24, 0.3, 0.069);
        addBehindDad(trail);
    }

    const std::string dialoguePath = Paths::getPath("data/" + songName + "/dialogue.json", AssetType::TEXT);
    if (Paths::isValidName(songName) && Assets::exists(dialoguePath, AssetType::TEXT))
        dialogueJson = DialogueBoxVexel::parseDialogue(dialoguePath);

    const std::string textDialoguePath =
        Paths::getPath("data/" + songName + "/" + songName + "Dialogue.txt", AssetType::TEXT);
    if (Paths::isValidName(songName) && Assets::exists(textDialoguePath, AssetType::TEXT))
        dialogue = CoolUtil::coolTextFile(textDialoguePath);

    auto doof = std::make_shared<DialogueBox>(false, dialogue);
    doof->scrollFactor.set(0, 0);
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

void PlayState::startScriptsIn(const std::vector<std::string>& folders) {
    std::vector<std::string> started;
    for (const std::string& folder : folders) {
        if (!FileSystem::isDirectory(folder)) continue;
        for (const std::string& name : FileSystem::readDirectory(folder)) {
            if (!endsWith(name, ".lua") || std::find(started.begin(), started.end(), name) != started.end()) continue;
            luaArray.push_back(std::make_shared<RhymbaLua>(folder + name));
            started.push_back(name);
        }
    }
}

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

    const bool showTime = ClientPrefs::timeBarType != "Disabled";
    timeTxt = std::make_shared<FlxText>(STRUM_X + W / 2.0 - 248, 19, 400, "", 32);
    timeTxt->setFormat(font, 32, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    timeTxt->scrollFactor.set(0, 0);
    timeTxt->alpha = 0;
    timeTxt->setBorderSize(2);
    timeTxt->visible = showTime;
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
    timeBar = std::make_shared<FlxBar>(timeBarBG->x + 4, timeBarBG->y + 4, FlxBarFillDirection::LEFT_TO_RIGHT,
                                       static_cast<int>(timeBarBG->width - 8), static_cast<int>(timeBarBG->height - 8),
                                       self, "songPercent", 0, 1);
    timeBar->scrollFactor.set(0, 0);
    timeBar->createFilledBar(0xFF000000, 0xFFFFFFFF);
    timeBar->numDivisions = 800;
    timeBar->alpha = 0;
    timeBar->visible = showTime;
    add(timeBar);
    add(timeTxt);
    timeBarBG->sprTracker = timeBar;

    strumLineNotes = std::make_shared<FlxTypedGroup<StrumNote>>();
    add(strumLineNotes);
    add(grpNoteSplashes);

    if (ClientPrefs::timeBarType == "Song Name") {
        timeTxt->setSize(24);
        timeTxt->y += 3;
    }

    auto splash = std::make_shared<NoteSplash>(100, 100, 0);
    grpNoteSplashes->add(splash);
    splash->alpha = 0;

    opponentStrums = std::make_shared<FlxTypedGroup<StrumNote>>();
    playerStrums = std::make_shared<FlxTypedGroup<StrumNote>>();

    generateSong(chartText("song"));

    camFollow = std::make_shared<FlxPoint>(0, 0);
    camFollowPos = std::make_shared<FlxObject>(0, 0, 1, 1);
    snapCamFollowToPos(camPos.x, camPos.y);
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
    healthBarBG->y = H * (ClientPrefs::downScroll ? 0.11 : 0.89);
    healthBarBG->screenCenter(FlxAxes::X);
    healthBarBG->scrollFactor.set(0, 0);
    healthBarBG->visible = !ClientPrefs::hideHud;
    healthBarBG->xAdd = -4;
    healthBarBG->yAdd = -4;
    add(healthBarBG);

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

    const std::vector<std::shared_ptr<FlxCamera>> hud{camHUD};
    for (const std::shared_ptr<FlxBasic>& object : std::initializer_list<std::shared_ptr<FlxBasic>>{
             strumLineNotes, grpNoteSplashes, notes, healthBar, healthBarBG, iconP1, iconP2, scoreTxt, botplayTxt,
             timeBar, timeBarBG, timeTxt, doof})
        if (object) object->cameras = hud;

    startingSong = true;

    for (const auto& [type, seen] : noteTypeMap)
        if (Paths::isValidName(type + ".lua")) {
            const std::string path = scriptFile("custom_notetypes/" + type + ".lua");
            if (!path.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(path));
        }
    for (const auto& [event, seen] : eventPushedMap)
        if (Paths::isValidName(event + ".lua")) {
            const std::string path = scriptFile("custom_events/" + event + ".lua");
            if (!path.empty()) luaArray.push_back(std::make_shared<RhymbaLua>(path));
        }
    noteTypeMap.clear();
    eventPushedMap.clear();

    const std::string songFolder = Paths::formatToSongPath(curSong);
    if (Paths::isValidName(songFolder)) startScriptsIn(scriptFolders("data/" + songFolder + "/"));

    openSong(doof);

    RecalculateRating();

    if (ClientPrefs::hitsoundVolume > 0) precacheList["hitsound"] = "sound";
    precacheList["missnote1"] = "sound";
    precacheList["missnote2"] = "sound";
    precacheList["missnote3"] = "sound";
    if (ClientPrefs::pauseMusic != "None") precacheList[Paths::formatToSongPath(ClientPrefs::pauseMusic)] = "music";
    precacheList["alphabet"] = "image";

    DiscordClient::changePresence(detailsText, chartText("song") + " (" + storyDifficultyText + ")",
                                  iconP2->getCharacter());

    if (!ClientPrefs::controllerMode) {
        keyDownHandle_ = FlxG::keys->addKeyDownListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyPress(e);
        });
        keyUpHandle_ = FlxG::keys->addKeyUpListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyRelease(e);
        });
    }

    callOnLuas("onCreatePost", {});

    MusicBeatState::create();

    cacheCountdown();
    cachePopUpScore();
    for (const auto& [key, kind] : precacheList) {
        if (kind == "image") Paths::image(key);
        else if (kind == "sound") Paths::sound(key);
        else if (kind == "music") Paths::music(key);
    }

    Paths::clearUnusedMemory();
    CustomFadeTransition::nextCamera = camOther;
}

void PlayState::openSong(const std::shared_ptr<DialogueBox>& doof) {
    if (!isStoryMode || seenCutscene) {
        startCountdown();
        return;
    }
    const std::string name = Paths::formatToSongPath(curSong);
    if (name == "monster") lightningOpening();
    else if (name == "winter-horrorland") lightsOpening();
    else if (name == "senpai" || name == "roses" || name == "thorns") {
        if (name == "roses") FlxG::sound->play(Paths::sound("ANGRY"));
        schoolIntro(doof);
    } else if (name == "ugh" || name == "guns" || name == "stress") {
        tankIntro();
    } else {
        startCountdown();
    }
    seenCutscene = true;
}

void PlayState::lightningOpening() {
    auto white = std::make_shared<FlxSprite>(0, 0);
    white->makeGraphic(static_cast<int>(FlxG::width * 2), static_cast<int>(FlxG::height * 2), FlxColor::WHITE);
    add(white);
    white->scrollFactor.set(0, 0);
    white->blend = BlendMode::ADD;
    camHUD->visible = false;
    const FlxPoint mid = dad->getMidpoint();
    snapCamFollowToPos(mid.x + 150, mid.y - 100);
    inCutscene = true;

    TweenOptions options;
    options.startDelay = 0.1;
    options.ease = FlxEase::linear;
    options.onComplete = [weakSelf = weak_from_this(), this, white](FlxTween&) {
        if (!weakSelf.lock()) return;
        camHUD->visible = true;
        remove(white);
        startCountdown();
    };
    FlxTween::tween(dynamicOf(white), Json::parse(R"({"alpha": 0})").value, 1, options);
    FlxG::sound->play(Paths::soundRandom("thunder_", 1, 2));
    if (gf) gf->playAnim("scared", true);
    boyfriend->playAnim("scared", true);
}

void PlayState::lightsOpening() {
    auto black = std::make_shared<FlxSprite>(0, 0);
    black->makeGraphic(static_cast<int>(FlxG::width * 2), static_cast<int>(FlxG::height * 2), FlxColor::BLACK);
    add(black);
    black->scrollFactor.set(0, 0);
    camHUD->visible = false;
    inCutscene = true;

    const std::weak_ptr<Object> weakSelf = weak_from_this();
    TweenOptions fade;
    fade.ease = FlxEase::linear;
    fade.onComplete = [weakSelf, this, black](FlxTween&) {
        if (weakSelf.lock()) remove(black);
    };
    FlxTween::tween(dynamicOf(black), Json::parse(R"({"alpha": 0})").value, 0.7, fade);
    FlxG::sound->play(Paths::sound("Lights_Turn_On"));
    snapCamFollowToPos(400, -2050);
    camGame->focusOn(*camFollow);
    camGame->zoom = 1.5;

    FlxTimer::create()->start(0.8, [weakSelf, this, black](FlxTimer&) {
        if (!weakSelf.lock()) return;
        camHUD->visible = true;
        remove(black);
        TweenOptions zoomIn;
        zoomIn.ease = FlxEase::quadInOut;
        zoomIn.onComplete = [weakSelf, this](FlxTween&) {
            if (weakSelf.lock()) startCountdown();
        };
        FlxTween::tween(dynamicOf(camGame), Json::parse("{\"zoom\": " + std::to_string(defaultCamZoom) + "}").value,
                        2.5, zoomIn);
    });
}

void PlayState::destroy() {
    for (const std::shared_ptr<RhymbaLua>& lua : std::vector<std::shared_ptr<RhymbaLua>>(luaArray)) {
        lua->call("onDestroy", {});
        lua->stop();
    }
    luaArray.clear();

    if (keyDownHandle_) FlxG::keys->removeKeyDownListener(keyDownHandle_);
    if (keyUpHandle_) FlxG::keys->removeKeyUpListener(keyUpHandle_);
    keyDownHandle_ = {};
    keyUpHandle_ = {};

    FlxAnimationController::globalSpeed = 1;
    if (FlxG::sound->music) FlxG::sound->music->setPitch(1);

    if (instance == this) instance = nullptr;
    life_.reset();
    MusicBeatState::destroy();
}

void PlayState::beatHit() {
    MusicBeatState::beatHit();
    if (lastBeatHit >= curBeat) return;

    if (generatedMusic && notes) {
        const int order = ClientPrefs::downScroll ? FlxSort::ASCENDING : FlxSort::DESCENDING;
        notes->sort([](int o, const std::shared_ptr<Note>& a,
                       const std::shared_ptr<Note>& b) { return FlxSort::byValues(o, a ? a->y : 0, b ? b->y : 0); },
                    order);
    }

    for (const auto& icon : {iconP1, iconP2})
        if (icon) {
            icon->scale.set(1.2, 1.2);
            icon->updateHitbox();
        }

    auto dancesNow = [this](const std::shared_ptr<Character>& who, int interval) {
        if (!who || interval <= 0 || curBeat % interval != 0 || who->stunned) return false;
        const FlxAnimation* anim = who->animation->curAnim();
        return anim && !startsWith(anim->name, "sing");
    };
    if (gf && dancesNow(gf, gfSpeed * gf->danceEveryNumBeats)) gf->dance();
    if (dancesNow(boyfriend, boyfriend ? boyfriend->danceEveryNumBeats : 0)) boyfriend->dance();
    if (dancesNow(dad, dad ? dad->danceEveryNumBeats : 0)) dad->dance();

    stageBeatHit();

    lastBeatHit = curBeat;
    setOnLuas("curBeat", Dynamic(curBeat));
    callOnLuas("onBeatHit", {});
}

void PlayState::closeSubState() {
    if (paused) {
        if (FlxG::sound->music && !startingSong) resyncVocals();
        if (startTimer && !startTimer->finished) startTimer->active = true;
        if (finishTimer && !finishTimer->finished) finishTimer->active = true;
        if (songSpeedTween) songSpeedTween->active = true;
        if (carTimer) carTimer->active = true;
        for (const std::shared_ptr<Character>& who :
             std::initializer_list<std::shared_ptr<Character>>{boyfriend, gf, dad})
            if (who && who->colorTween) who->colorTween->active = true;
        for (const auto& [tag, tween] : modchartTweens)
            if (tween) tween->active = true;
        for (const auto& [tag, timer] : modchartTimers)
            if (timer) timer->active = true;
        paused = false;
        callOnLuas("onResume", {});

        const std::string state = chartText("song") + " (" + storyDifficultyText + ")";
        const std::string icon = iconP2 ? iconP2->getCharacter() : std::string();
        if (startTimer && startTimer->finished)
            DiscordClient::changePresence(detailsText, state, icon, true,
                                          songLength - Conductor::songPosition - ClientPrefs::noteOffset);
        else DiscordClient::changePresence(detailsText, state, icon);
    }
    MusicBeatState::closeSubState();
}

double PlayState::set_songSpeed(double value) {
    value = usableFactor(value, "scroll speed");
    if (generatedMusic) {
        const double ratio = value / songSpeed;
        if (notes)
            for (const std::shared_ptr<Note>& note : notes->members)
                if (note) note->resizeByRatio(ratio);
        for (const std::shared_ptr<Note>& note : unspawnNotes)
            if (note) note->resizeByRatio(ratio);
    }
    songSpeed = value;
    noteKillOffset = 350 / songSpeed;
    return value;
}

double PlayState::set_playbackRate(double value) {
    value = usableFactor(value, "playback rate");
    if (generatedMusic) {
        if (vocals) vocals->setPitch(value);
        if (FlxG::sound->music) FlxG::sound->music->setPitch(value);
    }
    playbackRate = value;
    FlxAnimationController::globalSpeed = value;
    trace("Anim speed: " + Dynamic(FlxAnimationController::globalSpeed).toString());
    Conductor::safeZoneOffset = (ClientPrefs::safeFrames / 60) * 1000 * value;
    setOnLuas("playbackRate", Dynamic(playbackRate));
    return value;
}

void PlayState::generateSong(const std::string&) {
    songSpeedType = ClientPrefs::getGameplaySetting("scrolltype", Dynamic("multiplicative")).toString();
    const double scrollSpeed = ClientPrefs::getGameplaySetting("scrollspeed", Dynamic(1)).toFloat();
    if (songSpeedType == "multiplicative") set_songSpeed(chartField("speed").toFloat() * scrollSpeed);
    else if (songSpeedType == "constant") set_songSpeed(scrollSpeed);

    Conductor::changeBPM(chartField("bpm").toFloat());
    curSong = chartText("song");

    vocals = std::make_shared<FlxSound>();
    if (chartField("needsVoices").toBool()) vocals->loadEmbedded(Paths::voices(curSong));
    vocals->setPitch(playbackRate);
    FlxG::sound->list.add(vocals);
    auto inst = std::make_shared<FlxSound>();
    inst->loadEmbedded(Paths::inst(curSong));
    FlxG::sound->list.add(inst);

    notes = std::make_shared<FlxTypedGroup<Note>>();
    add(notes);

    const std::string folder = Paths::formatToSongPath(curSong);
    if (Paths::isValidName(folder)) {
        const std::string key = "data/" + folder + "/events.json";
        if (FileSystem::exists(Paths::modFolders(key)) || Assets::exists(Paths::json(folder + "/events"))) {
            const JsonResult file = Song::loadFromJson("events", folder);
            if (!file.ok()) trace(file.error);
            else queueEvents(Reflect::field(file.value, "events"));
        }
    }

    const Dynamic sections = chartField("notes");
    if (sections.isArray()) {
        const double stepLength = Conductor::stepCrochet;
        for (const Dynamic& section : sections.asArray()) {
            if (!section.isObject() && !section.isInstance()) continue;
            const Dynamic rows = Reflect::field(section, "sectionNotes");
            if (!rows.isArray()) continue;
            const bool mustHit = Reflect::field(section, "mustHitSection").toBool();
            const bool gfSection = Reflect::field(section, "gfSection").toBool();
            for (const Dynamic& row : rows.asArray()) addChartNote(row, mustHit, gfSection, stepLength);
        }
    }

    queueEvents(chartField("events"));

    std::stable_sort(
        unspawnNotes.begin(), unspawnNotes.end(),
        [](const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) { return sortByShit(a, b) < 0; });
    if (eventNotes.size() > 1)
        std::stable_sort(eventNotes.begin(), eventNotes.end(),
                         [](const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b) {
                             return sortByTime(a, b) < 0;
                         });
    checkEventNote();
    generatedMusic = true;
}

int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

int PlayState::sortByTime(const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

void PlayState::addChartNote(const Dynamic& row, bool mustHitSection, bool gfSection, double stepLength) {
    if (!row.isArray() || row.asArray().empty()) return;
    const double time = numberAt(row, 0, 0);
    const Dynamic columnValue = row.asArray().size() > 1 ? row.asArray()[1] : Dynamic();
    const double rawColumn = columnValue.isNumber() ? columnValue.toFloat() : std::nan("");
    // A column that is negative or not a number names no receptor.
    if (!std::isfinite(rawColumn) || rawColumn < 0) {
        trace("PlayState: a chart note at " + Dynamic(time).toString() + " ms has no usable column; it is left out");
        return;
    }
    const int column = static_cast<int>(std::fmod(rawColumn, 4));
    const bool gottaHitNote = rawColumn > 3 ? !mustHitSection : mustHitSection;
    const bool isGfNote = gfSection && rawColumn < 4;

    std::shared_ptr<Note> previous = unspawnNotes.empty() ? nullptr : unspawnNotes.back();
    auto head = std::make_shared<Note>(time, column, previous);
    head->mustPress = gottaHitNote;
    head->sustainLength = numberAt(row, 2, 0);
    head->gfNote = isGfNote;
    const Dynamic typeValue = row.asArray().size() > 3 ? row.asArray()[3] : Dynamic();
    head->set_noteType(typeValue.isNull() ? std::nullopt : std::optional<std::string>(typeValue.toString()));
    if (!typeValue.isString()) {
        const int index = typeValue.isNull() ? 0 : typeValue.toInt();
        static const std::vector<std::string> builtInTypes = {"",          "Alt Animation", "Hey!",
                                                              "Hurt Note", "GF Sing",       "No Animation"};
        head->set_noteType(index >= 0 && index < static_cast<int>(builtInTypes.size())
                               ? std::optional<std::string>(builtInTypes[static_cast<size_t>(index)])
                               : std::nullopt);
    }
    head->scrollFactor.set(0, 0);
    unspawnNotes.push_back(head);

    const double roundSpeed = std::round(songSpeed * 100) / 100;
    int pieces = stepLength > 0 ? static_cast<int>(std::floor(head->sustainLength / stepLength)) : 0;
    if (pieces > MAX_SUSTAIN_PIECES) {
        trace("PlayState: a sustain of " + Dynamic(head->sustainLength).toString() + " ms is cut to " +
              std::to_string(MAX_SUSTAIN_PIECES) + " pieces");
        pieces = MAX_SUSTAIN_PIECES;
    }
    if (pieces >= 1) {
        for (int k = 0; k <= pieces; ++k) {
            auto piece = std::make_shared<Note>(time + stepLength * k + stepLength / roundSpeed, column,
                                                unspawnNotes.back(), true);
            piece->mustPress = gottaHitNote;
            piece->gfNote = isGfNote;
            piece->set_noteType(head->noteType);
            piece->scrollFactor.set(0, 0);
            head->tail.push_back(piece);
            piece->parent = head;
            unspawnNotes.push_back(piece);
            shiftNote(*piece);
        }
    }
    shiftNote(*head);

    const std::string type = head->noteType.value_or("");
    if (!noteTypeMap.count(type)) noteTypeMap[type] = true;
}

void PlayState::shiftNote(Note& note) {
    if (note.mustPress) note.x += FlxG::width * 0.5;
    else if (ClientPrefs::middleScroll) {
        note.x += 310;
        if (note.noteData > 1) note.x += FlxG::width * 0.5 + 25;
    }
}

void PlayState::queueEvents(const Dynamic& rows) {
    if (!rows.isArray()) return;
    for (const Dynamic& row : rows.asArray()) {
        if (!row.isArray() || row.asArray().size() < 2 || !row.asArray()[1].isArray()) continue;
        const double time = numberAt(row, 0, 0);
        for (const Dynamic& sub : row.asArray()[1].asArray()) {
            if (!sub.isArray()) continue;
            const DynArray& values = sub.asArray();
            auto event = std::make_shared<EventNote>();
            event->strumTime = time + ClientPrefs::noteOffset;
            event->event = values.empty() ? std::string() : values[0].toString();
            if (values.size() > 1 && !values[1].isNull()) event->value1 = values[1].toString();
            if (values.size() > 2 && !values[2].isNull()) event->value2 = values[2].toString();
            event->strumTime -= eventNoteEarlyTrigger(event);
            eventNotes.push_back(event);
            eventPushed(event);
        }
    }
}

void PlayState::generateStaticArrows(int player) {
    for (int i = 0; i < 4; ++i) {
        double targetAlpha = 1;
        if (player < 1) {
            if (!ClientPrefs::opponentStrums) targetAlpha = 0;
            else if (ClientPrefs::middleScroll) targetAlpha = 0.35;
        }
        auto babyArrow = std::make_shared<StrumNote>(ClientPrefs::middleScroll ? STRUM_X_MIDDLESCROLL : STRUM_X,
                                                     strumLine ? strumLine->y : 50, i, player);
        babyArrow->downScroll = ClientPrefs::downScroll;
        if (!isStoryMode && !skipArrowStartTween) {
            babyArrow->alpha = 0;
            TweenOptions options;
            options.ease = FlxEase::circOut;
            options.startDelay = 0.5 + 0.2 * i;
            FlxTween::tween(babyArrow.get(),
                            {TweenField{"alpha", [a = babyArrow.get()] { return double(a->alpha); },
                                        [a = babyArrow.get()](double v) { a->alpha = v; }, targetAlpha}},
                            1, options);
        } else {
            babyArrow->alpha = targetAlpha;
        }
        if (player == 1) {
            playerStrums->add(babyArrow);
        } else {
            if (ClientPrefs::middleScroll) {
                babyArrow->x += 310;
                if (i > 1) babyArrow->x += FlxG::width * 0.5 + 25;
            }
            opponentStrums->add(babyArrow);
        }
        strumLineNotes->add(babyArrow);
        babyArrow->postAddedToGroup();
    }
}

double PlayState::eventNoteEarlyTrigger(const std::shared_ptr<EventNote>& event) {
    if (!event) return 0;
    const Dynamic answer = callOnLuas("eventEarlyTrigger", {Dynamic(event->event)});
    if (!answer.isNull()) {
        const double value = answer.isNumber() ? answer.toFloat() : Std::parseFloat(answer.toString());
        // A script answering something that is not a number leaves the built-in value.
        if (!std::isnan(value) && value != 0) return value;
    }
    if (event->event == "Kill Henchmen") return 280;
    return 0;
}

void PlayState::eventPushed(const std::shared_ptr<EventNote>& event) {
    if (!event) return;
    const std::string& name = event->event;
    if (name == "Change Character") {
        std::string slot = event->value1.value_or("");
        std::transform(slot.begin(), slot.end(), slot.begin(), [](unsigned char c) { return std::tolower(c); });
        int type = 0;
        if (slot == "gf" || slot == "girlfriend" || slot == "1") type = 2;
        else if (slot == "dad" || slot == "opponent" || slot == "0") type = 1;
        else {
            type = Std::parseInt(slot).value_or(0);
        }
        addCharacterToList(event->value2.value_or(""), type);
    } else if (name == "Dadbattle Spotlight") {
        // The smoke belongs to the default stage; elsewhere the event has nothing to light up.
        // One set of props serves every event of the name: made again per event, the unused
        // copies stayed in the display list and the smoke group grew by two each time.
        if (dadbattleSmokes && !eventPushedMap.count(name)) prepareDadbattleSpotlight();
    } else if (name == "Philly Glow") {
        if (phillyStreet && phillyWindow && !eventPushedMap.count(name)) preparePhillyGlow();
    }
    if (!eventPushedMap.count(name)) eventPushedMap[name] = true;
}

void PlayState::checkEventNote() {
    while (!eventNotes.empty()) {
        const std::shared_ptr<EventNote> head = eventNotes.front();
        if (Conductor::songPosition < head->strumTime) break;
        triggerEventNote(head->event, head->value1.value_or(""), head->value2.value_or(""));
        // The event may have emptied the queue itself (a script ending the song).
        if (!eventNotes.empty() && eventNotes.front() == head) eventNotes.erase(eventNotes.begin());
    }
}

void PlayState::clearNotesBefore(double time) {
    for (size_t i = unspawnNotes.size(); i-- > 0;) {
        const std::shared_ptr<Note> note = unspawnNotes[i];
        if (note->strumTime - 350 < time) {
            note->active = false;
            note->visible = false;
            note->ignoreNote = true;
            note->kill();
            unspawnNotes.erase(unspawnNotes.begin() + static_cast<std::ptrdiff_t>(i));
            note->destroy();
        }
    }
    if (!notes) return;
    for (int i = notes->length() - 1; i >= 0; --i) {
        const std::shared_ptr<Note> note = notes->members[static_cast<size_t>(i)];
        if (note && note->strumTime - 350 < time) {
            note->ignoreNote = true;
            retireNote(*notes, note);
        }
    }
}

void PlayState::KillNotes() {
    while (notes && notes->length() > 0) {
        const std::shared_ptr<Note> note = notes->members.front();
        if (!note) {
            notes->members.erase(notes->members.begin());
            continue;
        }
        retireNote(*notes, note);
    }
    unspawnNotes = {};
    eventNotes = {};
}

void PlayState::spawnNotes() {
    if (unspawnNotes.empty() || !unspawnNotes.front() || !notes) return;
    double time = spawnTime;
    if (songSpeed < 1) time /= songSpeed;
    if (unspawnNotes.front()->multSpeed < 1) time /= unspawnNotes.front()->multSpeed;
    // The list is sorted: walk it from the front and drop what spawned in one go, so a dense
    // chart does not shift the whole list once per note.
    size_t spawned = 0;
    while (spawned < unspawnNotes.size() && unspawnNotes[spawned]->strumTime - Conductor::songPosition < time) {
        const std::shared_ptr<Note> dunceNote = unspawnNotes[spawned];
        notes->insert(0, dunceNote);
        dunceNote->spawned = true;
        callOnLuas("onSpawnNote", {Dynamic(notes->indexOf(dunceNote)), Dynamic(dunceNote->noteData),
                                   DynamicConvert<std::optional<std::string>>::toDynamic(dunceNote->noteType),
                                   Dynamic(dunceNote->isSustainNote)});
        ++spawned;
        // A script may clear the lists from its hook.
        if (spawned > unspawnNotes.size() || unspawnNotes[spawned - 1] != dunceNote) return;
    }
    unspawnNotes.erase(unspawnNotes.begin(), unspawnNotes.begin() + static_cast<std::ptrdiff_t>(spawned));
}

void PlayState::updateLiveNote(const std::shared_ptr<Note>& daNote, double fakeCrochet) {
    if (!daNote) return;
    const auto& strumGroup = daNote->mustPress ? playerStrums : opponentStrums;
    if (!strumGroup || daNote->noteData < 0 || daNote->noteData >= strumGroup->length()) return;
    const std::shared_ptr<StrumNote> strum = strumGroup->members[static_cast<size_t>(daNote->noteData)];
    if (!strum) return;

    const double strumX = strum->x + daNote->offsetX;
    const double strumY = strum->y + daNote->offsetY;
    const double strumAngle = strum->angle + daNote->offsetAngle;
    const double strumDirection = strum->direction;
    const double strumAlpha = strum->alpha * daNote->multAlpha;
    const bool strumScroll = strum->downScroll;

    const double travel = 0.45 * (Conductor::songPosition - daNote->strumTime) * songSpeed * daNote->multSpeed;
    daNote->distance = strumScroll ? travel : -travel;

    const double angleDir = strumDirection * M_PI / 180;
    if (daNote->copyAngle) daNote->angle = strumDirection - 90 + strumAngle;
    if (daNote->copyAlpha) daNote->alpha = strumAlpha;
    if (daNote->copyX) daNote->x = strumX + std::cos(angleDir) * daNote->distance;
    if (daNote->copyY) {
        daNote->y = strumY + std::sin(angleDir) * daNote->distance;
        if (strumScroll && daNote->isSustainNote) {
            const FlxAnimation* anim = daNote->animation->curAnim();
            if (anim && endsWith(anim->name, "end")) {
                daNote->y += 10.5 * (fakeCrochet / 400) * 1.5 * songSpeed + 46 * (songSpeed - 1);
                daNote->y -= 46 * (1 - fakeCrochet / 600) * songSpeed;
                if (isPixelStage) daNote->y += 8 + (6 - daNote->originalHeightForCalcs) * daPixelZoom;
                else daNote->y -= 19;
            }
            daNote->y += Note::swagWidth / 2 - 60.5 * (songSpeed - 1);
            daNote->y += 27.5 * (chartField("bpm").toFloat() / 100 - 1) * (songSpeed - 1);
        }
    }

    if (!daNote->mustPress && daNote->wasGoodHit && !daNote->hitByOpponent && !daNote->ignoreNote) {
        opponentNoteHit(daNote);
    }

    if (!daNote->blockHit && daNote->mustPress && cpuControlled && daNote->canBeHit) {
        if (daNote->isSustainNote) {
            if (daNote->canBeHit) goodNoteHit(daNote);
        } else if (daNote->strumTime <= Conductor::songPosition || daNote->isSustainNote) {
            goodNoteHit(daNote);
        }
    }

    const double center = strumY + Note::swagWidth / 2;
    const std::shared_ptr<Note> prev = daNote->prevNote.lock();
    if (strum->sustainReduce && daNote->isSustainNote && (daNote->mustPress || !daNote->ignoreNote) &&
        (!daNote->mustPress || daNote->wasGoodHit || (prev && prev->wasGoodHit && !daNote->canBeHit))) {
        if (strumScroll) {
            if (daNote->y - daNote->offset.y * daNote->scale.y + daNote->height >= center) {
                FlxRect swagRect(0, 0, daNote->frameWidth, daNote->frameHeight);
                swagRect.height = (center - daNote->y) / daNote->scale.y;
                swagRect.y = daNote->frameHeight - swagRect.height;
                daNote->clipRect = swagRect;
            }
        } else if (daNote->y + daNote->offset.y * daNote->scale.y <= center) {
            FlxRect swagRect(0, 0, daNote->width / daNote->scale.x, daNote->height / daNote->scale.y);
            swagRect.y = (center - daNote->y) / daNote->scale.y;
            swagRect.height -= swagRect.y;
            daNote->clipRect = swagRect;
        }
    }

    if (Conductor::songPosition > noteKillOffset + daNote->strumTime) {
        if (daNote->mustPress && !cpuControlled && !daNote->ignoreNote && !endingSong &&
            (daNote->tooLate || !daNote->wasGoodHit))
            noteMiss(daNote);
        if (notes && notes->indexOf(daNote) >= 0) retireNote(*notes, daNote);
    }
}

void PlayState::resetLiveNote(const std::shared_ptr<Note>& daNote) {
    if (!daNote) return;
    daNote->canBeHit = false;
    daNote->wasGoodHit = false;
}

void PlayState::holdSustainNote(const std::shared_ptr<Note>& daNote, const std::vector<bool>& held) {
    if (!daNote) return;
    const int column = daNote->noteData;
    const bool blocked = column >= 0 && column < static_cast<int>(strumsBlocked.size()) && strumsBlocked[column];
    const bool isHeld = column >= 0 && column < static_cast<int>(held.size()) && held[column];
    if (!blocked && daNote->isSustainNote && isHeld && daNote->canBeHit && daNote->mustPress && !daNote->tooLate &&
        !daNote->wasGoodHit && !daNote->blockHit)
        goodNoteHit(daNote);
}

void PlayState::collectHittableNote(const std::shared_ptr<Note>& daNote, int key,
                                    std::vector<std::shared_ptr<Note>>& sortedNotes, bool& canMiss) {
    if (!daNote) return;
    const int column = daNote->noteData;
    const bool blocked = column >= 0 && column < static_cast<int>(strumsBlocked.size()) && strumsBlocked[column];
    if (!blocked && daNote->canBeHit && daNote->mustPress && !daNote->tooLate && !daNote->wasGoodHit &&
        !daNote->isSustainNote && !daNote->blockHit) {
        if (column == key) sortedNotes.push_back(daNote);
        canMiss = true;
    }
}

void PlayState::dropDuplicateNote(const std::shared_ptr<Note>& note, const std::shared_ptr<Note>& daNote) {
    if (!note || !daNote || note == daNote || !notes) return;
    if (daNote->mustPress && daNote->noteData == note->noteData && daNote->isSustainNote == note->isSustainNote &&
        std::abs(daNote->strumTime - note->strumTime) < 1) {
        note->kill();
        notes->remove(note, true);
        note->destroy();
    }
}

int PlayState::sortHitNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    if (!a || !b) return 0;
    if (a->lowPriority && !b->lowPriority) return 1;
    if (!a->lowPriority && b->lowPriority) return -1;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

void PlayState::StrumPlayAnim(bool isDad, int id, double time) {
    const auto& group = isDad ? strumLineNotes : playerStrums;
    if (!group || id < 0 || id >= group->length()) return;
    const std::shared_ptr<StrumNote> spr = group->members[static_cast<size_t>(id)];
    if (spr) {
        spr->playAnim("confirm", true);
        spr->resetAnim = time;
    }
}

void PlayState::countdownTick(int counter, int loopsLeft) {
    auto danceOnTick = [loopsLeft](const std::shared_ptr<Character>& who, int interval) {
        if (!who || interval <= 0 || loopsLeft % interval != 0 || who->stunned) return;
        const FlxAnimation* anim = who->animation->curAnim();
        if (anim && !startsWith(anim->name, "sing")) who->dance();
    };
    if (gf) danceOnTick(gf, static_cast<int>(std::floor(gfSpeed * gf->danceEveryNumBeats + 0.5)));
    if (boyfriend) danceOnTick(boyfriend, boyfriend->danceEveryNumBeats);
    if (dad) danceOnTick(dad, dad->danceEveryNumBeats);

    const bool antialias = isPixelStage ? false : ClientPrefs::globalAntialiasing;
    if (curStage == "mall") {
        if (!ClientPrefs::lowQuality && upperBoppers) upperBoppers->dance(true);
        if (bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    }

    static const char* const normalImages[] = {"ready", "set", "go"};
    static const char* const pixelImages[] = {"pixelUI/ready-pixel", "pixelUI/set-pixel", "pixelUI/date-pixel"};
    static const char* const sounds[] = {"intro3", "intro2", "intro1", "introGo"};

    if (counter >= 1 && counter <= 3) {
        auto sprite = std::make_shared<FlxSprite>();
        sprite->loadGraphic(Paths::image((isPixelStage ? pixelImages : normalImages)[counter - 1]));
        sprite->cameras = {camHUD};
        sprite->scrollFactor.set(0, 0);
        auto pixelResize = [&] {
            if (isPixelStage) sprite->setGraphicSize(static_cast<int>(sprite->width * daPixelZoom));
        };
        if (counter == 1) {
            sprite->updateHitbox();
            pixelResize();
        } else if (counter == 2) {
            pixelResize();
        } else {
            pixelResize();
            sprite->updateHitbox();
        }
        sprite->screenCenter();
        sprite->antialiasing = antialias;
        const int below = notes ? indexOfBasic(notes) : -1;
        if (below >= 0) insert(below, sprite);
        else add(sprite);
        TweenOptions options;
        options.ease = FlxEase::cubeInOut;
        options.onComplete = [weakSelf = weak_from_this(), this, sprite](FlxTween&) {
            if (weakSelf.lock()) remove(sprite);
            sprite->destroy();
        };
        FlxTween::tween(dynamicOf(sprite), Json::parse(R"({"alpha": 0})").value, Conductor::crochet / 1000, options);
        (counter == 1 ? countdownReady : counter == 2 ? countdownSet : countdownGo) = sprite;
    }
    if (counter >= 0 && counter <= 3) FlxG::sound->play(Paths::sound(sounds[counter] + introSoundsSuffix), 0.6);

    if (notes)
        notes->forEachAlive([](const std::shared_ptr<Note>& note) {
            if (ClientPrefs::opponentStrums || note->mustPress) {
                note->copyAlpha = false;
                note->alpha = note->multAlpha;
                if (ClientPrefs::middleScroll && !note->mustPress) note->alpha *= 0.35;
            }
        });
    callOnLuas("onCountdownTick", {Dynamic(counter)});
}

void PlayState::cacheCountdown() {
    if (isPixelStage)
        for (const char* key : {"pixelUI/ready-pixel", "pixelUI/set-pixel", "pixelUI/date-pixel"}) Paths::image(key);
    else
        for (const char* key : {"ready", "set", "go"}) Paths::image(key);
    for (const char* key : {"intro3", "intro2", "intro1", "introGo"}) Paths::sound(key + introSoundsSuffix);
}

void PlayState::cachePopUpScore() {
    const std::string prefix = isPixelStage ? "pixelUI/" : "";
    const std::string suffix = isPixelStage ? "-pixel" : "";
    for (const char* name : {"sick", "good", "bad", "shit", "combo"}) Paths::image(prefix + name + suffix);
    for (int i = 0; i < 10; ++i) Paths::image(prefix + "num" + std::to_string(i) + suffix);
}

void PlayState::dialogueFinished() {
    vexelDialogue = nullptr;
    if (endingSong) endSong();
    else startCountdown();
}

void PlayState::RecalculateRating(bool badHit) {
    setOnLuas("score", Dynamic(songScore));
    setOnLuas("misses", Dynamic(songMisses));
    setOnLuas("hits", Dynamic(songHits));

    if (!isCode(callOnLuas("onRecalculateRating", {}, false), RhymbaLua::Function_Stop)) {
        if (totalPlayed < 1) {
            ratingName = "?";
        } else {
            ratingPercent = std::clamp(totalNotesHit / totalPlayed, 0.0, 1.0);
            // An accuracy that is not a number (a script's totals) keeps the label it had.
            if (ratingPercent >= 1) {
                if (!ratingStuff.empty() && !ratingStuff.back().empty()) ratingName = ratingStuff.back()[0].toString();
            } else if (!ratingStuff.empty()) {
                for (size_t i = 0; i + 1 < ratingStuff.size(); ++i) {
                    const std::vector<Dynamic>& row = ratingStuff[i];
                    if (row.size() < 2) continue;
                    if (ratingPercent < row[1].toFloat()) {
                        ratingName = row[0].toString();
                        break;
                    }
                }
            }
        }
        ratingFC = "";
        if (sicks > 0) ratingFC = "SFC";
        if (goods > 0) ratingFC = "GFC";
        if (bads > 0 || shits > 0) ratingFC = "FC";
        if (songMisses > 0 && songMisses < 10) ratingFC = "SDCB";
        else if (songMisses >= 10) ratingFC = "Clear";
    }
    updateScore(badHit);
    setOnLuas("rating", Dynamic(ratingPercent));
    setOnLuas("ratingName", Dynamic(ratingName));
    setOnLuas("ratingFC", DynamicConvert<std::optional<std::string>>::toDynamic(ratingFC));
}

bool PlayState::doDeathCheck(bool skipHealthCheck) {
    if (!(((skipHealthCheck && instakillOnMiss) || health <= 0) && !practiceMode && !isDead)) return false;
    if (isCode(callOnLuas("onGameOver", {}, false), RhymbaLua::Function_Stop)) return false;

    if (boyfriend) boyfriend->stunned = true;
    ++deathCounter;
    paused = true;
    if (vocals) vocals->stop();
    if (FlxG::sound->music) FlxG::sound->music->stop();
    persistentUpdate = false;
    persistentDraw = false;
    for (const auto& [tag, tween] : modchartTweens)
        if (tween) tween->active = true;
    for (const auto& [tag, timer] : modchartTimers)
        if (timer) timer->active = true;

    const FlxPoint screen = boyfriend ? boyfriend->getScreenPosition() : FlxPoint();
    const auto positionAt = [this](size_t i) {
        return boyfriend && i < boyfriend->positionArray.size() ? boyfriend->positionArray[i] : 0.0;
    };
    openSubState(std::make_shared<GameOverSubstate>(screen.x - positionAt(0), screen.y - positionAt(1),
                                                    camFollowPos ? camFollowPos->x : 0,
                                                    camFollowPos ? camFollowPos->y : 0));
    DiscordClient::changePresence("Game Over - " + detailsText, chartText("song") + " (" + storyDifficultyText + ")",
                                  iconP2 ? iconP2->getCharacter() : std::string());
    isDead = true;
    return true;
}

void PlayState::finishSong(bool ignoreNoteOffset) {
    updateTime = false;
    if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
    if (vocals) {
        vocals->setVolume(0);
        vocals->pause();
    }
    if (ClientPrefs::noteOffset <= 0 || ignoreNoteOffset) {
        endSong();
    } else {
        finishTimer = FlxTimer::create();
        finishTimer->start(ClientPrefs::noteOffset / 1000.0, [weakSelf = weak_from_this(), this](FlxTimer&) {
            if (weakSelf.lock()) endSong();
        });
    }
}

bool PlayState::endSong() {
    if (!startingSong) {
        auto penalise = [this](const std::shared_ptr<Note>& note) {
            if (note && note->strumTime < songLength - Conductor::safeZoneOffset) health -= 0.05 * healthLoss;
        };
        if (notes) notes->forEach(penalise);
        for (const std::shared_ptr<Note>& note : unspawnNotes) penalise(note);
        if (doDeathCheck()) return false;
    }

    for (const auto& part : std::initializer_list<std::shared_ptr<FlxSprite>>{timeBarBG, timeBar, timeTxt})
        if (part) part->visible = false;
    canPause = false;
    endingSong = true;
    camZooming = false;
    inCutscene = false;
    updateTime = false;
    deathCounter = 0;
    seenCutscene = false;

    if (achievementObj) return false;
    if (const auto achieve = checkForAchievement({"week1_nomiss", "week2_nomiss", "week3_nomiss", "week4_nomiss",
                                                  "week5_nomiss", "week6_nomiss", "week7_nomiss", "ur_bad", "ur_good",
                                                  "hype", "two_keys", "toastie", "debugger"})) {
        startAchievement(*achieve);
        return false;
    }

    const Dynamic ret = callOnLuas("onEndSong", {}, false);
    if (isCode(ret, RhymbaLua::Function_Stop) || transitioning) return true;

    const bool validScore = chartField("validScore").toBool();
    if (validScore) {
        const double percent = std::isnan(ratingPercent) ? 0 : ratingPercent;
        Highscore::saveScore(chartText("song"), songScore, storyDifficulty, percent);
    }
    set_playbackRate(1);

    if (chartingMode) {
        openChartEditor();
        return false;
    }

    const bool practiceUsed = ClientPrefs::getGameplaySetting("practice", Dynamic(false)).toBool() ||
                              ClientPrefs::getGameplaySetting("botplay", Dynamic(false)).toBool();
    if (isStoryMode) {
        campaignScore += songScore;
        campaignMisses += songMisses;
        if (!storyPlaylist.empty()) storyPlaylist.erase(storyPlaylist.begin());

        if (storyPlaylist.empty()) {
            WeekData::loadTheFirstEnabledMod();
            FlxG::sound->playMusic(Paths::music("freakyMenu"));
            cancelMusicFadeTween();
            if (FlxTransitionableState::skipNextTransIn) CustomFadeTransition::nextCamera = nullptr;
            MusicBeatState::switchState(std::make_shared<StoryMenuState>());
            if (!practiceUsed) {
                if (storyWeek >= 0 && storyWeek < static_cast<int>(WeekData::weeksList.size()))
                    StoryMenuState::weekCompleted[WeekData::weeksList[static_cast<size_t>(storyWeek)]] = true;
                if (validScore)
                    if (const auto week = WeekData::getWeekFileName())
                        Highscore::saveWeekScore(*week, campaignScore, storyDifficulty);
                if (FlxG::save.data.isObject())
                    FlxG::save.data.asObject().set(
                        "weekCompleted",
                        DynamicConvert<std::map<std::string, bool>>::toDynamic(StoryMenuState::weekCompleted));
                FlxG::save.flush();
            }
            changedDifficulty = false;
        } else {
            goToNextStorySong();
        }
    } else {
        trace("WENT BACK TO FREEPLAY??");
        WeekData::loadTheFirstEnabledMod();
        cancelMusicFadeTween();
        if (FlxTransitionableState::skipNextTransIn) CustomFadeTransition::nextCamera = nullptr;
        MusicBeatState::switchState(std::make_shared<FreeplayState>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        changedDifficulty = false;
    }
    transitioning = true;
    return true;
}

void PlayState::goToNextStorySong() {
    const std::string difficulty = CoolUtil::getDifficultyFilePath();
    const std::string next = Paths::formatToSongPath(storyPlaylist.front());
    trace("LOADING NEXT SONG");
    trace(next + difficulty);

    const JsonResult chart = Song::loadFromJson(next + difficulty, next);
    if (!chart.ok() || chart.value.isNull()) {
        // Without the next chart the week cannot go on; the story menu is the way back.
        trace("PlayState: the next song of the week, " + next + difficulty + ", cannot be loaded: " + chart.error);
        storyPlaylist.clear();
        WeekData::loadTheFirstEnabledMod();
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        cancelMusicFadeTween();
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
        changedDifficulty = false;
        return;
    }

    const bool eggnog = Paths::formatToSongPath(chartText("song")) == "eggnog";
    if (eggnog) {
        auto blackShit =
            std::make_shared<FlxSprite>(-FlxG::width * FlxG::camera->zoom, -FlxG::height * FlxG::camera->zoom);
        blackShit->makeGraphic(FlxG::width * 3, FlxG::height * 3, FlxColor::BLACK);
        blackShit->scrollFactor.set(0, 0);
        add(blackShit);
        camHUD->visible = false;
        FlxG::sound->play(Paths::sound("Lights_Shut_off"));
    }
    FlxTransitionableState::skipNextTransIn = true;
    FlxTransitionableState::skipNextTransOut = true;
    prevCamFollow = camFollow;
    prevCamFollowPos = camFollowPos;
    SONG = chart.value;
    if (FlxG::sound->music) FlxG::sound->music->stop();

    auto switchToNext = [] {
        cancelMusicFadeTween();
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    };
    if (eggnog) {
        FlxTimer::create()->start(1.5, [switchToNext](FlxTimer&) { switchToNext(); });
    } else {
        switchToNext();
    }
}

std::optional<std::string> PlayState::checkForAchievement(const std::vector<std::string>& achievesToCheck) {
    if (chartingMode) return std::nullopt;
    const bool usedPractice = ClientPrefs::getGameplaySetting("practice", Dynamic(false)).toBool() ||
                              ClientPrefs::getGameplaySetting("botplay", Dynamic(false)).toBool();
    const std::string weekName = WeekData::getWeekFileName().value_or("");
    for (const std::string& achievementName : achievesToCheck) {
        if (Achievements::isAchievementUnlocked(achievementName) || cpuControlled) continue;
        bool unlock = false;
        if (!weekName.empty() && achievementName.find(weekName) != std::string::npos &&
            endsWith(achievementName, "nomiss")) {
            std::string difficulty = CoolUtil::difficultyString();
            unlock = isStoryMode && campaignMisses + songMisses < 1 && difficulty == "HARD" &&
                     storyPlaylist.size() <= 1 && !changedDifficulty && !usedPractice;
        }
        if (achievementName == "ur_bad") {
            if (ratingPercent < 0.2 && !practiceMode) unlock = true;
        } else if (achievementName == "ur_good") {
            if (ratingPercent >= 1 && !usedPractice) unlock = true;
        } else if (achievementName == "roadkill_enthusiast") {
            if (Achievements::henchmenDeath >= 100) unlock = true;
        } else if (achievementName == "oversinging") {
            if (boyfriend && boyfriend->holdTimer >= 10 && !usedPractice) unlock = true;
        } else if (achievementName == "hype") {
            if (!boyfriendIdled && !usedPractice) unlock = true;
        } else if (achievementName == "two_keys") {
            if (!usedPractice && std::count(keysPressed.begin(), keysPressed.end(), true) <= 2) unlock = true;
        } else if (achievementName == "toastie") {
            if (!ClientPrefs::shaders && ClientPrefs::lowQuality && !ClientPrefs::globalAntialiasing) unlock = true;
        } else if (achievementName == "debugger") {
            if (Paths::formatToSongPath(chartText("song")) == "test" && !usedPractice) unlock = true;
        }
        if (unlock) {
            Achievements::unlockAchievement(achievementName);
            return achievementName;
        }
    }
    return std::nullopt;
}

void PlayState::achievementEnd() {
    achievementObj = nullptr;
    if (endingSong && !inCutscene) endSong();
}

void PlayState::cancelMusicFadeTween() {
    const auto& music = FlxG::sound->music;
    if (music && music->fadeTween) {
        music->fadeTween->cancel();
        music->fadeTween = nullptr;
    }
}

void PlayState::addCharacterToList(const std::string& newCharacter, int type) {
    switch (type) {
        case 0:
            if (!boyfriendMap.count(newCharacter)) {
                auto newBoyfriend = std::make_shared<Boyfriend>(0, 0, newCharacter);
                boyfriendMap[newCharacter] = newBoyfriend;
                if (boyfriendGroup) boyfriendGroup->add(newBoyfriend);
                startCharacterPos(newBoyfriend);
                newBoyfriend->alpha = 0.00001;
                startCharacterLua(newBoyfriend->curCharacter);
            }
            break;
        case 1:
            if (!dadMap.count(newCharacter)) {
                auto newDad = std::make_shared<Character>(0, 0, newCharacter);
                dadMap[newCharacter] = newDad;
                if (dadGroup) dadGroup->add(newDad);
                startCharacterPos(newDad, true);
                newDad->alpha = 0.00001;
                startCharacterLua(newDad->curCharacter);
            }
            break;
        case 2:
            if (gf && !gfMap.count(newCharacter)) {
                auto newGf = std::make_shared<Character>(0, 0, newCharacter);
                newGf->scrollFactor.set(0.95, 0.95);
                gfMap[newCharacter] = newGf;
                if (gfGroup) gfGroup->add(newGf);
                startCharacterPos(newGf);
                newGf->alpha = 0.00001;
                startCharacterLua(newGf->curCharacter);
            }
            break;
        default:
            break;
    }
}

void PlayState::insertBelow(const std::shared_ptr<FlxBasic>& group, const std::shared_ptr<FlxBasic>& obj) {
    if (!obj) return;
    const int index = group ? indexOfBasic(group) : -1;
    if (index >= 0) insert(index, obj);
    else add(obj);
}

void PlayState::addBehindGF(const std::shared_ptr<FlxBasic>& obj) { insertBelow(gfGroup, obj); }
void PlayState::addBehindBF(const std::shared_ptr<FlxBasic>& obj) { insertBelow(boyfriendGroup, obj); }
void PlayState::addBehindDad(const std::shared_ptr<FlxBasic>& obj) { insertBelow(dadGroup, obj); }

Dynamic PlayState::callOnLuas(const std::string& event, const std::vector<Dynamic>& args, bool ignoreStops,
                              const std::vector<std::string>& exclusions) {
    Dynamic returnVal(RhymbaLua::Function_Continue);
    // A hook may load or close scripts: the list is read by position, its length each time.
    for (size_t i = 0; i < luaArray.size(); ++i) {
        const std::shared_ptr<RhymbaLua> script = luaArray[i];
        if (!script) continue;
        if (std::find(exclusions.begin(), exclusions.end(), script->scriptName) != exclusions.end()) continue;
        const Dynamic myValue = script->call(event, args);
        if (isCode(myValue, RhymbaLua::Function_StopLua) && !ignoreStops) break;
        if (isCode(myValue, RhymbaLua::Function_Continue)) continue;
        if (myValue.isNull() || !myValue.isNumber() || myValue.toFloat() != 0) returnVal = myValue;
    }
    return returnVal;
}

Dynamic PlayState::callOnLuas(const std::string& event, std::initializer_list<Dynamic> args, bool ignoreStops,
                              const std::vector<std::string>& exclusions) {
    if (luaArray.empty()) return Dynamic(RhymbaLua::Function_Continue);
    return callOnLuas(event, std::vector<Dynamic>(args), ignoreStops, exclusions);
}

void PlayState::addTextToDebug(const std::string& text, FlxColor color) {
    trace(text);
    if (!luaDebugGroup) return;
    luaDebugGroup->forEachAlive([](const std::shared_ptr<DebugLuaText>& line) { line->y += 20; });
    if (luaDebugGroup->length() > 34) {
        const std::shared_ptr<DebugLuaText> oldest = luaDebugGroup->members[34];
        if (oldest) {
            oldest->destroy();
            luaDebugGroup->remove(oldest, true);
        }
    }
    luaDebugGroup->insert(0, std::make_shared<DebugLuaText>(text, luaDebugGroup, color));
}

std::shared_ptr<FlxRuntimeShader> PlayState::createRuntimeShader(const std::string& name) {
    if (!ClientPrefs::shaders) return std::make_shared<FlxRuntimeShader>();
    if (!runtimeShaders.count(name) && !initLuaShader(name)) return std::make_shared<FlxRuntimeShader>();
    const std::vector<std::optional<std::string>>& sources = runtimeShaders[name];
    const std::optional<std::string> fragment = sources.size() > 0 ? sources[0] : std::nullopt;
    const std::optional<std::string> vertex = sources.size() > 1 ? sources[1] : std::nullopt;
    return std::make_shared<FlxRuntimeShader>(fragment, vertex);
}

void PlayState::prepareDadbattleSpotlight() {
    dadbattleBlack = std::make_shared<BGSprite>(std::nullopt, -800, -400, 0, 0);
    dadbattleBlack->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    dadbattleBlack->alpha = 0.25;
    dadbattleBlack->visible = false;
    add(dadbattleBlack);

    dadbattleLight = std::make_shared<BGSprite>(std::string("spotlight"), 400, -400);
    dadbattleLight->alpha = 0.375;
    dadbattleLight->blend = BlendMode::ADD;
    dadbattleLight->visible = false;

    dadbattleSmokes->alpha = 0.7;
    dadbattleSmokes->blend = BlendMode::ADD;
    dadbattleSmokes->visible = false;
    add(dadbattleLight);
    add(dadbattleSmokes);

    for (int side = 0; side < 2; ++side) {
        auto smoke = std::make_shared<BGSprite>(std::string("smoke"), side == 0 ? -1350 : 1750,
                                                660 + FlxG::random.float_(-20, 20), 1.2, 1.05);
        smoke->setGraphicSize(static_cast<int>(smoke->width * FlxG::random.float_(1.1, 1.22)));
        smoke->updateHitbox();
        smoke->velocity.x = side == 0 ? FlxG::random.float_(15, 22) : FlxG::random.float_(-22, -15);
        smoke->active = true;
        if (side == 1) smoke->flipX = true;
        dadbattleSmokes->add(smoke);
    }
}

void PlayState::preparePhillyGlow() {
    blammedLightsBlack = std::make_shared<FlxSprite>(FlxG::width * -0.5, FlxG::height * -0.5);
    blammedLightsBlack->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    blammedLightsBlack->visible = false;
    insert(std::max(0, indexOfBasic(phillyStreet)), blammedLightsBlack);

    phillyWindowEvent =
        std::make_shared<BGSprite>(std::string("philly/window"), phillyWindow->x, phillyWindow->y, 0.3, 0.3);
    phillyWindowEvent->setGraphicSize(static_cast<int>(phillyWindowEvent->width * 0.85));
    phillyWindowEvent->updateHitbox();
    phillyWindowEvent->visible = false;
    insert(indexOfBasic(blammedLightsBlack) + 1, phillyWindowEvent);

    phillyGlowGradient = std::make_shared<PhillyGlowGradient>(-400, 225);
    phillyGlowGradient->visible = false;
    insert(indexOfBasic(blammedLightsBlack) + 1, phillyGlowGradient);
    if (!ClientPrefs::flashing) phillyGlowGradient->intendedAlpha = 0.7;

    precacheList["philly/particle"] = "image";

    phillyGlowParticles = std::make_shared<FlxTypedGroup<PhillyGlowParticle>>();
    phillyGlowParticles->visible = false;
    insert(indexOfBasic(phillyGlowGradient) + 1, phillyGlowParticles);
}

// ---------------------------------------------------------------------------------------------
// Access by name
// ---------------------------------------------------------------------------------------------

namespace {

Dynamic instanceByName() {
    PlayState* state = PlayState::instance;
    if (!state) return Dynamic();
    if (auto owned = std::dynamic_pointer_cast<PlayState>(state->weak_from_this().lock())) return dynamicOf(owned);
    return dynamicRef<PlayState>(nullptr, state);
}

void setInstanceByName(const Dynamic& value) { PlayState::instance = dynamicPtr<PlayState>(value); }

// A key event from a script: the event itself, or its key code.
FlxKeyEvent keyEventOf(const std::vector<Dynamic>& args) {
    if (args.empty()) return {};
    if (const FlxKeyEvent* event = dynamicPtr<FlxKeyEvent>(args[0])) return *event;
    return FlxKeyEvent{args[0].isNull() ? FlxKey::NONE : args[0].toInt(), false};
}

}  // namespace

REFLECT_CLASS(EventNote, "EventNote")
    .field(REFLECTED(EventNote::strumTime))
    .field(REFLECTED(EventNote::event))
    .field(REFLECTED(EventNote::value1))
    .field(REFLECTED(EventNote::value2));

REFLECT_CLASS(PlayState, "PlayState", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(PlayState::isCameraOnForcedPos))
    .field(REFLECTED(PlayState::boyfriendMap))
    .field(REFLECTED(PlayState::dadMap))
    .field(REFLECTED(PlayState::gfMap))
    .field(REFLECTED(PlayState::variables))
    .field(REFLECTED(PlayState::modchartTweens))
    .field(REFLECTED(PlayState::modchartSprites))
    .field(REFLECTED(PlayState::modchartTimers))
    .field(REFLECTED(PlayState::modchartSounds))
    .field(REFLECTED(PlayState::modchartTexts))
    .field(REFLECTED(PlayState::modchartSaves))
    .field(REFLECTED(PlayState::BF_X))
    .field(REFLECTED(PlayState::BF_Y))
    .field(REFLECTED(PlayState::DAD_X))
    .field(REFLECTED(PlayState::DAD_Y))
    .field(REFLECTED(PlayState::GF_X))
    .field(REFLECTED(PlayState::GF_Y))
    .field(REFLECTED(PlayState::songSpeedTween))
    .property("songSpeed", &PlayState::songSpeed, &PlayState::set_songSpeed)
    .field(REFLECTED(PlayState::songSpeedType))
    .field(REFLECTED(PlayState::noteKillOffset))
    .property("playbackRate", &PlayState::playbackRate, &PlayState::set_playbackRate)
    .field(REFLECTED(PlayState::boyfriendGroup))
    .field(REFLECTED(PlayState::dadGroup))
    .field(REFLECTED(PlayState::gfGroup))
    .field(REFLECTED(PlayState::spawnTime))
    .field(REFLECTED(PlayState::vocals))
    .field(REFLECTED(PlayState::dad))
    .field(REFLECTED(PlayState::gf))
    .field(REFLECTED(PlayState::boyfriend))
    .field(REFLECTED(PlayState::notes))
    .field(REFLECTED(PlayState::unspawnNotes))
    .field(REFLECTED(PlayState::eventNotes))
    .field(REFLECTED(PlayState::strumLine))
    .field(REFLECTED(PlayState::camFollow))
    .field(REFLECTED(PlayState::camFollowPos))
    .field(REFLECTED(PlayState::strumLineNotes))
    .field(REFLECTED(PlayState::opponentStrums))
    .field(REFLECTED(PlayState::playerStrums))
    .field(REFLECTED(PlayState::grpNoteSplashes))
    .field(REFLECTED(PlayState::camZooming))
    .field(REFLECTED(PlayState::camZoomingMult))
    .field(REFLECTED(PlayState::camZoomingDecay))
    .field(REFLECTED(PlayState::curSong))
    .field(REFLECTED(PlayState::gfSpeed))
    .field(REFLECTED(PlayState::health))
    .field(REFLECTED(PlayState::combo))
    .field(REFLECTED(PlayState::healthBarBG))
    .field(REFLECTED(PlayState::healthBar))
    .field(REFLECTED(PlayState::songPercent))
    .field(REFLECTED(PlayState::timeBarBG))
    .field(REFLECTED(PlayState::timeBar))
    .field(REFLECTED(PlayState::ratingsData))
    .field(REFLECTED(PlayState::sicks))
    .field(REFLECTED(PlayState::goods))
    .field(REFLECTED(PlayState::bads))
    .field(REFLECTED(PlayState::shits))
    .field(REFLECTED(PlayState::generatedMusic))
    .field(REFLECTED(PlayState::endingSong))
    .field(REFLECTED(PlayState::startingSong))
    .field(REFLECTED(PlayState::updateTime))
    .field(REFLECTED(PlayState::healthGain))
    .field(REFLECTED(PlayState::healthLoss))
    .field(REFLECTED(PlayState::instakillOnMiss))
    .field(REFLECTED(PlayState::cpuControlled))
    .field(REFLECTED(PlayState::practiceMode))
    .field(REFLECTED(PlayState::botplaySine))
    .field(REFLECTED(PlayState::botplayTxt))
    .field(REFLECTED(PlayState::iconP1))
    .field(REFLECTED(PlayState::iconP2))
    .field(REFLECTED(PlayState::camHUD))
    .field(REFLECTED(PlayState::camGame))
    .field(REFLECTED(PlayState::camOther))
    .field(REFLECTED(PlayState::cameraSpeed))
    .field(REFLECTED(PlayState::dialogue))
    .field(REFLECTED(PlayState::dialogueJson))
    .field(REFLECTED(PlayState::dadbattleBlack))
    .field(REFLECTED(PlayState::dadbattleLight))
    .field(REFLECTED(PlayState::dadbattleSmokes))
    .field(REFLECTED(PlayState::halloweenBG))
    .field(REFLECTED(PlayState::halloweenWhite))
    .field(REFLECTED(PlayState::phillyLightsColors))
    .field(REFLECTED(PlayState::phillyWindow))
    .field(REFLECTED(PlayState::phillyStreet))
    .field(REFLECTED(PlayState::phillyTrain))
    .field(REFLECTED(PlayState::blammedLightsBlack))
    .field(REFLECTED(PlayState::phillyWindowEvent))
    .field(REFLECTED(PlayState::trainSound))
    .field(REFLECTED(PlayState::phillyGlowGradient))
    .field(REFLECTED(PlayState::phillyGlowParticles))
    .field(REFLECTED(PlayState::limoKillingState))
    .field(REFLECTED(PlayState::limo))
    .field(REFLECTED(PlayState::limoMetalPole))
    .field(REFLECTED(PlayState::limoLight))
    .field(REFLECTED(PlayState::limoCorpse))
    .field(REFLECTED(PlayState::limoCorpseTwo))
    .field(REFLECTED(PlayState::bgLimo))
    .field(REFLECTED(PlayState::grpLimoParticles))
    .field(REFLECTED(PlayState::grpLimoDancers))
    .field(REFLECTED(PlayState::fastCar))
    .field(REFLECTED(PlayState::upperBoppers))
    .field(REFLECTED(PlayState::bottomBoppers))
    .field(REFLECTED(PlayState::santa))
    .field(REFLECTED(PlayState::heyTimer))
    .field(REFLECTED(PlayState::bgGirls))
    .field(REFLECTED(PlayState::wiggleShit))
    .field(REFLECTED(PlayState::bgGhouls))
    .field(REFLECTED(PlayState::tankWatchtower))
    .field(REFLECTED(PlayState::tankGround))
    .field(REFLECTED(PlayState::tankmanRun))
    .field(REFLECTED(PlayState::foregroundSprites))
    .field(REFLECTED(PlayState::songScore))
    .field(REFLECTED(PlayState::songHits))
    .field(REFLECTED(PlayState::songMisses))
    .field(REFLECTED(PlayState::scoreTxt))
    .field(REFLECTED(PlayState::timeTxt))
    .field(REFLECTED(PlayState::scoreTxtTween))
    .field(REFLECTED(PlayState::defaultCamZoom))
    .field(REFLECTED(PlayState::singAnimations))
    .field(REFLECTED(PlayState::inCutscene))
    .field(REFLECTED(PlayState::skipCountdown))
    .field(REFLECTED(PlayState::songLength))
    .field(REFLECTED(PlayState::boyfriendCameraOffset))
    .field(REFLECTED(PlayState::opponentCameraOffset))
    .field(REFLECTED(PlayState::girlfriendCameraOffset))
    .field(REFLECTED(PlayState::storyDifficultyText))
    .field(REFLECTED(PlayState::detailsText))
    .field(REFLECTED(PlayState::detailsPausedText))
    .field(REFLECTED(PlayState::keysPressed))
    .field(REFLECTED(PlayState::boyfriendIdleTime))
    .field(REFLECTED(PlayState::boyfriendIdled))
    .field(REFLECTED(PlayState::luaArray))
    .field(REFLECTED(PlayState::luaDebugGroup))
    .field(REFLECTED(PlayState::introSoundsSuffix))
    .field(REFLECTED(PlayState::debugKeysChart))
    .field(REFLECTED(PlayState::debugKeysCharacter))
    .field(REFLECTED(PlayState::keysArray))
    .field(REFLECTED(PlayState::controlArray))
    .field(REFLECTED(PlayState::precacheList))
    .field(REFLECTED(PlayState::runtimeShaders))
    .field(REFLECTED(PlayState::dialogueCount))
    .field(REFLECTED(PlayState::vexelDialogue))
    .field(REFLECTED(PlayState::startTimer))
    .field(REFLECTED(PlayState::finishTimer))
    .field(REFLECTED(PlayState::countdownReady))
    .field(REFLECTED(PlayState::countdownSet))
    .field(REFLECTED(PlayState::countdownGo))
    .field(REFLECTED(PlayState::previousFrameTime))
    .field(REFLECTED(PlayState::lastReportedPlayheadPosition))
    .field(REFLECTED(PlayState::songTime))
    .field(REFLECTED(PlayState::debugNum))
    .field(REFLECTED(PlayState::noteTypeMap))
    .field(REFLECTED(PlayState::eventPushedMap))
    .field(REFLECTED(PlayState::skipArrowStartTween))
    .field(REFLECTED(PlayState::paused))
    .field(REFLECTED(PlayState::canReset))
    .field(REFLECTED(PlayState::startedCountdown))
    .field(REFLECTED(PlayState::canPause))
    .field(REFLECTED(PlayState::limoSpeed))
    .field(REFLECTED(PlayState::isDead))
    .field(REFLECTED(PlayState::cameraTwn))
    .field(REFLECTED(PlayState::transitioning))
    .field(REFLECTED(PlayState::achievementObj))
    .field(REFLECTED(PlayState::totalPlayed))
    .field(REFLECTED(PlayState::totalNotesHit))
    .field(REFLECTED(PlayState::showCombo))
    .field(REFLECTED(PlayState::showComboNum))
    .field(REFLECTED(PlayState::showRating))
    .field(REFLECTED(PlayState::strumsBlocked))
    .field(REFLECTED(PlayState::fastCarCanDrive))
    .field(REFLECTED(PlayState::carTimer))
    .field(REFLECTED(PlayState::trainMoving))
    .field(REFLECTED(PlayState::trainFrameTiming))
    .field(REFLECTED(PlayState::trainCars))
    .field(REFLECTED(PlayState::trainFinishing))
    .field(REFLECTED(PlayState::trainCooldown))
    .field(REFLECTED(PlayState::startedMoving))
    .field(REFLECTED(PlayState::tankX))
    .field(REFLECTED(PlayState::tankSpeed))
    .field(REFLECTED(PlayState::tankAngle))
    .field(REFLECTED(PlayState::lastStepHit))
    .field(REFLECTED(PlayState::lightningStrikeBeat))
    .field(REFLECTED(PlayState::lightningOffset))
    .field(REFLECTED(PlayState::lastBeatHit))
    .field(REFLECTED(PlayState::ratingName))
    .field(REFLECTED(PlayState::ratingPercent))
    .field(REFLECTED(PlayState::ratingFC))
    .field(REFLECTED(PlayState::curLight))
    .field(REFLECTED(PlayState::curLightEvent))
    .method(REFLECTED(PlayState::achievementEnd))
    .method(REFLECTED(PlayState::cacheCountdown))
    .method(REFLECTED(PlayState::cachePopUpScore))
    .method(REFLECTED(PlayState::checkEventNote))
    .method(REFLECTED(PlayState::endSong))
    .method(REFLECTED(PlayState::fastCarDrive))
    .method(REFLECTED(PlayState::keyShit))
    .method(REFLECTED(PlayState::killHenchmen))
    .method(REFLECTED(PlayState::KillNotes))
    .method(REFLECTED(PlayState::lightningStrikeShit))
    .method(REFLECTED(PlayState::moveCameraSection))
    .method(REFLECTED(PlayState::openChartEditor))
    .method(REFLECTED(PlayState::openPauseMenu))
    .method(REFLECTED(PlayState::reloadHealthBarColors))
    .method(REFLECTED(PlayState::resetFastCar))
    .method(REFLECTED(PlayState::resetLimoKill))
    .method(REFLECTED(PlayState::resyncVocals))
    .method(REFLECTED(PlayState::skipDialogue))
    .method(REFLECTED(PlayState::startAndEnd))
    .method(REFLECTED(PlayState::startCountdown))
    .method(REFLECTED(PlayState::startNextDialogue))
    .method(REFLECTED(PlayState::startSong))
    .method(REFLECTED(PlayState::tankIntro))
    .method(REFLECTED(PlayState::trainReset))
    .method(REFLECTED(PlayState::trainStart))
    .method(REFLECTED(PlayState::tweenCamIn))
    .method(REFLECTED(PlayState::updateTrainPos))
    .method(REFLECTED(PlayState::create))
    .method(REFLECTED(PlayState::destroy))
    .method(REFLECTED(PlayState::stepHit))
    .method(REFLECTED(PlayState::beatHit))
    .method(REFLECTED(PlayState::sectionHit))
    .method(REFLECTED(PlayState::onFocus))
    .method(REFLECTED(PlayState::onFocusLost))
    .method(REFLECTED(PlayState::closeSubState))
    .method(REFLECTED(PlayState::addBehindBF))
    .method(REFLECTED(PlayState::addBehindDad))
    .method(REFLECTED(PlayState::addBehindGF))
    .method(REFLECTED(PlayState::checkForAchievement))
    .method(REFLECTED(PlayState::clearNotesBefore))
    .method(REFLECTED(PlayState::createRuntimeShader))
    .method(REFLECTED(PlayState::doDeathCheck))
    .method(REFLECTED(PlayState::eventNoteEarlyTrigger))
    .method(REFLECTED(PlayState::eventPushed))
    .method(REFLECTED(PlayState::finishSong))
    .method(REFLECTED(PlayState::generateSong))
    .method(REFLECTED(PlayState::generateStaticArrows))
    .method(REFLECTED(PlayState::getControl))
    .method(REFLECTED(PlayState::getKeyFromEvent))
    .method(REFLECTED(PlayState::goodNoteHit))
    .method(REFLECTED(PlayState::moveCamera))
    .method(REFLECTED(PlayState::moveTank))
    .method(REFLECTED(PlayState::noteMiss))
    .methodFn("noteMissPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.noteMissPress(a.empty() || a[0].isNull() ? 1 : a[0].toInt());
                  return Dynamic();
              })
    .methodFn("onKeyPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.onKeyPress(keyEventOf(a));
                  return Dynamic();
              })
    .methodFn("onKeyRelease", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.onKeyRelease(keyEventOf(a));
                  return Dynamic();
              })
    .method(REFLECTED(PlayState::opponentNoteHit))
    .method(REFLECTED(PlayState::parseKeys))
    .method(REFLECTED(PlayState::popUpScore))
    .method(REFLECTED(PlayState::RecalculateRating))
    .method(REFLECTED(PlayState::schoolIntro))
    .method(REFLECTED(PlayState::set_playbackRate))
    .method(REFLECTED(PlayState::set_songSpeed))
    .method(REFLECTED(PlayState::setSongTime))
    .method(REFLECTED(PlayState::spawnNoteSplashOnNote))
    .method(REFLECTED(PlayState::startAchievement))
    .method(REFLECTED(PlayState::startCharacterLua))
    .method(REFLECTED(PlayState::startVideo))
    .method(REFLECTED(PlayState::updateScore))
    .method(REFLECTED(PlayState::update))
    .method(REFLECTED(PlayState::openSubState))
    .method(REFLECTED(PlayState::addCharacterToList))
    .method(REFLECTED(PlayState::addTextToDebug))
    .methodFn("getLuaObject", 2,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return self.getLuaObject(a[0].toString(), a[1].isNull() ? true : a[1].toBool());
              })
    .method(REFLECTED(PlayState::initLuaShader))
    .method(REFLECTED(PlayState::setOnLuas))
    .method(REFLECTED(PlayState::snapCamFollowToPos))
    .methodFn("sortByShit", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return PlayState::sortByShit(dynamicShared<Note>(a[0]), dynamicShared<Note>(a[1]));
              })
    .methodFn("sortByTime", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return PlayState::sortByTime(dynamicShared<EventNote>(a[0]), dynamicShared<EventNote>(a[1]));
              })
    .method(REFLECTED(PlayState::sortHitNotes))
    .method(REFLECTED(PlayState::startCharacterPos))
    .method(REFLECTED(PlayState::startDialogue))
    .method(REFLECTED(PlayState::StrumPlayAnim))
    .method(REFLECTED(PlayState::triggerEventNote))
    .methodFn("callOnLuas", 4,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  a.resize(4);
                  const bool ignoreStops = a[2].isNull() ? true : a[2].toBool();
                  return self.callOnLuas(a[0].toString(), DynamicConvert<std::vector<Dynamic>>::fromDynamic(a[1]),
                                         ignoreStops, DynamicConvert<std::vector<std::string>>::fromDynamic(a[3]));
              })
    .method(REFLECTED(PlayState::spawnNoteSplash))
    .staticField(REFLECTED(PlayState::STRUM_X))
    .staticField(REFLECTED(PlayState::STRUM_X_MIDDLESCROLL))
    .staticField(REFLECTED(PlayState::ratingStuff))
    .staticField(REFLECTED(PlayState::curStage))
    .staticField(REFLECTED(PlayState::isPixelStage))
    .staticField(REFLECTED(PlayState::SONG))
    .staticField(REFLECTED(PlayState::isStoryMode))
    .staticField(REFLECTED(PlayState::storyWeek))
    .staticField(REFLECTED(PlayState::storyPlaylist))
    .staticField(REFLECTED(PlayState::storyDifficulty))
    .staticField(REFLECTED(PlayState::prevCamFollow))
    .staticField(REFLECTED(PlayState::prevCamFollowPos))
    .staticField(REFLECTED(PlayState::changedDifficulty))
    .staticField(REFLECTED(PlayState::chartingMode))
    .staticField(REFLECTED(PlayState::campaignScore))
    .staticField(REFLECTED(PlayState::campaignMisses))
    .staticField(REFLECTED(PlayState::seenCutscene))
    .staticField(REFLECTED(PlayState::deathCounter))
    .staticField(REFLECTED(PlayState::daPixelZoom))
    .staticProperty("instance", &instanceByName, &setInstanceByName)
    .staticField(REFLECTED(PlayState::lastRating))
    .staticField(REFLECTED(PlayState::lastCombo))
    .staticField(REFLECTED(PlayState::lastScore))
    .staticField(REFLECTED(PlayState::startOnTime))
    .staticMethod(REFLECTED(PlayState::cancelMusicFadeTween));

// ---------------------------------------------------------------------------------------------
// Built-in stages
// ---------------------------------------------------------------------------------------------

namespace {

// Callbacks of timers, tweens and cutscenes can outlive the screen that set them: each one
// looks its screen up again and does nothing once it is gone.
std::weak_ptr<PlayState> weakScreen(PlayState& state) {
    return std::dynamic_pointer_cast<PlayState>(state.shared_from_this());
}

std::shared_ptr<PlayState> liveScreen(const std::weak_ptr<PlayState>& weak) {
    std::shared_ptr<PlayState> state = weak.lock();
    return state && !state->destroyed() ? state : nullptr;
}

std::shared_ptr<BGSprite> prop(const std::string& image, double x, double y, double scrollX = 1, double scrollY = 1,
                               std::optional<std::vector<std::string>> anims = std::nullopt, bool loop = false) {
    return std::make_shared<BGSprite>(image, x, y, scrollX, scrollY, std::move(anims), loop);
}

// The stages' "sized w x k": the width scaled and truncated, the height following.
template <class S> const std::shared_ptr<S>& sized(const std::shared_ptr<S>& sprite, double factor) {
    sprite->setGraphicSize(std::trunc(sprite->width * factor));
    sprite->updateHitbox();
    return sprite;
}

std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// Chart event values are text; a value that does not start with a whole number counts as 0.
int wholeNumberOrZero(const std::string& value) { return Std::parseInt(value).value_or(0); }

// "Another random colour": an index other than the current one. With fewer than two colours
// there is no other, and the current one is kept.
int otherIndex(int current, size_t count) {
    if (count == 0) return current;
    if (count == 1) return 0;
    const std::vector<int32_t> exclude{current};
    return FlxG::random.int_(0, static_cast<int32_t>(count) - 1, &exclude);
}

// The end values of a tween: {field: number, ...}.
Dynamic numbers(std::initializer_list<std::pair<const char*, double>> values) {
    Dynamic record = Dynamic::object();
    for (const auto& [name, value] : values) record.asObject().set(name, Dynamic(value));
    return record;
}

FlxColor colorAt(const std::vector<FlxColor>& colors, int index) {
    return index >= 0 && static_cast<size_t>(index) < colors.size() ? colors[static_cast<size_t>(index)] : FlxColor(0);
}

void setPixelStageGameOver() {
    GameOverSubstate::deathSoundName = "zvk_loss_sfx-pixel";
    GameOverSubstate::loopSoundName = "gameOver-pixel";
    GameOverSubstate::endSoundName = "gameOverEnd-pixel";
    GameOverSubstate::characterName = "bf-pixel-dead";
}

}  // namespace

void PlayState::buildStage() {
    const bool full = !ClientPrefs::lowQuality;
    if (curStage == "stage") {
        add(prop("stageback", -600, -200, 0.9, 0.9));
        add(sized(prop("stagefront", -650, 600, 0.9, 0.9), 1.1));
        if (full) {
            add(sized(prop("stage_light", -125, -100, 0.9, 0.9), 1.1));
            auto right = sized(prop("stage_light", 1225, -100, 0.9, 0.9), 1.1);
            right->flipX = true;
            add(right);
            add(sized(prop("stagecurtains", -500, -300, 1.3, 1.3), 0.9));
        }
        dadbattleSmokes = std::make_shared<FlxSpriteGroup>(0, 0);
    } else if (curStage == "spooky") {
        halloweenBG =
            full ? prop("halloween_bg", -200, -100, 1, 1, names({"halloweem bg0", "halloweem bg lightning strike"}))
                 : prop("halloween_bg_low", -200, -100);
        add(halloweenBG);
        halloweenWhite = std::make_shared<BGSprite>(std::nullopt, -800, -400, 0, 0);
        halloweenWhite->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::WHITE);
        halloweenWhite->alpha = 0;
        halloweenWhite->blend = BlendMode::ADD;
        precacheList["thunder_1"] = "sound";
        precacheList["thunder_2"] = "sound";
    } else if (curStage == "philly") {
        if (full) add(prop("philly/sky", -100, 0, 0.1, 0.1));
        auto city = sized(prop("philly/city", -10, 0, 0.3, 0.3), 0.85);
        add(city);
        phillyLightsColors = {FlxColor(0xFF31A2FD), FlxColor(0xFF31FD8C), FlxColor(0xFFFB33F5), FlxColor(0xFFFD4531),
                              FlxColor(0xFFFBA633)};
        phillyWindow = sized(prop("philly/window", city->x, city->y, 0.3, 0.3), 0.85);
        phillyWindow->alpha = 0;
        add(phillyWindow);
        if (full) add(prop("philly/behindTrain", -40, 50));
        phillyTrain = prop("philly/train", 2000, 360);
        add(phillyTrain);
        trainSound = std::make_shared<FlxSound>();
        trainSound->loadEmbedded(Paths::sound("train_passes"));
        FlxG::sound->list.add(trainSound);
        phillyStreet = prop("philly/street", -40, 50);
        add(phillyStreet);
    } else if (curStage == "limo") {
        add(prop("limo/limoSunset", -120, -50, 0.1, 0.1));
        if (full) {
            limoMetalPole = prop("gore/metalPole", -500, 220, 0.4, 0.4);
            add(limoMetalPole);
            bgLimo = prop("limo/bgLimo", -150, 480, 0.4, 0.4, names({"background limo pink"}), true);
            add(bgLimo);
            limoCorpse =
                prop("gore/noooooo", -500, limoMetalPole->y - 130, 0.4, 0.4, names({"Henchmen on rail"}), true);
            add(limoCorpse);
            limoCorpseTwo = prop("gore/noooooo", -500, limoMetalPole->y, 0.4, 0.4, names({"henchmen death"}), true);
            add(limoCorpseTwo);
            grpLimoDancers = std::make_shared<FlxTypedGroup<BackgroundDancer>>();
            add(grpLimoDancers);
            for (int i = 0; i < 5; ++i) {
                auto dancer = std::make_shared<BackgroundDancer>(170 + 370 * i, bgLimo->y - 400);
                dancer->scrollFactor.set(0.4, 0.4);
                grpLimoDancers->add(dancer);
            }
            limoLight = prop("gore/coldHeartKiller", limoMetalPole->x - 180, limoMetalPole->y - 80, 0.4, 0.4);
            add(limoLight);
            grpLimoParticles = std::make_shared<FlxTypedGroup<BGSprite>>();
            add(grpLimoParticles);
            // Shown for a frame at the start so its frames are ready when the first kill comes.
            auto blood = prop("gore/stupidBlood", -400, -400, 0.4, 0.4, names({"blood"}));
            blood->alpha = 0.01;
            grpLimoParticles->add(blood);
            resetLimoKill();
            precacheList["dancerdeath"] = "sound";
        }
        limo = prop("limo/limoDrive", -120, 550, 1, 1, names({"Limo stage"}), true);
        fastCar = prop("limo/fastCarLol", -300, 160);
        // A still prop is made inactive; the car moves by its velocity.
        fastCar->active = true;
        limoKillingState = 0;
    } else if (curStage == "mall") {
        add(sized(prop("christmas/bgWalls", -1000, -500, 0.2, 0.2), 0.8));
        if (full) {
            upperBoppers = sized(prop("christmas/upperBop", -240, -90, 0.33, 0.33, names({"Upper Crowd Bob"})), 0.85);
            add(upperBoppers);
            add(sized(prop("christmas/bgEscalator", -1100, -600, 0.3, 0.3), 0.9));
        }
        add(prop("christmas/christmasTree", 370, -250, 0.4, 0.4));
        bottomBoppers = prop("christmas/bottomBop", -300, 140, 0.9, 0.9, names({"Bottom Level Boppers Idle"}));
        bottomBoppers->animation->addByPrefix("hey", "Bottom Level Boppers HEY", 24, false);
        add(sized(bottomBoppers, 1));
        add(prop("christmas/fgSnow", -600, 700));
        santa = prop("christmas/santa", -840, 150, 1, 1, names({"santa idle in fear"}));
        add(santa);
        precacheList["Lights_Shut_off"] = "sound";
    } else if (curStage == "mallEvil") {
        add(sized(prop("christmas/evilBG", -400, -500, 0.2, 0.2), 0.8));
        add(prop("christmas/evilTree", 300, -300, 0.2, 0.2));
        add(prop("christmas/evilSnow", -200, 700));
    } else if (curStage == "school") {
        buildSchool();
    } else if (curStage == "schoolEvil") {
        setPixelStageGameOver();
        if (full) {
            auto school = prop("weeb/animatedEvilSchool", 400, 200, 0.8, 0.9, names({"background 2"}), true);
            school->scale.set(6, 6);
            school->antialiasing = false;
            add(school);
            bgGhouls =
                sized(prop("weeb/bgGhouls", -100, 190, 0.9, 0.9, names({"BG freaks glitch instance"})), daPixelZoom);
            bgGhouls->visible = false;
            bgGhouls->antialiasing = false;
            add(bgGhouls);
        } else {
            auto school = prop("weeb/animatedEvilSchool_low", 400, 200, 0.8, 0.9);
            school->scale.set(6, 6);
            school->antialiasing = false;
            add(school);
        }
    } else if (curStage == "tank") {
        buildTank();
    }
}

void PlayState::buildSchool() {
    setPixelStageGameOver();
    const bool full = !ClientPrefs::lowQuality;
    auto pixelArt = [this](const std::shared_ptr<FlxSprite>& sprite) {
        add(sprite);
        sprite->antialiasing = false;
        return sprite;
    };
    auto sky = pixelArt(prop("weeb/weebSky", 0, 0, 0.1, 0.1));
    auto school = pixelArt(prop("weeb/weebSchool", -200, 0, 0.6, 0.90));
    auto street = pixelArt(prop("weeb/weebStreet", -200, 0, 0.95, 0.95));
    // Everything is sized from the sky as drawn, before any sizing.
    const double widShit = std::trunc(sky->width * 6);
    if (full) {
        auto treesBack = prop("weeb/weebTreesBack", -30, 130, 0.9, 0.9);
        treesBack->setGraphicSize(std::trunc(widShit * 0.8));
        treesBack->updateHitbox();
        pixelArt(treesBack);
    }
    auto trees = std::make_shared<FlxSprite>(-580, -800);
    trees->setFrames(Paths::getPackerAtlas("weeb/weebTrees"));
    trees->animation->add("treeLoop", CoolUtil::numberArray(19), 12);
    trees->animation->play("treeLoop");
    trees->scrollFactor.set(0.85, 0.85);
    pixelArt(trees);
    if (full) {
        auto petals = prop("weeb/petals", -200, -40, 0.85, 0.85, names({"PETALS ALL"}), true);
        petals->setGraphicSize(widShit);
        petals->updateHitbox();
        pixelArt(petals);
    }
    for (const auto& backdrop : {sky, school, street}) backdrop->setGraphicSize(widShit);
    trees->setGraphicSize(std::trunc(widShit * 1.4));
    for (const auto& sprite : {sky, school, street, trees}) sprite->updateHitbox();
    if (full) {
        bgGirls = std::make_shared<BackgroundGirls>(-100, 190);
        bgGirls->scrollFactor.set(0.9, 0.9);
        add(sized(bgGirls, daPixelZoom));
    }
}

void PlayState::buildTank() {
    const bool full = !ClientPrefs::lowQuality;
    add(prop("tankSky", -400, -400, 0, 0));
    if (full) {
        const double cloudX = FlxG::random.int_(-700, -100);
        const double cloudY = FlxG::random.int_(-20, 20);
        auto clouds = prop("tankClouds", cloudX, cloudY, 0.1, 0.1);
        clouds->active = true;
        clouds->velocity.x = FlxG::random.float_(5, 15);
        add(clouds);
        add(sized(prop("tankMountains", -300, -20, 0.2, 0.2), 1.2));
        add(sized(prop("tankBuildings", -200, 0, 0.3, 0.3), 1.1));
    }
    add(sized(prop("tankRuins", -200, 0, 0.35, 0.35), 1.1));
    if (full) {
        add(prop("smokeLeft", -200, -100, 0.4, 0.4, names({"SmokeBlurLeft"}), true));
        add(prop("smokeRight", 1100, -100, 0.4, 0.4, names({"SmokeRight"}), true));
        tankWatchtower = prop("tankWatchtower", 100, 50, 0.5, 0.5, names({"watchtower gradient color"}));
        add(tankWatchtower);
    }
    tankGround = prop("tankRolling", 300, 300, 0.5, 0.5, names({"BG tank w lighting"}), true);
    add(tankGround);
    tankmanRun = std::make_shared<FlxTypedGroup<TankmenBG>>();
    add(tankmanRun);
    add(sized(prop("tankGround", -420, -150), 1.15));
    moveTank();

    foregroundSprites = std::make_shared<FlxTypedGroup<BGSprite>>();
    struct Spectator {
        const char* image;
        double x, y, scrollX, scrollY;
        const char* anim;
        bool optional;
    };
    static const Spectator spectators[] = {
        {"tank0", -500, 650, 1.7, 1.5, "fg", false},        {"tank1", -300, 750, 2, 0.2, "fg", true},
        {"tank2", 450, 940, 1.5, 1.5, "foreground", false}, {"tank4", 1300, 900, 1.5, 1.5, "fg", true},
        {"tank5", 1620, 700, 1.5, 1.5, "fg", false},        {"tank3", 1300, 1200, 3.5, 2.5, "fg", true},
    };
    for (const Spectator& s : spectators)
        if (full || !s.optional) foregroundSprites->add(prop(s.image, s.x, s.y, s.scrollX, s.scrollY, names({s.anim})));
}

// The pico-speaker's soldiers: one early runner, then about one in six of the speaker's shots.
void PlayState::spawnTankmen() {
    // Only the tank stage has their group; a speaker on another stage sends none.
    if (!tankmanRun) return;
    auto first = std::make_shared<TankmenBG>(20, 500, true);
    first->resetShit(20, 600, true);
    first->strumTime = 10;
    tankmanRun->add(first);
    for (const Dynamic& row : *TankmenBG::animationNotes) {
        if (!FlxG::random.bool_(16)) continue;
        std::shared_ptr<TankmenBG> soldier = tankmanRun->recycle([] { return std::make_shared<TankmenBG>(); });
        soldier->strumTime = row.at(0).toFloat();
        soldier->resetShit(500, 200 + FlxG::random.int_(50, 100), row.at(1).toInt() < 2);
        tankmanRun->add(soldier);
    }
}

void PlayState::stageBeatHit() {
    const bool full = !ClientPrefs::lowQuality;
    if (curStage == "tank") {
        if (full && tankWatchtower) tankWatchtower->dance();
        if (foregroundSprites)
            for (const auto& spectator : foregroundSprites->members)
                if (spectator) spectator->dance();
    } else if (curStage == "school") {
        if (full && bgGirls) bgGirls->dance();
    } else if (curStage == "mall") {
        if (full && upperBoppers) upperBoppers->dance(true);
        if (heyTimer <= 0 && bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    } else if (curStage == "limo") {
        if (full && grpLimoDancers)
            for (const auto& dancer : grpLimoDancers->members)
                if (dancer) dancer->dance();
        if (FlxG::random.bool_(10) && fastCarCanDrive) fastCarDrive();
    } else if (curStage == "philly") {
        if (!trainMoving) ++trainCooldown;
        if (curBeat % 4 == 0 && phillyWindow) {
            curLight = otherIndex(curLight, phillyLightsColors.size());
            phillyWindow->color = colorAt(phillyLightsColors, curLight);
            phillyWindow->alpha = 1;
        }
        if (curBeat % 8 == 4 && FlxG::random.bool_(30) && !trainMoving && trainCooldown > 8) {
            trainCooldown = FlxG::random.int_(-4, 0);
            trainStart();
        }
    }
    if (curStage == "spooky" && FlxG::random.bool_(10) && curBeat > lightningStrikeBeat + lightningOffset)
        lightningStrikeShit();
}

void PlayState::stageUpdate(double elapsed) {
    if (curStage == "tank") {
        moveTank(elapsed);
    } else if (curStage == "schoolEvil") {
        if (!ClientPrefs::lowQuality && bgGhouls && bgGhouls->animation->curAnim() &&
            bgGhouls->animation->curAnim()->finished)
            bgGhouls->visible = false;
    } else if (curStage == "philly") {
        if (trainMoving) {
            trainFrameTiming += elapsed;
            if (trainFrameTiming >= 1.0 / 24.0) {
                updateTrainPos();
                trainFrameTiming = 0;
            }
        }
        if (phillyWindow) phillyWindow->alpha -= (Conductor::crochet / 1000) * FlxG::elapsed * 1.5;
        if (phillyGlowParticles) {
            // Backwards, so that closing a gap does not move a member still to be looked at.
            for (int i = phillyGlowParticles->length() - 1; i >= 0; --i) {
                std::shared_ptr<PhillyGlowParticle> particle = phillyGlowParticles->members[static_cast<size_t>(i)];
                if (!particle || particle->alpha > 0) continue;
                particle->kill();
                phillyGlowParticles->remove(particle, true);
                particle->destroy();
            }
        }
    } else if (curStage == "limo") {
        if (!ClientPrefs::lowQuality) limoKillStep(elapsed);
    } else if (curStage == "mall") {
        if (heyTimer > 0) {
            heyTimer -= elapsed;
            if (heyTimer <= 0) {
                if (bottomBoppers) bottomBoppers->dance(true);
                heyTimer = 0;
            }
        }
    }
}

void PlayState::stageEvent(const std::string& eventName, const std::string& value1, const std::string& /*value2*/) {
    if (eventName == "Kill Henchmen") {
        killHenchmen();
    } else if (eventName == "Trigger BG Ghouls") {
        if (curStage == "schoolEvil" && !ClientPrefs::lowQuality && bgGhouls) {
            bgGhouls->dance(true);
            bgGhouls->visible = true;
        }
    } else if (eventName == "BG Freaks Expression") {
        if (bgGirls) bgGirls->swapDanceType();
    } else if (eventName == "Dadbattle Spotlight") {
        dadbattleSpotlight(value1);
    } else if (eventName == "Philly Glow") {
        phillyGlow(value1);
    }
}

void PlayState::dadbattleSpotlight(const std::string& value1) {
    // The overlay is made when the chart queues the event; raised any other way it has nothing.
    if (!dadbattleBlack || !dadbattleLight || !dadbattleSmokes) return;
    const int val = wholeNumberOrZero(value1);
    if (val >= 1 && val <= 3) {
        if (val == 1) {
            dadbattleBlack->visible = true;
            dadbattleLight->visible = true;
            dadbattleSmokes->visible = true;
            defaultCamZoom += 0.12;
        }
        const std::shared_ptr<Character> who = val > 2 ? std::static_pointer_cast<Character>(boyfriend) : dad;
        dadbattleLight->alpha = 0;
        const std::weak_ptr<PlayState> weak = weakScreen(*this);
        FlxTimer::create()->start(0.12, [weak](FlxTimer&) {
            if (auto state = liveScreen(weak))
                if (state->dadbattleLight) state->dadbattleLight->alpha = 0.375;
        });
        if (who)
            dadbattleLight->setPosition(who->getGraphicMidpoint().x - dadbattleLight->width / 2,
                                        who->y + who->height - dadbattleLight->height + 50);
    } else {
        dadbattleBlack->visible = false;
        dadbattleLight->visible = false;
        defaultCamZoom -= 0.12;
        std::weak_ptr<FlxSpriteGroup> smokes = dadbattleSmokes;
        TweenOptions options;
        options.onComplete = [smokes](FlxTween&) {
            if (auto group = smokes.lock()) group->visible = false;
        };
        FlxTween::tween(dynamicOf(dadbattleSmokes), numbers({{"alpha", 0.0}}), 1, options);
    }
}

void PlayState::phillyGlowFlash() {
    FlxColor white = FlxColor::WHITE;
    if (!ClientPrefs::flashing) white.setAlpha(128);
    if (camGame) camGame->flash(white, 0.15, nullptr, true);
}

void PlayState::phillyGlow(const std::string& value1) {
    // The light show is made when the chart queues the event, on the train stage only.
    if (!phillyGlowGradient || !phillyGlowParticles || !blammedLightsBlack || !phillyWindowEvent || !phillyStreet)
        return;
    const int lightId = wholeNumberOrZero(value1);
    const std::vector<std::shared_ptr<FlxSprite>> characters{boyfriend, gf, dad};
    switch (lightId) {
        case 0:
            if (!phillyGlowGradient->visible) break;
            phillyGlowFlash();
            if (ClientPrefs::camZooms) {
                FlxG::camera->zoom += 0.5;
                camHUD->zoom += 0.1;
            }
            blammedLightsBlack->visible = false;
            phillyWindowEvent->visible = false;
            phillyGlowGradient->visible = false;
            phillyGlowParticles->visible = false;
            curLightEvent = -1;
            for (const auto& who : characters)
                if (who) who->color = FlxColor::WHITE;
            phillyStreet->color = FlxColor::WHITE;
            break;
        case 1: {
            curLightEvent = otherIndex(curLightEvent, phillyLightsColors.size());
            const FlxColor color = colorAt(phillyLightsColors, curLightEvent);
            if (!phillyGlowGradient->visible) {
                phillyGlowFlash();
                if (ClientPrefs::camZooms) {
                    FlxG::camera->zoom += 0.5;
                    camHUD->zoom += 0.1;
                }
                blammedLightsBlack->visible = true;
                blammedLightsBlack->alpha = 1;
                phillyWindowEvent->visible = true;
                phillyGlowGradient->visible = true;
                phillyGlowParticles->visible = true;
            } else if (ClientPrefs::flashing) {
                FlxColor soft = color;
                soft.setAlpha(64);
                FlxG::camera->flash(soft, 0.5, nullptr, true);
            }
            const double saturation = ClientPrefs::flashing ? 0.75 : 0.5;
            const FlxColor tint = FlxColor::fromHSB(color.hue(), color.saturation() * saturation, color.brightness());
            for (const auto& who : characters)
                if (who) who->color = tint;
            for (const auto& particle : phillyGlowParticles->members)
                if (particle && particle->alive) particle->color = color;
            phillyGlowGradient->color = color;
            phillyWindowEvent->color = color;
            phillyStreet->color = FlxColor::fromHSB(color.hue(), color.saturation(), color.brightness() * 0.5);
            break;
        }
        case 2:
            if (!ClientPrefs::lowQuality) {
                const int particlesNum = FlxG::random.int_(8, 12);
                const double width = 2000.0 / particlesNum;
                const FlxColor color = colorAt(phillyLightsColors, curLightEvent);
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < particlesNum; ++i) {
                        const double px = -400 + width * i + FlxG::random.float_(-width / 5, width / 5);
                        const double py = phillyGlowGradient->originalY + 200 + (FlxG::random.float_(0, 125) + j * 40);
                        phillyGlowParticles->add(std::make_shared<PhillyGlowParticle>(px, py, color));
                    }
            }
            phillyGlowGradient->bop();
            break;
        default:
            break;
    }
}

void PlayState::resetFastCar() {
    if (!fastCar) return;
    fastCar->x = -12600;
    fastCar->y = FlxG::random.int_(140, 250);
    fastCar->velocity.x = 0;
    fastCarCanDrive = true;
}

void PlayState::fastCarDrive() {
    if (!fastCar) return;
    FlxG::sound->play(Paths::sound("carPass" + std::to_string(FlxG::random.int_(0, 1))), 0.7);
    // The pass is a distance per frame; a frame time of zero (or a very long one) would send the
    // car off at an infinite (or a crawling) speed.
    const double frame = std::isfinite(FlxG::elapsed) ? std::clamp(FlxG::elapsed, 1.0 / 240, 0.1) : 1.0 / 60;
    fastCar->velocity.x = (FlxG::random.int_(170, 220) / frame) * 3;
    fastCarCanDrive = false;
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    carTimer = FlxTimer::create()->start(2, [weak](FlxTimer&) {
        if (auto state = liveScreen(weak)) {
            state->resetFastCar();
            state->carTimer = nullptr;
        }
    });
}

void PlayState::trainStart() {
    trainMoving = true;
    if (trainSound && !trainSound->playing()) trainSound->play(true);
}

void PlayState::updateTrainPos() {
    if (trainSound && trainSound->time() >= 4700) {
        startedMoving = true;
        if (gf) {
            gf->playAnim("hairBlow");
            gf->specialAnim = true;
        }
    }
    if (startedMoving && phillyTrain) {
        phillyTrain->x -= 400;
        if (phillyTrain->x < -2000 && !trainFinishing) {
            phillyTrain->x = -1150;
            trainCars -= 1;
            if (trainCars <= 0) trainFinishing = true;
        }
        if (phillyTrain->x < -4000 && trainFinishing) trainReset();
    }
}

void PlayState::trainReset() {
    if (gf) {
        gf->danced = false;
        gf->playAnim("hairFall");
        gf->specialAnim = true;
    }
    if (phillyTrain) phillyTrain->x = FlxG::width + 200;
    trainMoving = false;
    trainCars = 8;
    trainFinishing = false;
    startedMoving = false;
}

void PlayState::lightningStrikeShit() {
    FlxG::sound->play(Paths::sound("thunder_" + std::to_string(FlxG::random.int_(1, 2))));
    if (!ClientPrefs::lowQuality && halloweenBG) halloweenBG->animation->play("halloweem bg lightning strike");
    lightningStrikeBeat = curBeat;
    lightningOffset = FlxG::random.int_(8, 24);
    if (boyfriend && boyfriend->animOffsets.count("scared")) boyfriend->playAnim("scared", true);
    if (gf && gf->animOffsets.count("scared")) gf->playAnim("scared", true);
    if (ClientPrefs::camZooms) {
        FlxG::camera->zoom += 0.015;
        if (camHUD) camHUD->zoom += 0.03;
        if (!camZooming) {
            FlxTween::tween(dynamicOf(FlxG::camera), numbers({{"zoom", defaultCamZoom}}), 0.5);
            if (camHUD) FlxTween::tween(dynamicOf(camHUD), numbers({{"zoom", 1.0}}), 0.5);
        }
    }
    if (ClientPrefs::flashing && halloweenWhite) {
        halloweenWhite->alpha = 0.4;
        const Dynamic white = dynamicOf(halloweenWhite);
        FlxTween::tween(white, numbers({{"alpha", 0.5}}), 0.075);
        TweenOptions later;
        later.startDelay = 0.15;
        FlxTween::tween(white, numbers({{"alpha", 0.0}}), 0.25, later);
    }
}

void PlayState::killHenchmen() {
    if (ClientPrefs::lowQuality || !ClientPrefs::violence || curStage != "limo" || limoKillingState >= 1) return;
    // The pole sweeps the limousine's dancers; without them there is no sequence to run.
    if (!limoMetalPole || !limoLight || !limoCorpse || !limoCorpseTwo || !bgLimo || !grpLimoDancers) return;
    limoMetalPole->x = -400;
    limoMetalPole->visible = true;
    limoLight->visible = true;
    limoCorpse->visible = false;
    limoCorpseTwo->visible = false;
    limoKillingState = 1;

    Achievements::henchmenDeath += 1;
    if (FlxG::save.data.isObject())
        FlxG::save.data.asObject().set("henchmenDeath", Dynamic(Achievements::henchmenDeath));
    if (std::optional<std::string> achieve = checkForAchievement({"roadkill_enthusiast"})) startAchievement(*achieve);
    else FlxG::save.flush();
}

void PlayState::resetLimoKill() {
    if (curStage != "limo") return;
    for (const auto& piece : {limoMetalPole, limoLight, limoCorpse, limoCorpseTwo}) {
        if (!piece) continue;
        piece->x = -500;
        piece->visible = false;
    }
}

void PlayState::limoKillStep(double elapsed) {
    if (grpLimoParticles) {
        for (int i = grpLimoParticles->length() - 1; i >= 0; --i) {
            std::shared_ptr<BGSprite> particle = grpLimoParticles->members[static_cast<size_t>(i)];
            if (!particle || !particle->animation->curAnim() || !particle->animation->curAnim()->finished) continue;
            particle->kill();
            grpLimoParticles->remove(particle, true);
            particle->destroy();
        }
    }
    if (!limoMetalPole || !limoLight || !limoCorpse || !limoCorpseTwo || !bgLimo || !grpLimoDancers) return;

    const double w = FlxG::width;
    switch (limoKillingState) {
        case 1: {
            limoMetalPole->x += 5000 * elapsed;
            limoLight->x = limoMetalPole->x - 180;
            limoCorpse->x = limoLight->x - 50;
            limoCorpseTwo->x = limoLight->x + 35;
            for (int i = 0; i < grpLimoDancers->length(); ++i) {
                const std::shared_ptr<BackgroundDancer> dancer = grpLimoDancers->members[static_cast<size_t>(i)];
                if (!dancer || dancer->x >= w * 1.5 || limoLight->x <= 370 * i + 170) continue;
                switch (i) {
                    case 0:
                    case 3: {
                        if (i == 0) FlxG::sound->play(Paths::sound("dancerdeath"), 0.5);
                        const std::string diff = i == 3 ? " 2 " : " ";
                        auto part = [&](const std::string& image, double x, double y, const std::string& anim) {
                            auto particle = prop(image, x, y, 0.4, 0.4, std::vector<std::string>{anim});
                            grpLimoParticles->add(particle);
                            return particle;
                        };
                        part("gore/noooooo", dancer->x + 200, dancer->y, "hench leg spin" + diff + "PINK");
                        part("gore/noooooo", dancer->x + 160, dancer->y + 200, "hench arm spin" + diff + "PINK");
                        part("gore/noooooo", dancer->x, dancer->y + 50, "hench head spin" + diff + "PINK");
                        auto blood = part("gore/stupidBlood", dancer->x - 110, dancer->y + 20, "blood");
                        blood->flipX = true;
                        blood->angle = -57.5;
                        break;
                    }
                    case 1:
                        limoCorpse->visible = true;
                        break;
                    case 2:
                        limoCorpseTwo->visible = true;
                        break;
                    default:
                        break;
                }
                // Out of view and out of the sweep for the rest of this pass.
                dancer->x += w * 2;
            }
            if (limoMetalPole->x > w * 2) {
                resetLimoKill();
                limoSpeed = 800;
                limoKillingState = 2;
            }
            break;
        }
        case 2:
            limoSpeed -= 4000 * elapsed;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x > w * 1.5) {
                limoSpeed = 3000;
                limoKillingState = 3;
            }
            break;
        case 3:
            limoSpeed -= 2000 * elapsed;
            if (limoSpeed < 1000) limoSpeed = 1000;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x < -275) {
                limoKillingState = 4;
                limoSpeed = 800;
            }
            break;
        case 4:
            bgLimo->x = FlxMath::lerp(bgLimo->x, -150, std::clamp(elapsed * 9, 0.0, 1.0));
            if (std::floor(bgLimo->x + 0.5) == -150) {
                bgLimo->x = -150;
                limoKillingState = 0;
            }
            break;
        default:
            break;
    }
    if (limoKillingState > 2)
        for (int i = 0; i < grpLimoDancers->length(); ++i)
            if (const auto& dancer = grpLimoDancers->members[static_cast<size_t>(i)])
                dancer->x = (370 * i) + bgLimo->x + 280;
}

void PlayState::moveTank(double elapsed) {
    if (inCutscene || !tankGround) return;
    tankAngle += elapsed * tankSpeed;
    tankGround->angle = tankAngle - 90 + 15;
    const double radians = (tankAngle + 180) * M_PI / 180;
    tankGround->x = tankX + std::cos(radians) * 1500;
    tankGround->y = 1300 + std::sin(radians) * 1100;
}

void PlayState::schoolIntro(const std::shared_ptr<DialogueBox>& dialogueBox) {
    inCutscene = true;
    auto black = std::make_shared<FlxSprite>(-100, -100);
    black->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    black->scrollFactor.set(0, 0);
    add(black);

    auto red = std::make_shared<FlxSprite>(-100, -100);
    red->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor(0xFFFF1B31));
    red->scrollFactor.set(0, 0);

    auto senpaiEvil = std::make_shared<FlxSprite>();
    senpaiEvil->setFrames(Paths::getSparrowAtlas("weeb/senpaiCrazy"));
    senpaiEvil->animation->addByPrefix("idle", "Senpai Pre Explosion", 24, false);
    senpaiEvil->setGraphicSize(std::trunc(senpaiEvil->width * 6));
    senpaiEvil->scrollFactor.set(0, 0);
    senpaiEvil->updateHitbox();
    senpaiEvil->screenCenter();
    senpaiEvil->x += 300;

    const std::string songName = Paths::formatToSongPath(SONG["song"].toString());
    if (songName == "roses" || songName == "thorns") {
        remove(black);
        if (songName == "thorns") {
            add(red);
            if (camHUD) camHUD->visible = false;
        }
    }

    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    FlxTimer::create()->start(0.3, [weak, black, red, senpaiEvil, dialogueBox, songName](FlxTimer& fade) {
        const auto state = liveScreen(weak);
        if (!state) return;
        black->alpha -= 0.15;
        if (black->alpha > 0) {
            fade.reset(0.3);
            return;
        }
        if (dialogueBox) {
            if (songName == "thorns") state->senpaiExplosion(senpaiEvil, red, dialogueBox);
            else state->add(dialogueBox);
        } else {
            if (songName == "thorns") {
                state->remove(red);
                if (state->camHUD) state->camHUD->visible = true;
            }
            state->startCountdown();
        }
        state->remove(black);
    });
}

void PlayState::senpaiExplosion(const std::shared_ptr<FlxSprite>& senpaiEvil, const std::shared_ptr<FlxSprite>& red,
                                const std::shared_ptr<DialogueBox>& dialogueBox) {
    add(senpaiEvil);
    senpaiEvil->alpha = 0;
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    FlxTimer::create()->start(0.3, [weak, senpaiEvil, red, dialogueBox](FlxTimer& swagTimer) {
        const auto state = liveScreen(weak);
        if (!state) return;
        senpaiEvil->alpha += 0.15;
        if (senpaiEvil->alpha < 1) {
            swagTimer.reset(0.3);
            return;
        }
        senpaiEvil->animation->play("idle");
        FlxG::sound->play(Paths::sound("Senpai_Dies"), 1, false, true, [weak, senpaiEvil, red, dialogueBox] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->remove(senpaiEvil);
            state->remove(red);
            FlxG::camera->fade(
                FlxColor::WHITE, 0.01, true,
                [weak, dialogueBox] {
                    const auto state = liveScreen(weak);
                    if (!state) return;
                    state->add(dialogueBox);
                    if (state->camHUD) state->camHUD->visible = true;
                },
                true);
        });
        FlxTimer::create()->start(3.2, [weak](FlxTimer&) {
            if (liveScreen(weak)) FlxG::camera->fade(FlxColor::WHITE, 1.6, false);
        });
    });
}

namespace {

std::shared_ptr<FlxTween> tweenZoom(double to, double duration, TweenEase ease, double startDelay = 0) {
    TweenOptions options;
    options.ease = std::move(ease);
    options.startDelay = startDelay;
    return FlxTween::tween(dynamicOf(FlxG::camera), numbers({{"zoom", to}}), duration, options);
}

std::shared_ptr<FlxSound> cutsceneSound(const std::string& name) {
    auto sound = std::make_shared<FlxSound>();
    sound->loadEmbedded(Paths::sound(name));
    FlxG::sound->list.add(sound);
    return sound;
}

void lastFrame(FlxSprite& sprite) {
    if (FlxAnimation* current = sprite.animation->curAnim()) current->finish();
}

}  // namespace

void PlayState::tankIntro() {
    std::shared_ptr<CutsceneHandler> cutscene = CutsceneHandler::create();
    const std::string songName = Paths::formatToSongPath(SONG["song"].toString());
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    // Without a girlfriend her cutscene sprites stand where she would have stood.
    const double gfX = gf ? gf->x : GF_X;
    const double gfY = gf ? gf->y : GF_Y;

    dadGroup->alpha = 0.00001;
    camHUD->visible = false;

    auto tankman = std::make_shared<FlxSprite>(-20, 320);
    tankman->setFrames(Paths::getSparrowAtlas("cutscenes/" + songName));
    tankman->antialiasing = ClientPrefs::globalAntialiasing;
    addBehindDad(tankman);
    cutscene->push(tankman);

    auto tankman2 = std::make_shared<FlxSprite>(16, 312);
    tankman2->antialiasing = ClientPrefs::globalAntialiasing;
    tankman2->alpha = 0.000001;
    cutscene->push(tankman2);
    auto gfDance = std::make_shared<FlxSprite>(gfX - 107, gfY + 140);
    gfDance->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(gfDance);
    auto gfCutscene = std::make_shared<FlxSprite>(gfX - 104, gfY + 122);
    gfCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(gfCutscene);
    auto picoCutscene = std::make_shared<FlxSprite>(gfX - 849, gfY - 264);
    picoCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(picoCutscene);
    auto boyfriendCutscene = std::make_shared<FlxSprite>(boyfriend->x + 5, boyfriend->y + 20);
    boyfriendCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(boyfriendCutscene);

    cutscene->finishCallback = [weak] {
        if (auto state = liveScreen(weak)) state->tankIntroEnd();
    };
    camFollow->set(dad->x + 280, dad->y + 170);

    if (songName == "guns") {
        cutscene->endTime = 11.5;
        cutscene->music = "DISTORTO";
        tankman->x += 40;
        tankman->y += 10;
        precacheList["tankSong2"] = "sound";
        auto tightBars = cutsceneSound("tankSong2");
        tankman->animation->addByPrefix("tightBars", "TANK TALK 2", 24, false);
        tankman->animation->play("tightBars", true);
        lastFrame(*boyfriend);
        cutscene->onStart = [weak, tightBars] {
            const auto state = liveScreen(weak);
            if (!state) return;
            tightBars->play(true);
            const double zoom = state->defaultCamZoom;
            tweenZoom(zoom * 1.2, 4, FlxEase::quadInOut);
            tweenZoom(zoom * 1.2 * 1.2, 0.5, FlxEase::quadInOut, 4);
            tweenZoom(zoom * 1.2, 1, FlxEase::quadInOut, 4.5);
        };
        cutscene->timer(4, [weak] {
            const auto state = liveScreen(weak);
            if (!state || !state->gf) return;
            Character* girlfriend = state->gf.get();
            girlfriend->playAnim("sad", true);
            girlfriend->animation->finishCallback = [girlfriend](const std::string&) {
                girlfriend->playAnim("sad", true);
            };
        });
    } else if (songName == "stress") {
        tankIntroStress(*cutscene, tankman, tankman2, gfDance, gfCutscene, picoCutscene, boyfriendCutscene);
    } else if (songName == "ugh") {
        cutscene->endTime = 12;
        cutscene->music = "DISTORTO";
        precacheList["wellWellWell"] = "sound";
        precacheList["killYou"] = "sound";
        precacheList["bfBeep"] = "sound";
        auto wellWellWell = cutsceneSound("wellWellWell");
        tankman->animation->addByPrefix("wellWell", "TANK TALK 1 P1", 24, false);
        tankman->animation->addByPrefix("killYou", "TANK TALK 1 P2", 24, false);
        tankman->animation->play("wellWell", true);
        FlxG::camera->zoom *= 1.2;
        cutscene->timer(0.1, [wellWellWell] { wellWellWell->play(true); });
        cutscene->timer(3, [weak] {
            if (auto state = liveScreen(weak)) state->camFollow->add(750, 100);
        });
        cutscene->timer(4.5, [weak] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->boyfriend->playAnim("singUP", true);
            state->boyfriend->specialAnim = true;
            FlxG::sound->play(Paths::sound("bfBeep"));
        });
        std::weak_ptr<FlxSprite> talker = tankman;
        cutscene->timer(6, [weak, talker] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->camFollow->add(-750, -100);
            if (auto sprite = talker.lock()) sprite->animation->play("killYou", true);
            FlxG::sound->play(Paths::sound("killYou"));
        });
    }
}

void PlayState::tankIntroStress(CutsceneHandler& cutscene, const std::shared_ptr<FlxSprite>& tankman,
                                const std::shared_ptr<FlxSprite>& tankman2, const std::shared_ptr<FlxSprite>& gfDance,
                                const std::shared_ptr<FlxSprite>& gfCutscene,
                                const std::shared_ptr<FlxSprite>& picoCutscene,
                                const std::shared_ptr<FlxSprite>& boyfriendCutscene) {
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    cutscene.endTime = 35.5;
    tankman->x -= 54;
    tankman->y -= 14;
    gfGroup->alpha = 0.00001;
    boyfriendGroup->alpha = 0.00001;
    camFollow->set(dad->x + 400, dad->y + 170);
    tweenZoom(1.08, 1, FlxEase::quadInOut);
    moveForeground(100);

    precacheList["stressCutscene"] = "sound";
    tankman2->setFrames(Paths::getSparrowAtlas("cutscenes/stress2"));
    addBehindDad(tankman2);

    if (!ClientPrefs::lowQuality) {
        gfDance->setFrames(Paths::getSparrowAtlas("characters/gfTankmen"));
        gfDance->animation->addByPrefix("dance", "GF Dancing at Gunpoint", 24, true);
        gfDance->animation->play("dance", true);
        addBehindGF(gfDance);
    }

    gfCutscene->setFrames(Paths::getSparrowAtlas("cutscenes/stressGF"));
    gfCutscene->animation->addByPrefix("dieBitch", "GF STARTS TO TURN PART 1", 24, false);
    gfCutscene->animation->addByPrefix("getRektLmao", "GF STARTS TO TURN PART 2", 24, false);
    gfCutscene->animation->play("dieBitch", true);
    if (FlxAnimation* turn = gfCutscene->animation->curAnim()) turn->pause();
    addBehindGF(gfCutscene);
    if (!ClientPrefs::lowQuality) gfCutscene->alpha = 0.00001;

    picoCutscene->setFrames(AtlasFrameMaker::construct("cutscenes/stressPico"));
    picoCutscene->animation->addByPrefix("anim", "Pico Badass", 24, false);
    addBehindGF(picoCutscene);
    picoCutscene->alpha = 0.00001;

    boyfriendCutscene->setFrames(Paths::getSparrowAtlas("characters/BOYFRIEND"));
    boyfriendCutscene->animation->addByPrefix("idle", "BF idle dance", 24, false);
    boyfriendCutscene->animation->play("idle", true);
    lastFrame(*boyfriendCutscene);
    addBehindBF(boyfriendCutscene);

    auto cutsceneSnd = cutsceneSound("stressCutscene");
    tankman->animation->addByPrefix("godEffingDamnIt", "TANK TALK 3", 24, false);
    tankman->animation->play("godEffingDamnIt", true);
    cutscene.onStart = [cutsceneSnd] { cutsceneSnd->play(true); };

    // The two camera resets share one count: the second puts the foreground back.
    auto calledTimes = std::make_shared<int>(0);
    auto zoomBack = [weak, calledTimes] {
        const auto state = liveScreen(weak);
        if (!state) return;
        state->camFollow->set(630, 425);
        state->camFollowPos->setPosition(630, 425);
        FlxG::camera->zoom = 0.8;
        state->cameraSpeed = 1;
        if (++*calledTimes > 1) state->moveForeground(-100);
    };

    const std::weak_ptr<FlxSprite> danceRef = gfDance, turnRef = gfCutscene, picoRef = picoCutscene,
                                   idleRef = boyfriendCutscene, talkRef = tankman, talk2Ref = tankman2;
    cutscene.timer(15.2, [weak, danceRef, turnRef, picoRef, idleRef] {
        const auto state = liveScreen(weak);
        const auto turn = turnRef.lock();
        if (!state || !turn) return;
        TweenOptions pan;
        pan.ease = FlxEase::sineOut;
        FlxTween::tween(dynamicOf(state->camFollow), numbers({{"x", 650}, {"y", 300}}), 1, pan);
        tweenZoom(1.296, 2.25, FlxEase::quadInOut);
        if (auto dance = danceRef.lock()) dance->visible = false;
        turn->alpha = 1;
        turn->animation->play("dieBitch", true);
        FlxSprite* turning = turn.get();
        turn->animation->finishCallback = [weak, turning, picoRef, idleRef](const std::string& name) {
            if (name == "dieBitch") {
                turning->animation->play("getRektLmao", true);
                turning->offset.set(224, 445);
                return;
            }
            turning->visible = false;
            const auto state = liveScreen(weak);
            if (auto pico = picoRef.lock()) {
                pico->alpha = 1;
                pico->animation->play("anim", true);
                FlxSprite* rescuer = pico.get();
                pico->animation->finishCallback = [weak, rescuer](const std::string&) {
                    rescuer->visible = false;
                    if (auto state = liveScreen(weak)) state->gfGroup->alpha = 1;
                    rescuer->animation->finishCallback = nullptr;
                };
            }
            if (state) {
                state->boyfriendGroup->alpha = 1;
                Boyfriend* bf = state->boyfriend.get();
                bf->playAnim("bfCatch", true);
                bf->animation->finishCallback = [bf](const std::string& finished) {
                    if (finished == "idle") return;
                    bf->playAnim("idle", true);
                    lastFrame(*bf);
                };
            }
            if (auto idle = idleRef.lock()) idle->visible = false;
            turning->animation->finishCallback = nullptr;
        };
    });
    cutscene.timer(17.5, zoomBack);
    cutscene.timer(19.5, [talkRef, talk2Ref] {
        if (auto talk2 = talk2Ref.lock()) {
            talk2->animation->addByPrefix("lookWhoItIs", "TANK TALK 3", 24, false);
            talk2->animation->play("lookWhoItIs", true);
            talk2->alpha = 1;
        }
        if (auto talk = talkRef.lock()) talk->visible = false;
    });
    cutscene.timer(20, [weak] {
        if (auto state = liveScreen(weak)) state->camFollow->set(state->dad->x + 500, state->dad->y + 170);
    });
    cutscene.timer(31.2, [weak] {
        const auto state = liveScreen(weak);
        if (!state) return;
        Boyfriend* bf = state->boyfriend.get();
        bf->playAnim("singUPmiss", true);
        bf->animation->finishCallback = [bf](const std::string& name) {
            if (name != "singUPmiss") return;
            bf->playAnim("idle", true);
            lastFrame(*bf);
        };
        state->camFollow->set(bf->x + 280, bf->y + 200);
        state->cameraSpeed = 12;
        tweenZoom(1.296, 0.25, FlxEase::elasticOut);
    });
    cutscene.timer(32.2, zoomBack);
}

void PlayState::moveForeground(double dy) {
    if (!foregroundSprites) return;
    for (const auto& spectator : foregroundSprites->members)
        if (spectator) spectator->y += dy;
}

void PlayState::tankIntroEnd() {
    const double time = Conductor::crochet / 1000 * 4.5;
    if (FlxG::sound->music) FlxG::sound->music->fadeOut(time);
    tweenZoom(defaultCamZoom, time, FlxEase::quadInOut);
    moveCamera(true);
    startCountdown();
    dadGroup->alpha = 1;
    camHUD->visible = true;
    boyfriend->animation->finishCallback = nullptr;
    if (gf) {
        gf->animation->finishCallback = nullptr;
        gf->dance();
    }
}

// ---------------------------------------------------------------------------------------------
// Frame update, input, hits, judgement, events, camera, song start, sub-states, dialogue,
// video, shaders (the second half of the screen)
// ---------------------------------------------------------------------------------------------

namespace {

// A sprite's alpha tweened to `to`, without reflection.
std::shared_ptr<FlxTween> fadeTo(const std::shared_ptr<FlxSprite>& sprite, double to, double duration, double delay,
                                 TweenEase ease, TweenCallback onComplete) {
    std::weak_ptr<FlxSprite> weak = sprite;
    TweenOptions options;
    options.startDelay = delay;
    options.ease = std::move(ease);
    options.onComplete = std::move(onComplete);
    auto get = [weak]() -> double {
        auto s = weak.lock();
        return s ? double(s->alpha) : 0.0;
    };
    auto set = [weak](double v) {
        if (auto s = weak.lock()) s->alpha = v;
    };
    return FlxTween::tween(sprite.get(), std::vector<TweenField>{TweenField{"alpha", get, set, to}}, duration, options);
}

std::shared_ptr<FlxTween> fadeOut(const std::shared_ptr<FlxSprite>& sprite, double duration, double delay,
                                  TweenCallback onComplete) {
    return fadeTo(sprite, 0, duration, delay, nullptr, std::move(onComplete));
}

constexpr double PI = 3.14159265358979323846;

// The current animation's name, or "" when the sprite shows none.
std::string animName(const FlxSprite* sprite) {
    return sprite && sprite->animation && sprite->animation->curAnim() ? sprite->animation->curAnim()->name : "";
}

bool hasAnim(const Character* c, const std::string& name) { return c && c->animOffsets.count(name) > 0; }

// A character that has sung long enough goes back to its dance (not after a miss pose).
bool doneSinging(const Character* c, double musicPitch) {
    if (!c || !c->animation || !c->animation->curAnim()) return false;
    const std::string name = animName(c);
    const double pitch = musicPitch > 0 ? musicPitch : 1;
    return c->holdTimer > Conductor::stepCrochet * (0.0011 / pitch) * c->singDuration &&
           StringTools::startsWith(name, "sing") && !StringTools::endsWith(name, "miss");
}

// Chart event values read as the events expect them.
double numberOr(const std::string& text, double fallback) {
    const double v = Std::parseFloat(text);
    return std::isnan(v) ? fallback : v;
}
std::optional<int> wholeNumber(const std::string& text) { return Std::parseInt(text); }
std::string targetWord(const std::string& text) {
    std::string t = StringTools::trim(text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return t;
}

// One section of the chart by index, or null.
Dynamic chartSection(int index) {
    if (PlayState::SONG.isNull() || index < 0) return Dynamic();
    Dynamic sections = Reflect::field(PlayState::SONG, "notes");
    if (!sections.isArray() || index >= int(sections.asArray().size())) return Dynamic();
    return Reflect::index(sections, index);
}
bool sectionFlag(const Dynamic& section, const char* name) {
    Dynamic v = Reflect::field(section, name);
    return v.isBool() && v.toBool();
}

std::string songFolderName() {
    Dynamic song = PlayState::SONG.isNull() ? Dynamic() : Reflect::field(PlayState::SONG, "song");
    return Paths::formatToSongPath(song.isString() ? song.toString() : "");
}

template <class T> double at(const std::vector<T>& list, size_t i) { return i < list.size() ? double(list[i]) : 0; }

template <class G> auto strumAt(const std::shared_ptr<G>& group, int column) {
    return group && column >= 0 && column < group->length() ? group->members[size_t(column)] : nullptr;
}

// The chart's tempo; a chart without a usable one plays at the clock's current tempo.
double chartBpm() {
    Dynamic bpm = PlayState::SONG.isNull() ? Dynamic() : Reflect::field(PlayState::SONG, "bpm");
    const double v = bpm.isNumber() ? bpm.toFloat() : 0;
    return Conductor::isUsableTempo(v) ? v : Conductor::bpm;
}

}  // namespace

// ---- Frame update --------------------------------------------------------------------------

void PlayState::update(double elapsed) {
    callOnLuas("onUpdate", {Dynamic(elapsed)});
    stageUpdate(elapsed);

    if (!inCutscene) {
        const double f = std::clamp(elapsed * 2.4 * cameraSpeed * playbackRate, 0.0, 1.0);
        if (camFollowPos && camFollow)
            camFollowPos->setPosition(camFollowPos->x + f * (camFollow->x - camFollowPos->x),
                                      camFollowPos->y + f * (camFollow->y - camFollowPos->y));
        if (!startingSong && !endingSong && boyfriend && StringTools::startsWith(animName(boyfriend.get()), "idle")) {
            boyfriendIdleTime += elapsed;
            if (boyfriendIdleTime >= 0.15) boyfriendIdled = true;
        } else {
            boyfriendIdleTime = 0;
        }
    }

    MusicBeatState::update(elapsed);
    setOnLuas("curDecStep", Dynamic(curDecStep));
    setOnLuas("curDecBeat", Dynamic(curDecBeat));

    if (botplayTxt && botplayTxt->visible) {
        botplaySine += 180 * elapsed;
        botplayTxt->alpha = 1 - std::sin(PI * botplaySine / 180);
    }

    if (controls().PAUSE() && startedCountdown && canPause) {
        Dynamic ret = callOnLuas("onPause", {}, false);
        if (!(ret == Dynamic(RhymbaLua::Function_Stop))) openPauseMenu();
    }

    if (FlxG::keys && FlxG::keys->anyJustPressed(debugKeysChart) && !endingSong && !inCutscene) openChartEditor();

    easeIcons(elapsed);
    if (health > 2) health = 2;
    placeIcons();

    if (FlxG::keys && FlxG::keys->anyJustPressed(debugKeysCharacter) && !endingSong && !inCutscene)
        openCharacterEditor();

    advanceSongClock();

    if (camZooming) {
        const double h = std::clamp(1 - elapsed * 3.125 * camZoomingDecay * playbackRate, 0.0, 1.0);
        if (camGame) camGame->zoom = defaultCamZoom + h * (camGame->zoom - defaultCamZoom);
        if (camHUD) camHUD->zoom = 1 + h * (camHUD->zoom - 1);
    }

    if (!ClientPrefs::noReset && controls().RESET() && canReset && !inCutscene && startedCountdown && !endingSong) {
        health = 0;
        trace("RESET = True");
    }
    doDeathCheck();

    spawnNotes();

    if (generatedMusic && !inCutscene) {
        if (!cpuControlled) {
            keyShit();
        } else if (doneSinging(boyfriend.get(), musicPitch())) {
            boyfriend->dance();
        }
        if (startedCountdown) {
            const double fakeCrochet = 60 / chartBpm() * 1000;
            walkNotes([&](const std::shared_ptr<Note>& note) { updateLiveNote(note, fakeCrochet); });
        } else {
            walkNotes([&](const std::shared_ptr<Note>& note) { resetLiveNote(note); });
        }
    }

    checkEventNote();

    setOnLuas("cameraX", Dynamic(camFollowPos ? camFollowPos->x : 0.0));
    setOnLuas("cameraY", Dynamic(camFollowPos ? camFollowPos->y : 0.0));
    setOnLuas("botPlay", Dynamic(cpuControlled));
    callOnLuas("onUpdatePost", {Dynamic(elapsed)});
}

double PlayState::musicPitch() const { return FlxG::sound && FlxG::sound->music ? FlxG::sound->music->pitch() : 1.0; }

bool PlayState::musicPlaying() const { return FlxG::sound && FlxG::sound->music && FlxG::sound->music->playing(); }

void PlayState::easeIcons(double elapsed) {
    const double g = std::clamp(1 - elapsed * 9 * playbackRate, 0.0, 1.0);
    for (const auto& icon : {iconP1, iconP2}) {
        if (!icon) continue;
        const double s = 1 + g * (icon->scale.x - 1);
        icon->scale.set(s, s);
        icon->updateHitbox();
    }
}

void PlayState::placeIcons() {
    if (!healthBar) return;
    const double p = healthBar->percent();
    const double r = (100 - p) * 0.01;
    if (iconP1) iconP1->x = healthBar->x + healthBar->width * r + (150 * iconP1->scale.x - 150) / 2 - 26;
    if (iconP2) iconP2->x = healthBar->x + healthBar->width * r - (150 * iconP2->scale.x) / 2 - 52;
    if (iconP1 && iconP1->animation) iconP1->animation->setFrameIndex(p < 20 ? 1 : 0);
    if (iconP2 && iconP2->animation) iconP2->animation->setFrameIndex(p > 80 ? 1 : 0);
}

void PlayState::openCharacterEditor() {
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    Dynamic opponent = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "player2");
    switchToEditor("editors.CharacterEditorState",
                   {opponent.isString() ? opponent : Dynamic(Character::DEFAULT_CHARACTER), Dynamic(true)});
}

void PlayState::advanceSongClock() {
    if (startedCountdown) {
        // While the music plays the song position is the music's own clock, which follows the
        // audio device; frame time only carries it where no music runs (the count-in, after the
        // end), so it never drifts from what is heard.
        if (!startingSong && musicPlaying()) Conductor::songPosition = FlxG::sound->music->time();
        else Conductor::songPosition += FlxG::elapsed * 1000 * playbackRate;
    }
    if (startingSong) {
        if (startedCountdown && Conductor::songPosition >= 0) startSong();
        else if (!startedCountdown) Conductor::songPosition = -Conductor::crochet * 5;
        return;
    }
    if (paused) return;
    songTime += double(Clock::ticks() - previousFrameTime);
    previousFrameTime = int(Clock::ticks());
    if (Conductor::lastSongPos != Conductor::songPosition) {
        songTime = (songTime + Conductor::songPosition) / 2;
        Conductor::lastSongPos = Conductor::songPosition;
    }
    if (!updateTime) return;
    const double t = std::max(0.0, Conductor::songPosition - ClientPrefs::noteOffset);
    songPercent = songLength > 0 ? t / songLength : 0;
    const double remaining = ClientPrefs::timeBarType == "Time Elapsed" ? t : songLength - t;
    const int seconds = std::max(0, int(std::floor(remaining / 1000)));
    if (timeTxt && ClientPrefs::timeBarType != "Song Name") {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
        timeTxt->setText(text);
    }
}

void PlayState::walkNotes(const std::function<void(const std::shared_ptr<Note>&)>& step) {
    if (!notes) return;
    ++walkingNotes_;
    notes->forEachAlive(step);
    --walkingNotes_;
    if (walkingNotes_ == 0) removeDoneNotes();
}

void PlayState::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    note->kill();
    // A note done with during the note pass is only marked; the pass's list is not touched.
    if (walkingNotes_ > 0) {
        doneNotes_.push_back(note);
        return;
    }
    if (notes) notes->remove(note, true);
    note->destroy();
}

void PlayState::removeDoneNotes() {
    std::vector<std::shared_ptr<Note>> done;
    done.swap(doneNotes_);
    for (const auto& note : done) {
        if (notes) notes->remove(note, true);
        note->destroy();
    }
}

// ---- Song start and playback clock -----------------------------------------------------------

bool PlayState::startCountdown() {
    if (startedCountdown) {
        callOnLuas("onStartCountdown", {});
        return false;
    }
    inCutscene = false;
    Dynamic ret = callOnLuas("onStartCountdown", {}, false);
    if (ret == Dynamic(RhymbaLua::Function_Stop)) return false;
    if (skipCountdown || startOnTime > 0) skipArrowStartTween = true;
    generateStaticArrows(0);
    generateStaticArrows(1);
    for (int i = 0; playerStrums && i < playerStrums->length(); ++i) {
        auto strum = playerStrums->members[size_t(i)];
        setOnLuas("defaultPlayerStrumX" + std::to_string(i), Dynamic(strum ? strum->x : 0.0));
        setOnLuas("defaultPlayerStrumY" + std::to_string(i), Dynamic(strum ? strum->y : 0.0));
    }
    for (int i = 0; opponentStrums && i < opponentStrums->length(); ++i) {
        auto strum = opponentStrums->members[size_t(i)];
        setOnLuas("defaultOpponentStrumX" + std::to_string(i), Dynamic(strum ? strum->x : 0.0));
        setOnLuas("defaultOpponentStrumY" + std::to_string(i), Dynamic(strum ? strum->y : 0.0));
    }
    startedCountdown = true;
    Conductor::songPosition = -Conductor::crochet * 5;
    setOnLuas("startedCountdown", Dynamic(true));
    callOnLuas("onCountdownStarted", {});

    if (startOnTime < 0) startOnTime = 0;
    if (startOnTime > 0) {
        clearNotesBefore(startOnTime);
        setSongTime(startOnTime - 350);
        return true;
    }
    if (skipCountdown) {
        setSongTime(0);
        return true;
    }
    auto counter = std::make_shared<int>(0);
    startTimer = FlxTimer::create();
    startTimer->start(
        Conductor::crochet / 1000 / playbackRate,
        [this, counter, life = alive()](FlxTimer& timer) {
            if (life.expired()) return;
            countdownTick(*counter, timer.loopsLeft());
            ++*counter;
        },
        5);
    return true;
}

void PlayState::startSong() {
    startingSong = false;
    previousFrameTime = int(Clock::ticks());
    lastReportedPlayheadPosition = 0;

    FlxG::sound->playMusic(Paths::inst(Note::chartText("song").value_or("")), 1, false);
    FlxG::sound->music->setPitch(playbackRate);
    // The music outlives the screen (it persists across screens): its end reaches a live one only.
    FlxG::sound->music->onComplete = [this, life = alive()] {
        if (!life.expired()) finishSong();
    };
    if (vocals) vocals->play();

    if (startOnTime > 0) setSongTime(startOnTime - 500);
    startOnTime = 0;

    if (paused) {
        FlxG::sound->music->pause();
        if (vocals) vocals->pause();
    }
    songLength = FlxG::sound->music->length();
    for (const std::shared_ptr<FlxSprite>& item :
         {std::shared_ptr<FlxSprite>(timeBar), std::shared_ptr<FlxSprite>(timeTxt)})
        if (item) fadeTo(item, 1, 0.5, 0, FlxEase::circOut, nullptr);

    if (curStage == "tank") {
        if (!ClientPrefs::lowQuality && tankWatchtower) tankWatchtower->dance();
        if (foregroundSprites) foregroundSprites->forEach([](const std::shared_ptr<BGSprite>& s) { s->dance(); });
    }
    DiscordClient::changePresence(detailsText, presenceState(), iconP2 ? iconP2->getCharacter() : "", true, songLength);
    setOnLuas("songLength", Dynamic(songLength));
    callOnLuas("onSongStart", {});
}

void PlayState::startAndEnd() {
    if (endingSong) endSong();
    else startCountdown();
}

void PlayState::setSongTime(double time) {
    if (time < 0) time = 0;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    if (music) music->pause();
    if (vocals) vocals->pause();
    if (music) {
        music->setTime(time);
        music->setPitch(playbackRate);
        music->play();
    }
    // The vocals can be shorter than the music: they are moved only to a time they have.
    if (vocals) {
        if (time <= vocals->length()) {
            vocals->setTime(time);
            vocals->setPitch(playbackRate);
        }
        vocals->play();
    }
    Conductor::songPosition = time;
    songTime = time;
}

void PlayState::resyncVocals() {
    if (finishTimer) return;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    if (vocals) vocals->pause();
    if (music) {
        music->play();
        music->setPitch(playbackRate);
        Conductor::songPosition = music->time();
    }
    if (vocals) {
        if (Conductor::songPosition <= vocals->length()) {
            vocals->setTime(Conductor::songPosition);
            vocals->setPitch(playbackRate);
        }
        vocals->play();
    }
}

void PlayState::stepHit() {
    MusicBeatState::stepHit();
    const double p = Conductor::songPosition - Conductor::offset;
    const double tolerance = 20 * playbackRate;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    const bool needsVoices = !SONG.isNull() && sectionFlag(SONG, "needsVoices");
    if ((music && std::abs(music->time() - p) > tolerance) ||
        (needsVoices && vocals && std::abs(vocals->time() - p) > tolerance))
        resyncVocals();
    if (curStep == lastStepHit) return;
    lastStepHit = curStep;
    setOnLuas("curStep", Dynamic(curStep));
    callOnLuas("onStepHit", {});
}

// ---- Camera ------------------------------------------------------------------------------------

void PlayState::moveCameraSection() {
    Dynamic section = chartSection(curSection);
    if (section.isNull()) return;
    if (gf && sectionFlag(section, "gfSection")) {
        FlxPoint mid = gf->getMidpoint();
        camFollow->set(mid.x + at(gf->cameraPosition, 0) + at(girlfriendCameraOffset, 0),
                       mid.y + at(gf->cameraPosition, 1) + at(girlfriendCameraOffset, 1));
        tweenCamIn();
        callOnLuas("onMoveCamera", {Dynamic("gf")});
        return;
    }
    if (sectionFlag(section, "mustHitSection")) {
        moveCamera(false);
        callOnLuas("onMoveCamera", {Dynamic("boyfriend")});
    } else {
        moveCamera(true);
        callOnLuas("onMoveCamera", {Dynamic("dad")});
    }
}

void PlayState::moveCamera(bool isDad) {
    if (!camFollow) return;
    if (isDad) {
        if (!dad) return;
        FlxPoint mid = dad->getMidpoint();
        camFollow->set(mid.x + 150 + at(dad->cameraPosition, 0) + at(opponentCameraOffset, 0),
                       mid.y - 100 + at(dad->cameraPosition, 1) + at(opponentCameraOffset, 1));
        tweenCamIn();
        return;
    }
    if (!boyfriend) return;
    FlxPoint mid = boyfriend->getMidpoint();
    // The player's own camera offset is mirrored (it faces the other way); the stage's is not.
    camFollow->set(mid.x - 100 - (at(boyfriend->cameraPosition, 0) - at(boyfriendCameraOffset, 0)),
                   mid.y - 100 + at(boyfriend->cameraPosition, 1) + at(boyfriendCameraOffset, 1));
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1) zoomCameraTo(1);
}

void PlayState::tweenCamIn() {
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1.3) zoomCameraTo(1.3);
}

void PlayState::zoomCameraTo(double zoom) {
    std::weak_ptr<FlxCamera> cam = camGame;
    TweenOptions options;
    options.ease = FlxEase::elasticInOut;
    options.onComplete = [this, life = alive()](FlxTween&) {
        if (!life.expired()) cameraTwn = nullptr;
    };
    cameraTwn = FlxTween::tween(camGame.get(),
                                {TweenField{"zoom",
                                            [cam] {
                                                auto c = cam.lock();
                                                return c ? c->zoom : 1.0;
                                            },
                                            [cam](double v) {
                                                if (auto c = cam.lock()) c->zoom = v;
                                            },
                                            zoom}},
                                Conductor::stepCrochet * 4 / 1000, options);
}

void PlayState::snapCamFollowToPos(double x, double y) {
    if (camFollow) camFollow->set(x, y);
    if (camFollowPos) camFollowPos->setPosition(x, y);
}

void PlayState::sectionHit() {
    MusicBeatState::sectionHit();
    Dynamic section = chartSection(curSection);
    if (!section.isNull()) {
        if (generatedMusic && !endingSong && !isCameraOnForcedPos) moveCameraSection();
        if (camZooming && camGame && camGame->zoom < 1.35 && ClientPrefs::camZooms) {
            camGame->zoom += 0.015 * camZoomingMult;
            if (camHUD) camHUD->zoom += 0.03 * camZoomingMult;
        }
        if (sectionFlag(section, "changeBPM")) {
            Dynamic bpm = Reflect::field(section, "bpm");
            Conductor::changeBPM(bpm.isNumber() ? bpm.toFloat() : 0);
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

// ---- Pause, focus and sub-states ---------------------------------------------------------------

std::string PlayState::presenceState() const {
    Dynamic song = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "song");
    return (song.isString() ? song.toString() : std::string()) + " (" + storyDifficultyText + ")";
}

void PlayState::openSubState(std::shared_ptr<FlxSubState> subState) {
    if (paused) {
        if (FlxG::sound && FlxG::sound->music) {
            FlxG::sound->music->pause();
            if (vocals) vocals->pause();
        }
        if (startTimer && !startTimer->finished) startTimer->active = false;
        if (finishTimer && !finishTimer->finished) finishTimer->active = false;
        if (songSpeedTween) songSpeedTween->active = false;
        if (carTimer) carTimer->active = false;
        for (Character* c : {static_cast<Character*>(boyfriend.get()), gf.get(), dad.get()})
            if (c && c->colorTween) c->colorTween->active = false;
        for (auto& [tag, tween] : modchartTweens)
            if (tween) tween->active = false;
        for (auto& [tag, timer] : modchartTimers)
            if (timer) timer->active = false;
    }
    MusicBeatState::openSubState(std::move(subState));
}

void PlayState::openPauseMenu() {
    persistentUpdate = false;
    persistentDraw = true;
    paused = true;
    if (FlxG::sound && FlxG::sound->music) {
        FlxG::sound->music->pause();
        if (vocals) vocals->pause();
    }
    FlxPoint at = boyfriend ? boyfriend->getScreenPosition(camGame.get()) : FlxPoint();
    openSubState(std::make_shared<PauseSubState>(at.x, at.y));
    DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
}

void PlayState::openChartEditor() {
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    switchToEditor("editors.ChartingState", {});
    chartingMode = true;
    DiscordClient::changePresence("Chart Editor", "", "", true);
}

void PlayState::switchToEditor(const std::string& className, std::vector<Dynamic> args) {
    // The editors are reached by name, so a build without one simply stays in the song.
    std::shared_ptr<FlxState> editor;
    if (const ClassInfo* cls = Type::resolveClass(className))
        editor = dynamicShared<FlxState>(Type::createInstance(cls, std::move(args)));
    if (!editor) {
        trace("PlayState: " + className + " is not available");
        return;
    }
    MusicBeatState::switchState(editor);
}

void PlayState::onFocus() {
    if (health > 0 && !paused) {
        const std::string icon = iconP2 ? iconP2->getCharacter() : "";
        if (Conductor::songPosition > 0)
            DiscordClient::changePresence(detailsText, presenceState(), icon, true,
                                          songLength - Conductor::songPosition - ClientPrefs::noteOffset);
        else DiscordClient::changePresence(detailsText, presenceState(), icon);
    }
    MusicBeatState::onFocus();
}

void PlayState::onFocusLost() {
    if (health > 0 && !paused)
        DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
    MusicBeatState::onFocusLost();
}

void PlayState::startAchievement(const std::string& achieve) {
    achievementObj = std::make_shared<AchievementObject>(achieve, camOther);
    achievementObj->onFinish = [this] { achievementEnd(); };
    add(achievementObj);
    trace("Giving achievement " + achieve);
}

// ---- Opening dialogue and video ----------------------------------------------------------------

void PlayState::startDialogue(const Dynamic& dialogueFile, const std::optional<std::string>& song) {
    if (vexelDialogue) return;
    Dynamic lines = dialogueFile.isNull() ? Dynamic() : Reflect::field(dialogueFile, "dialogue");
    if (!lines.isArray() || lines.asArray().empty()) {
        startAndEnd();
        return;
    }
    inCutscene = true;
    precacheList["dialogue"] = "sound";
    precacheList["dialogueClose"] = "sound";
    vexelDialogue = std::make_shared<DialogueBoxVexel>(dialogueFile, song);
    vexelDialogue->scrollFactor.set(0, 0);
    // What follows the dialogue is decided now: a box opened before the song leads to the
    // countdown even when the song has begun to end by the time it closes.
    if (endingSong) {
        vexelDialogue->finishThing = [this] {
            vexelDialogue = nullptr;
            endSong();
        };
    } else {
        vexelDialogue->finishThing = [this] {
            vexelDialogue = nullptr;
            startCountdown();
        };
    }
    vexelDialogue->nextDialogueThing = [this] { startNextDialogue(); };
    vexelDialogue->skipDialogueThing = [this] { skipDialogue(); };
    vexelDialogue->setCameras({camHUD});
    add(vexelDialogue);
}

void PlayState::startNextDialogue() {
    ++dialogueCount;
    callOnLuas("onNextDialogue", {Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {Dynamic(dialogueCount)}); }

void PlayState::startVideo(const std::string& name) {
    inCutscene = true;
    const std::string path = Paths::video(name);
    if (path.empty() || !FileSystem::exists(path)) {
        startAndEnd();
        return;
    }
    auto video = std::make_shared<VideoHandler>();
    video->finishCallback = [this, life = alive()] {
        if (!life.expired()) startAndEnd();
    };
    video->playVideo(path, false);
}

// ---- Script bridge -----------------------------------------------------------------------------

void PlayState::setOnLuas(const std::string& variable, const Dynamic& arg) {
    for (size_t i = 0; i < luaArray.size(); ++i)
        if (luaArray[i]) luaArray[i]->set(variable, arg);
}

Dynamic PlayState::getLuaObject(const std::string& tag, bool text) {
    if (auto it = modchartSprites.find(tag); it != modchartSprites.end()) return dynamicOf(it->second);
    if (text)
        if (auto it = modchartTexts.find(tag); it != modchartTexts.end()) return dynamicOf(it->second);
    if (auto it = variables.find(tag); it != variables.end())
        if (dynamicShared<FlxSprite>(it->second)) return it->second;
    return Dynamic();
}

// ---- Key input ---------------------------------------------------------------------------------

int PlayState::getKeyFromEvent(int key) {
    if (key == FlxKey::NONE) return -1;
    for (size_t i = 0; i < keysArray.size(); ++i)
        for (int k : keysArray[i])
            if (k == key) return int(i);
    return -1;
}

void PlayState::onKeyPress(const FlxKeyEvent& event) {
    const int column = getKeyFromEvent(event.keyCode);
    if (column < 0) return;
    // Auto-repeat key-downs of a held key are not presses.
    if (!ClientPrefs::controllerMode &&
        !(FlxG::keys && FlxG::keys->checkStatus(event.keyCode, FlxInputState::JUST_PRESSED)))
        return;
    pressColumn(column, event.ageMs);
}

bool PlayState::columnBlocked(int column) const {
    return column >= 0 && size_t(column) < strumsBlocked.size() && strumsBlocked[size_t(column)];
}

void PlayState::pressColumn(int column, double ageMs) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if ((!boyfriend || !boyfriend->stunned) && generatedMusic && !endingSong) {
        const double lastTime = Conductor::songPosition;
        // The press is judged by the music as heard at the moment the key went down: the music's
        // own clock now, less the time the press waited for this frame.
        if (musicPlaying()) Conductor::songPosition = FlxG::sound->music->time();
        Conductor::songPosition -= ageMs * playbackRate;

        std::vector<std::shared_ptr<Note>> candidates;
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (columnBlocked(n->noteData) || !n->canBeHit || !n->mustPress || n->tooLate || n->wasGoodHit ||
                n->isSustainNote || n->blockHit)
                return;
            if (n->noteData == column) candidates.push_back(n);
        });
        std::stable_sort(candidates.begin(), candidates.end(),
                         [this](const auto& a, const auto& b) { return sortHitNotes(a, b) < 0; });
        if (!candidates.empty()) {
            std::vector<double> hitTimes;
            for (const auto& n : candidates) {
                // Notes less than a millisecond from every note this press hit are one chord.
                const bool together = std::all_of(hitTimes.begin(), hitTimes.end(),
                                                  [&](double t) { return std::abs(n->strumTime - t) < 1; });
                if (!together) break;
                hitTimes.push_back(n->strumTime);
                goodNoteHit(n);
            }
        } else {
            callOnLuas("onGhostTap", {Dynamic(column)});
            noteMissPress(column);
        }
        if (size_t(column) < keysPressed.size()) keysPressed[size_t(column)] = true;
        Conductor::songPosition = lastTime;
    }
    if (!columnBlocked(column)) {
        if (auto spr = strumAt(playerStrums, column)) {
            if (animName(spr.get()) != "confirm") {
                spr->playAnim("pressed");
                spr->resetAnim = 0;
            }
        }
    }
    callOnLuas("onKeyPress", {Dynamic(column)});
}

void PlayState::onKeyRelease(const FlxKeyEvent& event) { releaseColumn(getKeyFromEvent(event.keyCode)); }

void PlayState::releaseColumn(int column) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if (auto spr = strumAt(playerStrums, column)) {
        spr->playAnim("static");
        spr->resetAnim = 0;
    }
    callOnLuas("onKeyRelease", {Dynamic(column)});
}

std::vector<bool> PlayState::parseKeys(const std::string& suffix) {
    std::vector<bool> ret;
    for (const std::string& action : controlArray) ret.push_back(getControl(action + suffix));
    return ret;
}

bool PlayState::getControl(const std::string& key) {
    if (!PlayerSettings::player1 || !PlayerSettings::player1->controls) return false;
    Dynamic v = Reflect::field(dynamicOf(PlayerSettings::player1->controls), key);
    return v.isBool() && v.toBool();
}

void PlayState::keyShit() {
    const std::vector<bool> held = parseKeys();
    if (ClientPrefs::controllerMode) {
        // A pad plays the column itself, whatever keyboard keys the column has (or lacks).
        const std::vector<bool> pressed = parseKeys("_P");
        for (size_t i = 0; i < pressed.size(); ++i)
            if (pressed[i] && !columnBlocked(int(i))) pressColumn(int(i), 0);
    }
    auto anyOf = [](const std::vector<bool>& v) { return std::find(v.begin(), v.end(), true) != v.end(); };
    if (startedCountdown && (!boyfriend || !boyfriend->stunned) && generatedMusic) {
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (!n->isSustainNote || columnBlocked(n->noteData)) return;
            if (n->noteData < 0 || size_t(n->noteData) >= held.size() || !held[size_t(n->noteData)]) return;
            if (n->canBeHit && n->mustPress && !n->tooLate && !n->wasGoodHit && !n->blockHit) goodNoteHit(n);
        });
        if (anyOf(held) && !endingSong) {
            if (auto achieve = checkForAchievement({"oversinging"})) startAchievement(*achieve);
        } else if (doneSinging(boyfriend.get(), musicPitch())) {
            boyfriend->dance();
        }
    }
    const bool anyBlocked = std::find(strumsBlocked.begin(), strumsBlocked.end(), true) != strumsBlocked.end();
    if (ClientPrefs::controllerMode || anyBlocked) {
        const std::vector<bool> released = parseKeys("_R");
        if (anyOf(released)) {
            for (size_t i = 0; i < released.size(); ++i) {
                // On the keyboard a released key has already been heard by its own listener: only
                // blocked columns get the release from here, so no release is raised twice.
                const bool fromPad = ClientPrefs::controllerMode && released[i];
                const bool blockedOnly = columnBlocked(int(i)) && !(released[i] && !ClientPrefs::controllerMode);
                if (fromPad || blockedOnly) releaseColumn(int(i));
            }
        }
    }
}

// ---- Note hits and misses ----------------------------------------------------------------------

namespace {

Dynamic noteTypeOf(const Note& n) { return n.noteType ? Dynamic(*n.noteType) : Dynamic(); }
bool isType(const Note& n, const char* type) { return n.noteType && *n.noteType == type; }
int columnOf(const Note& n) { return std::abs(n.noteData); }

}  // namespace

void PlayState::goodNoteHit(const std::shared_ptr<Note>& note) {
    if (!note || note->wasGoodHit) return;
    if (cpuControlled && (note->ignoreNote || note->hitCausesMiss)) return;
    if (ClientPrefs::hitsoundVolume > 0 && !note->hitsoundDisabled)
        FlxG::sound->play(Paths::sound("hitsound"), ClientPrefs::hitsoundVolume);

    if (note->hitCausesMiss) {
        noteMiss(note);
        if (!note->noteSplashDisabled && !note->isSustainNote) spawnNoteSplashOnNote(note);
        if (!note->noMissAnimation && isType(*note, "Hurt Note") && hasAnim(boyfriend.get(), "hurt")) {
            boyfriend->playAnim("hurt", true);
            boyfriend->specialAnim = true;
        }
        note->wasGoodHit = true;
        if (!note->isSustainNote) removeNote(note);
        return;
    }

    if (!note->isSustainNote) {
        combo = std::min(combo + 1, 9999);
        popUpScore(note);
    }
    health += note->hitHealth * healthGain;

    if (!note->noAnimation) {
        const std::string anim = singAnimations[size_t(columnOf(*note) % 4)] + note->animSuffix;
        Character* singer = note->gfNote ? gf.get() : boyfriend.get();
        if (singer) {
            singer->playAnim(anim, true);
            singer->holdTimer = 0;
        }
        if (isType(*note, "Hey!")) {
            if (hasAnim(boyfriend.get(), "hey")) {
                boyfriend->playAnim("hey", true);
                boyfriend->specialAnim = true;
                boyfriend->heyTimer = 0.6;
            }
            if (hasAnim(gf.get(), "cheer")) {
                gf->playAnim("cheer", true);
                gf->specialAnim = true;
                gf->heyTimer = 0.6;
            }
        }
    }

    if (cpuControlled) {
        const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
        StrumPlayAnim(false, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    } else if (auto spr = strumAt(playerStrums, columnOf(*note))) {
        spr->playAnim("confirm", true);
    }
    note->wasGoodHit = true;
    if (vocals) vocals->setVolume(1);

    callOnLuas("goodNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)), noteTypeOf(*note),
                               Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

void PlayState::opponentNoteHit(const std::shared_ptr<Note>& note) {
    if (!note) return;
    if (songFolderName() != "tutorial") camZooming = true;
    if (isType(*note, "Hey!") && hasAnim(dad.get(), "hey")) {
        dad->playAnim("hey", true);
        dad->specialAnim = true;
        dad->heyTimer = 0.6;
    } else if (!note->noAnimation) {
        std::string suffix = note->animSuffix;
        Dynamic section = chartSection(curSection);
        if (!section.isNull() && sectionFlag(section, "altAnim") && !sectionFlag(section, "gfSection")) suffix = "-alt";
        Character* singer = note->gfNote ? gf.get() : dad.get();
        if (singer) {
            singer->playAnim(singAnimations[size_t(columnOf(*note) % 4)] + suffix, true);
            singer->holdTimer = 0;
        }
    }
    if (!SONG.isNull() && sectionFlag(SONG, "needsVoices") && vocals) vocals->setVolume(1);
    const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
    StrumPlayAnim(true, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    note->hitByOpponent = true;
    callOnLuas("opponentNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)),
                                   noteTypeOf(*note), Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

void PlayState::noteMiss(const std::shared_ptr<Note>& daNote) {
    if (!daNote) return;
    if (daNote->mustPress) {
        // Stacked copies of the missed note cost one miss, not one each.
        walkNotes([&](const std::shared_ptr<Note>& n) {
            if (n != daNote && n->noteData == daNote->noteData && n->isSustainNote == daNote->isSustainNote &&
                std::abs(n->strumTime - daNote->strumTime) < 1)
                removeNote(n);
        });
    }
    combo = 0;
    health -= daNote->missHealth * healthLoss;
    if (instakillOnMiss) {
        if (vocals) vocals->setVolume(0);
        doDeathCheck(true);
    }
    ++songMisses;
    if (vocals) vocals->setVolume(0);
    if (!practiceMode) songScore -= 10;
    ++totalPlayed;
    RecalculateRating(true);

    Character* singer = daNote->gfNote && gf ? gf.get() : boyfriend.get();
    if (singer && !daNote->noMissAnimation && singer->hasMissAnimations)
        singer->playAnim(singAnimations[size_t(columnOf(*daNote) % 4)] + "miss" + daNote->animSuffix, true);
    callOnLuas("noteMiss", {Dynamic(notes ? notes->indexOf(daNote) : -1), Dynamic(daNote->noteData),
                            noteTypeOf(*daNote), Dynamic(daNote->isSustainNote)});
}

void PlayState::noteMissPress(int direction) {
    if (ClientPrefs::ghostTapping) return;
    if (!boyfriend || !boyfriend->stunned) {
        health -= 0.05 * healthLoss;
        if (instakillOnMiss) {
            if (vocals) vocals->setVolume(0);
            doDeathCheck(true);
        }
        if (combo > 5 && hasAnim(gf.get(), "sad")) gf->playAnim("sad");
        combo = 0;
        if (!practiceMode) songScore -= 10;
        if (!endingSong) ++songMisses;
        ++totalPlayed;
        RecalculateRating(true);
        FlxG::sound->play(Paths::soundRandom("missnote", 1, 3), FlxG::random.float_(0.1, 0.2));
        if (boyfriend && boyfriend->hasMissAnimations)
            boyfriend->playAnim(singAnimations[size_t(std::abs(direction) % 4)] + "miss", true);
        if (vocals) vocals->setVolume(0);
    }
    callOnLuas("noteMissPress", {Dynamic(direction)});
}

void PlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>& note) {
    if (!ClientPrefs::noteSplashes || !note) return;
    if (auto strum = strumAt(playerStrums, note->noteData)) spawnNoteSplash(strum->x, strum->y, note->noteData, note);
}

void PlayState::spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note) {
    std::string skin = "noteSplashes";
    if (auto chartSkin = Note::chartText("splashSkin"); chartSkin && !chartSkin->empty()) skin = *chartSkin;
    double hue = 0, sat = 0, brt = 0;
    if (data >= 0 && size_t(data) < ClientPrefs::arrowHSV.size()) {
        const auto& hsv = ClientPrefs::arrowHSV[size_t(data)];
        hue = (hsv.size() > 0 ? hsv[0] : 0) / 360.0;
        sat = (hsv.size() > 1 ? hsv[1] : 0) / 100.0;
        brt = (hsv.size() > 2 ? hsv[2] : 0) / 100.0;
        if (note) {
            if (note->noteSplashTexture) skin = *note->noteSplashTexture;
            hue = note->noteSplashHue;
            sat = note->noteSplashSat;
            brt = note->noteSplashBrt;
        }
    }
    if (!grpNoteSplashes) return;
    auto splash = grpNoteSplashes->recycle([] { return std::make_shared<NoteSplash>(0, 0, 0); });
    splash->setupNoteSplash(x, y, data, skin, hue, sat, brt);
    grpNoteSplashes->add(splash);
}

// ---- Judgement pop-up and score text -----------------------------------------------------------

void PlayState::popUpScore(const std::shared_ptr<Note>& note) {
    if (!note) return;
    const double noteDiff = std::abs(note->strumTime - Conductor::songPosition + ClientPrefs::ratingOffset);
    if (vocals) vocals->setVolume(1);
    const double rate = playbackRate;

    // Never shown: it only gives the pictures their x.
    auto coolText = std::make_shared<FlxText>(0, 0, 0, std::to_string(combo), 32);
    coolText->screenCenter();
    coolText->x = FlxG::width * 0.35;

    std::shared_ptr<Rating> daRating = Conductor::judgeNote(note.get(), noteDiff / rate);
    if (daRating) {
        totalNotesHit += daRating->ratingMod;
        note->ratingMod = daRating->ratingMod;
        if (!note->ratingDisabled) daRating->increase();
        note->rating = daRating->name;
        if (daRating->noteSplash && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);
        if (!practiceMode && !cpuControlled) {
            songScore += daRating->score;
            if (!note->ratingDisabled) {
                ++songHits;
                ++totalPlayed;
                RecalculateRating(false);
            }
        }
    }

    const std::string pre = isPixelStage ? "pixelUI/" : "";
    const std::string suf = isPixelStage ? "-pixel" : "";
    const int strumIndex = indexOf(strumLineNotes);

    auto rating = std::make_shared<FlxSprite>();
    rating->loadGraphic(Paths::image(pre + (daRating ? daRating->image : std::string("shit")) + suf));
    rating->setCameras({camHUD});
    rating->screenCenter();
    rating->x = coolText->x - 40;
    rating->y -= 60;
    rating->acceleration.y = 550 * rate * rate;
    rating->velocity.y -= FlxG::random.int_(140, 175) * rate;
    rating->velocity.x -= FlxG::random.int_(0, 10) * rate;
    rating->visible = !ClientPrefs::hideHud && showRating;
    rating->x += at(ClientPrefs::comboOffset, 0);
    rating->y -= at(ClientPrefs::comboOffset, 1);

    auto comboSpr = std::make_shared<FlxSprite>();
    comboSpr->loadGraphic(Paths::image(pre + "combo" + suf));
    comboSpr->setCameras({camHUD});
    comboSpr->screenCenter();
    comboSpr->x = coolText->x;
    comboSpr->acceleration.y = FlxG::random.int_(200, 300) * rate * rate;
    comboSpr->velocity.y -= FlxG::random.int_(140, 160) * rate;
    comboSpr->visible = !ClientPrefs::hideHud && showCombo;
    comboSpr->x += at(ClientPrefs::comboOffset, 0);
    comboSpr->y -= at(ClientPrefs::comboOffset, 1);
    comboSpr->y += 60;
    comboSpr->velocity.x += FlxG::random.int_(1, 10) * rate;

    insert(strumIndex, rating);
    if (!ClientPrefs::comboStacking) {
        if (lastRating) lastRating->kill();
        lastRating = rating;
    }
    if (!isPixelStage) {
        rating->setGraphicSize(rating->width * 0.7);
        rating->antialiasing = ClientPrefs::globalAntialiasing;
        comboSpr->setGraphicSize(comboSpr->width * 0.7);
        comboSpr->antialiasing = ClientPrefs::globalAntialiasing;
    } else {
        rating->setGraphicSize(rating->width * daPixelZoom * 0.85);
        comboSpr->setGraphicSize(comboSpr->width * daPixelZoom * 0.85);
    }
    comboSpr->updateHitbox();
    rating->updateHitbox();

    std::vector<int> digits;
    if (combo >= 1000) digits.push_back(combo / 1000 % 10);
    digits.push_back(combo / 100 % 10);
    digits.push_back(combo / 10 % 10);
    digits.push_back(combo % 10);

    if (showCombo) insert(indexOf(strumLineNotes), comboSpr);
    if (!ClientPrefs::comboStacking) {
        if (lastCombo) lastCombo->kill();
        lastCombo = comboSpr;
    }
    for (auto& old : lastScore)
        if (old) old->kill();
    lastScore.clear();

    double xThing = 0;
    for (size_t k = 0; k < digits.size(); ++k) {
        auto num = std::make_shared<FlxSprite>();
        num->loadGraphic(Paths::image(pre + "num" + std::to_string(digits[k]) + suf));
        num->setCameras({camHUD});
        num->screenCenter();
        num->x = coolText->x + 43.0 * double(k) - 90;
        num->y += 80;
        num->x += at(ClientPrefs::comboOffset, 2);
        num->y -= at(ClientPrefs::comboOffset, 3);
        if (!ClientPrefs::comboStacking) lastScore.push_back(num);
        if (!isPixelStage) {
            num->antialiasing = ClientPrefs::globalAntialiasing;
            num->setGraphicSize(num->width * 0.5);
        } else {
            num->setGraphicSize(num->width * daPixelZoom);
        }
        num->updateHitbox();
        num->acceleration.y = FlxG::random.int_(200, 300) * rate * rate;
        num->velocity.y -= FlxG::random.int_(140, 160) * rate;
        num->velocity.x = FlxG::random.float_(-5, 5) * rate;
        num->visible = !ClientPrefs::hideHud;
        if (showComboNum) insert(indexOf(strumLineNotes), num);
        std::weak_ptr<FlxSprite> weakNum = num;
        fadeOut(num, 0.2 / rate, Conductor::crochet * 0.002 / rate, [this, weakNum, life = alive()](FlxTween&) {
            if (auto n = weakNum.lock(); n && !life.expired()) dropPopUp(n);
        });
        xThing = std::max(xThing, num->x);
    }
    comboSpr->x = xThing + 50;

    fadeOut(rating, 0.2 / rate, Conductor::crochet * 0.001 / rate, nullptr);
    std::weak_ptr<FlxSprite> weakRating = rating, weakCombo = comboSpr;
    fadeOut(comboSpr, 0.2 / rate, Conductor::crochet * 0.002 / rate,
            [this, coolText, weakRating, weakCombo, life = alive()](FlxTween&) {
                coolText->destroy();
                if (life.expired()) return;
                if (auto c = weakCombo.lock()) dropPopUp(c);
                if (auto r = weakRating.lock()) dropPopUp(r);
            });
}

void PlayState::dropPopUp(const std::shared_ptr<FlxSprite>& sprite) {
    remove(sprite, true);
    sprite->destroy();
}

void PlayState::updateScore(bool miss) {
    std::string text =
        "Score: " + std::to_string(songScore) + " | Misses: " + std::to_string(songMisses) + " | Rating: " + ratingName;
    if (ratingName != "?")
        text += " (" + Std::formatNumber15(Highscore::floorDecimal(ratingPercent * 100, 2)) + "%) - " +
                ratingFC.value_or("");
    if (scoreTxt) scoreTxt->setText(text);
    if (ClientPrefs::scoreZoom && !miss && !cpuControlled && scoreTxt) {
        if (scoreTxtTween) scoreTxtTween->cancel();
        scoreTxt->scale.set(1.075, 1.075);
        std::weak_ptr<FlxText> weak = scoreTxt;
        TweenOptions options;
        options.onComplete = [this, life = alive()](FlxTween&) {
            if (!life.expired()) scoreTxtTween = nullptr;
        };
        scoreTxtTween = FlxTween::tween(scoreTxt.get(),
                                        {TweenField{"scale.x",
                                                    [weak] {
                                                        auto t = weak.lock();
                                                        return t ? t->scale.x : 1.0;
                                                    },
                                                    [weak](double v) {
                                                        if (auto t = weak.lock()) t->scale.x = v;
                                                    },
                                                    1},
                                         TweenField{"scale.y",
                                                    [weak] {
                                                        auto t = weak.lock();
                                                        return t ? t->scale.y : 1.0;
                                                    },
                                                    [weak](double v) {
                                                        if (auto t = weak.lock()) t->scale.y = v;
                                                    },
                                                    1}},
                                        0.2, options);
    }
    callOnLuas("onUpdateScore", {Dynamic(miss)});
}

// ---- Chart events ------------------------------------------------------------------------------

void PlayState::triggerEventNote(const std::string& eventName, const std::string& value1, const std::string& value2) {
    if (eventName == "Dadbattle Spotlight" || eventName == "Philly Glow" || eventName == "Kill Henchmen" ||
        eventName == "BG Freaks Expression" || eventName == "Trigger BG Ghouls") {
        stageEvent(eventName, value1, value2);
    } else if (eventName == "Hey!") {
        const std::string who = targetWord(value1);
        int value = 2;
        if (who == "bf" || who == "boyfriend" || who == "0") value = 0;
        else if (who == "gf" || who == "girlfriend" || who == "1") value = 1;
        double time = Std::parseFloat(value2);
        if (std::isnan(time) || time <= 0) time = 0.6;
        if (value != 0) {
            Character* cheerer = dad && StringTools::startsWith(dad->curCharacter, "gf") ? dad.get() : gf.get();
            if (cheerer) {
                cheerer->playAnim("cheer", true);
                cheerer->specialAnim = true;
                cheerer->heyTimer = time;
            }
            if (curStage == "mall" && bottomBoppers) {
                bottomBoppers->animation->play("hey", true);
                heyTimer = time;
            }
        }
        if (value != 1 && boyfriend) {
            boyfriend->playAnim("hey", true);
            boyfriend->specialAnim = true;
            boyfriend->heyTimer = time;
        }
    } else if (eventName == "Set GF Speed") {
        const std::optional<int> value = wholeNumber(value1);
        gfSpeed = value && *value >= 1 ? *value : 1;
    } else if (eventName == "Add Camera Zoom") {
        if (ClientPrefs::camZooms && camGame && camGame->zoom < 1.35) {
            camGame->zoom += numberOr(value1, 0.015);
            if (camHUD) camHUD->zoom += numberOr(value2, 0.03);
        }
    } else if (eventName == "Play Animation") {
        Character* target = characterByWord(value2, dad.get());
        if (target) {
            target->playAnim(value1, true);
            target->specialAnim = true;
        }
    } else if (eventName == "Camera Follow Pos") {
        if (camFollow) {
            const double x = Std::parseFloat(value1);
            const double y = Std::parseFloat(value2);
            isCameraOnForcedPos = false;
            if (!std::isnan(x) || !std::isnan(y)) {
                camFollow->set(std::isnan(x) ? 0 : x, std::isnan(y) ? 0 : y);
                isCameraOnForcedPos = true;
            }
        }
    } else if (eventName == "Alt Idle Animation") {
        Character* target = characterByWord(value1, dad.get());
        if (target) {
            target->idleSuffix = value2;
            target->recalculateDanceIdle();
        }
    } else if (eventName == "Screen Shake") {
        const std::shared_ptr<FlxCamera> targets[] = {camGame, camHUD};
        const std::string values[] = {value1, value2};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> split = CoolUtil::split(values[i], ',');
            const double duration = split.size() > 0 ? numberOr(StringTools::trim(split[0]), 0) : 0;
            const double intensity = split.size() > 1 ? numberOr(StringTools::trim(split[1]), 0) : 0;
            if (targets[i] && duration > 0 && intensity != 0) targets[i]->shake(intensity, duration);
        }
    } else if (eventName == "Change Character") {
        changeCharacter(value1, value2);
    } else if (eventName == "Change Scroll Speed") {
        if (songSpeedType == "constant") return;
        const double factor = numberOr(value1, 1);
        const double seconds = numberOr(value2, 0);
        Dynamic chartSpeed = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "speed");
        const double target = (chartSpeed.isNumber() ? chartSpeed.toFloat() : 1) *
                              ClientPrefs::getGameplaySetting("scrollspeed", Dynamic(1)).toFloat() * factor;
        // A speed change replaces one still under way, so the two never fight over the speed.
        if (songSpeedTween) {
            songSpeedTween->cancel();
            songSpeedTween = nullptr;
        }
        if (seconds <= 0) {
            set_songSpeed(target);
        } else {
            TweenOptions options;
            options.onComplete = [this, life = alive()](FlxTween&) {
                if (!life.expired()) songSpeedTween = nullptr;
            };
            songSpeedTween =
                FlxTween::num(songSpeed, target, seconds / playbackRate, options, [this, life = alive()](double v) {
                    if (!life.expired()) set_songSpeed(v);
                });
        }
    } else if (eventName == "Set Property") {
        setPropertyByPath(value1, value2);
    }
    callOnLuas("onEvent", {Dynamic(eventName), Dynamic(value1), Dynamic(value2)});
}

Character* PlayState::characterByWord(const std::string& value, Character* fallback) {
    const std::string word = targetWord(value);
    if (word == "bf" || word == "boyfriend") return boyfriend.get();
    if (word == "gf" || word == "girlfriend") return gf.get();
    const int n = wholeNumber(value).value_or(0);
    if (n == 1) return boyfriend.get();
    if (n == 2) return gf.get();
    return fallback;
}

void PlayState::changeCharacter(const std::string& value1, const std::string& value2) {
    const std::string word = targetWord(value1);
    int type = 0;
    if (word == "gf" || word == "girlfriend") type = 2;
    else if (word == "dad" || word == "opponent") type = 1;
    else type = wholeNumber(value1).value_or(0);

    if (type == 0 && boyfriend) {
        if (boyfriend->curCharacter != value2) {
            if (!boyfriendMap.count(value2)) addCharacterToList(value2, 0);
            if (auto next = boyfriendMap[value2]) {
                const double alpha = boyfriend->alpha;
                boyfriend->alpha = 0.00001;
                boyfriend = next;
                boyfriend->alpha = alpha;
                if (iconP1) iconP1->changeIcon(boyfriend->healthIcon.value_or("face"));
            }
        }
        setOnLuas("boyfriendName", Dynamic(boyfriend->curCharacter));
    } else if (type == 1 && dad) {
        if (dad->curCharacter != value2) {
            if (!dadMap.count(value2)) addCharacterToList(value2, 1);
            if (auto next = dadMap[value2]) {
                const bool wasGf = StringTools::startsWith(dad->curCharacter, "gf");
                const double alpha = dad->alpha;
                dad->alpha = 0.00001;
                dad = next;
                if (!StringTools::startsWith(dad->curCharacter, "gf")) {
                    if (wasGf && gf) gf->visible = true;
                } else if (gf) {
                    gf->visible = false;
                }
                dad->alpha = alpha;
                if (iconP2) iconP2->changeIcon(dad->healthIcon.value_or("face"));
            }
        }
        setOnLuas("dadName", Dynamic(dad->curCharacter));
    } else if (type == 2 && gf) {
        if (gf->curCharacter != value2) {
            if (!gfMap.count(value2)) addCharacterToList(value2, 2);
            if (auto next = gfMap[value2]) {
                const double alpha = gf->alpha;
                gf->alpha = 0.00001;
                gf = next;
                gf->alpha = alpha;
            }
        }
        setOnLuas("gfName", Dynamic(gf->curCharacter));
    }
    reloadHealthBarColors();
}

Dynamic PlayState::selfByName() {
    if (auto owned = std::dynamic_pointer_cast<PlayState>(weak_from_this().lock())) return dynamicOf(owned);
    return dynamicRef<PlayState>(nullptr, this);
}

void PlayState::setPropertyByPath(const std::string& path, const std::string& value) {
    // A chart may name a field that does not exist: that is the chart's fault, and the song goes on.
    try {
        const std::vector<std::string> parts = CoolUtil::split(path, '.');
        if (parts.size() <= 1) {
            if (auto it = variables.find(path); it != variables.end()) {
                it->second = Dynamic(value);
                return;
            }
            Reflect::setProperty(selfByName(), path, Dynamic(value));
            return;
        }
        Dynamic object = getLuaObject(parts[0]);
        if (object.isNull()) {
            if (auto it = variables.find(parts[0]); it != variables.end()) object = it->second;
            else object = Reflect::field(selfByName(), parts[0]);
        }
        for (size_t i = 1; i + 1 < parts.size(); ++i) object = Reflect::getPath(object, parts[i]);
        if (object.isNull()) return;
        Reflect::setPath(object, parts.back(), Dynamic(value));
    } catch (const DynamicError& e) {
        trace(std::string(e.what()));
    }
}

// ---- Character change support ------------------------------------------------------------------

void PlayState::startCharacterPos(const std::shared_ptr<Character>& character, bool gfCheck) {
    if (!character) return;
    if (gfCheck && character->curCharacter.rfind("gf", 0) == 0) {
        character->setPosition(GF_X, GF_Y);
        character->scrollFactor.set(0.95, 0.95);
        character->danceEveryNumBeats = 2;
    }
    if (character->positionArray.size() > 0) character->x += character->positionArray[0];
    if (character->positionArray.size() > 1) character->y += character->positionArray[1];
}

void PlayState::startCharacterLua(const std::string& name) {
    if (!Paths::isValidName(name + ".lua")) return;
    const std::string key = "characters/" + name + ".lua";
    std::string path = Paths::modFolders(key);
    if (!FileSystem::exists(path)) path = Paths::confine("assets/", "", key);
    if (path.empty() || !FileSystem::exists(path)) return;
    for (const std::shared_ptr<RhymbaLua>& script : luaArray)
        if (script && script->scriptName == path) return;
    luaArray.push_back(std::make_shared<RhymbaLua>(path));
}

void PlayState::reloadHealthBarColors() {
    if (!healthBar || !dad || !boyfriend) return;
    auto colourOf = [](const std::vector<int>& rgb) {
        auto at = [&](size_t i) { return i < rgb.size() ? std::clamp(rgb[i], 0, 255) : 0; };
        return FlxColor::fromRGB(at(0), at(1), at(2));
    };
    healthBar->createFilledBar(colourOf(dad->healthColorArray), colourOf(boyfriend->healthColorArray));
    healthBar->updateBar();
}

// ---- Runtime shaders from mod files ------------------------------------------------------------

bool PlayState::initLuaShader(const std::string& name, int glslVersion) {
    (void)glslVersion;
    if (!ClientPrefs::shaders) return false;
    if (runtimeShaders.count(name)) return true;
    std::optional<Paths::ShaderSources> sources = Paths::modShaderSources(name);
    if (!sources) return false;
    runtimeShaders[name] = {sources->fragment, sources->vertex};
    return true;
}
