/*
 * Numbers reach the three maps through one path: the save methods compare with what is stored, the
 * set methods pick the map, and store writes the map, copies an entry into the save and flushes
 * it. The get methods use the same path to fill in a missing entry, so even a read can write to
 * the save. Methods that take a name and a difficulty build the key with formatSong first, while
 * the set methods expect that finished key. Loading goes the other way and puts whole maps in
 * place, with the same kind check that guards assignments from scripts.
 */
#include "Highscore.h"

#include "CoolUtil.h"
#include "Paths.h"
#include "PlayerValues.h"

#include "core/ClassBuilder.h"
#include "core/ClassInfo.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/system/FlxG.h"

#include <cmath>

std::shared_ptr<DynMap> Highscore::weekScores = std::make_shared<DynMap>();
std::shared_ptr<DynMap> Highscore::songScores = std::make_shared<DynMap>();
std::shared_ptr<DynMap> Highscore::songRating = std::make_shared<DynMap>();

namespace {

// The kind is tested first, so asMap is reached only for a value that is a map.
bool isStringMap(const Dynamic& value) { return value.isMap() && value.asMap().keyKind() == DynMap::KeyKind::String; }

// A replacement map from a script or the save: only a string-keyed map can stand in.
void replaceMap(std::shared_ptr<DynMap>& target, const Dynamic& value, const char* name) {
    // The pointer itself is replaced, so code that kept the former pointer goes on seeing the
    // former map. Null changes nothing and is not traced, which keeps a save without the entry
    // quiet.
    if (isStringMap(value)) target = value.mapPtr();
    else if (!value.isNull())
        trace(std::string("Highscore.") + name + ": ignored a value of kind " + std::string(kindName(value.kind())) +
              " in place of a map");
}

// saveKey does two jobs: it is the field in the save and the name handed to PlayerValues. It has
// to match the static property name registered below for the same map.
void store(const std::shared_ptr<DynMap>& map, const char* saveKey, const std::string& key, Dynamic value) {
    map->set(Dynamic(key), std::move(value));
    // The save holds the player's scores: while a song's scripts run, a score they set is theirs
    // for the song, and only what the song earns is written.
    FlxSave& save = PlayerValues::mainSave();
    // asObject needs an object to work on, so a save that holds none yet gets an empty one before
    // the field is set.
    if (!save.data.isObject()) save.data = Dynamic::object();
    save.data.asObject().set(saveKey, PlayerValues::value(ClassInfo::of<Highscore>(), saveKey));
    save.flush();
}

// Entries of the wrong kind (a hand-edited save) count as not stored.
const Dynamic* storedNumber(const std::shared_ptr<DynMap>& map, const std::string& key) {
    // The result points at what the map handed out, so callers read the number before they next
    // write to that map.
    const Dynamic& value = map->get(Dynamic(key));
    return value.isNumber() ? &value : nullptr;
}

}  // namespace

REFLECT_CLASS(Highscore, "Highscore")
    .staticProperty(
        "weekScores", +[]() { return Highscore::weekScores; },
        +[](const Dynamic& v) { replaceMap(Highscore::weekScores, v, "weekScores"); })
    .staticProperty(
        "songScores", +[]() { return Highscore::songScores; },
        +[](const Dynamic& v) { replaceMap(Highscore::songScores, v, "songScores"); })
    .staticProperty(
        "songRating", +[]() { return Highscore::songRating; },
        +[](const Dynamic& v) { replaceMap(Highscore::songRating, v, "songRating"); })
    .staticMethodFn("resetSong", 2,
                    [](std::vector<Dynamic>& args) {
                        // Resizing fills left-out arguments with empty values and drops extra
                        // ones, so both indexes exist however many arguments a script passed.
                        args.resize(2);
                        Highscore::resetSong(args[0].toString(), args[1].toInt());
                        return Dynamic();
                    })
    .staticMethodFn("resetWeek", 2,
                    [](std::vector<Dynamic>& args) {
                        args.resize(2);
                        Highscore::resetWeek(args[0].toString(), args[1].toInt());
                        return Dynamic();
                    })
    .staticMethod(REFLECTED(Highscore::floorDecimal))
    .staticMethodFn("saveScore", 4,
                    [](std::vector<Dynamic>& args) {
                        args.resize(4);
                        // The fallback of -1 is what saveScore takes as "no rating", so a call
                        // with only a score leaves the ratings alone.
                        Highscore::saveScore(args[0].toString(), args[1].toInt(), args[2].toInt(),
                                             numberOr(args, 3, -1));
                        return Dynamic();
                    })
    .staticMethodFn("saveWeekScore", 3,
                    [](std::vector<Dynamic>& args) {
                        args.resize(3);
                        Highscore::saveWeekScore(args[0].toString(), args[1].toInt(), args[2].toInt());
                        return Dynamic();
                    })
    .staticMethod(REFLECTED(Highscore::setScore))
    .staticMethod(REFLECTED(Highscore::setWeekScore))
    .staticMethod(REFLECTED(Highscore::setRating))
    .staticMethod(REFLECTED(Highscore::formatSong))
    .staticMethod(REFLECTED(Highscore::getScore))
    .staticMethod(REFLECTED(Highscore::getRating))
    .staticMethod(REFLECTED(Highscore::getWeekScore))
    .staticMethod(REFLECTED(Highscore::load));

