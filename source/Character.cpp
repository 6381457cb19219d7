#include "Character.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "Song.h"
#include "TankmenBG.h"
#include "animateatlas/AtlasFrameMaker.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "gfx/FlxAtlasFrames.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

constexpr std::array<const char*, 4> MISS_ANIMATIONS = {"singLEFTmiss", "singDOWNmiss", "singUPmiss", "singRIGHTmiss"};
// Indexed by shot number. update picks 1 to 4; the entry at 0 keeps each index equal to the number
// in its name.
constexpr std::array<const char*, 5> SHOOT_ANIMATIONS = {"shoot0", "shoot1", "shoot2", "shoot3", "shoot4"};

// The numbers of a JSON list, or nothing when the value is not a list.
std::optional<std::vector<double>> numbersOf(const Dynamic& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<double> out;
    out.reserve(value.asArray().size());
    for (const Dynamic& item : value.asArray()) out.push_back(item.toFloat());
    return out;
}

std::optional<std::vector<int>> integersOf(const Dynamic& value) {
    // Absent and empty stay different: absent indices are left out again when the animation is
    // written back.
    if (!value.isArray()) return std::nullopt;
    std::vector<int> out;
    out.reserve(value.asArray().size());
    for (const Dynamic& item : value.asArray()) out.push_back(item.toInt());
    return out;
}

// [x, y] from a list that may be short or absent; missing entries count as 0.
std::vector<double> pairOf(const Dynamic& value) {
    std::vector<double> out = numbersOf(value).value_or(std::vector<double>());
    out.resize(std::max<size_t>(out.size(), 2), 0);
    return out;
}

// animOffsets is open to scripts, so a stored offset can be shorter than two numbers; a missing
// entry reads as 0.
double entry(const std::vector<double>& list, size_t index) { return index < list.size() ? list[index] : 0.0; }

Dynamic numbersToDynamic(const std::vector<double>& list) {
    return DynamicConvert<std::vector<double>>::toDynamic(list);
}

// A chart row holds its time at index 0; update reads the number that picks the shot from index 1.
double noteTime(const Dynamic& row) { return row.at(0).toFloat(); }

// Looks in the mod folder first, then at the ordinary path, which may be a file on disk or an
// asset in a library.
bool fileOnDiskOrInLibraries(const std::string& key, AssetType type = AssetType::TEXT) {
    const std::string mod = Paths::modFolders(key);
    if (!mod.empty() && FileSystem::exists(mod)) return true;
    const std::string id = Paths::getPath(key, type);
    if (id.empty()) return false;
    return FileSystem::exists(id) || Assets::exists(id, type);
}

// Built anew on each call because DEFAULT_CHARACTER is a static field that scripts can reach.
std::string fallbackFile() { return "assets/characters/" + Character::DEFAULT_CHARACTER + ".json"; }

// Keys of a character file that hold a value of another kind than the game reads there: one line
// each, naming the file, the key and what the character got instead.
void reportWrongKinds(const std::string& from, const Dynamic& document, const CharacterFile& file) {
    if (!document.isObject()) return;
    auto report = [&](const char* key, const char* wanted, const std::string& used) {
        const Dynamic value = document[key];
        trace(from + ": \"" + key + "\" is " + std::string(kindName(value.kind())) + ", not " + wanted + "; " + used +
              " is used");
    };
    // A missing or null key is not reported; a value of the wrong kind is.
    auto wrong = [&](const char* key, bool (Dynamic::*isKind)() const) {
        const Dynamic value = document[key];
        return !value.isNull() && !(value.*isKind)();
    };
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    auto number = [](double value) { return Dynamic(value).toString(); };
    if (wrong("image", &Dynamic::isString)) report("image", "a String", quoted(file.image));
    if (wrong("healthicon", &Dynamic::isString)) report("healthicon", "a String", quoted(file.healthicon.value_or("")));
    for (const char* key : {"position", "camera_position"})
        if (wrong(key, &Dynamic::isArray)) report(key, "a list", "[0, 0]");
    if (wrong("healthbar_colors", &Dynamic::isArray)) report("healthbar_colors", "a list", "the default colour");
    if (wrong("flip_x", &Dynamic::isBool)) report("flip_x", "a Bool", file.flip_x ? "true" : "false");
    if (wrong("no_antialiasing", &Dynamic::isBool))
        report("no_antialiasing", "a Bool", file.no_antialiasing ? "true" : "false");
    if (wrong("sing_duration", &Dynamic::isNumber)) report("sing_duration", "a number", number(file.sing_duration));
    // Scale 1 skips the resizing in applyFile, and scale 0 asks for a width of 0, which leaves the
    // size alone; both are therefore reported as the sheet's own size.
    if (wrong("scale", &Dynamic::isNumber))
        report("scale", "a number",
               file.scale == 0 || file.scale == 1 ? std::string("the sheet's own size") : number(file.scale));
}

