// The cast: character files with their Sparrow sheets, health icons and story-menu characters,
// all from the looks in content/characters/.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "CharacterRig.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace fs = std::filesystem;

namespace {

struct Anim {
    std::string name;  // the name the game plays
    std::string pose;  // the pose drawn for it
    bool loop;
};

const std::map<std::string, std::vector<Anim>>& groups() {
    static const std::map<std::string, std::vector<Anim>> g = {
        {"idle", {{"idle", "idle", false}}},
        {"dance", {{"danceLeft", "danceLeft", false}, {"danceRight", "danceRight", false}}},
        {"sing",
         {{"singLEFT", "singLEFT", false},
          {"singDOWN", "singDOWN", false},
          {"singUP", "singUP", false},
          {"singRIGHT", "singRIGHT", false}}},
        {"miss",
         {{"singLEFTmiss", "singLEFTmiss", false},
          {"singDOWNmiss", "singDOWNmiss", false},
          {"singUPmiss", "singUPmiss", false},
          {"singRIGHTmiss", "singRIGHTmiss", false}}},
        {"hey", {{"hey", "hey", false}}},
        {"cheer", {{"cheer", "cheer", false}}},
        {"scared", {{"scared", "scared", false}}},
        {"hair", {{"hairBlow", "hairBlow", true}, {"hairFall", "hairFall", false}}},
        {"sad", {{"sad", "sad", false}}},
        {"catch", {{"bfCatch", "bfCatch", false}}},
        {"death",
         {{"firstDeath", "firstDeath", false},
          {"deathLoop", "deathLoop", true},
          {"deathConfirm", "deathConfirm", false}}},
        {"shoot",
         {{"shoot1", "shoot1", false},
          {"shoot2", "shoot2", false},
          {"shoot3", "shoot3", false},
          {"shoot4", "shoot4", false}}},
    };
    return g;
}

std::string defaultPrefix(const Look& L, const std::string& anim) {
    static const std::map<std::string, std::string> suffix = {{"idle", "idle dance"},
                                                              {"danceLeft", "dance left"},
                                                              {"danceRight", "dance right"},
                                                              {"singLEFT", "NOTE LEFT"},
                                                              {"singDOWN", "NOTE DOWN"},
                                                              {"singUP", "NOTE UP"},
                                                              {"singRIGHT", "NOTE RIGHT"},
                                                              {"singLEFTmiss", "MISS LEFT"},
                                                              {"singDOWNmiss", "MISS DOWN"},
                                                              {"singUPmiss", "MISS UP"},
                                                              {"singRIGHTmiss", "MISS RIGHT"},
                                                              {"hey", "HEY"},
                                                              {"cheer", "cheer"},
                                                              {"scared", "scared"},
                                                              {"hairBlow", "hair blowing"},
                                                              {"hairFall", "hair landing"},
                                                              {"sad", "sad"},
                                                              {"bfCatch", "catch"},
                                                              {"firstDeath", "dies"},
                                                              {"deathLoop", "dead loop"},
                                                              {"deathConfirm", "dead confirm"},
                                                              {"shoot1", "shoot 1"},
                                                              {"shoot2", "shoot 2"},
                                                              {"shoot3", "shoot 3"},
                                                              {"shoot4", "shoot 4"}};
    auto o = L.prefixes.find(anim);
    if (o != L.prefixes.end()) return o->second;
    return L.prefix + " " + suffix.at(anim);
}

std::vector<Anim> animsOf(const Look& L) {
    std::vector<Anim> out;
    for (auto& g : L.groups) {
        auto it = groups().find(g);
        if (it == groups().end()) throw std::runtime_error(L.name + ": unknown animation group " + g);
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

// One prefix that begins another would pull the other's frames into its animation.
void checkPrefixes(const std::string& who, const std::vector<std::string>& prefixes) {
    for (auto& a : prefixes)
        for (auto& b : prefixes)
            if (&a != &b && b.compare(0, a.size(), a) == 0)
                throw std::runtime_error(who + ": prefix \"" + a + "\" also matches \"" + b + "\"");
}

cairo_surface_t* enlarge(cairo_surface_t* s, int k) {
    int w = cairo_image_surface_get_width(s) * k, h = cairo_image_surface_get_height(s) * k;
    cairo_surface_t* big = canvas::surface(w, h);
    cairo_t* cr = cairo_create(big);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return big;
}

void savePng(AssetTree& tree, const std::string& library, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    tree.writeBytes(library, key + ".png", png.data(), png.size());
}

// What a finished character leaves for the contact sheets.
struct Preview {
    std::string name;
    std::vector<std::pair<std::string, cairo_surface_t*>> firsts;  // animation, its first frame
    cairo_surface_t* icon = nullptr;
    cairo_surface_t* menu = nullptr;
};

// The role a look plays on the stage, by its name: the player's looks, the girlfriend's (and the
// speaker who takes her place) and the opponents.
enum class Role { player, girlfriend, opponent };
Role roleOf(const Look& L) {
    if (L.name.rfind("bf", 0) == 0) return Role::player;
    if (L.rig == "moth" || L.rig == "speaker") return Role::girlfriend;
    return Role::opponent;
}

constexpr double CAMERA_AIM = 300;  // world pixels above the feet the camera looks at

std::array<double, 2> aimOffset(const Look& L, const rig::Canvas& cv, double k) {
    // The hit box's middle relative to the figure's centre and feet.
    double midX = k * (cv.w / 2.0 - cv.feetX), midY = k * (cv.h / 2.0 - cv.feetY);
    double x = -midX, y = -CAMERA_AIM - midY;
    switch (roleOf(L)) {
        case Role::player:
            x = midX - 100;
            y += 100;
            break;
        case Role::opponent:
            x -= 150;
            y += 100;
            break;
        case Role::girlfriend:
            break;
    }
    return {std::round(x + L.camera[0]), std::round(y + L.camera[1])};
}

void buildCharacter(AssetTree& tree, const Look& L, const std::map<std::string, Look>& cast, Preview& out) {
    AtlasBuilder atlas;
    auto anims = animsOf(L);
    rig::Canvas cv = rig::canvasOf(L);
    double k = L.pixel ? 6.0 : 1.0;
    std::vector<std::string> prefixes;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    auto drawAnim = [&](const std::string& pose, const std::string& prefix, const std::string& caption) {
        int n = rig::frameCount(pose);
        std::vector<cairo_surface_t*> frames;
        for (int i = 0; i < n; ++i) frames.push_back(rig::frame(L, pose, i, n, cast));
        out.firsts.push_back({caption, cairo_surface_reference(frames[0])});
        atlas.addSequence(prefix, frames);
        prefixes.push_back(prefix);
    };
    for (auto& a : anims) {
        std::string prefix = defaultPrefix(L, a.name);
        drawAnim(a.pose, prefix, a.name);
        nlohmann::ordered_json e;
        // Every entry carries its offsets: the game counts a character as having miss
        // animations only through them. All frames share one canvas, so they are the same for
        // all: zero, or for a look enlarged by its file's scale the shift that puts the enlarged
        // picture's corner back on the character's position (an animation's offset replaces the
        // one that centres the enlarged picture on its hit box).
        e["offsets"] = {-(k - 1) / 2 * cv.w, -(k - 1) / 2 * cv.h};
        e["indices"] = nlohmann::ordered_json::array();
        e["fps"] = 24;
        e["anim"] = a.name;
        e["loop"] = a.loop;
        e["name"] = prefix;
        list.push_back(e);
    }
    for (auto& [pose, prefix] : L.extras) drawAnim(pose, prefix, prefix);
    checkPrefixes(L.name, prefixes);
    atlas.write(tree, "shared", "images/" + L.sheet);

    nlohmann::ordered_json doc;
    doc["animations"] = list;
    doc["no_antialiasing"] = L.pixel;
    doc["image"] = L.sheet;
    doc["position"] = {std::round(L.centre - cv.feetX * k), std::round(L.feet - cv.feetY * k)};
    doc["healthicon"] = L.icon.empty() ? "face" : L.icon;
    doc["flip_x"] = L.flipX;
    doc["healthbar_colors"] = {L.bar[0], L.bar[1], L.bar[2]};
    // The camera looks at a point a fixed height above the feet, over the figure's middle, for
    // every look alike, so a stage's camera offsets frame whoever stands on its spots. The game
    // adds its own shift for the singers (the opponent's +150, the player's -100 and mirrored),
    // which is taken back here.
    auto cam = aimOffset(L, cv, k);
    doc["camera_position"] = {cam[0], cam[1]};
    doc["sing_duration"] = L.singDuration;
    doc["scale"] = L.pixel ? 6 : 1;
    tree.writeText("default", "characters/" + L.name + ".json", doc.dump(1, '\t') + "\n");
}

void buildMenuCharacter(AssetTree& tree, const Look& L, const std::map<std::string, Look>& cast, Preview& out) {
    AtlasBuilder atlas;
    std::string idle = "M " + L.menuTag + " Idle", confirm = "M " + L.menuTag + " HEY";
    std::vector<cairo_surface_t*> frames;
    for (int i = 0; i < 6; ++i) frames.push_back(rig::menuFrame(L, "idle", i, 6, cast));
    out.menu = cairo_surface_reference(frames[0]);
    atlas.addSequence(idle, frames);
    if (L.menuConfirm) {
        frames.clear();
        for (int i = 0; i < 4; ++i) frames.push_back(rig::menuFrame(L, "hey", i, 4, cast));
        atlas.addSequence(confirm, frames);
    }
    std::string image = "Menu_" + L.menuTag;
    atlas.write(tree, "default", "images/menucharacters/" + image);
    nlohmann::ordered_json doc;
    doc["idle_anim"] = idle;
    doc["image"] = image;
    doc["position"] = {0, 0};
    doc["flipX"] = false;
    doc["scale"] = 1;
    doc["confirm_anim"] = L.menuConfirm ? confirm : idle;
    tree.writeText("default", "images/menucharacters/" + L.menuFile + ".json", doc.dump(1, '\t') + "\n");
}

void buildIcon(AssetTree& tree, const Look& L, const std::map<std::string, Look>& cast, Preview& out) {
    cairo_surface_t* normal = rig::iconFace(L, false, cast);
    cairo_surface_t* losing = rig::iconFace(L, true, cast);
    cairo_surface_t* pair = canvas::surface(300, 150);
    cairo_t* cr = cairo_create(pair);
    cairo_set_source_surface(cr, normal, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, losing, 150, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    savePng(tree, "default", "images/icons/icon-" + L.icon, pair);
    // Week files may name a face by another name than the character file does.
    for (auto& alias : L.iconAliases) savePng(tree, "default", "images/icons/icon-" + alias, pair);
    out.icon = pair;
    cairo_surface_destroy(normal);
    cairo_surface_destroy(losing);
}

// Runs the jobs on a few threads; the first error wins and is raised after all have stopped.
void runParallel(std::vector<std::function<void()>>& jobs) {
    std::atomic<size_t> next{0};
    std::mutex errorMutex;
    std::string error;
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();) {
                try {
                    jobs[i]();
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(errorMutex);
                    if (error.empty()) error = e.what();
                }
            }
        });
    for (auto& w : workers) w.join();
    if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

void generateCharacters(GenContext& ctx) {
    auto t0 = std::chrono::steady_clock::now();
    std::map<std::string, Look> cast;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(ctx.content / "characters"))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        Look L = Look::parse(f);
        cast[L.name] = L;
    }
    // An icon is drawn from the look of the same name, else from the first look that names it.
    std::map<std::string, const Look*> iconLooks;
    for (auto& [name, L] : cast)
        if (!L.icon.empty() && (!iconLooks.count(L.icon) || name == L.icon)) iconLooks[L.icon] = &L;

