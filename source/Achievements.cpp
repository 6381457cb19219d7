/*
 * Holds the fixed table and a map of unlocks keyed by tag, and joins the saved state to the one in
 * memory. Unlocking changes only the map; loading adds to the map and never takes an unlock away,
 * so it can be repeated at any time. The reflection block at the end exposes the same static
 * state, with the table given out as a converted copy.
 */
#include "Achievements.h"

#include "Paths.h"
#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

// The row order is the index getAchievementIndex returns and the order in which the menu lists the
// rows. The tag is what saved unlocks are matched by, so changing one detaches it from existing
// saves.
const std::vector<AchievementRow> Achievements::achievementsStuff = {
    {"Weekend Warm-Up", "Play on a Friday evening.", "friday_evening_play", true},
    {"She Calls Me Daddy Too", "Beat Week 1 on Hard with no Misses.", "week1_nomiss", false},
    {"No More Tricks", "Beat Week 2 on Hard with no Misses.", "week2_nomiss", false},
    {"Call Me The Hitman", "Beat Week 3 on Hard with no Misses.", "week3_nomiss", false},
    {"Lady Killer", "Beat Week 4 on Hard with no Misses.", "week4_nomiss", false},
    {"Missless Christmas", "Beat Week 5 on Hard with no Misses.", "week5_nomiss", false},
    {"Highscore!!", "Beat Week 6 on Hard with no Misses.", "week6_nomiss", false},
    {"God Effing Damn It!", "Beat Week 7 on Hard with no Misses.", "week7_nomiss", false},
    {"What a Rhymba' Disaster!", "Complete a Song with a rating lower than 20%.", "ur_bad", false},
    {"Perfectionist", "Complete a Song with a rating of 100%.", "ur_good", false},
    {"Roadkill Enthusiast", "Watch the Henchmen die over 100 times.", "roadkill_enthusiast", false},
    {"Oversinging Much...?", "Hold down a note for 10 seconds.", "oversinging", false},
    {"Hyperactive", "Finish a Song without going Idle.", "hype", false},
    {"Just the Two of Us", "Finish a Song pressing only two keys.", "two_keys", false},
    {"Toaster Gamer", "Have you tried to run the game on a toaster?", "toastie", false},
    {"Debugger", "Beat the \"Test\" Stage from the Chart Editor.", "debugger", true},
};

int Achievements::getAchievementIndex(const std::string& name) {
    // Compares tags, not titles: "ur_bad" gives 8, while its title gives -1.
    for (size_t i = 0; i < achievementsStuff.size(); ++i)
        if (achievementsStuff[i].tag == name) return static_cast<int>(i);
    return -1;
}

bool Achievements::isAchievementUnlocked(const std::string& name) {
    // Looked up with find because operator[] would insert the tag, and the menu lists a hidden row
    // as soon as its tag has an entry.
    auto it = achievementsMap.find(name);
    return it != achievementsMap.end() && it->second;
}

void Achievements::loadAchievements() {
    const Dynamic& data = FlxG::save.data;
    if (!data.isObject()) return;

    // Merged rather than replaced: an unlock made in memory since the last save (the menu grants
    // one before saving, a song can end before its pop-up saves) must not be lost here.
    const Dynamic saved = data["achievementsMap"];
    if (saved.isMap() && saved.asMap().keyKind() == DynMap::KeyKind::String) {
        for (const auto& [key, value] : saved.asMap().entries()) {
            // One entry of the wrong type is passed over without giving up the rest.
            if (!key.isString() || !value.isBool()) continue;
            bool& entry = achievementsMap[key.asString()];
            // True wins from either side: true in memory with false in the save stays true, and a
            // tag new to memory starts as false and takes the saved value.
            entry = entry || value.toBool();
        }
    } else if (!saved.isNull())
        trace("Achievements: the saved achievementsMap is not a map of tags; the one in memory stays");

    const Dynamic count = data["henchmenDeath"];
    // The saved count is taken only while the one in memory is still 0, so a later load does not
    // undo kills counted since: with 12 in memory and 10 saved, 12 stays.
    if (henchmenDeath == 0 && count.isNumber()) henchmenDeath = count.toInt();
}

void Achievements::unlockAchievement(const std::string& name) {
    // The tag is not checked against the table, and repeating the call leaves the map as it is but
    // plays the sound again.
    achievementsMap[name] = true;
    if (FlxG::sound) FlxG::sound->play(Paths::sound("confirmMenu"), 0.7);
}

namespace {
// Built anew on each call, one inner array per row in the order name, description, tag, hidden.
Dynamic tableAsDynamic() {
    DynArray rows;
    rows.reserve(Achievements::achievementsStuff.size());
    for (const AchievementRow& row : Achievements::achievementsStuff)
        rows.push_back(
            Dynamic::array({Dynamic(row.name), Dynamic(row.description), Dynamic(row.tag), Dynamic(row.hidden)}));
    return Dynamic::array(std::move(rows));
}
}  // namespace

REFLECT_CLASS(Achievements, "Achievements")
    .staticProperty("achievementsStuff", &tableAsDynamic, nullptr)
    .staticField(REFLECTED(Achievements::achievementsMap))
    .staticField(REFLECTED(Achievements::henchmenDeath))
    .staticMethod(REFLECTED(Achievements::getAchievementIndex))
    .staticMethod(REFLECTED(Achievements::isAchievementUnlocked))
    .staticMethod(REFLECTED(Achievements::loadAchievements))
    .staticMethod(REFLECTED(Achievements::unlockAchievement));