std::optional<std::string> readCharacterText(const std::string& path) {
    if (FileSystem::isDirectory(path)) return std::nullopt;
    return FileSystem::getText(path, FileKind::DATA);
}

}  // namespace

// --- character file records --------------------------------------------------------------------

Dynamic DynamicConvert<CharacterAnimation>::toDynamic(const CharacterAnimation& a) {
    Dynamic out = Dynamic::object();
    DynObject& o = out.asObject();
    if (a.offsets) o.set("offsets", numbersToDynamic(*a.offsets));
    if (a.indices) o.set("indices", DynamicConvert<std::vector<int>>::toDynamic(*a.indices));
    o.set("fps", Dynamic(a.fps));
    o.set("anim", Dynamic(a.anim));
    o.set("loop", Dynamic(a.loop));
    o.set("name", Dynamic(a.name));
    // Keys the game does not know are carried through a load and save. They are added last and
    // skipped when already present, so they cannot replace a known field.
    if (a.extra.isObject())
        for (const std::string& key : a.extra.asObject().keys())
            if (!o.has(key)) o.set(key, a.extra.asObject().get(key));
    return out;
}

CharacterAnimation DynamicConvert<CharacterAnimation>::fromDynamic(const Dynamic& d) {
    CharacterAnimation a;
    a.offsets = numbersOf(d["offsets"]);
    a.indices = integersOf(d["indices"]);
    a.fps = d["fps"].toInt();
    const Dynamic anim = d["anim"];
    a.anim = anim.isNull() ? std::string() : anim.toString();
    a.loop = d["loop"].toBool();
    const Dynamic name = d["name"];
    a.name = name.isNull() ? std::string() : name.toString();
    if (d.isObject()) {
        // Must list the same keys as are read above and written by toDynamic. A key missing here
        // would also be collected in extra.
        static const char* const KNOWN[] = {"offsets", "indices", "fps", "anim", "loop", "name"};
        for (const std::string& key : d.asObject().keys()) {
            if (std::find(std::begin(KNOWN), std::end(KNOWN), key) != std::end(KNOWN)) continue;
            // extra becomes an object on the first unknown key; toDynamic tests for that before
            // copying.
            if (!a.extra.isObject()) a.extra = Dynamic::object();
            a.extra.asObject().set(key, d.asObject().get(key));
        }
    }
    return a;
}

Dynamic DynamicConvert<CharacterFile>::toDynamic(const CharacterFile& f) {
    Dynamic out = Dynamic::object();
    DynObject& o = out.asObject();
    o.set("animations", DynamicConvert<std::vector<CharacterAnimation>>::toDynamic(f.animations));
    o.set("no_antialiasing", Dynamic(f.no_antialiasing));
    o.set("image", Dynamic(f.image));
    o.set("position", numbersToDynamic(f.position));
    // Unlike the optional lists of an animation, a missing icon is written out as null.
    o.set("healthicon", f.healthicon ? Dynamic(*f.healthicon) : Dynamic());
    o.set("flip_x", Dynamic(f.flip_x));
    o.set("healthbar_colors", DynamicConvert<std::vector<int>>::toDynamic(f.healthbar_colors));
    o.set("camera_position", numbersToDynamic(f.camera_position));
    o.set("sing_duration", Dynamic(f.sing_duration));
    o.set("scale", Dynamic(f.scale));
    return out;
}