    std::vector<Preview> previews(cast.size());
    std::map<std::string, Preview> iconPreviews;
    for (auto& [icon, L] : iconLooks) iconPreviews[icon].name = icon;
    std::vector<std::function<void()>> jobs;
    std::vector<std::pair<double, std::function<void()>>> sheetJobs;
    // Drawing time grows with the frames drawn and the area of each.
    auto cost = [](const Look& L) {
        double frames = 0;
        for (auto& a : animsOf(L)) frames += rig::frameCount(a.pose);
        rig::Canvas cv = rig::canvasOf(L);
        return frames * cv.w * cv.h;
    };
    size_t i = 0;
    for (auto& [name, L] : cast) {
        Preview* p = &previews[i++];
        p->name = name;
        const Look* look = &L;
        if (!L.sheet.empty())
            sheetJobs.push_back({cost(L), [&ctx, look, &cast, p] { buildCharacter(ctx.tree, *look, cast, *p); }});
        if (!L.menuFile.empty()) {
            // The menu frames go on their own preview so the two jobs never share one.
            jobs.push_back([&ctx, look, &cast, p] {
                Preview mp;
                buildMenuCharacter(ctx.tree, *look, cast, mp);
                static std::mutex m;
                std::lock_guard<std::mutex> lock(m);
                p->menu = mp.menu;
            });
        }
    }
    for (auto& [icon, L] : iconLooks) {
        Preview* p = &iconPreviews[icon];
        const Look* look = L;
        jobs.push_back([&ctx, look, &cast, p] { buildIcon(ctx.tree, *look, cast, *p); });
    }
    // The largest sheets start first so no thread is left with a big one at the end.
    std::stable_sort(sheetJobs.begin(), sheetJobs.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::function<void()>> ordered;
    for (auto& [c, job] : sheetJobs) ordered.push_back(std::move(job));
    for (auto& job : jobs) ordered.push_back(std::move(job));
    jobs = std::move(ordered);
    runParallel(jobs);
    double drawn = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    if (!ctx.sheets.empty()) {
        fs::create_directories(ctx.sheets / "characters");
        // One contact sheet per character: the first frame of every animation.
        for (auto& p : previews) {
            const Look& L = cast.at(p.name);
            if (p.firsts.empty() && !p.menu) continue;
            SheetWriter sheet(1600, Palette::get("violet"), L.pixel ? 1.0 : 0.5);
            for (auto& [caption, s] : p.firsts) {
                cairo_surface_t* shown = L.pixel ? enlarge(s, 3) : cairo_surface_reference(s);
                sheet.add(shown, caption);
                cairo_surface_destroy(shown);
            }
            if (p.menu) {
                sheet.newRow();
                sheet.add(p.menu, "story menu");
            }
            if (!L.icon.empty() && iconPreviews.count(L.icon) && iconPreviews[L.icon].icon)
                sheet.add(iconPreviews[L.icon].icon, "icon-" + L.icon);
            sheet.save(ctx.sheets / "characters" / (p.name + ".png"));
        }
        // The whole cast side by side at a common scale, idle or first pose, for comparing.
        SheetWriter lineup(2000, Palette::get("night"), 0.4);
        for (auto& p : previews)
            if (!p.firsts.empty()) {
                cairo_surface_t* s = p.firsts.front().second;
                cairo_surface_t* shown = cast.at(p.name).pixel ? enlarge(s, 6) : cairo_surface_reference(s);
                lineup.add(shown, p.name);
                cairo_surface_destroy(shown);
            }
        lineup.newRow();
        for (auto& [icon, p] : iconPreviews) lineup.add(p.icon, "icon-" + icon);
        lineup.save(ctx.sheets / "cast.png");
    }
    std::printf("cast: %zu looks drawn in %.1f s, with the contact sheets %.1f s\n", cast.size(), drawn,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    for (auto& p : previews) {
        for (auto& [c, s] : p.firsts) cairo_surface_destroy(s);
        if (p.menu) cairo_surface_destroy(p.menu);
    }
    for (auto& [icon, p] : iconPreviews)
        if (p.icon) cairo_surface_destroy(p.icon);
}