// Both entries stay in their maps with the value 0 rather than being removed, and each of the two
// set calls flushes the save.
void Highscore::resetSong(const std::string& song, int diff) {
    const std::string daSong = formatSong(song, diff);
    setScore(daSong, 0);
    setRating(daSong, 0);
}

void Highscore::resetWeek(const std::string& week, int diff) { setWeekScore(formatSong(week, diff), 0); }

// Scales up, cuts and scales back: 12.3456 with 2 decimals becomes 1234.56, then 1234, then 12.34.
// Negative values move away from zero, so -1.25 with 1 decimal gives -1.3.
double Highscore::floorDecimal(double value, int decimals) {
    // Zero or negative decimals give the whole number below the value.
    if (decimals < 1) return std::floor(value);
    const double tempMult = std::pow(10.0, decimals);
    const double scaled = value * tempMult;
    // So many decimals that the scaling overflows: nothing is left to cut off.
    if (!std::isfinite(scaled)) return value;
    return std::floor(scaled) / tempMult;
}

// The rating follows the score, not its own best: a new high score with 0.90 replaces a stored
// 0.95. An equal or lower score changes neither entry.
void Highscore::saveScore(const std::string& song, int score, int diff, double rating) {
    const std::string daSong = formatSong(song, diff);
    if (const Dynamic* stored = storedNumber(songScores, daSong)) {
        if (stored->toFloat() < score) {
            setScore(daSong, score);
            if (rating >= 0) setRating(daSong, rating);
        }
    } else {
        // With no number stored there is nothing to beat, so the first score goes in even when it
        // is 0 or negative.
        setScore(daSong, score);
        if (rating >= 0) setRating(daSong, rating);
    }
}

void Highscore::saveWeekScore(const std::string& week, int score, int diff) {
    const std::string daWeek = formatSong(week, diff);
    const Dynamic* stored = storedNumber(weekScores, daWeek);
    // The null test comes first, so the stored value is read only when there is one.
    if (!stored || stored->toFloat() < score) setWeekScore(daWeek, score);
}

void Highscore::setScore(const std::string& song, int score) { store(songScores, "songScores", song, Dynamic(score)); }

void Highscore::setWeekScore(const std::string& week, int score) {
    store(weekScores, "weekScores", week, Dynamic(score));
}

void Highscore::setRating(const std::string& song, double rating) {
    store(songRating, "songRating", song, Dynamic(rating));
}

// Songs and weeks share this key format, but live in separate maps, so equal names do not collide.
std::string Highscore::formatSong(const std::string& song, int diff) {
    return Paths::formatToSongPath(song) + CoolUtil::getDifficultyFilePath(diff);
}

int Highscore::getScore(const std::string& song, int diff) {
    const std::string daSong = formatSong(song, diff);
    // An entry that is not a number is overwritten with 0 here, so the look-up below finds a
    // number in either case.
    if (!storedNumber(songScores, daSong)) setScore(daSong, 0);
    return songScores->get(Dynamic(daSong)).toInt();
}

double Highscore::getRating(const std::string& song, int diff) {
    const std::string daSong = formatSong(song, diff);
    if (!storedNumber(songRating, daSong)) setRating(daSong, 0);
    return songRating->get(Dynamic(daSong)).toFloat();
}

int Highscore::getWeekScore(const std::string& week, int diff) {
    const std::string daWeek = formatSong(week, diff);
    if (!storedNumber(weekScores, daWeek)) setWeekScore(daWeek, 0);
    return weekScores->get(Dynamic(daWeek)).toInt();
}

// The three entries are handled one by one, so a bad one does not keep the others from loading.
void Highscore::load() {
    const Dynamic& data = FlxG::save.data;
    replaceMap(weekScores, data["weekScores"], "weekScores");
    replaceMap(songScores, data["songScores"], "songScores");
    replaceMap(songRating, data["songRating"], "songRating");
}