CharacterFile DynamicConvert<CharacterFile>::fromDynamic(const Dynamic& d) {
    CharacterFile f;
    // Anything but a list leaves animations empty, and applyFile then adds a single idle.
    if (d["animations"].isArray())
        for (const Dynamic& item : d["animations"].asArray())
            f.animations.push_back(DynamicConvert<CharacterAnimation>::fromDynamic(item));
    f.no_antialiasing = d["no_antialiasing"].toBool();
    const Dynamic image = d["image"];
    f.image = image.isNull() ? std::string() : image.toString();
    f.position = pairOf(d["position"]);
    const Dynamic icon = d["healthicon"];
    if (!icon.isNull()) f.healthicon = icon.toString();
    f.flip_x = d["flip_x"].toBool();
    f.healthbar_colors = integersOf(d["healthbar_colors"]).value_or(std::vector<int>());
    f.camera_position = pairOf(d["camera_position"]);
    f.sing_duration = d["sing_duration"].toFloat();
    f.scale = d["scale"].toFloat();
    return f;
}

std::optional<CharacterFile> CharacterFile::fromDynamic(const Dynamic& document, std::string& error) {
    if (!document.isObject()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    CharacterFile file = DynamicConvert<CharacterFile>::fromDynamic(document);
    // Infinity or NaN would spoil the width computed in applyFile; 0 keeps the sheet's own size.
    if (!std::isfinite(file.scale)) file.scale = 0;
    if (!std::isfinite(file.sing_duration)) file.sing_duration = 0;
    return file;
}

// --- reflection --------------------------------------------------------------------------------

REFLECT_CLASS(Character, "Character", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<Character>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2, "bf"),
                                           boolOr(a, 3, false));
    })
    .staticField(REFLECTED(Character::DEFAULT_CHARACTER))
    .field(REFLECTED(Character::animOffsets))
    .field(REFLECTED(Character::debugMode))
    .field(REFLECTED(Character::isPlayer))
    .field(REFLECTED(Character::curCharacter))
    .field(REFLECTED(Character::colorTween))
    .field(REFLECTED(Character::holdTimer))
    .field(REFLECTED(Character::heyTimer))
    .field(REFLECTED(Character::specialAnim))
    .field(REFLECTED(Character::animationNotes))
    .field(REFLECTED(Character::stunned))
    .field(REFLECTED(Character::singDuration))
    .field(REFLECTED(Character::idleSuffix))
    .field(REFLECTED(Character::danceIdle))
    .field(REFLECTED(Character::skipDance))
    .field(REFLECTED(Character::healthIcon))
    .field(REFLECTED(Character::animationsArray))
    .field(REFLECTED(Character::positionArray))
    .field(REFLECTED(Character::cameraPosition))
    .field(REFLECTED(Character::hasMissAnimations))
    .field(REFLECTED(Character::imageFile))
    .field(REFLECTED(Character::jsonScale))
    .field(REFLECTED(Character::noAntialiasing))
    .field(REFLECTED(Character::originalFlipX))
    .field(REFLECTED(Character::healthColorArray))
    .field(REFLECTED(Character::danced))
    .field(REFLECTED(Character::danceEveryNumBeats))
    .field(REFLECTED(Character::settingCharacterUp))
    .methodFn("addOffset", 3,
              [](Character& c, std::vector<Dynamic>& a) {
                  c.addOffset(textOr(a, 0), numberOr(a, 1, 0), numberOr(a, 2, 0));
                  return Dynamic();
              })
    .method(REFLECTED(Character::quickAnimAdd))
    .method(REFLECTED(Character::recalculateDanceIdle))
    .method(REFLECTED(Character::loadMappedAnims))
    .staticMethod(REFLECTED(Character::sortAnims))
    .method(REFLECTED(Character::dance))
    .methodFn("playAnim", 4,
              [](Character& c, std::vector<Dynamic>& a) {
                  c.playAnim(textOr(a, 0), boolOr(a, 1, false), boolOr(a, 2, false), intOr(a, 3, 0));
                  return Dynamic();
              })
    .method(REFLECTED(Character::update));

// --- construction ------------------------------------------------------------------------------

Character::Character(double xIn, double yIn, const std::string& character, bool isPlayerIn, bool editing)
    : FlxSprite(xIn, yIn) {
    curCharacter = character;
    isPlayer = isPlayerIn;
    antialiasing = ClientPrefs::globalAntialiasing;

    // Receives the path of the file really loaded, which is the default character's when that one
    // stands in.
    std::string from;
    if (std::optional<CharacterFile> file = loadCharacterFile(character, &from)) applyFile(*file, from, editing);

    // Runs even when no file was loaded; danceIdle is then false and dance finds no idle to play.
    recalculateDanceIdle();
    dance();

    // Comes after applyFile, so originalFlipX keeps the file's own value. A player whose file says
    // flip_x true ends up unflipped.
    if (isPlayer) flipX = !flipX;

    if (curCharacter == "pico-speaker") {
        // Keeps dance from interrupting the shots. The dance call above has already run, so
        // "shoot1" replaces its pose.
        skipDance = true;
        loadMappedAnims();
        playAnim("shoot1");
    }
}

std::optional<CharacterFile> Character::loadCharacterFile(const std::string& character, std::string* pathOut) {
    std::string path = characterFilePath(character);
    // An unusable name is reported here and a missing file further down, where the name is tested
    // again, so each case gets its own message.
    if (!Paths::isValidName(character + ".json"))
        trace("Character: \"" + character + "\" cannot name a character file; \"" + DEFAULT_CHARACTER + "\" stands in");

    const std::string fallback = fallbackFile();
    auto parse = [&](const std::string& from) -> std::optional<CharacterFile> {
        const std::string standIn = from == fallback ? std::string() : ", \"" + DEFAULT_CHARACTER + "\" stands in";
        std::optional<std::string> text = readCharacterText(from);
        if (!text) {
            trace(from + ": cannot be read" + standIn);
            return std::nullopt;
        }
        JsonResult parsed = Json::parse(*text);
        // Starts as the parser's message; CharacterFile::fromDynamic overwrites it when the JSON
        // is valid but not an object.
        std::string error = parsed.error;
        std::optional<CharacterFile> file;
        if (parsed.ok()) file = CharacterFile::fromDynamic(parsed.value, error);
        if (!file) trace(from + ": " + error + "; not a character file" + standIn);
        // A file without a list of animations is still this character's; it dances the one idle.
        const Dynamic listed = parsed.ok() && parsed.value.isObject() ? parsed.value["animations"] : Dynamic();
        if (file && !listed.isNull() && !listed.isArray())
            trace(from + ": \"animations\" is not a list; the character has only its idle");
        if (file) reportWrongKinds(from, parsed.value, *file);
        return file;
    };

    std::optional<CharacterFile> file;
    if (!path.empty()) {
        file = parse(path);
        // A broken file is replaced by the default character's, as a missing one is.
        if (!file && path == fallback) return std::nullopt;
    } else if (Paths::isValidName(character + ".json")) {
        trace("Character: no file characters/" + character + ".json in " + Paths::searchedFolders() + "; \"" +
              DEFAULT_CHARACTER + "\" stands in");
    }
    // Reached with no file after an unusable name, a missing file or a broken one.
    if (!file) {
        path = fallback;
        // The default name is checked like any other, since it can be changed at run time.
        if (!Paths::isValidName(DEFAULT_CHARACTER + ".json") || !FileSystem::exists(path)) {
            trace("Character: no default character file " + fallback + "; \"" + character + "\" has no frames");
            return std::nullopt;
        }
        file = parse(path);
    }
    if (file && pathOut) *pathOut = path;
    return file;
}

std::string Character::characterFilePath(const std::string& character) {
    // Names come from charts, events and scripts: each must stay one file in the characters folder.
    if (!Paths::isValidName(character + ".json")) return std::string();
    const std::string key = "characters/" + character + ".json";
    // A mod's file wins over the game's own of the same name.
    std::string path = Paths::modFolders(key);
    if (path.empty() || !FileSystem::exists(path)) {
        path = Paths::getPreloadPath(key);
        // Callers take an empty path to mean that no file was found.
        if (path.empty() || !FileSystem::exists(path)) path.clear();
    }
    return path;
}

void Character::loadSheet(const std::string& image) {
    bool packer = fileOnDiskOrInLibraries("images/" + image + ".txt");
    bool animate = fileOnDiskOrInLibraries("images/" + image + "/Animation.json");
    // Animation.json wins when the image also has a packer .txt; with neither, the sheet is read
    // as Sparrow.
    if (animate) setFrames(AtlasFrameMaker::construct(image));
    else if (packer) setFrames(Paths::getPackerAtlas(image));
    else setFrames(Paths::getSparrowAtlas(image));
}

void Character::applyFile(const CharacterFile& file, const std::string& from, bool editing) {
    const bool animate = fileOnDiskOrInLibraries("images/" + file.image + "/Animation.json");
    // Without its sheet the character would be nothing on screen: the default character stands
    // in, as for a character without a file.
    if (animate || fileOnDiskOrInLibraries("images/" + file.image + ".png", AssetType::IMAGE)) loadSheet(file.image);
    else setFrames(nullptr);
    // While editing, the file's own values are kept although its sheet is missing, so the default
    // character does not overwrite the work.
    if (!frames() && editing) {
        trace(from + ": \"image\" names no sheet images/" + file.image + " in " + Paths::searchedFolders() +
              "; the character is edited without frames");
    } else if (!frames() && from != fallbackFile()) {
        std::string fallback;
        std::optional<CharacterFile> standIn = loadCharacterFile(DEFAULT_CHARACTER, &fallback);
        trace(from + ": \"image\" names no sheet images/" + file.image + " in " + Paths::searchedFolders() + "; \"" +
              DEFAULT_CHARACTER + "\" stands in");
        // Just the file at fallbackFile() may stand in. The nested call then has that path as its
        // from, fails the test above and cannot recurse again.
        if (standIn && fallback == fallbackFile()) {
            applyFile(*standIn, fallback, false);
            // The nested call has set everything; going on would overwrite it with values of the
            // file that has no sheet.
            return;
        }
    }
    imageFile = file.image;

    if (file.scale != 1) {
        jsonScale = file.scale;
        // Cut to whole pixels: width 150 at scale 0.35 gives 52. The hitbox still has the old size
        // until updateHitbox runs.
        setGraphicSize(std::trunc(width * jsonScale));
        updateHitbox();
    }

    positionArray = file.position;
    cameraPosition = file.camera_position;
    healthIcon = file.healthicon;
    singDuration = file.sing_duration;
    flipX = file.flip_x;
    if (file.no_antialiasing) {
        antialiasing = false;
        noAntialiasing = true;
    }
    // Fewer than three colour parts leave the default colour in place.
    if (file.healthbar_colors.size() > 2) healthColorArray = file.healthbar_colors;

    // The file can switch smoothing off, and so can the player's setting on the next line; neither
    // can switch it on against the other.
    antialiasing = !noAntialiasing;
    if (!ClientPrefs::globalAntialiasing) antialiasing = false;

    animationsArray = file.animations;
    if (!animationsArray.empty()) {
        for (const CharacterAnimation& anim : animationsArray) {
            // An empty index list counts as none, so the animation uses every frame with the
            // prefix.
            if (anim.indices && !anim.indices->empty())
                animation->addByIndices(anim.anim, anim.name, *anim.indices, "", anim.fps, anim.loop);
            else animation->addByPrefix(anim.anim, anim.name, anim.fps, anim.loop);
            // Checked after adding, and just when there are frames: without a sheet each animation
            // would be missing, and that has been reported above.
            if (frames() && !animation->exists(anim.anim))
                trace(from + ": animation \"" + anim.anim + "\": no frame of images/" + file.image + " starts with \"" +
                      anim.name + "\"; the animation is left out");
            // Stored even when the animation itself was left out, which matters for
            // hasMissAnimations below. A list of one number is ignored.
            if (anim.offsets && anim.offsets->size() > 1) addOffset(anim.anim, (*anim.offsets)[0], (*anim.offsets)[1]);
        }
    } else {
        quickAnimAdd("idle", "BF idle dance");
    }
    // Taken before the constructor turns a player around.
    originalFlipX = flipX;

    // Decided from the stored offsets, not from the frames.
    hasMissAnimations = std::any_of(MISS_ANIMATIONS.begin(), MISS_ANIMATIONS.end(),
                                    [this](const char* name) { return animOffsets.count(name) != 0; });
}

void Character::addOffset(const std::string& name, double offsetX, double offsetY) {
    animOffsets[name] = {offsetX, offsetY};
}

void Character::quickAnimAdd(const std::string& name, const std::string& anim) {
    animation->addByPrefix(name, anim, 24, false);
}

void Character::recalculateDanceIdle() {
    const bool lastDanceIdle = danceIdle;
    // Both halves must exist with the current suffix, so this has to be called again after
    // idleSuffix or the animations change.
    danceIdle = animation->exists("danceLeft" + idleSuffix) && animation->exists("danceRight" + idleSuffix);

    if (settingCharacterUp) {
        // Left and right halves take one beat each, a single idle takes two.
        danceEveryNumBeats = danceIdle ? 1 : 2;
    } else if (lastDanceIdle != danceIdle) {
        // Later changes scale the current pace instead of resetting it, so a custom value
        // survives: 4 becomes 2 when the halves appear and 4 again when they go.
        double value = danceEveryNumBeats;
        value = danceIdle ? value / 2 : value * 2;
        // Rounded to the nearest whole beat and at least 1: 3 halves to 1.5 and becomes 2, while 1
        // halves to 0.5 and stays 1.
        const double rounded = std::floor(std::max(value, 1.0) + 0.5);
        // Doubling may leave the range of int, where the conversion would be undefined.
        danceEveryNumBeats = rounded >= double(INT_MAX) ? INT_MAX : int(rounded);
    }
    // Cleared last, so the first call sets the pace and later ones adjust it.
    settingCharacterUp = false;
}

void Character::loadMappedAnims() {
    // The tank stage's soldiers follow the same rows (sorted below for both); set first, so a
    // song whose speaker chart is missing has no soldiers left over from the song before.
    TankmenBG::animationNotes = animationNotes;
    const std::optional<std::string> songName = Note::chartText("song");
    JsonResult chart;
    // No loaded song and an unreadable chart share one error path below.
    if (!songName) chart.error = "no song is loaded";
    else chart = Song::loadFromJson("picospeaker", Paths::formatToSongPath(*songName));
    if (!chart.ok()) {
        // Without its chart the speaker has no shots to play and stands where it is.
        trace("Character: no speaker chart (" + chart.error + "); \"" + curCharacter + "\" plays no shots");
        return;
    }

    const Dynamic sections = chart.value["notes"];
    if (sections.isArray())
        for (const Dynamic& section : sections.asArray()) {
            const Dynamic rows = section["sectionNotes"];
            if (!rows.isArray()) continue;
            for (const Dynamic& row : rows.asArray()) animationNotes->push_back(row);
        }
    // Sections are appended in file order, which need not be time order. The stable sort keeps
    // rows with equal times in the order of the chart.
    std::stable_sort(animationNotes->begin(), animationNotes->end(),
                     [](const Dynamic& a, const Dynamic& b) { return sortAnims(a, b) < 0; });
}

int Character::sortAnims(const Dynamic& a, const Dynamic& b) {
    const double timeA = noteTime(a);
    const double timeB = noteTime(b);
    if (timeA < timeB) return -1;
    if (timeA > timeB) return 1;
    return 0;
}

// The first test also prevents a modulo by zero; 0 or less means no dancing on the beat. A value
// of 2 gives beats 0, 2, 4.
bool Character::dancesOnBeat(int beat) const { return danceEveryNumBeats > 0 && beat % danceEveryNumBeats == 0; }

// --- dance and singing -------------------------------------------------------------------------

void Character::dance() {
    // Callers that end a special animation must clear specialAnim first, or this returns without
    // changing the pose.
    if (debugMode || skipDance || specialAnim) return;
    if (danceIdle) {
        // Flipped before playing, so danced tells which half is showing.
        danced = !danced;
        playAnim((danced ? "danceRight" : "danceLeft") + idleSuffix);
    } else if (animation->exists("idle" + idleSuffix)) {
        playAnim("idle" + idleSuffix);
    }
}

void Character::playAnim(const std::string& animName, bool force, bool reversed, int frame) {
    // Each new pose drops the protection, so a caller that wants a special animation has to set
    // specialAnim after this call.
    specialAnim = false;
    animation->play(animName, force, reversed, frame);

    auto stored = animOffsets.find(animName);
    // Offsets belong to a pose; without the reset to 0 the previous pose's offset would remain.
    if (stored != animOffsets.end()) offset.set(entry(stored->second, 0), entry(stored->second, 1));
    else offset.set(0, 0);

    // Sets which half follows the note. dance flips danced first, so singLEFT leads to "danceLeft"
    // and singRIGHT to "danceRight".
    if (StringTools::startsWith(curCharacter, "gf")) {
        if (animName == "singLEFT") danced = true;
        else if (animName == "singRIGHT") danced = false;
        // With "danceRight" shown last, danced is true; this makes it false, and the next dance
        // plays "danceRight" again.
        if (animName == "singUP" || animName == "singDOWN") danced = !danced;
    }
}

void Character::update(double elapsed) {
    // Nothing has been played on a character without frames, so there is no current animation to
    // read.
    if (!debugMode && animation->curAnim()) {
        if (heyTimer > 0) {
            // Outside a running song there is no PlayState, and the timer runs at normal speed.
            const double rate = PlayState::instance ? PlayState::instance->playbackRate : 1.0;
            heyTimer -= elapsed * rate;
            if (heyTimer <= 0) {
                const std::string& name = animation->curAnim()->name;
                // "hey" must still be marked special, while "cheer" ends either way. If another
                // pose has taken over, the timer is just cleared.
                if ((specialAnim && name == "hey") || name == "cheer") {
                    specialAnim = false;
                    dance();
                }
                heyTimer = 0;
            }
        } else if (specialAnim && animation->curAnim()->finished) {
            // Without a timer, a special animation lasts until its final frame. The flag goes
            // first because dance refuses to run while it is set.
            specialAnim = false;
            dance();
        }

        if (curCharacter == "pico-speaker") {
            // At most one row is used per update; further rows that are due wait for the following
            // updates.
            if (!animationNotes->empty() && Conductor::songPosition > noteTime(animationNotes->front())) {
                int shot = 1;
                // Values 0 to 2 give shoot1 or shoot2, higher ones shoot3 or shoot4: a 3 starts at
                // 3 and the random 0 or 1 is added.
                if (animationNotes->front().at(1).toInt() > 2) shot = 3;
                shot += FlxG::random.int_(0, 1);
                // Forced, so that the same shot twice in a row starts over.
                playAnim(SHOOT_ANIMATIONS[size_t(shot)], true);
                animationNotes->erase(animationNotes->begin());
            }
            // Between shots the last three frames repeat: a finished shot of 10 frames resumes at
            // frame 7.
            FlxAnimation* current = animation->curAnim();
            // Sheets with fewer than three frames repeat from their first.
            if (current && current->finished)
                animation->play(current->name, false, false, std::max(0, current->numFrames() - 3));
        }

        // Returns a non-player to its dance once a note has been held long enough; Boyfriend
        // counts its own holdTimer.
        if (!isPlayer) {
            if (StringTools::startsWith(animation->curAnim()->name, "sing")) holdTimer += elapsed;

            double pitch = 1;
            // The test for a pitch above 0 keeps the division below valid; without playing music
            // the pitch counts as 1.
            if (FlxG::sound && FlxG::sound->music && FlxG::sound->music->playing() && FlxG::sound->music->pitch() > 0)
                pitch = FlxG::sound->music->pitch();
            // With stepCrochet 150 and singDuration 4 the limit is 0.66 seconds, and at pitch 2 it
            // is 0.33.
            if (holdTimer >= (0.0011 / pitch) * Conductor::stepCrochet * singDuration) {
                dance();
                holdTimer = 0;
            }
        }

        // Fetched again, because the dance or shot above may have changed the animation.
        FlxAnimation* current = animation->curAnim();
        if (current->finished) {
            loopName_.assign(current->name);
            loopName_ += "-loop";
            // A finished "singLEFT" moves on to "singLEFT-loop" if that exists; otherwise it rests
            // on its last frame.
            if (animation->exists(loopName_)) playAnim(loopName_);
        }
    }
    // Comes last, so the base class advances the pose chosen in this update.
    FlxSprite::update(elapsed);
}
